#include "platform/QtPrinterCanvas.h"
#include <QPrinter>
#include <stdexcept>

QtPrinterCanvas::QtPrinterCanvas(QPrinter& printer, const QFont& font, const QColor& color)
    : printer_(printer), font_(font), metrics_(font, &printer) {
    printer_.setDocName(QString());
    // A printer without an output (no CUPS queue and no file chosen) refuses to begin.
    if (!painter_.begin(&printer_)) throw std::runtime_error("Printer selected is not valid");
    painter_.setFont(font_);
    painter_.setPen(color);
}

QtPrinterCanvas::~QtPrinterCanvas() {
    if (painter_.isActive()) painter_.end();
}

int QtPrinterCanvas::PageWidth() const { return printer_.width(); }
int QtPrinterCanvas::PageHeight() const { return printer_.height(); }

int QtPrinterCanvas::TextWidth(const QString& text) const { return metrics_.horizontalAdvance(text); }

// The height of a text is the font's, whatever the characters.
int QtPrinterCanvas::TextHeight(const QString&) const { return metrics_.height(); }

int QtPrinterCanvas::CharHeight() const { return metrics_.ascent() + metrics_.descent(); }

void QtPrinterCanvas::TextOut(int x, int y, const QString& text) {
    painter_.drawText(QPoint(x, y + metrics_.ascent()), text);
}

void QtPrinterCanvas::NewPage() { printer_.newPage(); }

void QtPrinterCanvas::EndDoc() {
    if (painter_.isActive()) painter_.end();
}
