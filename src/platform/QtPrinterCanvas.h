#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include "platform/PrinterCanvas.h"

class QPrinter;

// The printer canvas on a QPrinter: the painter starts the document when the
// canvas is made, and text is measured with the font on the printer itself.
class QtPrinterCanvas : public PrinterCanvas {
public:
    // Starts the document; throws Exception when the printer cannot start it.
    QtPrinterCanvas(QPrinter& printer, const QFont& font, const QColor& color);
    ~QtPrinterCanvas() override;

    int PageWidth() const override;
    int PageHeight() const override;
    int TextWidth(const QString& text) const override;
    int TextHeight(const QString& text) const override;
    int CharHeight() const override;
    void TextOut(int x, int y, const QString& text) override;
    void NewPage() override;
    void EndDoc() override;

private:
    QPrinter& printer_;
    QPainter painter_;
    QFont font_;
    QFontMetrics metrics_;
};
