// The spreadsheets sit below the command line: its commands are out of their
// reach, and so are the platform (Qt Widgets) and everything above it.
#include "cli/Commands.h"
