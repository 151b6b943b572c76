// Compiled with the data layer's include path alone: its own headers are there.
#include "data/TEmpleado.h"
