/*
 * Splits an XML part into start tags, end tags and texts, reading from source_ into one buffer
 * that slides along the part. Next gives a token at a time; Attribute and AppendText then decode
 * what that token holds. Texts and attributes are views into the buffer, good until the next call
 * of Next, which may move or overwrite it. The names of the open elements are kept in open_ and
 * openSizes_ to check nesting. Malformed input ends in Fail, which throws with the part and the
 * line.
 */
#include "cli/XmlScanner.h"

#include <algorithm>
#include <cstring>
#include "cli/Utf8.h"
#include "data/Errors.h"

namespace {

constexpr std::size_t ReadSize = 1 << 18;
// A tag or a text longer than this is no spreadsheet's.
constexpr std::size_t MaxToken = std::size_t(1) << 26;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Works on bytes: those from 0x80 up pass, so a letter of several bytes is not split.
bool IsNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == ':' || c == '-' || c == '.';
}

bool IsNameStart(char c) { return IsNameChar(c) && c != '-' && c != '.' && !(c >= '0' && c <= '9'); }

// "x:row" gives "row"; prefixes are dropped, not resolved to their namespaces.
std::string_view LocalName(std::string_view name) {
    const std::size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Whether XML 1.0 may hold the character.
bool IsXmlChar(char32_t c) {
    // NUL and the surrogates D800 to DFFF fail, so the references &#0; and &#xD800; are refused.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

XmlScanner::XmlScanner(Source source, std::string part)
    : source_(std::move(source)), part_(std::move(part)), buffer_(2 * ReadSize) {
    // A byte-order mark before the declaration.
    if (Have(3) && std::memcmp(buffer_.data(), "\xEF\xBB\xBF", 3) == 0) pos_ = 3;
}

// The line is that of the start of the current token: the line ends already dropped from the
// buffer, counted in lineBase_, and those still in it before tokenStart_.
void XmlScanner::Fail(const std::string& reason) const {
    const std::uint64_t line =
        lineBase_ + static_cast<std::uint64_t>(std::count(buffer_.begin(), buffer_.begin() + tokenStart_, '\n'));
    throw Exception("la planilla está dañada: " + reason + " (" + part_ + ", línea " + std::to_string(line) + ")");
}

// Reads until n bytes lie from pos_ on; false if the source ends first, with whatever there was
// left in the buffer. It may move or reallocate the buffer, so pointers and views taken before it
// are no longer good, while offsets from pos_ are.
bool XmlScanner::Fill(std::size_t n) {
    while (end_ - pos_ < n) {
        if (atEnd_) return false;
        // Without a limit, a token that does not end would make the buffer grow as long as the
        // source gives bytes.
        if (end_ - pos_ > MaxToken) Fail("un elemento o un texto demasiado largo");
        // What was read before the current token goes; its lines are counted.
        const std::size_t keep = std::min(pos_, tokenStart_);
        // The three offsets go down by the same amount. With pos_ and tokenStart_ at 500 and end_
        // at 520, the 20 bytes move to the front, pos_ and tokenStart_ become 0 and end_ becomes
        // 20.
        if (keep > 0) {
            lineBase_ += static_cast<std::uint64_t>(std::count(buffer_.begin(), buffer_.begin() + keep, '\n'));
            std::memmove(buffer_.data(), buffer_.data() + keep, end_ - keep);
            end_ -= keep;
            pos_ -= keep;
            tokenStart_ -= keep;
        }
        // Doubling keeps the copying low when one long token makes the buffer grow again and
        // again.
        if (buffer_.size() - end_ < ReadSize) buffer_.resize(std::max(buffer_.size() * 2, end_ + ReadSize));
        const std::size_t got = source_(buffer_.data() + end_, buffer_.size() - end_);
        // Zero bytes mean the end; the flag stays set, so the source is not asked again.
        if (got == 0) atEnd_ = true;
        end_ += got;
    }
    return true;
}

// Gives an offset from pos_, not from the start of the buffer, because Have may slide the data
// while it searches; npos if the part ends first.
std::size_t XmlScanner::Find(char c, std::size_t from) {
    for (;;) {
        if (pos_ + from < end_) {
            const void* found = std::memchr(buffer_.data() + pos_ + from, c, end_ - pos_ - from);
            if (found) return static_cast<std::size_t>(static_cast<const char*>(found) - (buffer_.data() + pos_));
            // What was searched is not searched again after more is read.
            from = end_ - pos_;
        }
        if (!Have(from + 1)) return std::string_view::npos;
    }
}

std::size_t XmlScanner::FindText(std::string_view text, std::size_t from) {
    for (;;) {
        const std::size_t first = Find(text[0], from);
        // If the text does not fit after this candidate, it fits after no later one.
        if (first == std::string_view::npos || !Have(first + text.size())) return std::string_view::npos;
        if (std::memcmp(buffer_.data() + pos_ + first, text.data(), text.size()) == 0) return first;
        // One character on, not a whole match: in "]]]>" the try at 0 fails and the one at 1 finds
        // "]]>".
        from = first + 1;
    }
}

XmlScanner::Token XmlScanner::Next() {
    // An element closed in its own tag gives a Start and then this End, so callers treat it like
    // an empty pair of tags.
    if (pendingEnd_) {
        pendingEnd_ = false;
        local_ = LocalName(endName_);
        return Token::End;
    }
    for (;;) {
        // From here Fill may drop the bytes of the previous token.
        tokenStart_ = pos_;
        if (!Have(1)) {
            // The end is good only with no element open and a root already seen.
            if (!openSizes_.empty())
                Fail("termina antes de cerrar el elemento <" +
                     open_.substr(open_.size() - openSizes_.back(), openSizes_.back()) + ">");
            if (!rootSeen_) Fail("no tiene ningún elemento");
            return Token::EndOfDocument;
        }
        if (buffer_[pos_] != '<') {
            std::size_t lt = Find('<', 0);
            // No further tag: the rest of the part is the text, and Find has already brought it
            // all into the buffer. With an element still open, the next call reports it as
            // unclosed.
            if (lt == std::string_view::npos) lt = end_ - pos_;
            // The view is taken after Find, which may have moved the buffer.
            text_ = std::string_view(buffer_.data() + pos_, lt);
            pos_ += lt;
            cdata_ = false;
            // Outside the root, blanks are passed over and anything else is refused.
            if (openSizes_.empty()) {
                if (!std::all_of(text_.begin(), text_.end(), IsSpace))
                    Fail("tiene texto fuera de su elemento principal");
                continue;
            }
            // The quick look for a single bracket spares most texts the longer search.
            if (text_.find(']') != std::string_view::npos && text_.find("]]>") != std::string_view::npos)
                Fail("«]]>» en un texto");
            return Token::Text;
        }
        if (!Have(2)) Fail("termina dentro de una etiqueta");
        const char second = buffer_[pos_ + 1];
        if (second == '!' || second == '?') {
            // The opening takes 9 bytes. For "<![CDATA[a<b]]>" close is 12, the text is the 3
            // bytes from 9, and pos_ moves on by 15. cdata_ tells AppendText to leave "&" as it
            // is.
            if (second == '!' && Have(9) && std::memcmp(buffer_.data() + pos_, "<![CDATA[", 9) == 0) {
                if (openSizes_.empty()) Fail("tiene texto fuera de su elemento principal");
                const std::size_t close = FindText("]]>", 9);
                if (close == std::string_view::npos) Fail("termina dentro de una sección CDATA");
                text_ = std::string_view(buffer_.data() + pos_ + 9, close - 9);
                pos_ += close + 3;
                cdata_ = true;
                return Token::Text;
            }
            Markup();
            continue;
        }
        return StartOrEnd();
    }
}

// A comment, a processing instruction (the XML declaration among them); a
// DOCTYPE is refused: a sheet has none, and its entities are no text's.
void XmlScanner::Markup() {
    if (buffer_[pos_ + 1] == '?') {
        const std::size_t close = FindText("?>", 2);
        if (close == std::string_view::npos) Fail("termina dentro de una instrucción <?");
        pos_ += close + 2;
        return;
    }
    if (Have(4) && std::memcmp(buffer_.data() + pos_, "<!--", 4) == 0) {
        // XML allows no "--" inside a comment, so the first one must be followed by ">". The
        // search starts at 4 so that the dashes of the opening do not close it: "<!-->" is still
        // open.
        const std::size_t close = FindText("--", 4);
        if (close == std::string_view::npos) Fail("termina dentro de un comentario");
        if (!Have(close + 3) || buffer_[pos_ + close + 2] != '>') Fail("«--» dentro de un comentario");
        pos_ += close + 3;
        return;
    }
    if (Have(9) && std::memcmp(buffer_.data() + pos_, "<!DOCTYPE", 9) == 0) Fail("tiene una declaración DOCTYPE");
    Fail("«<!» que no empieza un comentario");
}

// Brings the whole tag into the buffer first and takes it apart afterwards, so that no read moves
// the bytes under the views made from it.
XmlScanner::Token XmlScanner::StartOrEnd() {
    // The whole tag, up to its ">" outside the quotes.
    std::size_t i = 1;
    // Holds the quote that is open, or 0. A ">" between quotes is part of the value, and a quote
    // of the other kind does not close it.
    char quote = 0;
    for (;; ++i) {
        // The first test spares a call for bytes already in the buffer; c is read through pos_
        // each time because Have may move them.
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
        // The open names lie end to end in open_, with their lengths in openSizes_: inside
        // worksheet and row they are "worksheetrow" with 9 and 3, and the last 3 characters are
        // the name to close. Prefixes count in the comparison.
        const std::string_view open = std::string_view(open_).substr(open_.size() - size);
        if (name != open) Fail("se esperaba </" + std::string(open) + "> y dice </" + std::string(name) + ">");
        // The name stays readable until the next token.
        endName_.assign(name);
        open_.resize(open_.size() - size);
        openSizes_.pop_back();
        local_ = LocalName(endName_);
        return Token::End;
    }

    std::string_view body = tag;
    // A slash just before the ">" closes the element in its own tag; it is taken off so that it is
    // not read as an attribute.
    const bool empty = !body.empty() && body.back() == '/';
    if (empty) body.remove_suffix(1);
    if (body.empty() || !IsNameStart(body[0])) Fail("una etiqueta sin nombre de elemento");
    std::size_t n = 1;
    while (n < body.size() && IsNameChar(body[n])) ++n;
    const std::string_view name = body.substr(0, n);
    attributes_.clear();
    while (n < body.size()) {
        // Each attribute needs a blank before it, the first as well as those after a closing
        // quote; blanks at the end of the tag are allowed.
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
        // Compared with their prefixes still on: "id" and "r:id" are two different attributes.
        for (const RawAttribute& seen : attributes_)
            if (seen.name == attribute)
                Fail("el atributo " + std::string(attribute) + " está dos veces en <" + std::string(name) + ">");
        attributes_.push_back({attribute, body.substr(n + 1, close - n - 1)});
        n = close + 1;
    }
    // With no element open and a root already seen, this start would be a second root.
    if (openSizes_.empty() && rootSeen_) Fail("tiene más de un elemento principal");
    rootSeen_ = true;
    local_ = LocalName(name);
    if (empty) {
        // Nothing goes on open_ for an empty element; the name is copied for the End that the next
        // call gives.
        endName_.assign(name);
        local_ = LocalName(endName_);
        pendingEnd_ = true;
    } else {
        open_.append(name);
        openSizes_.push_back(name.size());
    }
    // The prefixes of the attribute names go once the duplicates are known.
    for (RawAttribute& a : attributes_) a.name = LocalName(a.name);
    return Token::Start;
}

// Takes the name without its prefix, so "r:id" is asked for as "id"; the first match wins. If
// there is none, value keeps what it had.
bool XmlScanner::Attribute(std::string_view name, std::string& value) const {
    for (const RawAttribute& a : attributes_) {
        if (a.name == name) {
            value.clear();
            Decode(a.value, value, true);
            return true;
        }
    }
    return false;
}

// Adds to what out holds, so a caller can join a text that comments or CDATA sections split into
// several tokens.
void XmlScanner::AppendText(std::string& out) const {
    if (cdata_) {
        if (!IsUtf8(text_)) Fail("un texto que no es UTF-8");
        for (std::size_t k = 0; k < text_.size(); ++k) {
            if (text_[k] != '\r') {
                out += text_[k];
                continue;
            }
            // "\r\n" gives one line end, and so does a "\r" alone.
            if (k + 1 < text_.size() && text_[k + 1] == '\n') ++k;
            out += '\n';
        }
        return;
    }
    Decode(text_, out, false);
}

// Goes by turns through a plain stretch and an entity: "a&lt;b" copies "a", adds "<" and goes on
// after the semicolon with "b". The result is appended to out and is not scanned again, so
// "&amp;lt;" gives the text "&lt;".
void XmlScanner::Decode(std::string_view raw, std::string& out, bool attribute) const {
    bool ascii = true;
    for (std::size_t i = 0; i < raw.size();) {
        const std::size_t amp = raw.find('&', i);
        const std::string_view plain = raw.substr(i, amp == std::string_view::npos ? raw.size() - i : amp - i);
        // Line ends are read as "\n"; in an attribute, every blank as a space.
        for (std::size_t k = 0; k < plain.size(); ++k) {
            // Copies runs in one go; only bytes below 0x20 stop one, to be replaced or refused.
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
        // The bound of 32 keeps a stray "&" from taking a semicolon far ahead in the text as its
        // own.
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
            // For "&#x41;" the digits are "41", and 4 * 16 + 1 = 65 is "A"; without the x they are
            // read as decimal.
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
                // Stops past the last Unicode character, before more digits could overflow code;
                // the check below then refuses it.
                if (code > 0x10FFFF) break;
            }
            if (!IsXmlChar(code)) Fail("una referencia a un carácter que XML no admite: &" + std::string(entity) + ";");
            AppendUtf8(code, out);
        } else {
            Fail("una entidad desconocida: &" + std::string(entity) + ";");
        }
        i = semicolon + 1;
    }
    // Checked once over the raw text, and skipped when its plain stretches are all ASCII, as they
    // are in most cells of numbers.
    if (!ascii && !IsUtf8(raw)) Fail("un texto que no es UTF-8");
}

// To be called right after a Start: it consumes everything up to the matching End, that one
// included. An empty element works too, since its pending End brings the depth to 0.
void XmlScanner::SkipElement() {
    for (int depth = 1; depth > 0;) {
        const Token token = Next();
        if (token == Token::Start)
            ++depth;
        else if (token == Token::End)
            --depth;
        else if (token == Token::EndOfDocument)
            return;
    }
}
