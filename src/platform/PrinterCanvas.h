#pragma once
#include <QString>

// What the printer text output needs from a printer canvas: the printable
// area, the font's measures and text drawing, in device units, with (0, 0)
// at the top-left corner of the printable area. The document is already
// started when a canvas exists.
class PrinterCanvas {
public:
    virtual ~PrinterCanvas() = default;
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;
    // Width and height of `text` in the canvas font.
    virtual int TextWidth(const QString& text) const = 0;
    virtual int TextHeight(const QString& text) const = 0;
    // The length of the longest leading part of `text` no wider than `width`
    // (0 when not even the first character fits).
    virtual qsizetype FittingLength(const QString& text, int width) const {
        qsizetype length = text.size();
        while (length > 0 && TextWidth(text.left(length)) > width) --length;
        return length;
    }
    // The font's character height: ascent plus descent.
    virtual int CharHeight() const = 0;
    // Draws `text` with its top at y.
    virtual void TextOut(int x, int y, const QString& text) = 0;
    virtual void NewPage() = 0;
    // Ends the last page and the document.
    virtual void EndDoc() = 0;
};
