#pragma once

// Descriptors 0, 1 and 2 are standard input, output and error. One that the
// program was started without (`empleados exportar datos.orv >&-`) would be
// the lowest free descriptor, and the next file opened (a data file, its
// journal, an output file) would take it: whatever the program then writes
// as its output or its messages would go into that file. Run first thing in
// main(): each of them that is closed is opened on /dev/null. Returns false
// when one stays closed (no /dev/null): the program must then not go on.
bool KeepStandardDescriptorsTaken();
