// The amounts of the pay statement, as printed on the sheet.
#include <gtest/gtest.h>
#include <QStringList>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include "data/NumberText.h"
#include "data/Errors.h"
#include "print/PaySheet.h"

namespace {

// Fills a ProgramState with hours, prices and advances, has WriteEmployeeSheet write the pay sheet
// line by line into a list, and compares the amounts as text. The inputs go through Narrow into
// six-byte reals first, so their rounding is part of what is tested. One table drives the ordinary
// cases, and a separate test covers a gross too large to store.
struct Hours {
    long double comunes, precioComun, extras, precioExtra, adelantos;
};

void Fill(ProgramState& state, const Hours& h) {
    Narrow(h.comunes, state.Empleado.HorasComunes);
    Narrow(h.precioComun, state.Empleado.PrecioHoraComun);
    Narrow(h.extras, state.Empleado.HorasExtras);
    Narrow(h.precioExtra, state.Empleado.PrecioHoraExtra);
    Narrow(h.adelantos, state.Empleado.AdelantosPedidos);
}

// The sheet is handed over one line at a time through the callback. This collects the lines in
// order, so a line's index is its place on the sheet.
QStringList Sheet(ProgramState& state) {
    QStringList lines;
    WriteEmployeeSheet(state, [&](const QString& line) { lines << line; });
    return lines;
}

// What a sheet line prints after its label.
QString After(const QString& line, const char* label) {
    // EXPECT and not ASSERT, since an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(line.startsWith(QString::fromUtf8(label))) << line.toStdString();
    return line.mid(QString::fromUtf8(label).size());
}

// The amounts are kept as text with their leading blanks, so a changed field width fails as well
// as a changed number.
struct PayCase {
    const char* name;
    Hours hours;
    const char* horasComunes;
    const char* horasExtras;
    const char* bruto;
    const char* irp;
    const char* disse;
    const char* bps;
    const char* adelantos;
    const char* liquido;
};

// Only the rounding of the six-byte stores and the combined rate explain
// some of these: 80.83 (not 80.84) and the half cents that round up.
const PayCase PayCases[] = {
    {"ordinary and overtime with advances",
     {160, 50, 10, 75, 1000},
     "   160",
     "    10",
     "   8750.00",
     "    284.38",
     "    262.50",
     "   1137.50",
     "   1000.00",
     "   6065.63"},
    {"net from the combined rate",
     {1, 100.10L, 0, 0, 0},
     "     1",
     "     0",
     "    100.10",
     "      3.25",
     "      3.00",
     "     13.01",
     "      0.00",
     "     80.83"},
    {"half an hour prints rounded up, pays as it is",
     {0, 0, 2.5L, 10, 0},
     "     0",
     "     3",
     "     25.00",
     "      0.81",
     "      0.75",
     "      3.25",
     "      0.00",
     "     20.19"},
    {"no hours, advances only",
     {0, 0, 0, 0, 1000},
     "     0",
     "     0",
     "      0.00",
     "      0.00",
     "      0.00",
     "      0.00",
     "   1000.00",
     "  -1000.00"},
    {"negative hours give negative deductions",
     {-10, 50, 0, 0, 0},
     "   -10",
     "     0",
     "   -500.00",
     "    -16.25",
     "    -15.00",
     "    -65.00",
     "      0.00",
     "   -403.75"},
    {"gross wider than its field",
     {1, 12345678.90L, 0, 0, 0},
     "     1",
     "     0",
     "12345678.90",
     " 401234.56",
     " 370370.37",
     "1604938.26",
     "      0.00",
     "9969135.71"},
};

class PayTable : public ::testing::TestWithParam<PayCase> {};

TEST_P(PayTable, PrintsEveryAmountInItsWidth) {
    const PayCase& c = GetParam();
    ProgramState state;
    Fill(state, c.hours);
    const QStringList lines = Sheet(state);
    // Must stop the test here: the checks below index lines up to 24.
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(After(lines[10], "                    Horas Trabajadas : "), c.horasComunes);
    EXPECT_EQ(After(lines[11], "                    Horas Extras Trabajadas : "), c.horasExtras);
    // In the first case 160 x 50 + 10 x 75 gives 8750.00.
    EXPECT_EQ(After(lines[15], "                        SUELDO  BRUTO : $ "), c.bruto);
    EXPECT_EQ(After(lines[18], "                        -- I.R.P. (3,25%): $ "), c.irp);
    EXPECT_EQ(After(lines[19], "                        -- DISSE (3%): $ "), c.disse);
    EXPECT_EQ(After(lines[20], "                        -- B.P.S. (13%): $ "), c.bps);
    EXPECT_EQ(After(lines[21], "                        -- Adelantos Pedidos : $ "), c.adelantos);
    // For a gross of 100.10, subtracting the three printed deductions would leave 80.84. The
    // combined 19.25% leaves 80.83075, printed as 80.83.
    EXPECT_EQ(After(lines[24], "                            SUELDO LIQUIDO : $ "), c.liquido);
    // Sueldo is left holding the net pay, six-byte rounded.
    EXPECT_EQ(QString::fromStdString(FormatNumber(Widen(state.Sueldo), 10, 2)), c.liquido);
}

// GoogleTest accepts only letters, digits and underscores in these names, so blanks and commas are
// dropped: "no hours, advances only" becomes "nohoursadvancesonly". Case names must still differ
// after that.
INSTANTIATE_TEST_SUITE_P(Cases, PayTable, ::testing::ValuesIn(PayCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
    return name;
});

TEST(PayComputation, OverflowEndsTheSheetAfterTheLinesBeforeTheGross) {
    ProgramState state;
    // Each 1e20 fits a six-byte real, whose limit is about 1.7e38, so Fill succeeds. Their
    // product, 1e40, does not fit.
    Fill(state, {1e20L, 1e20L, 0, 0, 0});
    const Real48 before = state.Sueldo;
    QStringList lines;
    // The list lives outside the call, so the lines written before the exception remain to be
    // counted.
    EXPECT_THROW(WriteEmployeeSheet(state, [&](const QString& line) { lines << line; }), EOverflow);
    // Everything up to the empty line before the gross is written; Sueldo is untouched.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_TRUE(lines.back().isEmpty());
    // Compares the six stored bytes themselves, so not even a rewrite with a nearly equal value
    // would pass.
    EXPECT_EQ(std::memcmp(before.Bytes, state.Sueldo.Bytes, 6), 0);
}

}  // namespace
