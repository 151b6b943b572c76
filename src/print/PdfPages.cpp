/*
 * Takes apart a PDF held in memory and builds smaller ones from ranges of its pages. The
 * constructor goes from startxref to the table, the trailer, the objects' spans, the catalog and
 * the page tree, each step relying on the one before. Document then follows references from the
 * wanted pages, renumbers what it finds and writes a new catalog, tree and table around the copied
 * text. One small tokenizer serves both halves. Objects are kept as offsets into the caller's
 * buffer, and a layout that fails a check raises PdfNotUnderstood.
 */
#include "print/PdfPages.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <unordered_map>

namespace {

// The six characters PDF counts as white space, the null byte among them.
bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
bool IsDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' || c == '/' ||
           c == '%';
}

// Open and Close cover dictionaries, arrays and braces alike, so the token's text tells them
// apart. Other is a string, literal or hexadecimal. Keywords, reals and negative numbers stay
// Word.
enum class Kind { Name, Integer, Word, Reference, Open, Close, Other };

// The text is a view into the scanned buffer and lives no longer than it; begin and end count from
// the start of the view given to Tokens.
struct Token {
    Kind kind = Kind::Other;
    std::size_t begin = 0;  // in the text scanned
    std::size_t end = 0;
    std::string_view text;
    long long number = 0;  // an integer's value; a reference's object
};

// The tokens of an object's text up to its stream or its end ("stream",
// "endobj"), or of a trailer: enough of PDF's syntax to find names,
// integers and references ("N G R", merged into one token) without being
// fooled by strings or comments.
class Tokens {
public:
    explicit Tokens(std::string_view text) : text_(text) {}

    // The next token, false at the end of the text or at "stream"/"endobj".
    bool Next(Token& token) {
        // Three tokens of lookahead tell a reference from plain integers: "12 0 R" comes out as
        // one Reference with number 12, while "12 0 obj" gives up its 12 alone. Near the end fewer
        // than three remain, and they are handed out one by one.
        while (ahead_.size() < 3) {
            Token raw;
            if (!Raw(raw)) break;
            ahead_.push_back(raw);
        }
        if (ahead_.empty()) return false;
        if (ahead_.size() == 3 && ahead_[0].kind == Kind::Integer && ahead_[1].kind == Kind::Integer &&
            ahead_[2].kind == Kind::Word && ahead_[2].text == "R") {
            token = {Kind::Reference, ahead_[0].begin, ahead_[2].end,
                     text_.substr(ahead_[0].begin, ahead_[2].end - ahead_[0].begin), ahead_[0].number};
            ahead_.clear();
            return true;
        }
        token = ahead_.front();
        ahead_.pop_front();
        return true;
    }

private:
    // Reads one token without merging references. Once the end or a stopping word is met, stopped_
    // stays set, so the lookahead can keep asking and gets false each time.
    bool Raw(Token& token) {
        if (stopped_) return false;
        std::size_t at = at_;
        for (;;) {
            while (at < text_.size() && IsBlank(text_[at])) ++at;
            if (at < text_.size() && text_[at] == '%') {
                while (at < text_.size() && text_[at] != '\n' && text_[at] != '\r') ++at;
                // More blanks or another comment may follow, so both are skipped again before a
                // token is read.
                continue;
            }
            break;
        }
        if (at >= text_.size()) {
            stopped_ = true;
            return false;
        }
        const std::size_t begin = at;
        const char c = text_[at];
        Kind kind = Kind::Other;
        // Parentheses nest inside a literal string, and a backslash hides the character after it:
        // "(a\)b(c))" is a single token, closed by its last parenthesis.
        if (c == '(') {
            int depth = 0;
            for (; at < text_.size(); ++at) {
                if (text_[at] == '\\') {
                    ++at;
                } else if (text_[at] == '(') {
                    ++depth;
                } else if (text_[at] == ')' && --depth == 0) {
                    ++at;
                    break;
                }
            }
            if (depth != 0) throw PdfNotUnderstood("PDF: una cadena sin cerrar");
        } else if (c == '<' && at + 1 < text_.size() && text_[at + 1] == '<') {
            at += 2;
            kind = Kind::Open;
        } else if (c == '>' && at + 1 < text_.size() && text_[at + 1] == '>') {
            at += 2;
            kind = Kind::Close;
        } else if (c == '<') {
            // A single "<" opens a hexadecimal string. The test for "<<" has to come first, or a
            // dictionary would be taken for one.
            const std::size_t close = text_.find('>', at);
            if (close == std::string_view::npos) throw PdfNotUnderstood("PDF: una cadena sin cerrar");
            at = close + 1;
        } else if (c == '[' || c == '{') {
            ++at;
            kind = Kind::Open;
        } else if (c == ']' || c == '}') {
            ++at;
            kind = Kind::Close;
        } else if (c == '/') {
            // The slash stays in the token's text, which is why keys are compared as "/Type" and
            // not "Type".
            ++at;
            while (at < text_.size() && !IsBlank(text_[at]) && !IsDelimiter(text_[at])) ++at;
            kind = Kind::Name;
        } else if (c == ')' || c == '>') {
            // Refused here because the word loop below would consume nothing at a delimiter, and
            // the same place would be read for ever.
            throw PdfNotUnderstood("PDF: un delimitador fuera de lugar");
        } else {
            while (at < text_.size() && !IsBlank(text_[at]) && !IsDelimiter(text_[at])) ++at;
            kind = Kind::Word;
        }
        token = {kind, begin, at, text_.substr(begin, at - begin), 0};
        if (kind == Kind::Word) {
            // What follows "stream" is raw data whose bytes could look like references or unclosed
            // strings, so scanning must not go on into it.
            if (token.text == "stream" || token.text == "endobj") {
                stopped_ = true;
                return false;
            }
            long long value = 0;
            const auto [end, error] = std::from_chars(token.text.data(), token.text.data() + token.text.size(), value);
            // The whole word must be digits: "0.5" stops the conversion after the 0 and "-5" is
            // below zero, so both stay words.
            if (error == std::errc() && end == token.text.data() + token.text.size() && value >= 0) {
                token.kind = Kind::Integer;
                token.number = value;
            }
        }
        at_ = at;
        return true;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    bool stopped_ = false;
    std::deque<Token> ahead_;  // read, not yet returned
};

// The token that follows the dictionary key `key`; false when none does.
bool ValueOf(std::string_view text, std::string_view key, Token& value) {
    // A reference arrives as one token, so "/Parent 3 0 R" gives the single value 3 0 R. When no
    // value follows the key, `value` is left with the last token read and must not be used.
    Tokens tokens(text);
    bool afterKey = false;
    while (tokens.Next(value)) {
        if (afterKey) return true;
        afterKey = value.kind == Kind::Name && value.text == key;
    }
    return false;
}

// The object `key` refers to, 0 when it does not refer to one.
int ReferenceOf(std::string_view text, std::string_view key) {
    Token value;
    return ValueOf(text, key, value) && value.kind == Kind::Reference ? static_cast<int>(value.number) : 0;
}

// The name that follows `key` ("/Page" after "/Type"), empty when none does.
std::string_view NameOf(std::string_view text, std::string_view key) {
    Token value;
    return ValueOf(text, key, value) && value.kind == Kind::Name ? value.text : std::string_view();
}

// Pads with zeros on the left up to `width`: 1234 at width 10 becomes 0000001234. The buffer has
// room for the 20 digits of the largest 64-bit value.
void AppendNumber(std::string& out, std::size_t value, int width = 0) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    (void)error;
    const auto length = static_cast<int>(end - digits);
    for (int pad = length; pad < width; ++pad) out += '0';
    out.append(digits, end);
}

}  // namespace

PdfPages::PdfPages(std::string_view pdf) : pdf_(pdf) {
    // The table's place is written last: "startxref", the offset, "%%EOF".
    const std::size_t tailFrom = pdf.size() > 1024 ? pdf.size() - 1024 : 0;
    // Searched from the back, and accepted only within the last 1024 bytes, so the same word
    // inside an earlier stream is not mistaken for it.
    const std::size_t startxref = pdf.rfind("startxref");
    if (startxref == std::string_view::npos || startxref < tailFrom ||
        pdf.find("%%EOF", startxref) == std::string_view::npos)
        throw PdfNotUnderstood("PDF: sin startxref");
    Tokens tail(pdf.substr(startxref + 9));
    Token offset;
    if (!tail.Next(offset) || offset.kind != Kind::Integer || std::size_t(offset.number) >= pdf.size())
        throw PdfNotUnderstood("PDF: startxref sin posición");
    const std::size_t table = static_cast<std::size_t>(offset.number);
    if (pdf.substr(table, 4) != "xref") throw PdfNotUnderstood("PDF: sin tabla de referencias");

    // "xref", then sections of "first count" and count entries "offset
    // generation n|f", then "trailer" and its dictionary.
    std::string_view rest = pdf.substr(table + 4);
    // This scan covers the trailer as well, and its positions count from `rest`, not from the
    // start of the file.
    Tokens entries(rest);
    Token token;
    std::vector<std::size_t> offsets;
    std::size_t trailer = std::string_view::npos;
    while (entries.Next(token)) {
        if (token.kind == Kind::Word && token.text == "trailer") {
            trailer = token.end;
            break;
        }
        Token count;
        if (token.kind != Kind::Integer || !entries.Next(count) || count.kind != Kind::Integer)
            throw PdfNotUnderstood("PDF: tabla de referencias ilegible");
        const auto first = static_cast<std::size_t>(token.number);
        // Checked before the vector is sized, so a damaged count cannot ask for more entries than
        // the file has bytes.
        if (first + std::size_t(count.number) > pdf.size())
            throw PdfNotUnderstood("PDF: tabla de referencias ilegible");
        // An offset of 0 marks a number that is free or not listed.
        if (offsets.size() < first + std::size_t(count.number)) offsets.resize(first + std::size_t(count.number), 0);
        for (long long i = 0; i < count.number; ++i) {
            Token place, generation, use;
            // An entry ends in "n" or "f", not "R", so the tokenizer leaves its three parts
            // separate.
            if (!entries.Next(place) || !entries.Next(generation) || !entries.Next(use) ||
                place.kind != Kind::Integer || use.kind != Kind::Word)
                throw PdfNotUnderstood("PDF: tabla de referencias ilegible");
            if (use.text == "n") {
                // Copies are written with generation 0, so another generation is refused. An
                // object must also start before the table, because the table's place closes the
                // last span.
                if (generation.number != 0 || std::size_t(place.number) >= table)
                    throw PdfNotUnderstood("PDF: objeto fuera de lugar");
                offsets[first + std::size_t(i)] = static_cast<std::size_t>(place.number);
            }
        }
    }
    if (trailer == std::string_view::npos) throw PdfNotUnderstood("PDF: sin trailer");

    // Each object runs from its "N 0 obj" to where the next begins: Qt's
    // writer puts nothing between them.
    std::vector<std::pair<std::size_t, int>> order;
    // Number 0 is skipped: it heads the list of free entries and is never an object.
    for (std::size_t n = 1; n < offsets.size(); ++n)
        if (offsets[n] != 0) order.emplace_back(offsets[n], static_cast<int>(n));
    if (order.empty()) throw PdfNotUnderstood("PDF: sin objetos");
    // Pairs sort by offset first, giving the order in the file, which need not be the order of the
    // numbers.
    std::sort(order.begin(), order.end());
    objects_.resize(offsets.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        // With objects at 15 and 200 and the table at 900, the spans are 15 to 200 and 200 to 900.
        const std::size_t end = i + 1 < order.size() ? order[i + 1].first : table;
        if (end == order[i].first) throw PdfNotUnderstood("PDF: dos objetos en un lugar");
        objects_[std::size_t(order[i].second)].begin = order[i].first;
        objects_[std::size_t(order[i].second)].end = end;
        // The span must open with the object's own number.
        Tokens head(pdf.substr(order[i].first, end - order[i].first));
        Token number, generation, keyword;
        if (!head.Next(number) || !head.Next(generation) || !head.Next(keyword) || number.number != order[i].second ||
            keyword.text != "obj")
            throw PdfNotUnderstood("PDF: la tabla no lleva a su objeto");
    }
    header_ = pdf.substr(0, order.front().first);

    const std::string_view trailerText = rest.substr(trailer);
    // A missing reference gives 0, which ObjectText refuses, so a trailer without /Root or a
    // catalog without /Pages ends in an exception.
    const int root = ReferenceOf(trailerText, "/Root");
    info_ = ReferenceOf(trailerText, "/Info");
    if (info_ != 0 && ObjectText(info_).empty()) info_ = 0;
    pageTree_ = ReferenceOf(ObjectText(root), "/Pages");
    const std::string_view tree = ObjectText(pageTree_);
    if (NameOf(tree, "/Type") != "/Pages") throw PdfNotUnderstood("PDF: sin árbol de páginas");
    // The kids, every one a page (a flat tree): a page's /Parent is the tree.
    Tokens kids(tree);
    bool inKids = false, afterKey = false;
    // Collection starts at the "[" right after /Kids and ends at the first closing token. The
    // order of the references is the page order that Document's indexes count in.
    while (kids.Next(token)) {
        if (afterKey && token.kind == Kind::Open && token.text == "[") inKids = true;
        afterKey = token.kind == Kind::Name && token.text == "/Kids";
        if (!inKids) continue;
        if (token.kind == Kind::Close) break;
        if (token.kind != Kind::Reference) continue;
        const int page = static_cast<int>(token.number);
        const std::string_view text = ObjectText(page);
        // Document rewrites references to the old tree as references to the new one, which is only
        // right if the tree is each page's direct parent.
        if (NameOf(text, "/Type") != "/Page" || ReferenceOf(text, "/Parent") != pageTree_)
            throw PdfNotUnderstood("PDF: una hoja del árbol no es una página");
        pages_.push_back(page);
    }
}

// The view runs from just after "obj" to the object's end, stream data and "endobj" included. The
// positions kept by ReferencesOf count from this same start, so the two must change together.
std::string_view PdfPages::ObjectText(int number) const {
    if (number <= 0 || std::size_t(number) >= objects_.size() || objects_[std::size_t(number)].end == 0)
        throw PdfNotUnderstood("PDF: falta el objeto " + std::to_string(number));
    const Object& object = objects_[std::size_t(number)];
    std::string_view text = pdf_.substr(object.begin, object.end - object.begin);
    // After "N G obj".
    return text.substr(text.find("obj") + 3);
}

// Fills its cache from a const method, so one PdfPages must not be used by two threads at once.
// The result stays valid for the object's life, since objects_ is not resized after construction.
const std::vector<PdfPages::Reference>& PdfPages::ReferencesOf(int number) const {
    const std::string_view text = ObjectText(number);
    std::optional<std::vector<Reference>>& references = objects_[std::size_t(number)].references;
    if (!references) {
        references.emplace();
        Tokens tokens(text);
        Token token;
        while (tokens.Next(token))
            if (token.kind == Kind::Reference)
                references->push_back({token.begin, token.end, static_cast<int>(token.number)});
    }
    return *references;
}

std::string PdfPages::Document(std::size_t first, std::size_t end) const {
    if (first >= end || end > pages_.size()) throw PdfNotUnderstood("PDF: páginas fuera del documento");
    // Everything the pages and the information lead to, numbered in the order
    // found; the page tree is the new one, numbered last.
    std::unordered_map<int, std::size_t> renumbered;
    std::vector<int> found;
    auto reach = [&](int number) {
        // The old tree is not followed: its /Kids would pull every page of the whole document into
        // the cut. The second test lets shared objects in once and ends cycles.
        if (number == pageTree_ || renumbered.count(number)) return;
        ObjectText(number);  // it exists
        // The new number is the place in `found` plus one, which keeps numbers, writing order and
        // `offsets` aligned.
        renumbered.emplace(number, found.size() + 1);
        found.push_back(number);
    };
    if (info_ != 0) reach(info_);
    for (std::size_t page = first; page < end; ++page) reach(pages_[page]);
    // Walks by index because reach appends to `found` during the loop; it ends when no object
    // leads to a new one.
    for (std::size_t i = 0; i < found.size(); ++i)
        for (const Reference& reference : ReferencesOf(found[i])) reach(reference.object);
    // With 7 objects found, the catalog is 8, the tree 9 and /Size 10, which counts entry 0 too.
    const std::size_t catalog = found.size() + 1, tree = found.size() + 2;

    std::string out(header_);
    std::vector<std::size_t> offsets;
    offsets.reserve(tree);
    for (const int number : found) {
        offsets.push_back(out.size());
        AppendNumber(out, renumbered[number]);
        out += " 0 obj";
        const std::string_view text = ObjectText(number);
        std::size_t copied = 0;
        // Copies the text between references and puts new numbers in their place: if the old tree
        // was 3 and the new one is 9, "/Parent 3 0 R" becomes "/Parent 9 0 R". Stream bytes are
        // untouched, so their stated length still holds.
        for (const Reference& reference : ReferencesOf(number)) {
            out.append(text.substr(copied, reference.begin - copied));
            AppendNumber(out, reference.object == pageTree_ ? tree : renumbered[reference.object]);
            out += " 0 R";
            copied = reference.end;
        }
        // The rest as it stands: a stream's data, "endobj".
        out.append(text.substr(copied));
    }
    // The catalog goes before the tree, matching their numbers; the table below pairs offsets with
    // numbers by position alone.
    offsets.push_back(out.size());
    AppendNumber(out, catalog);
    out += " 0 obj\n<<\n/Type /Catalog\n/Pages ";
    AppendNumber(out, tree);
    out += " 0 R\n>>\nendobj\n";
    offsets.push_back(out.size());
    AppendNumber(out, tree);
    out += " 0 obj\n<<\n/Type /Pages\n/Kids\n[\n";
    for (std::size_t page = first; page < end; ++page) {
        AppendNumber(out, renumbered[pages_[page]]);
        out += " 0 R\n";
    }
    out += "]\n/Count ";
    AppendNumber(out, end - first);
    out += "\n>>\nendobj\n";

    // Taken before "xref" is written, as startxref must point at that word.
    const std::size_t table = out.size();
    out += "xref\n0 ";
    AppendNumber(out, tree + 1);
    // Each entry must be exactly 20 bytes, the space before the line break included, because
    // readers may find an entry by multiplication.
    out += "\n0000000000 65535 f \n";
    for (const std::size_t offset : offsets) {
        AppendNumber(out, offset, 10);
        out += " 00000 n \n";
    }
    out += "trailer\n<<\n/Size ";
    AppendNumber(out, tree + 1);
    if (info_ != 0) {
        out += "\n/Info ";
        AppendNumber(out, renumbered[info_]);
        out += " 0 R";
    }
    out += "\n/Root ";
    AppendNumber(out, catalog);
    out += " 0 R\n>>\nstartxref\n";
    AppendNumber(out, table);
    out += "\n%%EOF\n";
    return out;
}
