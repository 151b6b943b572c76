// The operations layer sits on the data layer alone: the platform (Qt
// Widgets) and everything above it are out of its reach.
#include "platform/Dialogs.h"
