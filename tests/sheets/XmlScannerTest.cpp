// The reader of a spreadsheet's XML: tokens, attributes and decoded texts,
// whatever the pieces the bytes come in; what is not well-formed is refused
// with its reason and line, never read half-way or crashed on.
#include <gtest/gtest.h>
#include <random>
#include "sheets/xml/XmlScanner.h"
#include "data/Errors.h"

namespace {

// The bytes of `text`, at most `piece` at a time.
XmlScanner::Source Pieces(const std::string& text, std::size_t piece) {
    // The text and the position live inside the lambda, so each source reads from the start on its
    // own and outlives the string it was made from. Once the text is used up it returns 0, which
    // ends the input.
    return [text, piece, at = std::size_t(0)](char* buffer, std::size_t size) mutable {
        // The smallest of the three keeps the copy inside the caller's buffer, the piece and the
        // text; at the very end it is 0, and copying from there is still valid.
        const std::size_t n = std::min({size, piece, text.size() - at});
        text.copy(buffer, n, at);
        at += n;
        return n;
    };
}

// Every token as "<name a=value>", "</name>" or "[text]".
std::string Tokens(const std::string& xml, std::size_t piece) {
    // The refusals quote this name beside the line number.
    XmlScanner scanner(Pieces(xml, piece), "parte.xml");
    std::string out;
    std::string value;
    for (;;) {
        switch (scanner.Next()) {
            case XmlScanner::Token::Start:
                out += "<" + std::string(scanner.Name());
                // Attributes are asked for by name, in this fixed order and not the document's;
                // others, such as xmlns:x or pad, never reach the output.
                for (const char* attribute : {"r", "t", "id"})
                    if (scanner.Attribute(attribute, value)) out += std::string(" ") + attribute + "=" + value;
                out += ">";
                break;
            case XmlScanner::Token::End: out += "</" + std::string(scanner.Name()) + ">"; break;
            // AppendText adds to what the string already holds, so each token gets a fresh one. A
            // CDATA section and the text after it are two tokens, hence "[<no> & tag][x]".
            case XmlScanner::Token::Text: {
                std::string text;
                scanner.AppendText(text);
                out += "[" + text + "]";
                break;
            }
            // The breaks above leave only the switch; the loop ends here or by an exception.
            case XmlScanner::Token::EndOfDocument: return out;
        }
    }
}

// The message of the refusal, or "" when the document was read.
std::string Refusal(const std::string& xml, std::size_t piece) {
    try {
        // The tokens are thrown away: only whether reading them throws matters. An exception of
        // another type is not caught here and fails the test that called.
        Tokens(xml, piece);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

// Pieces of one byte split every entity, multi-byte character and "]]>" across reads, while 1 <<
// 20 hands over each document whole. An empty element gives a Start and an End, as if written with
// two tags. A literal "\r\n" becomes one "\n", but "&#13;" stays a "\r", since references are
// decoded after line ends are settled.
TEST(XmlScannerTest, ReadsTagsAttributesAndTextsWhateverThePiecesTheBytesComeIn) {
    const struct {
        std::string xml;
        std::string tokens;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a><row r=\"3\"><c r='B3' t=\"s\"/></row></a>",
         "<a><row r=3><c r=B3 t=s></c></row></a>"},
        // Prefixes go, from elements and attributes alike.
        {"<x:sheet xmlns:x=\"u\" r:id=\"rId1\"><x:v>1</x:v></x:sheet>", "<sheet id=rId1><v>[1]</v></sheet>"},
        {"<t>a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;</t>", "<t>[a & b <c> \"d\" 'e']</t>"},
        {"<t>&#65;&#x42;&#xe9;&#233;&#x1F600;</t>", "<t>[AB\xC3\xA9\xC3\xA9\xF0\x9F\x98\x80]</t>"},
        {"<t><![CDATA[<no> & tag]]>x</t>", "<t>[<no> & tag][x]</t>"},
        {"\xEF\xBB\xBF<!-- a - comment --><t><?pi x?>Sueldo L\xC3\xADquido</t><!-- end -->",
         "<t>[Sueldo L\xC3\xADquido]</t>"},
        // Line ends are "\n"; in an attribute every blank is a space.
        {"<t r=\"a\r\nb\tc\">one\r\ntwo\rthree&#13;</t>", "<t r=a b c>[one\ntwo\nthree\r]</t>"},
        {"<a >  <b\n/>\n</a\n>", "<a>[  ]<b></b>[\n]</a>"},
        {"<a r=\"&#60;&amp;\"/>", "<a r=<&></a>"},
    };
    for (const auto& c : cases)
        for (const std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(1) << 20})
            EXPECT_EQ(Tokens(c.xml, piece), c.tokens) << c.xml << " in pieces of " << piece;
}

TEST(XmlScannerTest, WhatIsNotWellFormedIsRefusedWithItsReasonAndLine) {
    const struct {
        std::string xml;
        std::string message;
    } cases[] = {
        {"", "no tiene ningún elemento (parte.xml, línea 1)"},
        {"<a><b></a>", "se esperaba </b> y dice </a> (parte.xml, línea 1)"},
        {"<a>\n<b>\n</b>\n", "termina antes de cerrar el elemento <a> (parte.xml, línea 4)"},
        {"<a>\n</b>", "se esperaba </a> y dice </b> (parte.xml, línea 2)"},
        {"<a/></a>", "cierra </a> sin haberlo abierto"},
        {"<a/><b/>", "tiene más de un elemento principal"},
        {"text<a/>", "tiene texto fuera de su elemento principal"},
        {"<a>&nbsp;</a>", "una entidad desconocida: &nbsp;"},
        {"<a>AT&T</a>", "un «&» que no empieza una entidad"},
        {"<a>&#;</a>", "una referencia de carácter vacía"},
        {"<a>&#x;</a>", "una referencia de carácter vacía"},
        {"<a>&#12a;</a>", "una referencia de carácter mal escrita"},
        {"<a>&#0;</a>", "una referencia a un carácter que XML no admite: &#0;"},
        {"<a>&#xD800;</a>", "una referencia a un carácter que XML no admite"},
        {"<a>&#x110000;</a>", "una referencia a un carácter que XML no admite"},
        {"<a>&#99999999999999999999;</a>", "una referencia a un carácter que XML no admite"},
        {"<a>\x01</a>", "un carácter de control en un texto"},
        {"<a>\xC3(</a>", "un texto que no es UTF-8"},
        {"<a r=\"\xFF\"/>", "un texto que no es UTF-8"},
        {"<a>x]]>y</a>", "«]]>» en un texto"},
        {"<a><![CDATA[x</a>", "termina dentro de una sección CDATA"},
        {"<a><!-- x </a>", "termina dentro de un comentario"},
        {"<a><!-- x -- y --></a>", "«--» dentro de un comentario"},
        {"<a><?pi </a>", "termina dentro de una instrucción <?"},
        {"<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>", "tiene una declaración DOCTYPE"},
        {"<a><!ELEMENT x></a>", "«<!» que no empieza un comentario"},
        {"<a", "termina dentro de una etiqueta"},
        {"<a r=\"1>", "termina dentro de una etiqueta"},
        {"<a r=\"<\"/>", "«<» en el valor de un atributo"},
        {"<a <b>", "«<» dentro de una etiqueta"},
        {"<>", "una etiqueta sin nombre de elemento"},
        {"<1a/>", "una etiqueta sin nombre de elemento"},
        {"<a r=1/>", "el valor del atributo r no está entre comillas"},
        {"<a r/>", "el atributo r de <a> no tiene valor"},
        {"<a r=\"1\"t=\"2\"/>", "falta un espacio entre los atributos de <a>"},
        {"<a r=\"1\" r=\"2\"/>", "el atributo r está dos veces en <a>"},
        {"<a r=\"1\" =\"2\"/>", "un atributo sin nombre en <a>"},
        {"<a></a x>", "una etiqueta de cierre mal escrita"},
    };
    for (const auto& c : cases) {
        // The reason must not depend on where the reads happen to cut the document.
        for (const std::size_t piece : {std::size_t(1), std::size_t(1) << 20}) {
            const std::string message = Refusal(c.xml, piece);
            // Searching backwards from position 0 can only match at the start, so this checks that
            // the message begins with the prefix.
            EXPECT_EQ(message.rfind("la planilla está dañada: ", 0), 0u) << c.xml << ": " << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << c.xml << ": " << message;
        }
    }
}

// Every cut of a sheet is refused (its elements are left open), and bytes
// changed at random are read or refused: never a crash, never a hang.
TEST(XmlScannerTest, CutOrDamagedSheetsAreRefusedNeverCrashedOn) {
    const std::string sheet =
        "<?xml version=\"1.0\"?>\n<worksheet xmlns:r=\"rel\"><sheetData>\n"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> A &amp; B </t></is></c>"
        "<c r=\"B1\" s=\"1\"><v>12.5</v></c></row>\n"
        "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c><f>SUM(B1)</f><v>&#49;2</v></c><c/></row>\n"
        "<!-- end --><row><c><is><r><t><![CDATA[x<y]]></t></r><rPh><t>y</t></rPh></is></c></row>"
        "</sheetData></worksheet>\n";
    // The whole sheet must be read first, or the refusals below would prove nothing about the
    // cuts.
    ASSERT_EQ(Refusal(sheet, 7), "");
    for (std::size_t cut = 0; cut + 1 < sheet.size(); ++cut) {
        // What is left past the root's end is blank: only a cut before it fails.
        if (sheet.find("</worksheet>") + 12 <= cut) break;
        // Cut 0 is the empty document, refused for having no element; later cuts end inside a tag,
        // a text or a comment, or between them with elements open.
        EXPECT_NE(Refusal(sheet.substr(0, cut), 5), "") << "cut at " << cut;
    }
    // Mostly the characters XML gives a meaning to, so that damage strikes the markup; \x01 is a
    // control character and \xC3 starts a UTF-8 character that needs a second byte.
    const std::string bytes = "<>/&;\"'=x#![]-?\n\x01\xC3";
    // A fixed seed gives the same damage on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        std::string damaged = sheet;
        // Up to three bytes change: a position can be drawn twice, or get the byte it already had.
        for (int k = 0; k < 3; ++k) damaged[random() % damaged.size()] = bytes[random() % bytes.size()];
        // Pieces of 1 to 9 bytes, so the damage also falls on different read boundaries.
        const std::string message = Refusal(damaged, 1 + random() % 9);
        // Some damage leaves a well-formed document, such as a changed digit in a text, so both
        // outcomes pass; a refusal must still carry the usual prefix.
        EXPECT_TRUE(message.empty() || message.rfind("la planilla está dañada: ", 0) == 0) << message;
    }
}

// Ordinary tags are read in one pass, the rest (and any tag longer than the
// scanner's window) the careful way: both give the same tokens. Each tag is
// read as it stands and with a long attribute before its others.
TEST(XmlScannerTest, LongAndShortTagsGiveTheSameTokens) {
    // The leading blank lets it go straight after the element's name. Tokens never asks for pad,
    // so the expected output is the same with and without it.
    const std::string padding = " pad=\"" + std::string(9000, 'p') + "\"";
    const struct {
        std::string open;  // the start tag, without its "<" and ">"
        std::string tokens;
    } cases[] = {
        {"c r=\"B3\" t=\"s\"", "<c r=B3 t=s>[1]</c>"},
        {"c r = 'B3'\n\tt\t=\r\n\"s\" ", "<c r=B3 t=s>[1]</c>"},
        {"x:c x:r=\"B3\" xmlns:x=\"u\"", "<c r=B3>[1]</c>"},
        {"c r=\"a>b\" t='\"'", "<c r=a>b t=\">[1]</c>"},
        {"c r=\"&lt;&#x41;\" t=\"\xC3\xA9\"", "<c r=<A t=\xC3\xA9>[1]</c>"},
        {"c r=\"\"", "<c r=>[1]</c>"},
    };
    for (const auto& c : cases) {
        // The name ends at the first blank. Every row needs one, since substr below would throw if
        // none were found.
        const std::size_t name = c.open.find_first_of(" \n");
        const std::string tag = c.open.substr(0, name);
        for (const std::string& pad : {std::string(), padding}) {
            // With the padding the first row becomes <c pad="ppp..." r="B3" t="s">1</c >. The end
            // tag repeats the prefix, which must match, and has a blank before its ">", which is
            // allowed.
            const std::string xml = "<" + tag + pad + c.open.substr(name) + ">1</" + tag + " >";
            for (const std::size_t piece : {std::size_t(1), std::size_t(1) << 20})
                EXPECT_EQ(Tokens(xml, piece), c.tokens) << c.open << (pad.empty() ? "" : " padded");
        }
    }
    // Empty elements, either way.
    EXPECT_EQ(Tokens("<a><b r=\"1\"/><b" + padding + " r=\"2\"/></a>", 1), "<a><b r=1></b><b r=2></b></a>");
}

// The split is at the last colon: a:b:c has prefix a:b and name c, and a name without a colon has
// an empty prefix. Attributes come by index in document order, unlike the lookup by name that
// Tokens uses.
TEST(XmlScannerTest, PrefixesAndEveryAttributeAreTold) {
    const std::string padding = " pad=\"" + std::string(9000, 'p') + "\"";
    for (const std::string& pad : {std::string(), padding}) {
        XmlScanner scanner(Pieces("<t:cell" + pad + " o:type=\"float\" value=\"1&amp;2\" a:b:c=\"x\"/>", 3),
                           "parte.xml");
        // Asserted, not just expected: the name and attributes below belong to the Start token
        // just read.
        ASSERT_EQ(scanner.Next(), XmlScanner::Token::Start);
        EXPECT_EQ(scanner.Prefix(), "t");
        EXPECT_EQ(scanner.Name(), "cell");
        std::string attributes;
        std::string value;
        for (std::size_t i = 0; i < scanner.AttributeCount(); ++i) {
            // The padding is passed over so that both rounds build the same string.
            if (scanner.AttributeName(i) == "pad") continue;
            scanner.AttributeValue(i, value);
            attributes += "[" + std::string(scanner.AttributePrefix(i)) + "|" + std::string(scanner.AttributeName(i)) +
                          "=" + value + "]";
        }
        EXPECT_EQ(attributes, "[o|type=float][|value=1&2][a:b|c=x]") << (pad.empty() ? "" : "padded");
        // The tag closes itself, so this End has no tag of its own in the text, yet it tells the
        // same prefix and name.
        ASSERT_EQ(scanner.Next(), XmlScanner::Token::End);
        EXPECT_EQ(scanner.Prefix(), "t");
        EXPECT_EQ(scanner.Name(), "cell");
    }
    // Here the End comes from a real end tag, with a blank after its name that must not become
    // part of it.
    XmlScanner scanner(Pieces("<a:b:c></a:b:c >", 1), "parte.xml");
    ASSERT_EQ(scanner.Next(), XmlScanner::Token::Start);
    EXPECT_EQ(scanner.Prefix(), "a:b");
    ASSERT_EQ(scanner.Next(), XmlScanner::Token::End);
    EXPECT_EQ(scanner.Prefix(), "a:b");
    EXPECT_EQ(scanner.Name(), "c");
}

// SkipElement is called just after an element's Start and takes in its End too. Inside f, the end
// of g and the empty <g/> must not be mistaken for the end of f; the next token is then the Start
// of v, not </f>.
TEST(XmlScannerTest, SkipElementPassesOverNestedElementsToTheEnd) {
    XmlScanner scanner(Pieces("<a><f><g>1</g><g/></f><v>2</v></a>", 2), "parte.xml");
    EXPECT_EQ(scanner.Next(), XmlScanner::Token::Start);
    EXPECT_EQ(scanner.Next(), XmlScanner::Token::Start);
    EXPECT_EQ(scanner.Name(), "f");
    scanner.SkipElement();
    EXPECT_EQ(scanner.Next(), XmlScanner::Token::Start);
    EXPECT_EQ(scanner.Name(), "v");
}

}  // namespace
