// Compiled with the data layer's include path alone: the window is not there.
#include "ui/Unit1.h"
