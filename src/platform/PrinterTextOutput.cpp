#include "platform/PrinterTextOutput.h"
#include <algorithm>

TPrinterTextOutput::TPrinterTextOutput(std::unique_ptr<PrinterCanvas> canvas)
    : canvas_(std::move(canvas)), width_(canvas_->PageWidth()), height_(canvas_->PageHeight()) {}

TPrinterTextOutput::~TPrinterTextOutput() {
    try {
        Close();
    } catch (...) {
        // Ending the document is best effort here: an exception is already on its way.
    }
}

void TPrinterTextOutput::WriteLine(const QString& text) {
    Write(text);
    EndLine();
}

void TPrinterTextOutput::Close() {
    if (!canvas_) return;
    auto canvas = std::move(canvas_);
    canvas->EndDoc();
}

void TPrinterTextOutput::Write(const QString& text) {
    QString rest = text;
    while (!rest.isEmpty()) {
        // The longest leading part that fits in what is left of the width.
        qsizetype length = canvas_->FittingLength(rest, width_ - x_);
        // Not even one character fits at the left edge: draw it anyway, or
        // the line would never end.
        if (length == 0 && x_ == 0) length = 1;
        if (length > 0) {
            // The whole text in one piece, as most lines are, is drawn without a copy.
            const QString part = length == rest.size() ? rest : rest.left(length);
            canvas_->TextOut(x_, y_, part);
            lineHeight_ = std::max(lineHeight_, canvas_->TextHeight(part) + 2);
            x_ += canvas_->TextWidth(part);
            if (length == rest.size()) break;
            rest.remove(0, length);
        }
        if (!rest.isEmpty()) EndLine();
    }
}

void TPrinterTextOutput::EndLine() {
    x_ = 0;
    y_ += lineHeight_ > 0 ? lineHeight_ : canvas_->CharHeight();
    if (y_ > height_ - 2 * lineHeight_) {
        canvas_->NewPage();
        ++pages_;
        y_ = 0;
    }
    lineHeight_ = 0;
}

void TPrinterTextOutput::WriteTable(const std::vector<std::pair<QString, QString>>& rows, const QString& indent) {
    const QString gap = QStringLiteral("  ");
    int captions = 0, amounts = 0;
    for (const auto& [caption, amount] : rows) {
        captions = std::max(captions, canvas_->TextWidth(caption));
        amounts = std::max(amounts, canvas_->TextWidth(amount));
    }
    const int left = canvas_->TextWidth(indent);
    const int right = left + captions + canvas_->TextWidth(gap) + amounts;
    for (const auto& [caption, amount] : rows) {
        if (right > width_) {
            WriteLine(indent + caption + gap + amount);
            continue;
        }
        canvas_->TextOut(left, y_, caption);
        canvas_->TextOut(right - canvas_->TextWidth(amount), y_, amount);
        lineHeight_ = std::max(canvas_->TextHeight(caption), canvas_->TextHeight(amount)) + 2;
        EndLine();
    }
}

void TPrinterTextOutput::StartOnNewPage() {
    canvas_->NewPage();
    ++pages_;
    x_ = 0;
    y_ = 0;
    lineHeight_ = 0;
}
