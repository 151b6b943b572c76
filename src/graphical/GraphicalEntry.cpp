#include "graphical/GraphicalEntry.h"
#include <QEvent>
#include <QObject>
#include <cstdlib>
#include <exception>
#include <ostream>
#include "cliprint/Imprimir.h"
#include "platform/HeapTuning.h"
#include "ui/Startup.h"
#include "ui/Unit1.h"

namespace {

class ExitOnFirstPaint : public QObject {
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) std::_Exit(0);
        return false;
    }
};

}  // namespace

int EmpleadosGraphicalWindow(int argc, char** argv, bool exitAtFirstPaint) {
    // Printing a long listing allocates and frees a page's buffers again and
    // again: the allocator keeps them for the next page (see HeapTuning.cpp).
    KeepHeapBetweenPrintedPages();
    ExitOnFirstPaint exitOnFirstPaint;
    return RunWindowProgram(argc, argv, [&](TForm1& form) {
        if (exitAtFirstPaint) form.installEventFilter(&exitOnFirstPaint);
    });
}

int EmpleadosGraphicalImprimir(const std::string& dataFile, const PrintOptions& options, std::ostream& err) {
    KeepHeapBetweenPrintedPages();
    // An exception never crosses into the program that loaded the module.
    try {
        return Imprimir(dataFile, options, err);
    } catch (const std::exception& e) {
        return ReportFailure(err, dataFile, e);
    }
}
