// `empleados resumen`: the totals equal, to the cent, the sums of the amounts
// read back from the printed listing; nothing is left out silently.
#include <QDir>
#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <map>
#include <unistd.h>
#include <regex>
#include "CliFixture.h"
#include "data/FileSystem.h"
#include "support/FailingFileSystem.h"
#include "support/PdfText.h"

namespace {

using Cents = __int128;

// "-1234.56" in cents, parsed on its own (not by the program's sums); false
// for any text that is not a fixed two-decimal amount.
bool ParseCents(const std::string& text, Cents& cents) {
    static const std::regex amount(R"(^(-?)([0-9]+)\.([0-9]{2})$)");
    std::smatch m;
    if (!std::regex_match(text, m, amount)) return false;
    cents = 0;
    for (char c : m[2].str() + m[3].str()) cents = cents * 10 + (c - '0');
    if (m[1].length()) cents = -cents;
    return true;
}

std::string CentsText(Cents cents) {
    const bool negative = cents < 0;
    if (negative) cents = -cents;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(cents % 10)));
        cents /= 10;
    } while (cents);
    while (digits.size() < 3) digits.insert(0, "0");
    digits.insert(digits.size() - 2, ".");
    return (negative ? "-" : "") + digits;
}

// The employees that break a naive sum: half cents that each sheet rounds,
// advances above the net pay, zero pay, a gross beyond 64 bits of cents, an
// amount the sheet prints in exponent form. `failing` adds, last, one whose
// pay overflows (the listing stops there).
std::vector<TEmpleado> NaiveSumBreakers(bool failing) {
    std::vector<TEmpleado> staff = {
        PaidEmployee("Ana P\xE9rez", 1, 0.50L, 0, 0, 0),  // Windows-1252
        PaidEmployee("Beto", 1, 0.50L, 0, 0, 0),
        PaidEmployee("Carla", 1, 0.50L, 0, 0, 0),
        PaidEmployee("Dario", 1, 0.10L, 0, 0, 0),
        PaidEmployee("Elsa", 10.5L, 1, 0, 0, 0.005L),
        PaidEmployee("Fabio", 0, 0, 0, 0, 0),
        PaidEmployee("Gema", 10, 10, 0, 0, 5000),
        PaidEmployee("Hugo", 1e15L, 1e15L, 3, 1e14L, 1e12L),
        PaidEmployee("Ines", 1e15L, 1e15L, 0, 0, 0),
        PaidEmployee("Juan", 0x1p62L, 0x1p61L, 0, 0, 0),  // 2^123
        PaidEmployee("Karen", 160, 50.10L, 10, 75.05L, 1000.555L),
    };
    if (failing) staff.push_back(PaidEmployee("Zoe", 1e20L, 1e20L, 0, 0, 0));
    return staff;
}

class ResumenTest : public CliFixture {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable("pdftotext").isEmpty()) GTEST_SKIP() << "pdftotext not installed";
    }

    // caption -> value of the table `resumen` prints.
    static std::map<std::string, std::string> Table(const std::string& out) {
        std::map<std::string, std::string> table;
        static const std::regex row(R"(^(\S.*\S)\s{2,}(-?[0-9.]+)$)");
        for (const std::string& line : Lines(out)) {
            std::smatch m;
            if (std::regex_match(line, m, row)) table[m[1]] = m[2];
        }
        return table;
    }
};

TEST_F(ResumenTest, TotalsEqualTheSumsOfThePrintedListingToTheCent) {
    // The listing of the file without the failing employee (a listing stops
    // at a pay that fails), read back from its PDF.
    const std::string listed = WriteData("listado.orv", NaiveSumBreakers(false));
    const std::string pdf = Path("listado.pdf");
    ASSERT_EQ(Command({"imprimir", listed, "--pdf", pdf}).status, 0);
    const QString text = PdfTextPages(QString::fromStdString(pdf)).join(QLatin1Char('\n'));

    // Each block's six amounts, in the sheet's order.
    const std::vector<std::pair<std::string, std::string>> fields = {
        {"SUELDO BRUTO", "Sueldo Bruto"},
        {"I.R.P. (3,25%)", "I.R.P. (3,25%)"},
        {"DISSE (3%)", "DISSE (3%)"},
        {"B.P.S. (13%)", "B.P.S. (13%)"},
        {"Adelantos Pedidos", "Adelantos Pedidos"},
        {"SUELDO LIQUIDO", "Sueldo Líquido"},
    };
    std::vector<std::vector<std::string>> blocks;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const std::string l = line.toStdString();
        if (l.find("Nombre Completo") != std::string::npos) blocks.emplace_back();
        for (const auto& field : fields) {
            const std::size_t at = l.find(field.first);
            if (at == std::string::npos || blocks.empty()) continue;
            std::string amount = l.substr(l.find('$', at) + 1);
            amount.erase(0, amount.find_first_not_of(' '));
            amount.erase(amount.find_last_not_of(' ') + 1);
            blocks.back().push_back(amount);
        }
    }
    ASSERT_EQ(blocks.size(), NaiveSumBreakers(false).size());
    std::vector<Cents> sums(fields.size(), 0);
    Cents deductions = 0;
    int included = 0;
    std::vector<int> printedWithoutTwoDecimals;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        ASSERT_EQ(blocks[b].size(), fields.size()) << "block " << b + 1;
        std::vector<Cents> cents(fields.size());
        bool fixed = true;
        for (std::size_t k = 0; k < fields.size(); ++k) fixed = ParseCents(blocks[b][k], cents[k]) && fixed;
        if (!fixed) {
            printedWithoutTwoDecimals.push_back(int(b + 1));
            continue;
        }
        ++included;
        for (std::size_t k = 0; k < fields.size(); ++k) sums[k] += cents[k];
        deductions += cents[1] + cents[2] + cents[3];
    }
    // The fixture does what it is for: one amount in exponent form, sums
    // beyond 64 bits, a negative net pay.
    EXPECT_EQ(printedWithoutTwoDecimals, std::vector<int>{10});
    EXPECT_GT(sums[0], Cents(1) << 64);

    const std::string data = WriteData("nomina.orv", NaiveSumBreakers(true));
    const Run run = Command({"resumen", data});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::string> table = Table(run.out);
    EXPECT_EQ(table["Empleados"], "12");
    for (std::size_t k = 0; k < fields.size(); ++k)
        EXPECT_EQ(table[fields[k].second], CentsText(sums[k])) << fields[k].second;
    EXPECT_EQ(table["Descuentos (I.R.P. + DISSE + B.P.S.)"], CentsText(deductions));
    // Both left out are named, with what is not included.
    EXPECT_NE(run.out.find("Los totales son de " + std::to_string(included) + " de los 12 empleados; no incluyen:"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(
                  "registro 10 (Juan): el Sueldo Bruto se imprime «1.06338239662793270E+0037», no con dos decimales."),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("registro 12 (Zoe): el Sueldo Bruto no se puede calcular (Floating point overflow)."),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Resumen de sueldos de " + data), std::string::npos);

    // The same totals in a CSV file, exportar's dialect, and on the totals' PDF page.
    const Run csv = Command({"resumen", data, Path("resumen.csv"), "--separador", ";", "--decimal", ","});
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_NE(csv.err.find("empleados: aviso: registro 12 (Zoe)"), std::string::npos) << csv.err;
    const std::vector<std::string> rows = Lines(ReadBytes(Path("resumen.csv")));
    ASSERT_GE(rows.size(), 9u);
    EXPECT_EQ(rows[0], "Resumen de sueldos;Total");
    EXPECT_EQ(rows[1], "Empleados;12");
    std::string liquido = CentsText(sums[5]);
    liquido[liquido.size() - 3] = ',';
    // A cell with a decimal comma is quoted, as exportar writes it.
    EXPECT_EQ(rows[8], "Sueldo Líquido;\"" + liquido + "\"");

    const Run page = Command({"resumen", data, Path("resumen.pdf")});
    ASSERT_EQ(page.status, 0) << page.err;
    const QStringList pages = PdfTextPages(QString::fromStdString(Path("resumen.pdf")));
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("RESUMEN DE SUELDOS")));
    EXPECT_TRUE(pages[0].contains(QString::fromStdString(CentsText(sums[0]))));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("registro 12 (Zoe)")));
}

TEST_F(ResumenTest, SpreadsheetsAreWrittenWholeOrNotAtAll) {
    const std::string data = WriteData("nomina.orv", {PaidEmployee("Ana", 160, 50, 10, 75, 1000)});
    for (const char* name : {"r.csv", "r.xlsx", "r.ods", "r.pdf"}) {
        const std::string output = Path(name);
        WriteBytes(output, "anterior");
        // Count the calls of a run that succeeds, then fail each in turn.
        FailingFileSystem failing;
        long calls = 0;
        {
            ScopedFileSystem scoped(failing);
            ASSERT_EQ(Command({"resumen", data, output}).status, 0) << name;
            calls = failing.Calls();
        }
        const std::string good = ReadBytes(output);
        EXPECT_NE(good, "anterior");
        for (long n = 1; n <= calls; ++n) {
            WriteBytes(output, "anterior");
            failing.FailAt(n, EIO);
            Run run;
            {
                ScopedFileSystem scoped(failing);
                run = Command({"resumen", data, output});
            }
            if (run.status == 0) continue;  // a call whose failure changes nothing
            // As exportar's: the folder's sync comes after the rename.
            const std::string kind = failing.FailedCall() ? failing.FailedCall() : "";
            // (a zip's bytes hold the time it was written)
            if (kind == "SyncFolder")
                EXPECT_EQ(ReadBytes(output).substr(0, 2), good.substr(0, 2)) << name;
            else
                EXPECT_EQ(ReadBytes(output), "anterior") << name << " call " << n << " " << kind;
            EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).size(), 2)
                << name << " call " << n << ": a temporary file stayed";
        }
        ASSERT_EQ(::unlink(output.c_str()), 0);
    }
    // Never written over the data file.
    const Run same = Command({"resumen", data, data});
    EXPECT_EQ(same.status, 1);
    EXPECT_EQ(ReadData(data).size(), 1u);
}

TEST_F(ResumenTest, CommandLineMistakesAreRefused) {
    const std::string data = WriteData("nomina.orv", {});
    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"resumen"}, "falta el archivo de empleados"},
        {{"resumen", data, "a.csv", "b.csv"}, "sobra el argumento «b.csv»"},
        {{"resumen", data, "--otra"}, "opción desconocida «--otra»"},
        {{"resumen", data, "a.xlsx", "--decimal", ","}, "--separador y --decimal son del formato CSV"},
        {{"resumen", data, "--decimal", ","}, "--separador y --decimal son del formato CSV"},
        {{"resumen", data, "a.csv", "--separador", ",", "--decimal", ","},
         "con «,» entre celdas la marca decimal no puede ser también «,»"},
    };
    for (const Case& c : cases) {
        const Run run = Command(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(Lines(run.err).at(0), "empleados: " + c.message);
    }
    // An empty file has totals too: all zero.
    const Run empty = Command({"resumen", data});
    EXPECT_EQ(empty.status, 0);
    EXPECT_EQ(Table(empty.out)["Sueldo Líquido"], "0.00");
    EXPECT_EQ(Table(empty.out)["Empleados"], "0");
}

}  // namespace
