#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A small reader of XML as the parts of a spreadsheet are written: start and
// end tags, attributes, character data with its entities and character
// references, CDATA sections; comments and processing instructions are
// passed over. It works on the bytes (UTF-8) a buffer at a time, with no
// copy of a name or a text but the ones asked for. What is not well-formed
// (tags that do not match, an unknown entity, a document cut short, a
// DOCTYPE) is refused: Exception "la planilla está dañada: ... (PART, línea N)".
class XmlScanner {
public:
    // Up to `size` bytes into `buffer`; 0 at the end.
    using Source = std::function<std::size_t(char* buffer, std::size_t size)>;
    enum class Token { Start, End, Text, EndOfDocument };

    XmlScanner(Source source, std::string part);

    // The next token. An empty element, <c/>, is a Start then an End.
    Token Next() { return Scan(true); }
    // As Next, passing over texts (checked as Next checks a text that is
    // never appended): for a reader that takes no text where it is, such as
    // the blanks of a sheet written indented, which would otherwise come
    // back as a token before nearly every tag.
    Token NextSkippingTexts() { return Scan(false); }
    // The element's name without its prefix (Start and End).
    std::string_view Name() const { return local_; }
    // Its prefix, without the ":" ("" when it has none).
    std::string_view Prefix() const { return prefix_; }
    // The value of the attribute of the element just started whose name,
    // without its prefix, is `name`; false when it has none.
    bool Attribute(std::string_view name, std::string& value) const;
    // The attributes of the element just started, one by one: the prefix
    // and the name of attribute `i`, and its value.
    std::size_t AttributeCount() const { return attributes_.size(); }
    std::string_view AttributePrefix(std::size_t i) const;
    std::string_view AttributeName(std::size_t i) const { return attributes_[i].name; }
    void AttributeValue(std::size_t i, std::string& value) const;
    // The characters of the Text token just read, appended to `out`.
    void AppendText(std::string& out) const;
    // Passes over the rest of the element just started, its end included.
    void SkipElement();
    [[noreturn]] void Fail(const std::string& reason) const;

private:
    struct RawAttribute {
        std::string_view name;   // without its prefix
        std::string_view value;  // as written, between the quotes
        std::size_t prefix;      // the length of the prefix left out, ":" included
    };
    // Makes at least `n` bytes from pos_ available; false at the end.
    bool Have(std::size_t n) { return end_ - pos_ >= n || Fill(n); }
    bool Fill(std::size_t n);
    std::size_t Find(char c, std::size_t from);  // index from pos_, or npos at the end
    std::size_t FindText(std::string_view text, std::size_t from);
    Token Scan(bool texts);
    Token StartOrEnd();
    bool QuickTag(Token& token);
    Token Tag();
    void SetName(std::string_view name, std::size_t colon);
    void Markup(bool first);  // <! and <? constructs; `first`: at the document's start
    void Decode(std::string_view raw, std::string& out, bool attribute) const;

    Source source_;
    std::string part_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0;         // the next unread byte
    std::size_t end_ = 0;         // the end of the bytes read
    bool atEnd_ = false;          // the source gave all
    std::uint64_t lineBase_ = 1;  // the line of buffer_[0]
    std::size_t tokenStart_ = 0;  // for the line of a failure

    std::string_view local_;
    std::string_view prefix_;
    std::string_view text_;
    bool cdata_ = false;
    bool pendingEnd_ = false;  // the End of an empty element comes next
    bool rootSeen_ = false;
    bool atDocumentStart_ = true;  // nothing but a byte order mark read yet
    std::vector<RawAttribute> attributes_;
    std::string open_;  // the names of the open elements, one after the other
    std::vector<std::size_t> openSizes_;
    std::string endName_;  // the name of an empty element's End
};
