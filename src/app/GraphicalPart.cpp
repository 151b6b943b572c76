/*
 * Loads the graphical module at run time and forwards the two graphical commands to it. Both
 * public functions ask Entry for a C entry point by name, cast it to its function type and call
 * it, or return ExitFailed once Entry has written the reason. The module handle is shared between
 * calls and is not closed here.
 */
#include "app/GraphicalPart.h"
#include <dlfcn.h>
#include <unistd.h>
#include <climits>
#include <iostream>
#include <ostream>
#include "cli/Commands.h"
#include "cli/TerminalText.h"
#include "graphical/GraphicalEntry.h"

#ifndef EMPLEADOS_GRAPHICAL_FROM_PROGRAM
// Must be a string literal, since it is joined to its neighbours at compile time. From /opt/x/bin
// the default gives /opt/x/bin/../lib/empleados/empleados-graphical.so.
#define EMPLEADOS_GRAPHICAL_FROM_PROGRAM "../lib/empleados"
#endif

namespace {

constexpr char ModuleName[] = "empleados-graphical.so";

// The folder of the program's own file, symbolic links resolved.
std::string ProgramFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating zero, so the returned length alone marks the end of the path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string program(path, static_cast<std::size_t>(length));
    return program.substr(0, program.rfind('/'));
}

// The entry point `name` of the module, loaded once; null after saying on
// `err` why it could not be.
void* Entry(const char* name, std::ostream& err) {
    // Stays null after a failed load, so a later call tries again.
    static void* module = nullptr;
    std::string why = "no se encontró la carpeta del programa";
    if (!module) {
        const std::string folder = ProgramFolder();
        if (!folder.empty()) {
            for (const std::string& candidate :
                 {folder + "/" + ModuleName, folder + "/" EMPLEADOS_GRAPHICAL_FROM_PROGRAM "/" + ModuleName}) {
                // Lazy binding, as the dynamic linker starts a program: the
                // window's start resolves only the Qt functions it calls.
                module = dlopen(candidate.c_str(), RTLD_LAZY | RTLD_LOCAL);
                if (module) break;
                // A module that exists but does not load ends the search: its loader error tells
                // more than "not found" would. Only an absent file leads to the next candidate.
                if (access(candidate.c_str(), F_OK) == 0) {
                    why = dlerror();
                    break;
                }
                why = std::string(ModuleName) + " no está ni en " + folder + " ni en " + folder +
                      "/" EMPLEADOS_GRAPHICAL_FROM_PROGRAM;
            }
        }
    }
    void* entry = module ? dlsym(module, name) : nullptr;
    if (module && !entry) why = dlerror();
    if (!entry)
        err << TerminalText(
                   "empleados: no se pudo cargar la parte gráfica del programa (la ventana y la "
                   "impresión): " +
                   why)
            << '\n';
    return entry;
}

}  // namespace

int RunGraphicalWindow(int argc, char** argv, bool exitAtFirstPaint) {
    const auto window =
        reinterpret_cast<EmpleadosGraphicalWindowFunction>(Entry("EmpleadosGraphicalWindow", std::cerr));
    return window ? window(argc, argv, exitAtFirstPaint) : ExitFailed;
}

int RunGraphicalImprimir(const std::string& dataFile, const PrintOptions& options, std::ostream& err) {
    const auto imprimir =
        reinterpret_cast<EmpleadosGraphicalImprimirFunction>(Entry("EmpleadosGraphicalImprimir", err));
    return imprimir ? imprimir(dataFile, options, err) : ExitFailed;
}
