#include "platform/Printer.h"
#include <QGuiApplication>
#include <QPalette>
#include <QPrinter>
#include <cmath>
#include "platform/QtPrinterCanvas.h"

TPrinter::TPrinter() : font_(DefaultFont()) {
    CanvasFactory = [](QPrinter& printer, const QFont& font, const QColor& color) {
        return std::unique_ptr<PrinterCanvas>(std::make_unique<QtPrinterCanvas>(printer, font, color));
    };
}

TPrinter::~TPrinter() = default;

QPrinter& TPrinter::QtPrinter() {
    if (!printer_) printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *printer_;
}

FontChoice TPrinter::DefaultFont() {
    // Fontconfig substitutes the face where it is missing (set up at start).
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    return FontChoice{font, QGuiApplication::palette().color(QPalette::WindowText)};
}

QFont TPrinter::DeviceFont(int dpi) const {
    QFont font = font_.Font;
    // A font given in pixels is taken as screen pixels at 96 dots per inch.
    const qreal size = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    const int points = std::max(1, static_cast<int>(std::lround(size)));
    // Rounded to the nearest device unit, as a multiply-then-divide does.
    font.setPixelSize(std::max(1, static_cast<int>((static_cast<long long>(points) * dpi + 36) / 72)));
    return font;
}

std::unique_ptr<PrinterCanvas> TPrinter::BeginDoc() {
    QPrinter& printer = QtPrinter();
    return CanvasFactory(printer, DeviceFont(printer.logicalDpiY()), font_.Color);
}
