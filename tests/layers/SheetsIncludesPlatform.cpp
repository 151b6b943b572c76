// The spreadsheets need no Qt Widgets: the platform is out of their reach.
#include "platform/Dialogs.h"
