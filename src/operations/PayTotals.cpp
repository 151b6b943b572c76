/*
 * Sums a payroll record by record, then turns the sums into rows, notes and a text table. Each
 * record runs through the pay steps in the sheet's order. It reaches the totals with all its
 * amounts or, when a step overflows or an amount has no two-decimal form, goes to leftOut with the
 * reason. The table is laid out from the same rows and notes that other callers can ask for
 * separately.
 */
#include "operations/PayTotals.h"

#include <algorithm>

#include "data/Errors.h"
#include "data/MoneyText.h"
#include "data/RecordFile.h"
#include "operations/PayComputation.h"
#include "operations/Utf8Text.h"

namespace {

// An amount as the sheet prints it (without its padding).
struct Printed {
    explicit Printed(Extended value) : length(WriteMoney(value, text)) {}
    // Points into this object's own text, so the view must not outlive it.
    std::string_view View() const { return {text, length}; }
    char text[64];
    std::size_t length = 0;
};

}  // namespace

void AddToPayTotals(PayTotals& totals, std::int64_t record, const TEmpleado& empleado) {
    // Counted before anything can stop the record, so on return employees has grown by one
    // together with either included or leftOut.
    ++totals.employees;
    auto leaveOut = [&](std::string why) {
        totals.leftOut.push_back({record, Utf8Text(empleado.Nombre), std::move(why)});
    };
    // The steps of the sheet, in its order: where it stops, so do we.
    PayComputation pay(empleado);
    // In order: gross, I.R.P., DISSE, B.P.S., advances, net. The tables totalOf and captions and
    // the index range 1 to 3 below depend on these positions.
    Extended values[6];
    try {
        values[0] = pay.Gross();
    } catch (const EOverflow& e) {
        leaveOut(std::string("el Sueldo Bruto no se puede calcular (") + e.what() + ")");
        return;
    }
    values[1] = pay.Deduction(TasaIRP);
    values[2] = pay.Deduction(TasaDISSE);
    values[3] = pay.Deduction(TasaBPS);
    values[4] = Widen(empleado.AdelantosPedidos);
    try {
        // Has to come after the deductions, because it overwrites the stored gross they are
        // computed from.
        values[5] = pay.Net();
    } catch (const EOverflow& e) {
        leaveOut(std::string("el Sueldo Líquido no se puede calcular (") + e.what() + ")");
        return;
    }

    ExactCents PayTotals::*const totalOf[6] = {&PayTotals::bruto, &PayTotals::irp,       &PayTotals::disse,
                                               &PayTotals::bps,   &PayTotals::adelantos, &PayTotals::liquido};
    // Below 10^18 every amount prints in fixed form with two decimals: added
    // from its parts, without the text (nearly every payroll's every amount).
    MoneyParts parts[6];
    bool fixed = true;
    // All six are split before one is added, so an amount that does not split leaves the totals
    // untouched for the slower path below.
    for (int i = 0; i < 6 && fixed; ++i) fixed = SplitMoney(values[i], parts[i]);
    if (fixed) {
        for (int i = 0; i < 6; ++i) (totals.*totalOf[i]).AddParts(parts[i]);
        // Sums the three rounded deductions, not the combined rate: a gross of 100.10 gives 3.25 +
        // 3.00 + 13.01 = 19.26, while 19.25% of it rounds to 19.27.
        for (int i = 1; i <= 3; ++i) totals.descuentos.AddParts(parts[i]);
        ++totals.included;
        return;
    }

    // Added to a sum of its own first, so a later amount that does not fit
    // leaves the totals without any of this employee's amounts.
    static const char* const captions[6] = {
        "el Sueldo Bruto se imprime", "el I.R.P. (3,25%) se imprime",      "el DISSE (3%) se imprime",
        "el B.P.S. (13%) se imprime", "los Adelantos Pedidos se imprimen", "el Sueldo Líquido se imprime",
    };
    ExactCents own[6];
    for (int i = 0; i < 6; ++i) {
        const Printed text(values[i]);
        if (!own[i].AddPrinted(text.View())) {
            leaveOut(std::string(captions[i]) + " «" + std::string(text.View()) + "», no con dos decimales");
            return;
        }
    }
    for (int i = 0; i < 6; ++i) (totals.*totalOf[i]).Add(own[i]);
    totals.descuentos.Add(own[1]);
    totals.descuentos.Add(own[2]);
    totals.descuentos.Add(own[3]);
    ++totals.included;
}

PayTotals ComputePayTotals(TRecordFile& archivo) {
    PayTotals totals;
    TEmpleado empleado;
    // The end is tested before the first Seek, so archivo must not come in already standing at its
    // end unless it is empty.
    for (std::int64_t i = 0; !archivo.AtEnd(); ++i) {
        archivo.Seek(i);
        archivo.ReadRecord(empleado);
        AddToPayTotals(totals, i + 1, empleado);
    }
    return totals;
}

std::vector<PayTotalsRow> PayTotalsRows(const PayTotals& totals) {
    return {
        {"Empleados", std::to_string(totals.employees), false},
        {"Sueldo Bruto", totals.bruto.Text()},
        {"I.R.P. (3,25%)", totals.irp.Text()},
        {"DISSE (3%)", totals.disse.Text()},
        {"B.P.S. (13%)", totals.bps.Text()},
        {"Descuentos (I.R.P. + DISSE + B.P.S.)", totals.descuentos.Text()},
        {"Adelantos Pedidos", totals.adelantos.Text()},
        {"Sueldo Líquido", totals.liquido.Text()},
    };
}

std::vector<std::string> PayTotalsNotes(const PayTotals& totals) {
    std::vector<std::string> notes;
    if (totals.leftOut.empty()) return notes;
    notes.push_back("Los totales son de " + std::to_string(totals.included) + " de los " +
                    std::to_string(totals.employees) + " empleados; no incluyen:");
    for (const PayTotals::LeftOut& left : totals.leftOut)
        notes.push_back("registro " + std::to_string(left.record) + " (" +
                        (left.nombre.empty() ? std::string("sin nombre") : left.nombre) + "): " + left.why + ".");
    return notes;
}

namespace {

// Characters, not bytes: the captions have accents.
std::size_t Utf8Length(const std::string& text) {
    std::size_t n = 0;
    // Skips continuation bytes (binary 10xxxxxx): "Sueldo Líquido" has 15 bytes but counts 14,
    // since í takes two.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

std::vector<std::string> PayTotalsTable(const PayTotals& totals) {
    const std::vector<PayTotalsRow> rows = PayTotalsRows(totals);
    std::size_t captionWidth = 0, valueWidth = 0;
    for (const PayTotalsRow& row : rows) {
        captionWidth = std::max(captionWidth, Utf8Length(row.caption));
        valueWidth = std::max(valueWidth, row.value.size());
    }
    std::vector<std::string> lines;
    // The longest caption has 36 characters, so "Empleados" with 9 gets 36 - 9 + 2 = 29 spaces
    // before the value column, where shorter values are padded on the left.
    for (const PayTotalsRow& row : rows)
        lines.push_back(row.caption + std::string(captionWidth - Utf8Length(row.caption) + 2, ' ') +
                        std::string(valueWidth - row.value.size(), ' ') + row.value);
    const std::vector<std::string> notes = PayTotalsNotes(totals);
    if (!notes.empty()) lines.emplace_back();
    for (const std::string& note : notes) lines.push_back(note);
    return lines;
}
