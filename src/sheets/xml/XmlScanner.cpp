#include "sheets/xml/XmlScanner.h"

#include <cctype>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include "sheets/Utf8.h"
#include "data/Errors.h"

namespace {

constexpr std::size_t ReadSize = 1 << 18;
// A tag or a text longer than this is no spreadsheet's.
constexpr std::size_t MaxToken = std::size_t(1) << 26;
// A tag is read in one pass when it lies whole in this many bytes.
constexpr std::size_t TagWindow = 1 << 12;

constexpr bool NameByte(unsigned char u) {
    return u >= 0x80 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' ||
           u == ':' || u == '-' || u == '.';
}

// What each byte is, looked up rather than worked out byte by byte.
enum : unsigned char { NameChar = 1, NameStart = 2, Blank = 4, PlainText = 8 };
constexpr std::array<unsigned char, 256> Classes = [] {
    std::array<unsigned char, 256> classes{};
    for (unsigned u = 0; u < 256; ++u) {
        const auto c = static_cast<unsigned char>(u);
        if (NameByte(c)) classes[u] |= NameChar;
        if (NameByte(c) && c != '-' && c != '.' && !(c >= '0' && c <= '9')) classes[u] |= NameStart;
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') classes[u] |= Blank;
        // Text that stands for itself: no entity, no control character.
        if (c >= 0x20 && c != '&') classes[u] |= PlainText;
    }
    return classes;
}();

bool Is(char c, unsigned char what) { return (Classes[static_cast<unsigned char>(c)] & what) != 0; }
bool IsNameChar(char c) { return Is(c, NameChar); }
bool IsNameStart(char c) { return Is(c, NameStart); }

// Names are short: compared here rather than by a call.
bool Same(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Sparse line ends (a sheet written on a few lines) are found by memchr;
// dense ones (an element on each line) are counted in a plain loop, which the
// compiler does many bytes at a time, rather than by a call each.
std::uint64_t CountLines(const char* from, const char* to) {
    const char* const start = from;
    std::uint64_t lines = 0;
    while (from < to) {
        from = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(to - from)));
        if (!from) break;
        ++lines;
        ++from;
        if (lines == 16 && from - start < 16 * 128) {
            for (; to - from >= 255; from += 255) {
                unsigned char some = 0;  // 255 bytes hold at most 255 line ends
                for (int i = 0; i < 255; ++i) some += from[i] == '\n';
                lines += some;
            }
            for (; from < to; ++from) lines += *from == '\n';
            break;
        }
    }
    return lines;
}

bool IsSpace(char c) { return Is(c, Blank); }

// Eight bytes at a time, read as one little-endian word.
static_assert(std::endian::native == std::endian::little);
constexpr std::uint64_t EveryByte = 0x0101010101010101;
constexpr std::uint64_t HighBits = 0x8080808080808080;
std::uint64_t WordAt(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}
// Whether a byte of `word` is below `limit` (at most 0x80).
bool HasByteBelow(std::uint64_t word, unsigned limit) { return ((word - EveryByte * limit) & ~word & HighBits) != 0; }

// The blanks at the start of [from, stop): before nearly every tag of a
// sheet written indented, a line end and a run of spaces, whose spaces are
// passed eight at a time.
std::size_t BlankRun(const char* from, const char* stop) {
    const char* p = from;
    while (p < stop) {
        if (*p == ' ' && stop - p >= 8) {
            const std::uint64_t others = WordAt(p) ^ (EveryByte * ' ');  // a space is a zero byte
            p += others ? std::countr_zero(others) / 8 : 8;
            continue;
        }
        if (!IsSpace(*p)) break;
        ++p;
    }
    return static_cast<std::size_t>(p - from);
}

// The end of the name at `p` (its first byte that no name holds), and its
// last ":" (nullptr when it has none). The bytes read always end in a NUL,
// which no name holds: the loop needs no other stop, and the colon is
// looked for, from the end, only within the name.
const char* NameEnd(const char* p, const char*& colon) {
    const char* const name = p;
    while (IsNameChar(*p)) ++p;
    colon = nullptr;
    for (const char* q = p; q != name;)
        if (*--q == ':') {
            colon = q;
            break;
        }
    return p;
}

// Whether XML 1.0 may hold the character.
bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// A control character XML never holds: C0 but the tab and the line ends.
bool IsControl(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r';
}

// What follows "<?xml" up to "?>": version="1.x", then maybe an encoding and
// standalone="yes" or "no", in that order, blanks between.
bool WellFormedDeclaration(std::string_view text) {
    std::size_t at = 0;
    const auto blanks = [&] {
        const std::size_t from = at;
        while (at < text.size() && IsSpace(text[at])) ++at;
        return at > from;
    };
    // ` name="value"`, the value checked by `good`; false, nothing taken, when
    // `name` is not there; false, something taken, when it is but is wrong.
    const auto pseudo = [&](std::string_view name, auto good) {
        const std::size_t from = at;
        if (!blanks() || text.substr(at, name.size()) != name) {
            at = from;
            return false;
        }
        at += name.size();
        blanks();
        if (at >= text.size() || text[at] != '=') return false;
        ++at;
        blanks();
        if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return false;
        const std::size_t end = text.find(text[at], at + 1);
        if (end == std::string_view::npos || !good(text.substr(at + 1, end - at - 1))) return false;
        at = end + 1;
        return true;
    };
    // As XML readers take it: letters, digits and . _ : - (the version must
    // be "1.x", which they leave to the application).
    const auto version = [](std::string_view v) {
        return !v.empty() && std::isalnum(static_cast<unsigned char>(v[0])) &&
               std::all_of(v.begin(), v.end(), [](char c) {
                   return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == ':' || c == '-';
               });
    };
    const auto encoding = [](std::string_view e) {
        return !e.empty() && std::isalpha(static_cast<unsigned char>(e[0])) &&
               std::all_of(e.begin(), e.end(), [](char c) {
                   return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
               });
    };
    const auto standalone = [](std::string_view v) { return v == "yes" || v == "no"; };
    if (!pseudo("version", version)) return false;
    std::size_t before = at;
    if (!pseudo("encoding", encoding) && at != before) return false;
    before = at;
    if (!pseudo("standalone", standalone) && at != before) return false;
    blanks();
    return at == text.size();
}

}  // namespace

XmlScanner::XmlScanner(Source source, std::string part)
    : source_(std::move(source)), part_(std::move(part)), buffer_(2 * ReadSize, '\0') {
    // A byte-order mark before the declaration.
    if (Have(3) && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
}

void XmlScanner::Fail(const std::string& reason) const {
    const std::uint64_t line = lineBase_ + CountLines(buffer_.data(), buffer_.data() + tokenStart_);
    throw Exception("la planilla está dañada: " + reason + " (" + part_ + ", línea " + std::to_string(line) + ")");
}

bool XmlScanner::Fill(std::size_t n) {
    while (end_ - pos_ < n) {
        if (atEnd_) return false;
        if (end_ - pos_ > MaxToken) Fail("un elemento o un texto demasiado largo");
        // What was read before the current token goes; its lines are counted.
        const std::size_t keep = std::min(pos_, tokenStart_);
        if (keep > 0) {
            lineBase_ += CountLines(buffer_.data(), buffer_.data() + keep);
            std::memmove(buffer_.data(), buffer_.data() + keep, end_ - keep);
            end_ -= keep;
            pos_ -= keep;
            tokenStart_ -= keep;
        }
        if (buffer_.size() - end_ < ReadSize) buffer_.resize(std::max(buffer_.size() * 2, end_ + ReadSize));
        // One byte is kept after the bytes read, for NameEnd's stop.
        const std::size_t got = source_(buffer_.data() + end_, buffer_.size() - end_ - 1);
        if (got == 0) atEnd_ = true;
        end_ += got;
        buffer_[end_] = '\0';
    }
    return true;
}

std::size_t XmlScanner::Find(char c, std::size_t from) {
    for (;;) {
        if (pos_ + from < end_) {
            const void* found = std::memchr(buffer_.data() + pos_ + from, c, end_ - pos_ - from);
            if (found) return static_cast<std::size_t>(static_cast<const char*>(found) - (buffer_.data() + pos_));
            from = end_ - pos_;
        }
        if (!Have(from + 1)) return std::string_view::npos;
    }
}

std::size_t XmlScanner::FindText(std::string_view text, std::size_t from) {
    for (;;) {
        const std::size_t first = Find(text[0], from);
        if (first == std::string_view::npos || !Have(first + text.size())) return std::string_view::npos;
        if (std::memcmp(buffer_.data() + pos_ + first, text.data(), text.size()) == 0) return first;
        from = first + 1;
    }
}

XmlScanner::Token XmlScanner::Scan(bool texts) {
    if (pendingEnd_) {
        pendingEnd_ = false;  // Name() is the Start's still
        return Token::End;
    }
    for (;;) {
        tokenStart_ = pos_;
        // Only the document's first bytes may be its XML declaration.
        const bool first = atDocumentStart_;
        atDocumentStart_ = false;
        if (!Have(1)) {
            if (!openSizes_.empty())
                Fail("termina antes de cerrar el elemento <" +
                     open_.substr(open_.size() - openSizes_.back(), openSizes_.back()) + ">");
            if (!rootSeen_) Fail("no tiene ningún elemento");
            return Token::EndOfDocument;
        }
        if (buffer_[pos_] != '<') {
            // Blanks up to the next tag (a sheet written indented has them
            // before nearly every tag) are looked at here; other texts are
            // searched to their end.
            std::size_t lt = BlankRun(buffer_.data() + pos_, buffer_.data() + end_);
            // Blanks alone, up to a tag: nothing in them to check.
            const bool blank = pos_ + lt < end_ && buffer_[pos_ + lt] == '<';
            if (!blank) lt = Find('<', lt);
            if (lt == std::string_view::npos) lt = end_ - pos_;
            text_ = std::string_view(buffer_.data() + pos_, lt);
            pos_ += lt;
            cdata_ = false;
            if (openSizes_.empty()) {
                if (!blank && !std::all_of(text_.begin(), text_.end(), IsSpace))
                    Fail("tiene texto fuera de su elemento principal");
                continue;
            }
            if (!blank && text_.find(']') != std::string_view::npos && text_.find("]]>") != std::string_view::npos)
                Fail("«]]>» en un texto");
            if (!texts) continue;
            return Token::Text;
        }
        if (!Have(2)) Fail("termina dentro de una etiqueta");
        const char second = buffer_[pos_ + 1];
        if (second == '!' || second == '?') {
            if (second == '!' && Have(9) && std::memcmp(buffer_.data() + pos_, "<![CDATA[", 9) == 0) {
                if (openSizes_.empty()) Fail("tiene texto fuera de su elemento principal");
                const std::size_t close = FindText("]]>", 9);
                if (close == std::string_view::npos) Fail("termina dentro de una sección CDATA");
                text_ = std::string_view(buffer_.data() + pos_ + 9, close - 9);
                if (std::any_of(text_.begin(), text_.end(), [](char c) { return IsControl(c); }))
                    Fail("un carácter de control en una sección CDATA");
                pos_ += close + 3;
                cdata_ = true;
                if (!texts) continue;
                return Token::Text;
            }
            Markup(first);
            continue;
        }
        return StartOrEnd();
    }
}

// A comment, a processing instruction (the XML declaration among them); a
// DOCTYPE is refused: a sheet has none, and its entities are no text's.
void XmlScanner::Markup(bool first) {
    if (buffer_[pos_ + 1] == '?') {
        const std::size_t close = FindText("?>", 2);
        if (close == std::string_view::npos) Fail("termina dentro de una instrucción <?");
        const std::string_view body(buffer_.data() + pos_ + 2, close - 2);
        std::size_t name = 0;
        while (name < body.size() && IsNameChar(body[name])) ++name;
        if (name == 0 || !IsNameStart(body[0]) || (name < body.size() && !IsSpace(body[name])))
            Fail("una instrucción <? sin nombre");
        if (std::any_of(body.begin(), body.end(), [](char c) { return IsControl(c); }))
            Fail("un carácter de control en una instrucción <?");
        // The target "xml" (in any case) is the declaration's alone.
        const std::string_view target = body.substr(0, name);
        if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l') {
            if (!first || target != "xml") Fail("una declaración <?xml que no está al principio");
            if (!WellFormedDeclaration(body.substr(3))) Fail("una declaración <?xml mal escrita");
        }
        pos_ += close + 2;
        return;
    }
    if (Have(4) && std::memcmp(buffer_.data() + pos_, "<!--", 4) == 0) {
        const std::size_t close = FindText("--", 4);
        if (close == std::string_view::npos) Fail("termina dentro de un comentario");
        if (!Have(close + 3) || buffer_[pos_ + close + 2] != '>') Fail("«--» dentro de un comentario");
        const char* const body = buffer_.data() + pos_ + 4;
        if (std::any_of(body, body + (close - 4), [](char c) { return IsControl(c); }))
            Fail("un carácter de control en un comentario");
        pos_ += close + 3;
        return;
    }
    if (Have(9) && std::memcmp(buffer_.data() + pos_, "<!DOCTYPE", 9) == 0) Fail("tiene una declaración DOCTYPE");
    Fail("«<!» que no empieza un comentario");
}

XmlScanner::Token XmlScanner::StartOrEnd() {
    if (end_ - pos_ < TagWindow) Have(TagWindow);
    Token token;
    if (QuickTag(token)) return token;
    return Tag();
}

// The tags of a sheet, read in one pass over the buffer: a start tag whose
// attributes are all well written, an end tag that closes the open element,
// both whole in the buffer. Anything else (false, nothing read) is left to
// Tag(), which tells what is wrong with it.
bool XmlScanner::QuickTag(Token& token) {
    const char* const begin = buffer_.data() + pos_;
    const char* const stop = buffer_.data() + end_;
    const char* p = begin + 1;
    if (p < stop && *p == '/') {
        const char* const name = ++p;
        const char* colon = nullptr;
        p = NameEnd(p, colon);
        const std::string_view full(name, static_cast<std::size_t>(p - name));
        while (p < stop && IsSpace(*p)) ++p;
        if (p == stop || *p != '>' || openSizes_.empty()) return false;
        const std::size_t size = openSizes_.back();
        if (!Same(full, std::string_view(open_).substr(open_.size() - size))) return false;
        open_.resize(open_.size() - size);
        openSizes_.pop_back();
        SetName(full, colon ? static_cast<std::size_t>(colon - name) : std::string_view::npos);
        pos_ += static_cast<std::size_t>(p + 1 - begin);
        token = Token::End;
        return true;
    }
    if (p == stop || !IsNameStart(*p)) return false;
    const char* const name = p;
    const char* colon = nullptr;
    p = NameEnd(p, colon);
    const std::string_view full(name, static_cast<std::size_t>(p - name));
    attributes_.clear();
    bool empty = false;
    for (bool spaced = false;; spaced = false) {
        // Between the name or a value and what follows.
        for (; p < stop && IsSpace(*p); ++p) spaced = true;
        if (p == stop) return false;
        if (*p == '>') break;
        if (*p == '/') {
            if (p + 1 == stop || p[1] != '>') return false;
            empty = true;
            ++p;
            break;
        }
        if (!spaced || !IsNameStart(*p)) return false;
        const char* const attribute = p;
        const char* attributeColon = nullptr;
        p = NameEnd(p, attributeColon);
        const std::size_t prefix = attributeColon ? static_cast<std::size_t>(attributeColon + 1 - attribute) : 0;
        const std::string_view attributeName(attribute, static_cast<std::size_t>(p - attribute));
        while (p < stop && IsSpace(*p)) ++p;
        if (p == stop || *p != '=') return false;
        ++p;
        while (p < stop && IsSpace(*p)) ++p;
        if (p == stop || (*p != '"' && *p != '\'')) return false;
        const char quote = *p++;
        // Values are short: looked at here rather than by a call.
        const char* close = p;
        while (close < stop && *close != quote && *close != '<') ++close;
        if (close == stop || *close != quote) return false;
        for (const RawAttribute& seen : attributes_)
            if (Same(seen.name, attributeName)) return false;
        attributes_.push_back({attributeName, std::string_view(p, static_cast<std::size_t>(close - p)), prefix});
        p = close + 1;
    }
    if (openSizes_.empty() && rootSeen_) return false;
    rootSeen_ = true;
    SetName(full, colon ? static_cast<std::size_t>(colon - name) : std::string_view::npos);
    if (empty) {
        // The name stays in the buffer until the End that follows.
        pendingEnd_ = true;
    } else {
        open_.append(full);
        openSizes_.push_back(full.size());
    }
    for (RawAttribute& a : attributes_) a.name.remove_prefix(a.prefix);
    pos_ += static_cast<std::size_t>(p + 1 - begin);
    token = Token::Start;
    return true;
}

XmlScanner::Token XmlScanner::Tag() {
    // The whole tag, up to its ">" outside the quotes.
    std::size_t i = 1;
    char quote = 0;
    for (;; ++i) {
        if (pos_ + i >= end_ && !Have(i + 1)) Fail("termina dentro de una etiqueta");
        const char c = buffer_[pos_ + i];
        if (c != '>' && c != '<' && c != '"' && c != '\'') continue;
        if (quote) {
            if (c == quote)
                quote = 0;
            else if (c == '<')
                Fail("«<» en el valor de un atributo");
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        } else if (c == '<') {
            Fail("«<» dentro de una etiqueta");
        }
    }
    const std::string_view tag(buffer_.data() + pos_ + 1, i - 1);  // between < and >
    pos_ += i + 1;

    if (tag[0] == '/') {
        std::size_t n = 1;
        while (n < tag.size() && IsNameChar(tag[n])) ++n;
        const std::string_view name = tag.substr(1, n - 1);
        for (std::size_t k = n; k < tag.size(); ++k)
            if (!IsSpace(tag[k])) Fail("una etiqueta de cierre mal escrita");
        if (openSizes_.empty()) Fail("cierra </" + std::string(name) + "> sin haberlo abierto");
        const std::size_t size = openSizes_.back();
        const std::string_view open = std::string_view(open_).substr(open_.size() - size);
        if (name != open) Fail("se esperaba </" + std::string(open) + "> y dice </" + std::string(name) + ">");
        // The name stays readable until the next token.
        endName_.assign(name);
        open_.resize(open_.size() - size);
        openSizes_.pop_back();
        SetName(endName_, endName_.rfind(':'));
        return Token::End;
    }

    std::string_view body = tag;
    const bool empty = !body.empty() && body.back() == '/';
    if (empty) body.remove_suffix(1);
    if (body.empty() || !IsNameStart(body[0])) Fail("una etiqueta sin nombre de elemento");
    std::size_t n = 1;
    while (n < body.size() && IsNameChar(body[n])) ++n;
    const std::string_view name = body.substr(0, n);
    attributes_.clear();
    while (n < body.size()) {
        if (!IsSpace(body[n])) Fail("falta un espacio entre los atributos de <" + std::string(name) + ">");
        while (n < body.size() && IsSpace(body[n])) ++n;
        if (n == body.size()) break;
        if (!IsNameStart(body[n])) Fail("un atributo sin nombre en <" + std::string(name) + ">");
        const std::size_t nameStart = n;
        while (n < body.size() && IsNameChar(body[n])) ++n;
        const std::string_view attribute = body.substr(nameStart, n - nameStart);
        while (n < body.size() && IsSpace(body[n])) ++n;
        if (n == body.size() || body[n] != '=')
            Fail("el atributo " + std::string(attribute) + " de <" + std::string(name) + "> no tiene valor");
        ++n;
        while (n < body.size() && IsSpace(body[n])) ++n;
        if (n == body.size() || (body[n] != '"' && body[n] != '\''))
            Fail("el valor del atributo " + std::string(attribute) + " no está entre comillas");
        const char q = body[n];
        const std::size_t close = body.find(q, n + 1);
        if (close == std::string_view::npos) Fail("el valor del atributo " + std::string(attribute) + " no se cierra");
        for (const RawAttribute& seen : attributes_)
            if (seen.name == attribute)
                Fail("el atributo " + std::string(attribute) + " está dos veces en <" + std::string(name) + ">");
        attributes_.push_back({attribute, body.substr(n + 1, close - n - 1), 0});
        n = close + 1;
    }
    if (openSizes_.empty() && rootSeen_) Fail("tiene más de un elemento principal");
    rootSeen_ = true;
    SetName(name, name.rfind(':'));
    if (empty) {
        endName_.assign(name);
        SetName(endName_, endName_.rfind(':'));
        pendingEnd_ = true;
    } else {
        open_.append(name);
        openSizes_.push_back(name.size());
    }
    // The prefixes of the attribute names go once the duplicates are known.
    for (RawAttribute& a : attributes_) {
        const std::size_t colon = a.name.rfind(':');
        if (colon == std::string_view::npos) continue;
        a.prefix = colon + 1;
        a.name.remove_prefix(colon + 1);
    }
    return Token::Start;
}

void XmlScanner::SetName(std::string_view name, std::size_t colon) {
    if (colon == std::string_view::npos) {
        prefix_ = {};
        local_ = name;
    } else {
        prefix_ = name.substr(0, colon);
        local_ = name.substr(colon + 1);
    }
}

std::string_view XmlScanner::AttributePrefix(std::size_t i) const {
    const RawAttribute& a = attributes_[i];
    return a.prefix == 0 ? std::string_view() : std::string_view(a.name.data() - a.prefix, a.prefix - 1);
}

void XmlScanner::AttributeValue(std::size_t i, std::string& value) const {
    value.clear();
    Decode(attributes_[i].value, value, true);
}

bool XmlScanner::Attribute(std::string_view name, std::string& value) const {
    for (const RawAttribute& a : attributes_) {
        if (Same(a.name, name)) {
            value.clear();
            Decode(a.value, value, true);
            return true;
        }
    }
    return false;
}

void XmlScanner::AppendText(std::string& out) const {
    if (cdata_) {
        if (!IsUtf8(text_)) Fail("un texto que no es UTF-8");
        for (std::size_t k = 0; k < text_.size(); ++k) {
            if (text_[k] != '\r') {
                out += text_[k];
                continue;
            }
            if (k + 1 < text_.size() && text_[k + 1] == '\n') ++k;
            out += '\n';
        }
        return;
    }
    Decode(text_, out, false);
}

void XmlScanner::Decode(std::string_view raw, std::string& out, bool attribute) const {
    // Most texts have no entity and no line end: they are taken as they are.
    std::size_t plain = 0;
    bool ascii = true;
    // Eight bytes at a time while they are ASCII, with no control character
    // and no "&"; the rest one by one.
    for (; raw.size() - plain >= 8; plain += 8) {
        const std::uint64_t word = WordAt(raw.data() + plain);
        if ((word & HighBits) || HasByteBelow(word, 0x20) || HasByteBelow(word ^ (EveryByte * '&'), 1)) break;
    }
    for (; plain < raw.size() && Is(raw[plain], PlainText); ++plain)
        if (static_cast<unsigned char>(raw[plain]) >= 0x80) ascii = false;
    if (plain == raw.size()) {
        if (!ascii && !IsUtf8(raw)) Fail("un texto que no es UTF-8");
        out.append(raw);
        return;
    }
    ascii = true;
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t amp = raw.find('&', i);
        const std::string_view plain = raw.substr(i, amp == std::string_view::npos ? raw.size() - i : amp - i);
        // Line ends are read as "\n"; in an attribute, every blank as a space.
        for (std::size_t k = 0; k < plain.size(); ++k) {
            std::size_t run = k;
            while (run < plain.size() && static_cast<unsigned char>(plain[run]) >= 0x20) {
                if (static_cast<unsigned char>(plain[run]) >= 0x80) ascii = false;
                ++run;
            }
            out.append(plain.data() + k, run - k);
            if (run == plain.size()) break;
            k = run;
            const char c = plain[k];
            if (c == '\r') {
                if (k + 1 < plain.size() && plain[k + 1] == '\n') ++k;
                out += attribute ? ' ' : '\n';
            } else if (c == '\t' || c == '\n') {
                out += attribute ? ' ' : c;
            } else {
                Fail("un carácter de control en un texto");
            }
        }
        if (amp == std::string_view::npos) break;
        const std::size_t semicolon = raw.find(';', amp);
        if (semicolon == std::string_view::npos || semicolon - amp > 32) Fail("un «&» que no empieza una entidad");
        const std::string_view entity = raw.substr(amp + 1, semicolon - amp - 1);
        if (entity == "lt") {
            out += '<';
        } else if (entity == "gt") {
            out += '>';
        } else if (entity == "amp") {
            out += '&';
        } else if (entity == "quot") {
            out += '"';
        } else if (entity == "apos") {
            out += '\'';
        } else if (!entity.empty() && entity[0] == '#') {
            const bool hex = entity.size() > 1 && entity[1] == 'x';
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            if (digits.empty()) Fail("una referencia de carácter vacía: &" + std::string(entity) + ";");
            std::uint32_t code = 0;
            for (const char d : digits) {
                unsigned v = 0;
                if (d >= '0' && d <= '9')
                    v = static_cast<unsigned>(d - '0');
                else if (hex && d >= 'a' && d <= 'f')
                    v = static_cast<unsigned>(d - 'a' + 10);
                else if (hex && d >= 'A' && d <= 'F')
                    v = static_cast<unsigned>(d - 'A' + 10);
                else
                    Fail("una referencia de carácter mal escrita: &" + std::string(entity) + ";");
                code = code * (hex ? 16 : 10) + v;
                if (code > 0x10FFFF) break;
            }
            if (!IsXmlChar(code)) Fail("una referencia a un carácter que XML no admite: &" + std::string(entity) + ";");
            AppendUtf8(code, out);
        } else {
            Fail("una entidad desconocida: &" + std::string(entity) + ";");
        }
        i = semicolon + 1;
    }
    if (!ascii && !IsUtf8(raw)) Fail("un texto que no es UTF-8");
}

void XmlScanner::SkipElement() {
    for (int depth = 1; depth > 0;) {
        const Token token = NextSkippingTexts();
        if (token == Token::Start)
            ++depth;
        else if (token == Token::End)
            --depth;
        else if (token == Token::EndOfDocument)
            return;
    }
}
