// Compiled with the platform layer's include path: the commands are not there.
#include "commands/Commands.h"
