#include "platform/QtPrinterCanvas.h"
#include <QFontMetrics>
#include <QPainterPath>
#include <QPrinter>
#include <cmath>
#include <stdexcept>
#include "data/Errors.h"

struct QtPrinterCanvas::GlyphTable {
    QFont font;
    int resolution = 0;
    QRawFont rawFont;
    // Filled as characters turn up: Latin-1 in the array, the few other
    // characters of Windows-1252 (and any other) in the hash.
    std::array<Glyph, 256> latin1{};
    QHash<char16_t, Glyph> others;
};

// The table of the last document's font. Never destroyed at exit, where the
// raw font must not outlive the application's font engines; an application
// that ends before the process does has it forgotten first (ForgetGlyphTables).
std::shared_ptr<QtPrinterCanvas::GlyphTable>& QtPrinterCanvas::LastGlyphTable() {
    static auto* last = new std::shared_ptr<GlyphTable>();
    return *last;
}

void QtPrinterCanvas::ForgetGlyphTables() { LastGlyphTable().reset(); }

QtPrinterCanvas::QtPrinterCanvas(QPrinter& printer, const QFont& font, const QColor& color)
    : printer_(printer), font_(font, &printer) {
    printer_.setDocName(QString());
    // A printer without an output (no CUPS queue and no file chosen) refuses to begin.
    if (!painter_.begin(&printer_)) throw std::runtime_error("Printer selected is not valid");
    painter_.setFont(font_);
    painter_.setPen(color);
    const QFontMetrics metrics(font_, &printer_);
    ascent_ = metrics.ascent();
    descent_ = metrics.descent();
    height_ = metrics.height();
    // The bold or italic face comes with the styled font's own raw font;
    // underline and strikeout are drawn with each run. Looking a glyph up
    // loads its outline: a document in the same font as the last one uses
    // what that one looked up.
    std::shared_ptr<GlyphTable>& last = LastGlyphTable();
    glyphs_ = last;
    if (!glyphs_ || glyphs_->font != font_ || glyphs_->resolution != printer_.resolution()) {
        glyphs_ = std::make_shared<GlyphTable>();
        glyphs_->font = font_;
        glyphs_->resolution = printer_.resolution();
        glyphs_->rawFont = QRawFont::fromFont(font_);
        last = glyphs_;
    }
    run_.setRawFont(glyphs_->rawFont);
    run_.setUnderline(font_.underline());
    run_.setStrikeOut(font_.strikeOut());
    drawBlanks_ = font_.underline() || font_.strikeOut();
}

QtPrinterCanvas::~QtPrinterCanvas() {
    if (painter_.isActive()) painter_.end();
}

int QtPrinterCanvas::PageWidth() const { return printer_.width(); }
int QtPrinterCanvas::PageHeight() const { return printer_.height(); }

const QtPrinterCanvas::Glyph& QtPrinterCanvas::GlyphOf(QChar c) const {
    const char16_t code = c.unicode();
    GlyphTable& table = *glyphs_;
    Glyph& glyph = code < table.latin1.size() ? table.latin1[code] : table.others[code];
    if (!glyph.known) {
        const QRawFont& rawFont = table.rawFont;
        int count = 1;
        if (!rawFont.glyphIndexesForChars(&c, 1, &glyph.index, &count) || count != 1) glyph.index = 0;
        QPointF advance;
        if (rawFont.advancesForGlyphIndexes(&glyph.index, &advance, 1))
            glyph.advance = static_cast<int>(std::lround(advance.x()));
        glyph.blank = rawFont.pathForGlyph(glyph.index).isEmpty();
        glyph.known = true;
    }
    return glyph;
}

int QtPrinterCanvas::TextWidth(const QString& text) const {
    int width = 0;
    for (const QChar c : text) width += GlyphOf(c).advance;
    return width;
}

qsizetype QtPrinterCanvas::FittingLength(const QString& text, int width) const {
    int used = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        used += GlyphOf(text[i]).advance;
        if (used > width) return i;
    }
    return text.size();
}

// The height of a text is the font's, whatever the characters.
int QtPrinterCanvas::TextHeight(const QString&) const { return height_; }

int QtPrinterCanvas::CharHeight() const { return ascent_ + descent_; }

void QtPrinterCanvas::TextOut(int x, int y, const QString& text) {
    // The PDF engine writes every glyph with its own position, and half the
    // characters of a listing are spaces: those are left out, as they leave
    // no mark.
    indexes_.resize(text.size());
    positions_.resize(text.size());
    int count = 0;
    int pen = 0;
    for (const QChar c : text) {
        const Glyph& glyph = GlyphOf(c);
        if (!glyph.blank || drawBlanks_) {
            indexes_[count] = glyph.index;
            positions_[count] = QPointF(pen, 0);
            ++count;
        }
        pen += glyph.advance;
    }
    if (count == 0) return;
    run_.setRawData(indexes_.constData(), positions_.constData(), count);
    painter_.drawGlyphRun(QPointF(x, y + ascent_), run_);
}

void QtPrinterCanvas::NewPage() { printer_.newPage(); }

void QtPrinterCanvas::EndDoc() {
    // The job's end is where a printer or a file reports what went wrong.
    if (painter_.isActive() && !painter_.end()) throw EInOutError(InOutCode::DeviceError);
    if (printer_.printerState() == QPrinter::Error) throw EInOutError(InOutCode::DeviceError);
}
