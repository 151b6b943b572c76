// The conversions between record bytes and the window's QString texts, in a
// file of their own: the command line, which never uses them, links no Qt
// string code through this layer.
#include <QList>
#include "data/Windows1252Text.h"

std::string ToWindows1252(const QString& text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text.toUcs4()) {
        const int b = Windows1252ByteFor(c);
        if (b >= 0) bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

QString FromWindows1252(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        text.append(QChar(static_cast<char16_t>(Windows1252CodePoint(b))));
    }
    return text;
}

QString KeepWindows1252(const QString& text) {
    QString kept;
    kept.reserve(text.size());
    for (char32_t c : text.toUcs4())
        if (IsWindows1252(c)) kept.append(QChar(static_cast<char16_t>(c)));
    return kept;
}
