#pragma once
#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QPainter>
#include <QRawFont>
#include <QVector>
#include <array>
#include <memory>
#include "platform/PrinterCanvas.h"

class QPrinter;

// The printer canvas on a QPrinter: the painter starts the document when the
// canvas is made. As the old program's TextOut did, every character advances
// by its own glyph's width (no kerning, no ligatures), so the canvas looks
// each character's glyph and whole-unit advance up once and then measures and
// draws lines from that table, without shaping them.
class QtPrinterCanvas : public PrinterCanvas {
public:
    // Starts the document; throws std::runtime_error ("Printer selected is not
    // valid") when the printer cannot start it.
    QtPrinterCanvas(QPrinter& printer, const QFont& font, const QColor& color);
    ~QtPrinterCanvas() override;

    // Drops the glyphs kept from the last document. Whoever ends the Qt
    // application calls it first (the command line's `imprimir` runs its own,
    // and may run again in the same process, as `cerrar-mes` does): the
    // glyphs belong to that application's font engines.
    static void ForgetGlyphTables();

    int PageWidth() const override;
    int PageHeight() const override;
    int TextWidth(const QString& text) const override;
    int TextHeight(const QString& text) const override;
    qsizetype FittingLength(const QString& text, int width) const override;
    int CharHeight() const override;
    void TextOut(int x, int y, const QString& text) override;
    void NewPage() override;
    void EndDoc() override;

private:
    struct Glyph {
        quint32 index = 0;
        int advance = 0;
        bool blank = false;  // nothing to draw: a space
        bool known = false;
    };
    // The glyphs of one font on one resolution, kept from one document to
    // the next (the pay slips are a document each).
    struct GlyphTable;
    static std::shared_ptr<GlyphTable>& LastGlyphTable();

    const Glyph& GlyphOf(QChar c) const;

    QPrinter& printer_;
    QPainter painter_;
    QFont font_;
    std::shared_ptr<GlyphTable> glyphs_;
    // With underline or strikeout the blanks carry the line, so they are drawn too.
    bool drawBlanks_ = false;
    int ascent_ = 0;
    int descent_ = 0;
    int height_ = 0;
    // Kept from line to line so that drawing a line allocates nothing.
    QGlyphRun run_;
    QVector<quint32> indexes_;
    QVector<QPointF> positions_;
};
