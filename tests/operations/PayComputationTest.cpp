// The pay amounts, step by step, over an employee's record and a six-byte
// scratch of their own.
#include <gtest/gtest.h>
#include <cstdlib>
#include "data/Errors.h"
#include "operations/PayComputation.h"
#include "support/Employees.h"

namespace {

struct Hours {
    long double comunes, precioComun, extras, precioExtra, adelantos;
};

TEmpleado Paid(const Hours& h) {
    return PaidEmployee("", h.comunes, h.precioComun, h.extras, h.precioExtra, h.adelantos);
}

TEST(PayComputation, StoresGrossAndIntermediateWithSixByteRounding) {
    const TEmpleado e = Paid({160, 50, 10, 75, 1000});
    PayComputation pay(e);
    EXPECT_EQ(pay.Gross(), 8750.0L);
    // After the combined rate Sueldo holds 7065.625 exactly; the advances then leave 6065.625.
    EXPECT_EQ(pay.Net(), 6065.625L);

    // 100.10 is not a six-byte value: the gross is the stored one, not the extended product.
    const TEmpleado odd = Paid({1, 100.10L, 0, 0, 0});
    Real48 expected;
    Narrow(100.10L, expected);
    EXPECT_EQ(PayComputation(odd).Gross(), Widen(expected));
    EXPECT_NE(PayComputation(odd).Gross(), 100.10L);
}

TEST(PayComputation, RatesAreTheNearestExtendedValues) {
    EXPECT_EQ(TasaIRP, std::strtold("0.0325", nullptr));
    EXPECT_EQ(TasaDISSE, std::strtold("0.03", nullptr));
    EXPECT_EQ(TasaBPS, std::strtold("0.13", nullptr));
    EXPECT_EQ(TasaTotal, std::strtold("0.1925", nullptr));
}

TEST(PayComputation, AllFiveAmountsAtOnceAreTheStepsOnes) {
    const TEmpleado e = Paid({160, 50, 10, 75, 1000});
    PayComputation steps(e);
    const Extended bruto = steps.Gross();
    const Extended irp = steps.Deduction(TasaIRP), disse = steps.Deduction(TasaDISSE), bps = steps.Deduction(TasaBPS);
    const Extended liquido = steps.Net();
    const PayAmounts amounts = ComputePayAmounts(e);
    EXPECT_EQ(amounts.bruto, bruto);
    EXPECT_EQ(amounts.irp, irp);
    EXPECT_EQ(amounts.disse, disse);
    EXPECT_EQ(amounts.bps, bps);
    EXPECT_EQ(amounts.liquido, liquido);
    EXPECT_EQ(amounts.liquido, 6065.625L);
    EXPECT_THROW(ComputePayAmounts(Paid({1e20L, 1e20L, 0, 0, 0})), EOverflow);
}

}  // namespace
