// Line placement of the printer text output, on a canvas of fixed metrics:
// characters 10 wide, text 12 high, so text lines lie 14 apart and an empty
// line takes 12.
#include <gtest/gtest.h>
#include <stdexcept>
#include "FakeCanvas.h"
#include "platform/PrinterTextOutput.h"

namespace {

using Drawn = FakeCanvasLog::Drawn;

class TextOutputTest : public ::testing::Test {
protected:
    std::vector<Drawn> Print(int width, int height, const std::vector<QString>& lines) {
        TPrinterTextOutput output(std::make_unique<FakeCanvas>(log, width, height));
        for (const auto& line : lines) output.WriteLine(line);
        output.Close();
        return log.drawn;
    }
    FakeCanvasLog log;
};

TEST_F(TextOutputTest, TextLinesAndEmptyLinesTakeTheirOwnHeights) {
    const auto drawn = Print(1000, 1000, {"", "uno", "", "", "dos", "tres"});
    const std::vector<Drawn> expected{
        {0, 0, 12, "uno"},            // after an empty line: the character height
        {0, 0, 12 + 14 + 24, "dos"},  // then two empty lines
        {0, 0, 12 + 14 + 24 + 14, "tres"},
    };
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(log.pages, 1);
    EXPECT_EQ(log.documentsEnded, 1);
}

TEST_F(TextOutputTest, ALineWiderThanThePageBreaksInsideAWordAndGoesOnAtTheLeft) {
    // Five characters fit in 50 units.
    const auto drawn = Print(50, 1000, {"Contabilidad", "ok"});
    const std::vector<Drawn> expected{
        {0, 0, 0, "Conta"},
        {0, 0, 14, "bilid"},
        {0, 0, 28, "ad"},
        {0, 0, 42, "ok"},
    };
    EXPECT_EQ(drawn, expected);
}

TEST_F(TextOutputTest, PageEndsWhenThePenPassesTheHeightLessTwoLines) {
    // H = 100: after a text line the page ends once y > 100 - 28, that is
    // after the sixth line (y = 84); after an empty line once y > 100.
    std::vector<QString> lines;
    for (int i = 1; i <= 8; ++i) lines.push_back(QString::number(i));
    const auto drawn = Print(1000, 100, lines);
    ASSERT_EQ(drawn.size(), 8u);
    EXPECT_EQ(drawn[5], (Drawn{0, 0, 70, "6"}));
    EXPECT_EQ(drawn[6], (Drawn{1, 0, 0, "7"}));
    EXPECT_EQ(drawn[7], (Drawn{1, 0, 14, "8"}));
    EXPECT_EQ(log.pages, 2);
}

TEST_F(TextOutputTest, EmptyLinesFillThePageToItsVeryHeight) {
    // Five text lines (y = 70), then empty lines: 82, 94, 106 > 100 ends the page.
    const auto drawn = Print(1000, 100, {"a", "b", "c", "d", "e", "", "", "", "f"});
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn.back(), (Drawn{1, 0, 0, "f"}));
}

TEST_F(TextOutputTest, AWrappedLineCanCarryOnToTheNextPage) {
    // Width 30: "abcdefgh" is three pieces; the page of height 60 ends after y = 42 > 32.
    const auto drawn = Print(30, 60, {"x", "abcdefgh"});
    const std::vector<Drawn> expected{
        {0, 0, 0, "x"},
        {0, 0, 14, "abc"},
        {0, 0, 28, "def"},
        {1, 0, 0, "gh"},
    };
    EXPECT_EQ(drawn, expected);
}

TEST_F(TextOutputTest, AnInterruptedDocumentIsStillEnded) {
    EXPECT_THROW(
        {
            TPrinterTextOutput output(std::make_unique<FakeCanvas>(log, 1000, 1000));
            output.WriteLine("antes");
            throw std::runtime_error("Floating point overflow");
        },
        std::runtime_error);
    EXPECT_EQ(log.documentsEnded, 1);
    ASSERT_EQ(log.drawn.size(), 1u);
    EXPECT_EQ(log.drawn[0].text, "antes");
}

}  // namespace
