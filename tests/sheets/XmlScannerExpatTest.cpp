// Our XML scanner against expat, a reader many programs trust: over a table
// of probes and over damaged copies of a sheet, both accept or both refuse a
// document, but for the differences written down here, each harmless for
// the sheets importar reads.
#include <expat.h>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include "data/Errors.h"
#include "sheets/xml/XmlScanner.h"

namespace {

// Empty when expat reads the document, else its reason and line.
std::string ExpatRefusal(const std::string& xml) {
    XML_Parser parser = XML_ParserCreate("UTF-8");
    std::string refusal;
    if (XML_Parse(parser, xml.data(), static_cast<int>(xml.size()), 1) != XML_STATUS_OK)
        refusal = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + ", line " +
                  std::to_string(XML_GetCurrentLineNumber(parser));
    XML_ParserFree(parser);
    return refusal;
}

bool ExpatAccepts(const std::string& xml) { return ExpatRefusal(xml).empty(); }

// Every token read, every attribute of every element decoded (the readers
// decode only those they need), every text taken.
bool ScannerAccepts(const std::string& xml) {
    XmlScanner scanner(
        [&xml, at = std::size_t(0)](char* buffer, std::size_t size) mutable {
            const std::size_t n = std::min(size, xml.size() - at);
            xml.copy(buffer, n, at);
            at += n;
            return n;
        },
        "parte.xml");
    try {
        std::string value;
        for (XmlScanner::Token token = scanner.Next(); token != XmlScanner::Token::EndOfDocument;
             token = scanner.Next()) {
            if (token == XmlScanner::Token::Start)
                for (std::size_t i = 0; i < scanner.AttributeCount(); ++i) scanner.AttributeValue(i, value);
            else if (token == XmlScanner::Token::Text)
                scanner.AppendText(value);
        }
    } catch (const Exception&) {
        return false;
    }
    return true;
}

// Where the two differ, and why that does no harm.
enum class Difference {
    None,
    // The scanner refuses what expat reads: a sheet is never refused that a
    // spreadsheet program wrote (none writes these).
    ScannerRefuses,
    // The scanner reads what expat refuses. Namespaces are not the scanner's
    // concern: the .ods reader resolves its prefixes itself and refuses an
    // undeclared one; the .xlsx reader matches names without their prefix.
    // Bytes that are no UTF-8 reach a cell and are refused there (the
    // record's texts are Windows-1252: «el texto no es UTF-8 válido»).
    ScannerReads,
};

TEST(XmlScannerExpatTest, ProbesAreAcceptedOrRefusedAsExpatDoesButTheDifferencesWrittenDown) {
    const struct {
        const char* name;
        std::string xml;
        Difference difference;
    } probes[] = {
        {"a sheet", "<?xml version=\"1.0\"?><a x=\"1\"><b>t &amp; &#65;&#x42;</b><![CDATA[<]]></a>", Difference::None},
        {"a byte order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", Difference::None},
        {"comments and instructions", "<!-- c --><?pi x?><a><!--d--><?q?></a><!--e-->", Difference::None},
        {"a declaration after a comment", "<!-- c --><?xml version=\"1.0\"?><a/>", Difference::None},
        {"a declaration after blanks", "\n<?xml version=\"1.0\"?><a/>", Difference::None},
        {"a declaration inside", "<a><?xml version=\"1.0\"?></a>", Difference::None},
        {"an instruction named xml-like", "<a><?xml-stylesheet href=\"x\"?></a>", Difference::None},
        {"an instruction without a name", "<a><? x?></a>", Difference::None},
        {"a control character in an instruction", "<a><?p \x01?></a>", Difference::None},
        {"a declaration in full", "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><a/>",
         Difference::None},
        {"a declaration without its version", "<?xml encoding=\"UTF-8\"?><a/>", Difference::None},
        {"a declaration misspelt", "<?xml versio=\"1.0\"?><a/>", Difference::None},
        {"a declaration out of order", "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>",
         Difference::None},
        {"no element", "<?xml version=\"1.0\"?>", Difference::None},
        {"two roots", "<a/><b/>", Difference::None},
        {"text outside", "<a/>x", Difference::None},
        {"tags that do not match", "<a><b></a></b>", Difference::None},
        {"an unknown entity in a text", "<a>&nbsp;</a>", Difference::None},
        {"an unknown entity in an attribute", "<a x=\"&nbsp;\"/>", Difference::None},
        {"a bad character reference", "<a>&#0;</a>", Difference::None},
        {"a surrogate reference", "<a>&#xD800;</a>", Difference::None},
        {"a bare ampersand", "<a>x & y</a>", Difference::None},
        {"a < in an attribute", "<a x=\"<\"/>", Difference::None},
        {"a repeated attribute", "<a x=\"1\" x=\"2\"/>", Difference::None},
        {"an attribute without quotes", "<a x=1/>", Difference::None},
        {"]]> in a text", "<a>]]></a>", Difference::None},
        {"-- in a comment", "<a><!-- a -- b --></a>", Difference::None},
        {"a control character in a comment", "<a><!-- \x01 --></a>", Difference::None},
        {"a control character in a CDATA section", "<a><![CDATA[\x01]]></a>", Difference::None},
        {"a control character in a text", "<a>\x01</a>", Difference::None},
        {"cut short", "<a><b>", Difference::None},
        {"a DOCTYPE", "<!DOCTYPE a><a/>", Difference::ScannerRefuses},
        {"an undeclared prefix", "<p:a/>", Difference::None},
        {"a double prefix", "<p:q:a xmlns:p=\"u\"/>", Difference::None},
        {"bytes that are no UTF-8 in a text", "<a>\xFF</a>", Difference::None},
        {"bytes that are no UTF-8 in a name", "<a\xC3/>", Difference::ScannerReads},
    };
    for (const auto& p : probes) {
        const bool expat = ExpatAccepts(p.xml);
        const bool scanner = ScannerAccepts(p.xml);
        switch (p.difference) {
            case Difference::None: EXPECT_EQ(scanner, expat) << p.name; break;
            case Difference::ScannerRefuses: EXPECT_TRUE(expat && !scanner) << p.name; break;
            case Difference::ScannerReads: EXPECT_TRUE(!expat && scanner) << p.name << " " << scanner; break;
        }
    }
}

// Damaged copies of a sheet: where they differ, the scanner reads what expat
// refuses only for bytes that are no UTF-8 (refused in the cell), and
// refuses what expat reads only for a DOCTYPE.
TEST(XmlScannerExpatTest, DamagedSheetsAreAcceptedOrRefusedAsExpatDoes) {
    const std::string sheet =
        "<?xml version=\"1.0\"?>\n<worksheet xmlns:r=\"rel\"><sheetData>\n"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> A &amp; B </t></is></c>"
        "<c r=\"B1\" s=\"1\"><v>12.5</v></c></row>\n"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c><f>SUM(B1)</f><v>&#49;2</v></c><c/></row>\n"
        "<!-- end --><row><c><is><r><t><![CDATA[x<y]]></t></r><rPh><t>y</t></rPh></is></c></row>"
        "</sheetData></worksheet>\n";
    ASSERT_TRUE(ExpatAccepts(sheet));
    ASSERT_TRUE(ScannerAccepts(sheet));
    const std::string bytes = "<>/&;\"'=x#![]-?\n\x01:";
    std::mt19937 random(11);
    int disagreements = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string damaged = sheet;
        for (int k = 0; k < 1 + round % 3; ++k) damaged[random() % damaged.size()] = bytes[random() % bytes.size()];
        const bool expat = ExpatAccepts(damaged);
        if (ScannerAccepts(damaged) != expat) {
            ++disagreements;
            ADD_FAILURE() << (expat ? "expat reads, the scanner refuses: " : "the scanner reads, expat refuses (")
                          << ExpatRefusal(damaged) << "): " << ::testing::PrintToString(damaged);
        }
        if (disagreements > 5) break;
    }
}

}  // namespace
