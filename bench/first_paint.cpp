// The program as the start-up benchmark times it: the real window program,
// which ends as soon as its main window paints for the first time.
#include <QEvent>
#include <QObject>
#include <cstdlib>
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

int main(int argc, char* argv[]) {
    KeepHeapBetweenPrintedPages();
    ExitOnFirstPaint exitOnFirstPaint;
    return RunWindowProgram(argc, argv, [&](TForm1& form) { form.installEventFilter(&exitOnFirstPaint); });
}
