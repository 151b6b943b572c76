/*
 * Builds an OpenDocument package with its type, its manifest and one table, written as the rows
 * arrive. The constructor writes the two fixed entries and opens content.xml, which stays open
 * until Finish(). Cells gather in row_; EndRow() wraps them into content_, which goes to the
 * archive in large pieces. Cells added after the last EndRow() are therefore never written, and
 * Finish() has to be the last call.
 */
#include "sheets/ods/OdsSheetWriter.h"

#include "sheets/NumberCells.h"

namespace {

const char MimeType[] = "application/vnd.oasis.opendocument.spreadsheet";

const char Manifest[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
    "manifest:version=\"1.2\">\n"
    " <manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" "
    "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>\n"
    " <manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>\n"
    "</manifest:manifest>\n";

// Opens the elements that ContentEnd closes, in reverse order. The style "ce1" defined here is the
// one the money cells name, so the two must change together.
const char ContentStart[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\" office:version=\"1.2\">"
    "<office:automatic-styles>"
    "<number:number-style style:name=\"N2\"><number:number number:decimal-places=\"2\" "
    "number:min-decimal-places=\"2\" number:min-integer-digits=\"1\"/></number:number-style>"
    "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:data-style-name=\"N2\"/>"
    "</office:automatic-styles>"
    "<office:body><office:spreadsheet><table:table table:name=\"Empleados\">"
    "<table:table-column table:number-columns-repeated=\"17\"/>\n";

const char ContentEnd[] = "</table:table></office:spreadsheet></office:body></office:document-content>\n";

constexpr std::size_t WriteSize = 1 << 20;

// Spaces beyond a single one between words, tabs and line breaks are
// elements in a paragraph; a character XML cannot hold is left out.
void AppendParagraph(std::string_view text, std::string& out) {
    out += "<text:p>";
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ') {
            std::size_t n = 1;
            while (i + n < text.size() && text[i + n] == ' ') ++n;
            // Readers of the format collapse runs of spaces and drop those at a paragraph's ends.
            // Only a single space with something on both sides can be written as it is; "a", two
            // spaces and "b" need an element with a count of 2.
            if (n == 1 && i > 0 && i + 1 < text.size()) {
                out += ' ';
            } else {
                out += "<text:s text:c=\"" + std::to_string(n) + "\"/>";
            }
            i += n;
            continue;
        }
        ++i;
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\t': out += "<text:tab/>"; break;
            case '\r':
                // A carriage return and line feed together make one break, not two.
                if (i < text.size() && text[i] == '\n') ++i;
                out += "<text:line-break/>";
                break;
            case '\n': out += "<text:line-break/>"; break;
            default:
                // The cast matters where char is signed: the bytes of a UTF-8 character are 0x80
                // or more and would otherwise compare as negative and be lost.
                if (static_cast<unsigned char>(c) >= 0x20) out += c;
        }
    }
    out += "</text:p>";
}

}  // namespace

OdsSheetWriter::OdsSheetWriter(int fd) : zip_(fd) {
    // The format wants this entry first and uncompressed, so that programs can tell the file's
    // type from its opening bytes.
    zip_.Add("mimetype", false);
    zip_.Write(MimeType);
    zip_.Add("META-INF/manifest.xml", true);
    zip_.Write(Manifest);
    zip_.Add("content.xml", true);
    content_ = ContentStart;
    // The extra room lets a row run past the writing threshold, usually without the buffer having
    // to grow.
    content_.reserve(WriteSize + 4096);
}

void OdsSheetWriter::Text(std::string_view text) {
    if (text.empty()) {
        Empty();
        return;
    }
    row_ += "<table:table-cell office:value-type=\"string\">";
    AppendParagraph(text, row_);
    row_ += "</table:table-cell>";
}

// A number is its value: a spreadsheet shows it by the cell's style (the
// amounts with their two decimals), so the cell carries no paragraph that
// would say it again. That is a third of the sheet's XML less to compress.
void OdsSheetWriter::Float(std::string_view value, const char* style) {
    // The value goes in unescaped, so it must be plain number text with a decimal point. A style,
    // when given, starts with its own space.
    row_ += "<table:table-cell";
    row_ += style;
    row_ += " office:value-type=\"float\" office:value=\"";
    row_ += value;
    row_ += "\"/>";
}

void OdsSheetWriter::Number(const Real48& number) {
    // The shortest text that reads back as the stored number: 100.1 in the
    // sheet, not the 100.099999999977 of its six bytes.
    char text[NumberCellSize];
    Float(std::string_view(text, WriteShortestNumber(number, text)), "");
}

void OdsSheetWriter::ExactMoney(std::string_view cents) { Float(cents, " table:style-name=\"ce1\""); }

void OdsSheetWriter::Money(Extended amount) {
    char text[NumberCellSize];
    Float(std::string_view(text, WriteMoney(amount, text)), " table:style-name=\"ce1\"");
}

void OdsSheetWriter::EndRow() {
    content_ += "<table:table-row>";
    content_ += row_;
    content_ += "</table:table-row>\n";
    row_.clear();
    if (content_.size() >= WriteSize) {
        zip_.Write(content_);
        content_.clear();
    }
}

void OdsSheetWriter::Finish() {
    // What is left in content_ has not reached the threshold yet, so it goes out with the closing
    // tags before the archive is closed.
    content_ += ContentEnd;
    zip_.Write(content_);
    content_.clear();
    zip_.Close();
}
