#pragma once
#include <QString>
#include <memory>
#include <utility>
#include <vector>
#include "platform/PrinterCanvas.h"

// The text channel bound to the printer: each written line is placed on the
// page at once. The pen (X, Y) starts at the top-left of the printable area;
// a line that does not fit in what is left of the width breaks at any
// character and continues at the left edge; lines lie the text height + 2
// apart (an empty line: the character height); after each line the page
// ends when Y > H - 2h. No heading is repeated and no page is numbered.
class TPrinterTextOutput {
public:
    // Opening: the document has been started on `canvas`; W and H are taken now.
    explicit TPrinterTextOutput(std::unique_ptr<PrinterCanvas> canvas);
    // An output still open (a failure ended the document part-way) is closed,
    // keeping the pages written so far, so the printer is free again.
    ~TPrinterTextOutput();
    TPrinterTextOutput(const TPrinterTextOutput&) = delete;
    TPrinterTextOutput& operator=(const TPrinterTextOutput&) = delete;

    void WriteLine(const QString& text);
    void Close();
    // A table of captions and amounts, a row a line, `indent` from the left:
    // the captions in a column, the amounts after them with their right
    // edges in line, as measured in the font (blanks cannot line up text of
    // a proportional font). A table too wide for the page is written as
    // plain lines instead.
    void WriteTable(const std::vector<std::pair<QString, QString>>& rows, const QString& indent);

    // Several documents printed one after the other in one job: the next
    // starts on a page of its own, at the top-left, as it would alone.
    void StartOnNewPage();
    // Pages begun so far, the first included.
    int PagesBegun() const { return pages_; }

private:
    void Write(const QString& text);
    void EndLine();

    std::unique_ptr<PrinterCanvas> canvas_;
    int width_;
    int height_;
    int x_ = 0;
    int y_ = 0;
    int lineHeight_ = 0;  // zero until text is drawn on the line
    int pages_ = 1;
};
