// The two printed documents, line by line.
#include <gtest/gtest.h>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include "data/Errors.h"
#include "print/PaySheet.h"
#include "support/Employees.h"

namespace {

// Lines 3 to 26 of the sheet of the employee above with the given name and numbers.
QStringList Block(const QString& nombre, const QString& horas, const QString& extras, const QString& precio,
                  const QString& precioExtra, const QString& bruto, const QString& irp, const QString& disse,
                  const QString& bps, const QString& adelantos, const QString& liquido) {
    // Callers pass the numbers already padded, 6 characters wide for hours, 8 for prices and 10
    // for amounts, so a change of the printed field widths fails the comparison. The other fields
    // are fixed and must match what SheetEmployee stores.
    return {
        "",
        "                    Nombre Completo : " + nombre,
        "                    Domicilio : Av. Italia 2340",
        "                    Telefono : 099 123 456",
        "                    Fecha de Nacimiento : 12/03/1970",
        "                    Fecha de Ingreso : 01/02/1995",
        "                    Cedula de Identidad : 1.234.567-8",
        "                    Cargo Laboral : Contador",
        "                    Horas Trabajadas : " + horas,
        "                    Horas Extras Trabajadas : " + extras,
        QStringLiteral("                    Precio de Hora común : $ ") + precio,
        "                    Precio de Hora extra : $ " + precioExtra,
        "",
        "                        SUELDO  BRUTO : $ " + bruto,
        "",
        "                                     DESCUENTOS",
        "                        -- I.R.P. (3,25%): $ " + irp,
        "                        -- DISSE (3%): $ " + disse,
        "                        -- B.P.S. (13%): $ " + bps,
        "                        -- Adelantos Pedidos : $ " + adelantos,
        "",
        "",
        "                            SUELDO LIQUIDO : $ " + liquido,
        "",
    };
}

const QString Heading = QStringLiteral("                                    IMPRESIÓN  DE  EMPLEADOS");

// If the document throws, the lines gathered so far are lost with the local list. The tests of
// failures therefore pass a writer of their own that fills a list outside the call.
QStringList Collect(const std::function<void(const LineWriter&)>& document) {
    QStringList lines;
    document([&](const QString& line) { lines << line; });
    return lines;
}

TEST(PaySheet, OneEmployeeIsTwentySevenExactLines) {
    ProgramState state;
    // The record holds Windows-1252 bytes.
    state.Empleado = SheetEmployee("Juan P\xE9rez", 160, 50, 10, 75, 1000);
    const QStringList lines = Collect([&](const LineWriter& w) { WriteEmployeeSheet(state, w); });

    QStringList expected{"", Heading};
    // 160 x 50 + 10 x 75 = 8750 gross; the deductions are 284.375, 262.50 and 1137.50. Less those
    // and the 1000 advance, 6065.625 is left. Both half cents print rounded up.
    expected << Block(QStringLiteral("Juan Pérez"), "   160", "    10", "   50.00", "   75.00", "   8750.00",
                      "    284.38", "    262.50", "   1137.50", "   1000.00", "   6065.63");
    expected << FooterLine;
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines, expected);
}

TEST(PaySheet, FieldsPrintAsStoredWholeOrEmpty) {
    ProgramState state;
    state.Empleado = SheetEmployee(std::string(40, 'N'), 0, 12.5L, 0, 0, 0);
    state.Empleado.Cedula.Store("");
    // A longer earlier text leaves bytes after the length: they are not part of the field.
    state.Empleado.Cargo.Store("Jefe de seccion");
    state.Empleado.Cargo.Store("Jefe");
    const QStringList lines = Collect([&](const LineWriter& w) { WriteEmployeeSheet(state, w); });
    // The block starts at index 2 with an empty line, so the name is at 3.
    EXPECT_EQ(lines[3], "                    Nombre Completo : " + QString(40, 'N'));
    EXPECT_EQ(lines[8], "                    Cedula de Identidad : ");
    EXPECT_EQ(lines[9], "                    Cargo Laboral : Jefe");
    // The sheet prints the record's price, not the panel's rounded one.
    EXPECT_EQ(lines[12], QStringLiteral("                    Precio de Hora común : $    12.50"));
}

class ListingTest : public ::testing::Test {
protected:
    // Writes the records as raw memory, back to back with no header; extraBytes zeros after them
    // can stand for a record cut short. The file is closed before Reopen so that no buffered bytes
    // are missing when it is read.
    void OpenFile(const std::vector<TEmpleado>& records, int extraBytes = 0) {
        const QString path = dir.path() + "/datos.orv";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const auto& r : records) file.write(reinterpret_cast<const char*>(&r), sizeof r);
        file.write(QByteArray(extraBytes, '\0'));
        file.close();
        state.Archivo.Bind(path.toStdString());
        state.Archivo.Reopen();
    }
    // Members are destroyed in reverse order, so state goes before the folder holding the file it
    // is bound to.
    QTemporaryDir dir;
    ProgramState state;
};

TEST_F(ListingTest, ThreeEmployeesAreSeventyEightLines) {
    OpenFile({SheetEmployee("Ana", 160, 50, 10, 75, 1000), SheetEmployee("Bruno", 1, 100.10L, 0, 0, 0),
              SheetEmployee("Carla", 0, 0, 2.5L, 10, 0)});
    const QStringList lines = Collect([&](const LineWriter& w) { WriteListing(state, w); });

    const QString separator(90, '-');
    QStringList expected{"", Heading};
    expected << Block("Ana", "   160", "    10", "   50.00", "   75.00", "   8750.00", "    284.38", "    262.50",
                      "   1137.50", "   1000.00", "   6065.63")
             << separator;
    // The net comes from the unrounded deductions: 100.10 - 3.25325 - 3.003 - 13.013 = 80.83075.
    // Subtracting the printed ones would give 80.84.
    expected << Block("Bruno", "     1", "     0", "  100.10", "    0.00", "    100.10", "      3.25", "      3.00",
                      "     13.01", "      0.00", "     80.83")
             << separator;
    // 2.5 extra hours print as 3, but the pay uses the stored 2.5: 2.5 x 10 = 25.00.
    expected << Block("Carla", "     0", "     3", "    0.00", "   10.00", "     25.00", "      0.81", "      0.75",
                      "      3.25", "      0.00", "     20.19")
             << separator;
    expected << FooterLine;
    // Two opening lines, three blocks of 24 lines plus separator, and the footer.
    ASSERT_EQ(lines.size(), 78);
    EXPECT_EQ(lines, expected);
    // Empleado holds the last record; Sueldo the last net pay (20.1875 six-byte rounded).
    EXPECT_EQ(state.Empleado.Nombre.Text(), "Carla");
    // 20.1875 is 20 + 3/16, exact in binary, so comparing for equality is sound although the sheet
    // prints 20.19.
    EXPECT_EQ(Widen(state.Sueldo), 20.1875L);
}

TEST_F(ListingTest, FileErrorEndsTheListingAfterTheWholeBlocks) {
    // Two records and part of a third: reading the third fails.
    OpenFile({SheetEmployee("Ana", 1, 1, 0, 0, 0), SheetEmployee("Bruno", 1, 1, 0, 0, 0)}, 100);
    QStringList lines;
    EXPECT_THROW(WriteListing(state, [&](const QString& line) { lines << line; }), EInOutError);
    // Nothing of the partial record is printed, and no footer either.
    ASSERT_EQ(lines.size(), 2 + 2 * 25);
    EXPECT_EQ(lines.back(), QString(90, '-'));
}

TEST_F(ListingTest, OverflowEndsTheListingInsideTheBlock) {
    // 1e20 x 1e20 = 1e40 is beyond the largest six-byte real, about 1.7e38.
    OpenFile({SheetEmployee("Ana", 1, 1, 0, 0, 0), SheetEmployee("Grande", 1e20L, 1e20L, 0, 0, 0)});
    QStringList lines;
    EXPECT_THROW(WriteListing(state, [&](const QString& line) { lines << line; }), EOverflow);
    // The second block stops after 13 lines, the last being the empty one before the gross pay,
    // the first line that needs the product.
    ASSERT_EQ(lines.size(), 2 + 25 + 13);
    EXPECT_EQ(lines[2 + 25 + 1], "                    Nombre Completo : Grande");
}

}  // namespace
