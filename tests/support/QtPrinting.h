#pragma once
#include <QString>
#include <ostream>

// Readable GoogleTest failure messages for Qt values.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// Only in the test programs that link Qt's GUI module.
#if __has_include(<QColor>)
#include <QColor>
inline void PrintTo(const QColor& colour, std::ostream* out) { *out << colour.name().toStdString(); }
#endif
