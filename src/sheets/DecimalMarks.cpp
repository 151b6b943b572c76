/*
 * Tells what the point or comma in a number's text can mean and turns the text into one with a
 * decimal point. ClassifyMarks judges the text alone; ReadDecimalMark then weighs that result
 * against the file's own mark and either normalizes the text or gives a reason in Spanish.
 */
#include "sheets/DecimalMarks.h"

#include "data/NumberText.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Quoted(std::string_view text) { return "«" + std::string(text) + "»"; }

std::string MarkName(char mark) { return mark == ',' ? "coma" : "punto"; }

std::string TheMark(char mark) { return mark == ',' ? "la coma" : "el punto"; }

}  // namespace

MarkReading ClassifyMarks(std::string_view text) {
    text = TrimBlanks(text);
    int points = 0;
    int commas = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '.') {
            ++points;
            at = i;
        } else if (text[i] == ',') {
            ++commas;
            at = i;
        }
    }
    if (points + commas == 0) return {};
    if (points + commas > 1) return {MarkKind::Thousands, 0};
    const char mark = text[at];
    // A thousands group: one to three digits, the first not 0 (a sign may
    // lead), then the mark and exactly three digits.
    std::size_t start = text[0] == '-' || text[0] == '+' ? 1 : 0;
    const std::size_t whole = at - start;
    // 7.125 has one digit before the mark and a size of 1 + 4, so it may be a thousands group.
    // 0,125 fails on its leading 0 and 1234.567 on its four leading digits, so both are Decimal.
    bool group = whole >= 1 && whole <= 3 && text[start] != '0' && text.size() == at + 4;
    for (std::size_t i = start; group && i < text.size(); ++i) group = i == at || IsDigit(text[i]);
    return {group ? MarkKind::MaybeThousands : MarkKind::Decimal, mark};
}

bool ReadDecimalMark(std::string_view text, const MarkReading& reading, char decimal, std::string& normalized,
                     std::string& why) {
    normalized.assign(text);
    switch (reading.kind) {
        case MarkKind::None: return true;
        case MarkKind::Thousands:
            why = Quoted(text) + " tiene separador de miles; escriba el número sin él (1234,5 o 1234.5)";
            return false;
        case MarkKind::Decimal:
            if (decimal != 0 && reading.mark != decimal) {
                why = Quoted(text) + " lleva " + MarkName(reading.mark) +
                      " decimal, pero en este archivo la marca decimal es " + TheMark(decimal) + " (no se mezclan)";
                return false;
            }
            break;
        case MarkKind::MaybeThousands:
            // An unknown mark is 0, which equals neither sign, so the cell is refused here too.
            // For 7.125 in a file whose mark is the comma, the message offers 7125, but the cell
            // is still refused and not read as that.
            if (reading.mark != decimal) {
                const std::string_view trimmed = TrimBlanks(text);
                std::string whole;
                for (char c : trimmed)
                    if (c != reading.mark) whole += c;
                why = Quoted(text) + " es ambiguo: puede ser " + whole + " (con " + MarkName(reading.mark) +
                      " de miles) o llevar " + MarkName(reading.mark) + " decimal; no se adivina";
                why += decimal != 0 ? ": en este archivo la marca decimal es " + TheMark(decimal)
                                    : std::string(": indique la marca decimal con --decimal");
                return false;
            }
            break;
    }
    // Only texts with a single mark get here, so at most one comma changes.
    for (char& c : normalized)
        if (c == ',') c = '.';
    return true;
}
