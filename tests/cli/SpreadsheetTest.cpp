// .xlsx and .ods: exportar writes typed number cells, importar reads its own
// and those LibreOffice Calc saved (the fixtures), every employee byte for
// byte, and names a sheet's cells in its messages.
#include <fcntl.h>
#include <unistd.h>
#include <random>
#include <tuple>
#include "CliFixture.h"
#include "data/FileSystem.h"
#include "sheets/zip/ZipArchive.h"
#include "data/Real48.h"

namespace {

// The fixtures' directory, a string the build passes in as a macro. Tests append "/" and a file
// name, and the same text reappears in the messages they compare.
const std::string Fixtures = EMPLEADOS_CLI_FIXTURES;

// Adds nothing to CliFixture: it only gives these tests a suite name of their own. Command, Path,
// WriteData and ReadData, used throughout, are the fixture's helpers.
class SpreadsheetTest : public CliFixture {};

// Exports 300 records built to be awkward in text and numbers, imports each file into an empty
// data file and compares record by record, in order.
TEST_F(SpreadsheetTest, ExportedSpreadsheetsImportedGiveTheSameFields) {
    // A fixed seed gives the same numbers on each run, so a failure can be repeated.
    std::mt19937_64 random(21);
    std::vector<TEmpleado> records;
    for (int i = 0; i < 300; ++i) {
        TEmpleado e = PayrollEmployee(i);
        std::string text;
        for (int k = 0; text.size() < 40; ++k) {
            // Walks the 224 byte values from 0x20 to 0xFF, starting 40 further on for each record.
            // With i = 5 it starts at 200, which is 0xE8, and at k = 24 the sum reaches 224 and
            // wraps to 0x20. Both Nombre (odd i) and Cargo (even i) meet the whole range over the
            // 300 records.
            const auto b = static_cast<unsigned char>(0x20 + (i * 40 + k) % 224);
            // 0x7F is the control character DEL, and the other five have no character assigned in
            // Windows-1252. A skipped byte doesn't count towards the 40, because k goes on until
            // the text is long enough.
            if (b != 0x7F && b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
                text += static_cast<char>(b);
        }
        (i % 2 ? e.Nombre : e.Cargo).Store(text);
        // The first text has spaces at both ends, double spaces and a tab, which XML readers tend
        // to collapse, and the second has the characters XML must escape. Either would come back
        // changed if written or read carelessly.
        e.Domicilio.Store(i % 3 ? "  dos  blancos;\ty un tab  " : "Av. \"18\" & <1234>, apto 2");
        // An empty field has to come back empty, without moving the fields after it to another
        // column.
        if (i % 4 == 0) e.Telefono.Store("");
        if (i % 3) {
            Real48* numbers[] = {&e.HorasComunes, &e.HorasExtras, &e.AdelantosPedidos, &e.PrecioHoraComun,
                                 &e.PrecioHoraExtra};
            for (Real48* n : numbers) {
                // Random bits reach mantissas with no short decimal form, so the digits written in
                // the cell must be enough to rebuild the same number.
                const std::uint64_t bits = random();
                std::memcpy(n->Bytes, &bits, 6);
                // A Real48 with exponent byte 0 is zero whatever its other bytes hold, and a cell
                // that says zero couldn't give those bytes back. 129 makes it an ordinary number
                // of magnitude from 1 up to 2.
                if (n->Bytes[0] == 0) n->Bytes[0] = 129;
            }
        }
        records.push_back(e);
    }
    const std::string original = WriteData("original.orv", records);
    // In each list the first string is the file name and the rest are options. The extension .hoja
    // names no format, so that case passes --formato both to export and to import.
    for (const std::vector<std::string>& files :
         {std::vector<std::string>{"planilla.xlsx"}, {"planilla.ods"}, {"planilla.hoja", "--formato", "ods"}}) {
        std::vector<std::string> args = {"exportar", original, Path(files[0])};
        args.insert(args.end(), files.begin() + 1, files.end());
        const Run out = Command(args);
        ASSERT_EQ(out.status, 0) << out.err;
        // Written again without records on every pass; otherwise the employees of the previous
        // format would still be there and the count below would be wrong.
        const std::string copy = WriteData("copia.orv", {});
        args = {"importar", copy, Path(files[0])};
        args.insert(args.end(), files.begin() + 1, files.end());
        const Run in = Command(args);
        ASSERT_EQ(in.status, 0) << files[0] << ": " << in.err;
        const auto imported = ReadData(copy);
        ASSERT_EQ(imported.size(), records.size()) << files[0];
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_TRUE(SameFields(imported[i], records[i])) << files[0] << " " << i;
    }
}

TEST_F(SpreadsheetTest, NumbersAreTypedCellsAndTheAmountsShowTheCents) {
    TEmpleado e = PayrollEmployee(3);
    // 45.125 is 45 + 1/8, exact in binary, so the conversion loses nothing and the cells must show
    // exactly these digits. The third decimal would be gone if the file stored the amount rounded
    // to cents.
    Narrow(45.125L, e.HorasComunes);
    const std::string data = WriteData("datos.orv", {e});
    ASSERT_EQ(Command({"exportar", data, Path("h.ods")}).status, 0);
    ASSERT_EQ(Command({"exportar", data, Path("h.xlsx")}).status, 0);
    ZipReader ods(Path("h.ods"));
    EXPECT_EQ(ods.ReadAll("mimetype"), "application/vnd.oasis.opendocument.spreadsheet");
    const std::string content = ods.ReadAll("content.xml");
    EXPECT_NE(content.find("office:value-type=\"float\" office:value=\"45.125\""), std::string::npos);
    EXPECT_NE(content.find("<text:p>Sueldo Líquido</text:p>"), std::string::npos);
    // A number cell names a style for how it is shown, while its value attribute keeps the full
    // number, as the 45.125 above shows.
    EXPECT_NE(content.find("table:style-name=\"ce1\" office:value-type=\"float\""), std::string::npos);
    ZipReader xlsx(Path("h.xlsx"));
    const std::string sheet = xlsx.ReadAll("xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<v>45.125</v>"), std::string::npos);
    // Every cell named, as common readers (Gnumeric) need.
    EXPECT_NE(sheet.find("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\">"), std::string::npos);
    EXPECT_NE(sheet.find("<c r=\"B2\" t=\"inlineStr\">"), std::string::npos);
    // A cell written without its r attribute would begin in one of these two ways, so neither may
    // appear anywhere in the sheet.
    EXPECT_EQ(sheet.find("<c t="), std::string::npos);
    EXPECT_EQ(sheet.find("<c>"), std::string::npos);
    EXPECT_NE(sheet.find("Sueldo Líquido"), std::string::npos);
}

// Saved by LibreOffice Calc (tests/cli/fixtures/make-fixtures.sh tells how),
// from an export of empleados.orv: every employee comes back byte for byte.
TEST_F(SpreadsheetTest, WhatCalcSavedInEveryLocaleReturnsEveryEmployeeByteForByte) {
    const std::string original = ReadBytes(Fixtures + "/empleados.orv");
    // The data file is nothing but records, with no header, which is why the eleventh employee can
    // be cut out below as bytes 10 * RecordSize up to 11 * RecordSize.
    ASSERT_EQ(original.size(), 14 * RecordSize);
    // The row cleared in the spreadsheet (the eleventh employee) is skipped.
    const std::string cleared = original.substr(0, 10 * RecordSize) + original.substr(11 * RecordSize);
    // err is the whole of what importar may print. The one file that isn't UTF-8 gets a warning
    // but must still import with status 0.
    const struct {
        std::string file;
        std::string expected;
        std::string err;
    } cases[] = {
        {"calc-c.xlsx", original, ""},
        {"calc-en_US.ods", original, ""},
        {"calc-de-xlsx.ods", original, ""},
        {"calc-de-ods.xlsx", original, ""},
        {"calc-es_UY-punto-y-coma.csv", original, ""},
        {"calc-es_UY-coma.csv", original, ""},
        {"calc-es_UY-numeros.csv", original, ""},
        {"calc-windows-1252.csv", original,
         "empleados: aviso: " + Fixtures +
             "/calc-windows-1252.csv no está en UTF-8: se lee como Windows-1252, la codificación de las planillas de "
             "Windows\n"},
        {"calc-fila-vaciada.csv", cleared, ""},
    };
    for (const auto& c : cases) {
        // Removed before each import, so importar starts from no file and the result can be
        // compared whole with the expected bytes.
        const std::string data = Path("datos.orv");
        ::unlink(data.c_str());
        const Run run = Command({"importar", data, Fixtures + "/" + c.file});
        EXPECT_EQ(run.status, 0) << c.file << ": " << run.err;
        EXPECT_EQ(run.err, c.err) << c.file;
        // Compared inside EXPECT_TRUE so that a failure names the fixture instead of printing
        // binary records.
        EXPECT_TRUE(ReadBytes(data) == c.expected) << c.file;
    }
}

TEST_F(SpreadsheetTest, ProblemsNameTheSheetsCellAndABadFileIsSaidSo) {
    const std::string data = WriteData("datos.orv", {});
    const Run run = Command({"importar", data, Fixtures + "/marzo.xlsx"});
    EXPECT_EQ(run.status, 1);
    // The problem comes first, as file:cell with the column's heading and the text found there,
    // then a summary line with the count and the data file left alone. Both are compared exactly.
    EXPECT_EQ(run.err, Fixtures + "/marzo.xlsx:H14: «Horas Comunes» no es un número válido: «doce»\n" + "empleados: " +
                           Fixtures + "/marzo.xlsx: 1 problema; no se agregó ningún empleado a " + data + "\n");
    // Plain text under an .ods name: the extension selects the spreadsheet reader, and the content
    // then has to be refused as not being a zip.
    WriteBytes(Path("texto.ods"), "Nombre,Domicilio\r\n");
    const Run notZip = Command({"importar", data, Path("texto.ods")});
    EXPECT_EQ(notZip.status, 1);
    EXPECT_EQ(notZip.err,
              "empleados: " + Path("texto.ods") + ": no es una planilla: su contenido no es un archivo zip.\n");
    // Covers both imports above: the bad cell and the bad file must each leave the data file
    // without employees.
    EXPECT_EQ(ReadData(data).size(), 0u);
}

// Written by programs that are not ours (tests/cli/fixtures/sheets/make-fixtures
// tells how), with the twelve field columns only: a date the spreadsheet
// recognised comes into a text field as the dd/mm/aaaa the sheet showed; a
// formula without its result and a logical value are refused, naming the
// cell; nothing is stored but what the clerk saw.
TEST_F(SpreadsheetTest, SheetsOfOtherProgramsAreReadAsShownOrRefusedNamingTheCell) {
    const std::string sheets = Fixtures + "/sheets/";
    // Builds the expected output of a refused import: one line for each problem, in the order
    // given, then the summary with singular or plural. Two problems give "2 problemas". The data
    // file it names has to be the one the loop below imports into.
    const auto refused = [&](const std::string& file, const std::vector<std::string>& problems) {
        std::string err;
        for (const std::string& p : problems) err += sheets + file + ":" + p + "\n";
        return err + "empleados: " + sheets + file + ": " +
               (problems.size() == 1 ? "1 problema" : std::to_string(problems.size()) + " problemas") +
               "; no se agregó ningún empleado a " + Path("datos.orv") + "\n";
    };
    // The part shared by the formula messages. It follows the cell and the quoted heading, so it
    // starts with a space.
    const std::string formula =
        " es una fórmula sin su resultado guardado; ábrala en una planilla que calcule y guárdela de nuevo";
    const struct {
        std::string file;
        std::string err;  // empty: both employees come in
    } cases[] = {
        {"openpyxl-fechas.xlsx", ""},
        {"gnumeric-fechas.xlsx", ""},
        {"gnumeric-fechas.ods", ""},
        {"calc-fechas.ods", ""},
        {"openpyxl-formulas.xlsx",
         refused("openpyxl-formulas.xlsx", {"H2: «Horas Comunes»" + formula, "B3: «Domicilio»" + formula})},
        {"openpyxl-logico.xlsx",
         refused(
             "openpyxl-logico.xlsx",
             {"I2: «Horas Extras» es un valor lógico (VERDADERO), no un número; escríbalo como se quiere guardar"})},
        {"gnumeric-logico.ods",
         refused("gnumeric-logico.ods",
                 {"I2: «Horas Extras» es un valor lógico (TRUE), no un número; escríbalo como se quiere guardar"})},
    };
    for (const auto& c : cases) {
        const std::string data = Path("datos.orv");
        ::unlink(data.c_str());
        const Run run = Command({"importar", data, sheets + c.file});
        EXPECT_EQ(run.err, c.err) << c.file;
        // A refused import must not even create the data file, which was removed just before.
        // There are no records to check then, so the loop goes on to the next case.
        if (!c.err.empty()) {
            EXPECT_EQ(run.status, 1) << c.file;
            EXPECT_FALSE(Exists(data)) << c.file;
            continue;
        }
        EXPECT_EQ(run.status, 0) << c.file;
        const std::vector<TEmpleado> got = ReadData(data);
        ASSERT_EQ(got.size(), 2u) << c.file;
        // 0xED and 0xF1 are í and ñ in Windows-1252, the encoding the fields hold. The literal is
        // split because a hex escape takes every hex digit that follows, and the letter a is one:
        // "\xEDa" would be a single escape too large for a char.
        EXPECT_EQ(got[0].Nombre.View(),
                  "Mar\xED"
                  "a Pe\xF1"
                  "a")
            << c.file;
        EXPECT_EQ(got[0].FechaNacimiento.View(), "03/04/1980") << c.file;
        EXPECT_EQ(got[0].FechaIngreso.View(), "01/02/2020") << c.file;
        EXPECT_EQ(got[1].FechaNacimiento.View(), "05/06/1999") << c.file;
        // Unlike the other three dates this one has no leading zeros and must stay so: rewriting
        // it as 01/03/2024 would store something other than the text expected here.
        EXPECT_EQ(got[1].FechaIngreso.View(), "1/3/2024") << c.file;
        // 100.5 has an exact binary form, so comparing with == needs no tolerance.
        EXPECT_EQ(static_cast<double>(Widen(got[1].PrecioHoraComun)), 100.5) << c.file;
    }
}

// A Spanish Windows spreadsheet ends the header line in ";" when its used
// range is one column wider: the empty heading counts no more than an empty
// cell at a data row's end.
TEST_F(SpreadsheetTest, AHeaderWithEmptyCellsAtItsEndIsRead) {
    const std::string file = Fixtures + "/sheets/windows-cabecera-ancha.csv";
    const std::string data = Path("datos.orv");
    const Run run = Command({"importar", data, file});
    EXPECT_EQ(run.status, 0) << run.err;
    // The encoding warning must be the whole output, so the empty heading may cause neither a
    // problem nor a warning of its own.
    EXPECT_EQ(run.err,
              "empleados: aviso: " + file +
                  " no está en UTF-8: se lee como Windows-1252, la codificación de las planillas de Windows\n");
    const std::vector<TEmpleado> got = ReadData(data);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].Nombre.View(),
              "Mar\xED"
              "a Pe\xF1"
              "a");
    EXPECT_EQ(static_cast<double>(Widen(got[0].PrecioHoraExtra)), 75);
}

// A file of a format not read is refused at once, saying what to save it as.
TEST_F(SpreadsheetTest, AFileOfAnotherFormatIsRefusedAtOnce) {
    // The same bytes are stored as .xls and as .xlsx and must give the same message: the content
    // decides here, whatever the extension claims.
    const std::string xls = ReadBytes(Fixtures + "/sheets/gnumeric.xls");
    WriteBytes(Path("libro.xls"), xls);
    WriteBytes(Path("libro.xlsx"), xls);
    WriteBytes(Path("planilla.csv"), ReadBytes(Fixtures + "/sheets/openpyxl-fechas.xlsx"));
    // The length is passed because the literal has a NUL after Nombre. Without it the string would
    // end there and the file would be plain text, not binary.
    WriteBytes(Path("datos.bin"), std::string("Nombre\0\x01\x02\x03 binario", 17));
    const std::string oldExcel =
        ": formato no admitido: es un libro de Excel 97-2003 (.xls), que no se lee; ábralo en "
        "la planilla y guárdelo como .xlsx, .ods o CSV.\n";
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {"libro.xls", oldExcel},
        {"libro.xlsx", oldExcel},
        {"planilla.csv",
         ": formato no admitido: es un archivo zip (una planilla .xlsx u .ods con otro nombre, "
         "quizás), no un CSV; dele la extensión de su formato o use --formato xlsx u --formato ods.\n"},
        {"datos.bin",
         ": formato no admitido: es un archivo binario, no un CSV; ábralo en la planilla y guárdelo "
         "como .xlsx, .ods o CSV.\n"},
    };
    // Holds one employee beforehand, so the byte comparison after each refusal also shows that
    // existing records aren't touched.
    const std::string data = WriteData("datos.orv", {PayrollEmployee(1)});
    const std::string before = ReadBytes(data);
    for (const auto& c : cases) {
        const Run run = Command({"importar", data, Path(c.file)});
        EXPECT_EQ(run.status, 1) << c.file;
        EXPECT_EQ(run.err, "empleados: " + Path(c.file) + c.message) << c.file;
        EXPECT_TRUE(ReadBytes(data) == before) << c.file;
    }
}

// The .xlsx at `from` with its sheet replaced by `sheet`, at `to`.
void ReplaceSheet(const std::string& from, const std::string& to, const std::string& sheet) {
    ZipReader in(from);
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    {
        // The writer has a scope of its own so that it is finished and destroyed before the
        // descriptor under it is closed.
        ZipWriter out(fd);
        // Only the parts named here are copied. If exportar starts writing another part that the
        // import needs, it has to be added to this list.
        for (const char* name :
             {"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "xl/styles.xml"}) {
            out.Add(name, true);
            out.Write(in.ReadAll(name));
        }
        out.Add("xl/worksheets/sheet1.xml", true);
        out.Write(sheet);
        out.Close();
    }
    ::close(fd);
}

// Changes the first occurrence only. When `what` isn't found the text comes back unchanged and
// without any failure, so a caller that relies on the change should first assert that the pattern
// is there.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    const std::size_t at = text.find(what);
    if (at != std::string::npos) text.replace(at, what.size(), with);
    return text;
}

// The search resumes after the inserted text, so a replacement that contains `what` isn't replaced
// again. `what` must not be empty: an empty string is found at every position and the loop
// wouldn't end.
std::string ReplacedAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// The .ods at `from` with its content replaced by `content`, at `to`.
void ReplaceContent(const std::string& from, const std::string& to, const std::string& content) {
    ZipReader in(from);
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    {
        ZipWriter out(fd);
        // OpenDocument wants mimetype as the first entry and uncompressed, hence its place before
        // content.xml and the false.
        out.Add("mimetype", false);
        out.Write(in.ReadAll("mimetype"));
        out.Add("content.xml", true);
        out.Write(content);
        out.Close();
    }
    ::close(fd);
}

// The sheet's own XML, read by our reader: character references and
// Excel's _xHHHH_ are the characters they stand for, and a sheet that is
// not well-formed is refused with the part and line, adding nobody.
TEST_F(SpreadsheetTest, TheSheetsXmlIsDecodedOrRefusedWithItsPartAndLine) {
    TEmpleado e = PayrollEmployee(4);
    e.Nombre.Store("Ana & Bea_Ruiz");
    const std::string data = WriteData("datos.orv", {e});
    ASSERT_EQ(Command({"exportar", data, Path("h.xlsx")}).status, 0);
    const std::string sheet = ZipReader(Path("h.xlsx")).ReadAll("xl/worksheets/sheet1.xml");
    // Makes sure the exported name has the form the next step replaces; otherwise the test would
    // import an unchanged sheet and pass without decoding anything.
    ASSERT_NE(sheet.find(">Ana &amp; Bea_Ruiz<"), std::string::npos);

    // &#38; is "&" by its decimal code, &#x65; is "e" by its hexadecimal one, and _x005F_ is
    // Excel's form of the underscore, U+005F. Decoded, the name is the one stored at the start, so
    // the data files must match byte for byte.
    const std::string decoded = Replaced(sheet, ">Ana &amp; Bea_Ruiz<", ">Ana &#38; B&#x65;a_x005F_Ruiz<");
    ReplaceSheet(Path("h.xlsx"), Path("referencias.xlsx"), decoded);
    const std::string back = Path("back.orv");
    const Run run = Command({"importar", back, Path("referencias.xlsx")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(ReadBytes(back) == ReadBytes(data));

    // Each sheet has one fault: cut inside its first row, a closing tag of another name, an entity
    // without its semicolon, and a DOCTYPE, which is refused even though it is legal XML in its
    // proper place.
    const struct {
        std::string sheet;
        std::string reason;
    } damaged[] = {
        {sheet.substr(0, sheet.find("</row>")), "termina antes de cerrar el elemento <row>"},
        {Replaced(sheet, "</row>", "</rows>"), "se esperaba </row> y dice </rows>"},
        {Replaced(sheet, "&amp;", "&amp"), "un «&» que no empieza una entidad"},
        {Replaced(sheet, "<sheetData>", "<sheetData>\n\n<!DOCTYPE x>"), "tiene una declaración DOCTYPE"},
    };
    for (const auto& c : damaged) {
        ReplaceSheet(Path("h.xlsx"), Path("dañada.xlsx"), c.sheet);
        const Run refused = Command({"importar", data, Path("dañada.xlsx")});
        EXPECT_EQ(refused.status, 1);
        // rfind with position 0 can only match at the start, so this tests how the message begins.
        // The line number after it depends on the sheet's layout and isn't compared.
        EXPECT_EQ(refused.err.rfind("empleados: " + Path("dañada.xlsx") + ": la planilla está dañada: " + c.reason, 0),
                  0u)
            << refused.err;
        EXPECT_NE(refused.err.find("(xl/worksheets/sheet1.xml, línea "), std::string::npos) << refused.err;
        // The data file still has the one employee it was created with: the refused sheet added
        // nobody and removed nobody.
        EXPECT_EQ(ReadData(data).size(), 1u);
    }
}

// The .ods's elements and attributes are known by their namespaces, whatever
// the prefixes the file gives them; a prefix never declared is refused, and
// a table-cell of another namespace is no cell.
TEST_F(SpreadsheetTest, TheOdsNamesAreReadThroughTheirNamespaces) {
    const std::vector<TEmpleado> records = {PayrollEmployee(1), PayrollEmployee(2)};
    const std::string data = WriteData("datos.orv", records);
    ASSERT_EQ(Command({"exportar", data, Path("h.ods")}).status, 0);
    const std::string content = ZipReader(Path("h.ods")).ReadAll("content.xml");
    // This and the next check pin down the text the replacements below look for, since a pattern
    // not found would quietly leave the old prefixes in place.
    ASSERT_NE(content.find("xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""), std::string::npos);
    ASSERT_NE(content.find("<table:table-cell office:value-type=\"float\""), std::string::npos);

    // Opening and closing tags are renamed here and the attributes, which follow a space, in the
    // next step. The declaration itself begins with xmlns: and matches none of these, so it is
    // renamed separately.
    std::string renamed = ReplacedAll(ReplacedAll(content, "<table:", "<t:"), "</table:", "</t:");
    renamed = ReplacedAll(renamed, " table:", " t:");
    // Matches office:value and also office:value-type, so a cell's type and its number both move
    // to the prefix o, while other names keep office.
    renamed = ReplacedAll(renamed, "office:value", "o:value");
    renamed = Replaced(renamed, "xmlns:table=", "xmlns:t=");
    // The replacement ends in xmlns:o=, so the address that followed xmlns:office= now belongs to
    // o. Both prefixes end up bound to the same namespace.
    renamed = Replaced(renamed,
                       "xmlns:office=", "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" xmlns:o=");
    // Every cell of the first employee stands beside one of another namespace.
    const std::size_t second = renamed.find("<t:table-row>", renamed.find("<t:table-row>") + 1);
    // `second` is the second row of the sheet, the first employee's, as the first row holds the
    // headings.
    ASSERT_NE(second, std::string::npos);
    // The foreign cell goes in before the row's first cell. If it were counted, the employee's
    // fields would all move one column to the right. Its type attribute and its paragraph are in
    // the usual namespaces, so only the namespace of the cell itself can rule it out.
    renamed.insert(renamed.find("<t:table-cell", second),
                   "<x:table-cell xmlns:x=\"urn:otro\" o:value-type=\"string\"><text:p>no</text:p></x:table-cell>");
    // A paragraph's spans are in the text namespace as its default; their
    // <s/> is a space only in that namespace.
    renamed =
        Replaced(renamed, "<text:p>Nombre</text:p>",
                 "<text:p><span xmlns=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">Nom<s xmlns=\"urn:otro\"/>"
                 "b<span>r</span>e</span></text:p>");
    // Here the foreign <s/> stands directly in the paragraph, outside the span. Taken for a space
    // it would make the heading "Car go"; ignored, the pieces join into "Cargo".
    renamed = Replaced(renamed, "<text:p>Cargo</text:p>",
                       "<text:p><span xmlns=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\">Car</span>"
                       "<s xmlns=\"urn:otro\"/>go</text:p>");
    ReplaceContent(Path("h.ods"), Path("prefijos.ods"), renamed);
    const std::string copy = Path("copia.orv");
    const Run run = Command({"importar", copy, Path("prefijos.ods")});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const auto imported = ReadData(copy);
    ASSERT_EQ(imported.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_TRUE(SameFields(imported[i], records[i])) << i;

    // The first case declares tabla while the elements still use table, the second puts an
    // undeclared prefix on an attribute, and the third closes a row with another name.
    const struct {
        std::string content;
        std::string reason;
    } refused[] = {
        {Replaced(content, "xmlns:table=", "xmlns:tabla="), "el prefijo «table» no está declarado"},
        {Replaced(content, "<text:p>Nombre", "<text:p x:y=\"1\">Nombre"), "el prefijo «x» no está declarado"},
        {Replaced(content, "</table:table-row>", "</table:table-rows>"),
         "se esperaba </table:table-row> y dice </table:table-rows>"},
    };
    for (const auto& c : refused) {
        ReplaceContent(Path("h.ods"), Path("dañada.ods"), c.content);
        const Run bad = Command({"importar", data, Path("dañada.ods")});
        EXPECT_EQ(bad.status, 1);
        EXPECT_EQ(bad.err.rfind("empleados: " + Path("dañada.ods") + ": la planilla está dañada: " + c.reason, 0), 0u)
            << bad.err;
        EXPECT_NE(bad.err.find("(content.xml, línea "), std::string::npos) << bad.err;
        EXPECT_EQ(ReadData(data).size(), records.size());
    }
}

// `bytes` of a zip file with the checksum its headers (local and central)
// give entry `name` changed, its contents untouched.
std::string WithWrongChecksum(std::string bytes, const std::string& name) {
    int changed = 0;
    // For each kind of zip header, its signature and the offsets of the CRC, the name's length and
    // the name: 14, 26 and 30 in a local header, 16, 28 and 46 in a central one. Changing both
    // keeps them in agreement, so a refusal has to come from checking the contents.
    for (const auto& [signature, checksumAt, nameLengthAt, nameAt] :
         {std::tuple{std::string("PK\x03\x04", 4), 14, 26, 30}, std::tuple{std::string("PK\x01\x02", 4), 16, 28, 46}}) {
        for (std::size_t at = bytes.find(signature); at != std::string::npos; at = bytes.find(signature, at + 4)) {
            // The length is two bytes, low byte first: for content.xml they are 11 and 0. Going
            // through unsigned char keeps a byte of 0x80 or more from turning negative.
            const auto length = static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + nameLengthAt]) |
                                                         static_cast<unsigned char>(bytes[at + nameLengthAt + 1]) << 8);
            // Skips the headers of other entries, including one whose name merely begins with
            // `name`.
            if (bytes.compare(at + nameAt, length, name) != 0 || length != name.size()) continue;
            // XOR with a value other than zero always changes the byte, whatever the checksum was.
            bytes[at + checksumAt] = static_cast<char>(bytes[at + checksumAt] ^ 0x5A);
            ++changed;
        }
    }
    // One local and one central header. Any other count means the file isn't damaged as intended,
    // and the test that uses it would prove nothing.
    EXPECT_EQ(changed, 2) << name;
    return bytes;
}

// Contents that inflate cleanly but are not the bytes the file stored are
// refused, whatever else of the sheet was read, and nothing is added.
TEST_F(SpreadsheetTest, AnEntryWhoseChecksumDoesNotMatchIsRefused) {
    const std::string source = WriteData("fuente.orv", {PayrollEmployee(1), PayrollEmployee(2)});
    for (const auto& [extension, entry] :
         {std::pair<std::string, std::string>{"xlsx", "xl/worksheets/sheet1.xml"}, {"ods", "content.xml"}}) {
        SCOPED_TRACE(entry);
        const std::string good = Path("buena." + extension);
        ASSERT_EQ(Command({"exportar", source, good}).status, 0);
        const std::string bad = Path("dañada." + extension);
        WriteBytes(bad, WithWrongChecksum(ReadBytes(good), entry));
        const std::string data = WriteData("datos-" + extension + ".orv", {});
        const Run refused = Command({"importar", data, bad});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err,
                  "empleados: " + bad +
                      ": la planilla está dañada: su contenido no coincide con su suma de control (CRC).\n");
        EXPECT_EQ(ReadData(data).size(), 0u);
        // The undamaged export goes into the same data file after the refusal. Its success shows
        // that the checksum alone was the cause and that the refusal left the data file usable.
        EXPECT_EQ(Command({"importar", data, good}).status, 0);
        EXPECT_EQ(ReadData(data).size(), 2u);
    }
}

// A sheet of megabytes, read and inflated a piece at a time: every row comes
// back, in order, a wrong checksum is still refused at the end, and a read
// that fails far into the sheet is the file's failure, with nothing added.
TEST_F(SpreadsheetTest, ALargeSheetIsReadWholeAndItsChecksumCompared) {
    std::vector<TEmpleado> records;
    for (int i = 0; i < 20000; ++i) records.push_back(PayrollEmployee(i));
    const std::string source = WriteData("fuente.orv", records);
    for (const auto& [extension, entry] :
         {std::pair<std::string, std::string>{"xlsx", "xl/worksheets/sheet1.xml"}, {"ods", "content.xml"}}) {
        SCOPED_TRACE(extension);
        const std::string sheet = Path("grande." + extension);
        ASSERT_EQ(Command({"exportar", source, sheet}).status, 0);
        const std::size_t size = ReadBytes(sheet).size();
        // The file has to be larger than 1 MiB, because the failing read further down only strikes
        // from that offset on.
        ASSERT_GT(size, std::size_t{1} << 20);
        const std::string data = WriteData("datos-" + extension + ".orv", {});
        const Run in = Command({"importar", data, sheet});
        ASSERT_EQ(in.status, 0) << in.err;
        const auto imported = ReadData(data);
        ASSERT_EQ(imported.size(), records.size());
        // An ASSERT, so that a mistake that displaces the rows stops at the first one instead of
        // reporting thousands.
        for (std::size_t i = 0; i < records.size(); ++i) ASSERT_TRUE(SameFields(imported[i], records[i])) << i;

        const std::string bad = Path("dañada." + extension);
        WriteBytes(bad, WithWrongChecksum(ReadBytes(sheet), entry));
        const Run refused = Command({"importar", data, bad});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err,
                  "empleados: " + bad +
                      ": la planilla está dañada: su contenido no coincide con su suma de control (CRC).\n");
        // The good import has already filled this data file, so the refused one must leave exactly
        // those 20000 records.
        EXPECT_EQ(ReadData(data).size(), records.size());

        // A read of the sheet's bytes that fails past its first megabyte.
        struct FailingLater : FileSystem {
            std::string path;
            off_t from = 0, to = 0;
            int fd = -1;
            bool failed = false;
            // Remembers the descriptor given for the sheet, so that PRead can tell its reads from
            // those of the data file. If the sheet is opened again, the newer descriptor counts.
            int Open(const char* name, int flags, mode_t mode) override {
                const int opened = FileSystem::Open(name, flags, mode);
                if (name == path) fd = opened;
                return opened;
            }
            // Fails a single time, on the first read of the sheet that starts in [from, to), with
            // -1 and errno as pread does. The other reads go through, and `failed` records that
            // the fault really took place.
            ssize_t PRead(int file, void* buffer, size_t count, off_t offset) override {
                if (file == fd && !failed && offset >= from && offset < to) {
                    failed = true;
                    errno = EIO;
                    return -1;
                }
                return FileSystem::PRead(file, buffer, count, offset);
            }
        } failing;
        failing.path = sheet;
        failing.from = off_t{1} << 20;
        failing.to = static_cast<off_t>(size) - 65536;  // the directory at the end is read before
        const std::string empty = WriteData("vacio-" + extension + ".orv", {});
        {
            // Installed only for this block, so the check of the data file after it uses the
            // normal file system. The fault reaches the import because Command runs in this same
            // process.
            ScopedFileSystem installed(failing);
            const Run failed = Command({"importar", empty, sheet});
            // Without this, an import that never read in the chosen range would look like a passed
            // or failed test for the wrong reason.
            EXPECT_TRUE(failing.failed);
            EXPECT_EQ(failed.status, 1);
            // The read error must be reported as a disk failure, not as a damaged sheet or a wrong
            // checksum.
            EXPECT_EQ(failed.err, "empleados: " + sheet + ": I/O error 31. El disco falló al leer o escribir.\n");
        }
        EXPECT_EQ(ReadData(empty).size(), 0u);
    }
}

}  // namespace
