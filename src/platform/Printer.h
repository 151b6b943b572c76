#pragma once
#include <QFont>
#include <functional>
#include <memory>
#include "platform/Dialogs.h"
#include "platform/PrinterCanvas.h"

class QPrinter;

// The printer object: one for the run. It keeps the printer settings of the
// last confirmed print dialog and the canvas font, both until the program ends.
class TPrinter {
public:
    TPrinter();
    ~TPrinter();

    // "MS Sans Serif" at 8 points in the window-text colour.
    static FontChoice DefaultFont();

    // The printer, its paper and copies: the print dialog works on it. It is
    // made at its first use (asking the print system for its queues takes a
    // while), not when the program starts.
    QPrinter& QtPrinter();

    const FontChoice& Font() const { return font_; }
    void SetFont(const FontChoice& font) { font_ = font; }
    // The canvas font on a device of `dpi` dots per inch: the size in whole
    // points carried to the device, height = points × dpi / 72 device units.
    QFont DeviceFont(int dpi) const;

    // Starts a document and gives the canvas it is drawn on.
    std::unique_ptr<PrinterCanvas> BeginDoc();

    // Makes the canvas of BeginDoc(); by default a QPainter on the printer.
    // Tests replace it to see what would be drawn.
    std::function<std::unique_ptr<PrinterCanvas>(QPrinter&, const QFont&, const QColor&)> CanvasFactory;

private:
    std::unique_ptr<QPrinter> printer_;
    FontChoice font_;
};
