#pragma once
// The entry points of the graphical module (empleados-graphical.so): the
// window and the printing command, which need Qt Gui, Widgets and
// PrintSupport. The program loads the module only to call one of them
// (app/GraphicalPart.h), so exportar and importar start without Qt.
// The names are C names, looked up with dlsym.
#include <iosfwd>
#include <string>

struct PrintOptions;

extern "C" {
// The window program; `exitAtFirstPaint` ends it as soon as the main window
// paints for the first time (the start-up benchmark). Returns the exit status.
int EmpleadosGraphicalWindow(int argc, char** argv, bool exitAtFirstPaint);
using EmpleadosGraphicalWindowFunction = int (*)(int, char**, bool);

// `empleados imprimir`: returns its exit status; every failure is caught
// inside and told on `err`.
int EmpleadosGraphicalImprimir(const std::string& dataFile, const PrintOptions& options, std::ostream& err);
using EmpleadosGraphicalImprimirFunction = int (*)(const std::string&, const PrintOptions&, std::ostream&);
}
