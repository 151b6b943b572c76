#pragma once
#include <QColor>
#include <QFont>
#include <QString>
#include <memory>
#include <ostream>
#include <vector>
#include "platform/Printer.h"
#include "platform/PrinterCanvas.h"

// A printer canvas with fixed metrics: every character is CharWidth wide and
// every text TextHeight high. It records what would go on paper.
struct FakeCanvasLog {
    struct Drawn {
        int page;
        int x;
        int y;
        QString text;
        bool operator==(const Drawn&) const = default;
        friend void PrintTo(const Drawn& d, std::ostream* os) {
            *os << "{page " << d.page << ", x " << d.x << ", y " << d.y << ", \"" << d.text.toStdString() << "\"}";
        }
    };
    std::vector<Drawn> drawn;
    int pages = 0;      // pages begun
    int documents = 0;  // documents begun
    int documentsEnded = 0;
    QFont font;  // the font the last document was given
    QColor color;

    // Whether `line` was printed, anywhere.
    bool Printed(const QString& line) const {
        for (const Drawn& d : drawn)
            if (d.text == line) return true;
        return false;
    }
};

class FakeCanvas : public PrinterCanvas {
public:
    static constexpr int CharWidth = 10;
    static constexpr int Ascent = 9;
    static constexpr int Descent = 3;

    FakeCanvas(FakeCanvasLog& log, int width, int height) : log_(log), width_(width), height_(height) {
        ++log_.documents;
        ++log_.pages;
    }
    int PageWidth() const override { return width_; }
    int PageHeight() const override { return height_; }
    int TextWidth(const QString& text) const override { return CharWidth * int(text.size()); }
    int TextHeight(const QString&) const override { return Ascent + Descent; }
    int CharHeight() const override { return Ascent + Descent; }
    void TextOut(int x, int y, const QString& text) override { log_.drawn.push_back({log_.pages - 1, x, y, text}); }
    void NewPage() override { ++log_.pages; }
    void EndDoc() override { ++log_.documentsEnded; }

private:
    FakeCanvasLog& log_;
    int width_;
    int height_;
};

// Makes `form`'s printer draw every document on a fake canvas recording into
// `log` (for the window's tests: any form with a TPrinter named Printer).
template <typename Form>
void PrintOnFakeCanvas(Form& form, FakeCanvasLog& log, int width = 2000, int height = 100000) {
    form.Printer->CanvasFactory = [&log, width, height](QPrinter&, const QFont&, const QColor&) {
        return std::unique_ptr<PrinterCanvas>(std::make_unique<FakeCanvas>(log, width, height));
    };
}
