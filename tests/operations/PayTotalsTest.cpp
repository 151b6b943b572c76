// The payroll's totals: exact sums of the amounts as each sheet prints them,
// and every employee left out named with the reason.
#include <gtest/gtest.h>
#include "data/MoneyText.h"
#include "data/NumberText.h"
#include "operations/ExactCents.h"
#include "operations/PayComputation.h"
#include "operations/PayTotals.h"
#include "support/Employees.h"

namespace {

TEST(ExactCents, SumsPrintedAmountsExactlyWhateverTheirSizeAndSign) {
    struct Case {
        std::vector<std::string> amounts;
        std::string sum;
    } cases[] = {
        {{}, "0.00"},
        {{"0.01", "0.01", "0.01"}, "0.03"},
        {{"-0.00"}, "0.00"},
        {{"1.50", "-2.75"}, "-1.25"},
        {{"-2.75", "1.50", "1.25"}, "0.00"},
        // Beyond 64 bits of cents and across the 18-digit limbs.
        {{"999999999999999999999999999999999999.99", "0.01"}, "1000000000000000000000000000000000000.00"},
        {{"999999999999999999999999999999999999.99", "999999999999999999999999999999999999.99"},
         "1999999999999999999999999999999999999.98"},
        {{"100000000000000000.00", "-0.01"}, "99999999999999999.99"},
        {{"-100000000000000000.00", "0.01"}, "-99999999999999999.99"},
    };
    for (const Case& c : cases) {
        ExactCents sum;
        for (const std::string& a : c.amounts) ASSERT_TRUE(sum.AddPrinted(a)) << a;
        EXPECT_EQ(sum.Text(), c.sum);
        EXPECT_EQ(sum.Text(','), std::string(c.sum).replace(c.sum.size() - 3, 1, ","));
    }
}

// An amount added from its parts is the amount its printed text adds, at
// the cent's roundings, the sign of a zero and the largest fixed amounts.
TEST(ExactCents, AnAmountAddedFromItsPartsIsItsPrintedText) {
    const Extended values[] = {0,
                               -0.0L,
                               0.004L,
                               -0.004L,
                               0.005L,
                               0.995L,
                               -0.995L,
                               1.005L,
                               12.345L,
                               160 * 52.5L,
                               1e16L,
                               1e16L - 0.5L,
                               99999999999999999.99L,
                               9.99999999999999999e17L,
                               -9.99999999999999999e17L,
                               123456789012.3456789L};
    for (const Extended value : values) {
        char text[64];
        const std::string printed(text, WriteMoney(value, text));
        MoneyParts parts;
        ASSERT_TRUE(SplitMoney(value, parts)) << printed;
        ExactCents fromParts, fromText;
        fromParts.AddParts(parts);
        fromParts.AddParts(parts);
        ASSERT_TRUE(fromText.AddPrinted(printed)) << printed;
        ASSERT_TRUE(fromText.AddPrinted(printed)) << printed;
        EXPECT_EQ(fromParts.Text(), fromText.Text()) << printed;
        EXPECT_EQ(fromParts.IsZero(), fromText.IsZero()) << printed;
    }
    MoneyParts parts;
    for (const Extended beyond : {1e18L, -1e18L, 1e30L}) EXPECT_FALSE(SplitMoney(beyond, parts));
}

TEST(ExactCents, RefusesWhatIsNoAmountWithTwoDecimals) {
    for (const char* text :
         {"", "1", "1.5", "1.505", "1,50", " 1.50", "1.50 ", "--1.50", "+1.50", ".50", "1.00000000000000000E+0036",
          "NAN", "+INF", "-INF", "1000000000000000000000000000000000000.00"}) {
        ExactCents sum;
        ASSERT_TRUE(sum.AddPrinted("5.00"));
        EXPECT_FALSE(sum.AddPrinted(text)) << text;
        EXPECT_EQ(sum.Text(), "5.00") << text;
    }
}

// The amounts a sheet prints for `e`, without the padding.
std::vector<std::string> SheetAmounts(const TEmpleado& e) {
    const PayAmounts a = ComputePayAmounts(e);
    std::vector<std::string> texts;
    for (Extended v : {a.bruto, a.irp, a.disse, a.bps, Widen(e.AdelantosPedidos), a.liquido})
        texts.push_back(FormatNumber(v, 0, 2));
    return texts;
}

TEST(PayTotals, EachTotalIsTheSumOfTheRoundedPrintedAmountsNotOfTheValues) {
    // An I.R.P. of 0.00325 per hour of a cent's price: each sheet prints
    // half cents rounded up, so the printed sum differs from the rounded sum.
    std::vector<TEmpleado> staff = {
        PaidEmployee("Ana", 1, 0.50L, 0, 0, 0),       // I.R.P. 0.01625 -> 0.02
        PaidEmployee("Beto", 1, 0.50L, 0, 0, 0),      // the same again
        PaidEmployee("Carla", 1, 0.50L, 0, 0, 0),     // three prints 0.06; 0.04875 would give 0.05
        PaidEmployee("Dario", 0, 0, 0, 0, 0),         // zero pay
        PaidEmployee("Eva", 10, 10, 0, 0, 5000),      // advances above the net pay
        PaidEmployee("Fede", 1e15L, 1e15L, 0, 0, 0),  // 10^30: beyond 64 bits of cents
        PaidEmployee("Gabi", 160, 50.10L, 10, 75.05L, 1000.555L),
    };
    PayTotals totals;
    for (std::size_t i = 0; i < staff.size(); ++i) AddToPayTotals(totals, static_cast<std::int64_t>(i + 1), staff[i]);
    EXPECT_EQ(totals.employees, 7);
    EXPECT_EQ(totals.included, 7);
    EXPECT_TRUE(totals.leftOut.empty());
    EXPECT_TRUE(PayTotalsNotes(totals).empty());

    ExactCents expected[6];
    ExactCents descuentos;
    for (const TEmpleado& e : staff) {
        const std::vector<std::string> printed = SheetAmounts(e);
        for (int k = 0; k < 6; ++k) ASSERT_TRUE(expected[k].AddPrinted(printed[k]));
        for (int k = 1; k <= 3; ++k) ASSERT_TRUE(descuentos.AddPrinted(printed[k]));
    }
    EXPECT_EQ(totals.bruto, expected[0]);
    EXPECT_EQ(totals.irp, expected[1]);
    EXPECT_EQ(totals.disse, expected[2]);
    EXPECT_EQ(totals.bps, expected[3]);
    EXPECT_EQ(totals.adelantos, expected[4]);
    EXPECT_EQ(totals.liquido, expected[5]);
    EXPECT_EQ(totals.descuentos, descuentos);
    // What a naive sum of the values would miss: the three half cents.
    EXPECT_EQ(SheetAmounts(staff[0])[1], "0.02");
    // The net pay of Eva is negative and counts as such.
    EXPECT_EQ(SheetAmounts(staff[4])[5].front(), '-');
    // Far beyond 64 bits of cents (2^63 cents has 19 digits).
    EXPECT_GE(totals.bruto.Text().size(), 30u);

    const std::vector<PayTotalsRow> rows = PayTotalsRows(totals);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[0].caption, "Empleados");
    EXPECT_EQ(rows[0].value, "7");
    EXPECT_EQ(rows[5].caption, "Descuentos (I.R.P. + DISSE + B.P.S.)");
    EXPECT_EQ(rows[5].value, descuentos.Text());
    EXPECT_EQ(rows[7].caption, "Sueldo Líquido");
}

TEST(PayTotals, AnEmployeeWhoseSheetStopsOrCannotPrintTwoDecimalsIsNamedAndLeftOutOfEveryTotal) {
    struct Case {
        TEmpleado employee;
        std::string why;
    } cases[] = {
        {PaidEmployee("Grande", 1e20L, 1e20L, 0, 0, 0),
         "el Sueldo Bruto no se puede calcular (Floating point overflow)"},
        {PaidEmployee("Negativo", 1e19L, 1e19L, 0, 0, -1.5e38L),
         "el Sueldo Líquido no se puede calcular (Floating point overflow)"},
        // 2^123: stored exactly, printed in exponent form.
        {PaidEmployee("Enorme", 0x1p62L, 0x1p61L, 0, 0, 0),
         "el Sueldo Bruto se imprime «1.06338239662793270E+0037», no con dos decimales"},
        {PaidEmployee("Adelanto", 1, 10, 0, 0, 0x1p123L),
         "los Adelantos Pedidos se imprimen «1.06338239662793270E+0037», no con dos decimales"},
    };
    for (const Case& c : cases) {
        PayTotals totals;
        AddToPayTotals(totals, 1, PaidEmployee("Ana Pérez", 10, 100, 0, 0, 0));
        TEmpleado named = c.employee;
        AddToPayTotals(totals, 2, named);
        EXPECT_EQ(totals.employees, 2);
        EXPECT_EQ(totals.included, 1);
        ASSERT_EQ(totals.leftOut.size(), 1u);
        EXPECT_EQ(totals.leftOut[0].record, 2);
        EXPECT_EQ(totals.leftOut[0].nombre, c.employee.Nombre.Text());
        EXPECT_EQ(totals.leftOut[0].why, c.why);
        // Only Ana's amounts: nothing of the other one.
        EXPECT_EQ(totals.bruto.Text(), "1000.00");
        EXPECT_EQ(totals.adelantos.Text(), "0.00");
        EXPECT_EQ(totals.liquido.Text(), "807.50");
        const std::vector<std::string> notes = PayTotalsNotes(totals);
        ASSERT_EQ(notes.size(), 2u);
        EXPECT_EQ(notes[0], "Los totales son de 1 de los 2 empleados; no incluyen:");
        EXPECT_EQ(notes[1], "registro 2 (" + c.employee.Nombre.Text() + "): " + c.why + ".");
    }
}

TEST(PayTotals, NamesAreGivenInUtf8) {
    PayTotals totals;
    TEmpleado e = PaidEmployee("", 1e20L, 1e20L, 0, 0, 0);
    e.Nombre.Store("Mu\xF1oz \x80");  // Windows-1252: ñ and the euro sign
    AddToPayTotals(totals, 3, e);
    ASSERT_EQ(totals.leftOut.size(), 1u);
    EXPECT_EQ(totals.leftOut[0].nombre, "Muñoz €");
    AddToPayTotals(totals, 4, PaidEmployee("", 1e20L, 1e20L, 0, 0, 0));
    EXPECT_EQ(PayTotalsNotes(totals).back(),
              "registro 4 (sin nombre): el Sueldo Bruto no se puede calcular (Floating point overflow).");
}

}  // namespace
