// Ingreso's commit: "Guardar Empleado".
#include <QLineEdit>
#include <QPushButton>
#include <cstring>
#include "CommandsFixture.h"
#include "data/Real48.h"
#include "platform/SpeedButton.h"

namespace {

// Adds employees through the form: the tests type into numbered panel rows, commit, then check the
// data file and the boxes shown. SetUp opens an empty data file and presses SpeedButton3, so a
// test begins in the add mode. The mode survives a commit, which lets the loops type and commit
// again without pressing it anew. Two tests press SpeedButton5 afterwards to look up by name what
// they stored.
class AddEmployeeTest : public CommandsFixture {
protected:
    void SetUp() override {
        OpenWith({});
        Press(Control<TSpeedButton>(*form, "SpeedButton3"));
    }
    // Compares whole records, so characters beyond a text's length byte count too, which comparing
    // Text() would miss.
    static bool SameBytes(const TEmpleado& a, const TEmpleado& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
};

TEST_F(AddEmployeeTest, AllFieldsEmptyIsRefusedWithANotice) {
    Commit();
    EXPECT_EQ(Notices(), std::vector<QString>{"Debes ingresar algún valor !!"});
    EXPECT_EQ(Bytes(dataPath), QByteArray());
    // A refused add leaves the file open, while a stored one closes it, as the next test checks.
    EXPECT_EQ(form->State.Archivo.state(), TRecordFile::State::Open);
}

TEST_F(AddEmployeeTest, AnyOneFieldIsEnoughAndABlankCounts) {
    struct Case {
        int row;
        QString text;
    };
    // Emptiness is judged on the text, not its value: "0" in row 12 is enough, though it stores
    // the same number as an empty field.
    const Case cases[] = {{9, "5"}, {7, " "}, {1, "Ana"}, {12, "0"}};
    for (const Case& c : cases) {
        Type(c.row, c.text);
        Commit();
    }
    EXPECT_TRUE(Notices().empty());
    const auto records = ReadDataFile(dataPath);
    ASSERT_EQ(records.size(), 4u);
    // Starting from a default TEmpleado makes the byte comparison cover the eleven untouched
    // fields as well.
    TEmpleado horasExtras;
    Narrow(5, horasExtras.HorasExtras);
    EXPECT_TRUE(SameBytes(records[0], horasExtras)) << "only Horas Extras: texts empty, numbers 0";
    EXPECT_EQ(records[1].FechaIngreso.Text(), " ");
    EXPECT_EQ(records[2].Nombre.Text(), "Ana");
    for (const QLineEdit* e : form->PanelEdits()) EXPECT_TRUE(e->text().isEmpty());
    EXPECT_EQ(form->State.Archivo.state(), TRecordFile::State::Closed);
}

TEST_F(AddEmployeeTest, ThreeAddsAreStoredInTheOrderTyped) {
    // Texts stand in panel order, so row r takes texts[r - 1]. The first employee's values all
    // differ, so two swapped fields would show.
    const std::vector<std::array<QString, 12>> employees = {
        {"Ana", "Calle 1", "099", "Jefa", "1.234.567-8", "1/2/1970", "3/4/2000", "160", "10", "500", "120.5", "180"},
        {"Luis", "", "", "", "", "", "", "40", "", "", "90", ""},
        {"Eva", "", "", "Peona", "", "", "", "", "", "-3", "", "1e3"},
    };
    for (const auto& texts : employees) {
        for (int row = 1; row <= 12; ++row) Type(row, texts[row - 1]);
        Commit();
    }
    const auto records = ReadDataFile(dataPath);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(Names(records), (std::vector<std::string>{"Ana", "Luis", "Eva"}));
    EXPECT_EQ(records[0].Domicilio.Text(), "Calle 1");
    EXPECT_EQ(records[0].Telefono.Text(), "099");
    EXPECT_EQ(records[0].Cargo.Text(), "Jefa");
    EXPECT_EQ(records[0].Cedula.Text(), "1.234.567-8");
    EXPECT_EQ(records[0].FechaNacimiento.Text(), "1/2/1970");
    EXPECT_EQ(records[0].FechaIngreso.Text(), "3/4/2000");
    EXPECT_EQ(Widen(records[0].HorasComunes), 160);
    EXPECT_EQ(Widen(records[0].HorasExtras), 10);
    EXPECT_EQ(Widen(records[0].AdelantosPedidos), 500);
    // Exact equality works because these values have exact binary forms; 120.5 is 241/2.
    EXPECT_EQ(Widen(records[0].PrecioHoraComun), 120.5);
    EXPECT_EQ(Widen(records[0].PrecioHoraExtra), 180);
    EXPECT_EQ(Widen(records[1].PrecioHoraComun), 90);
    EXPECT_EQ(Widen(records[2].AdelantosPedidos), -3);
    EXPECT_EQ(Widen(records[2].PrecioHoraExtra), 1000);
}

TEST_F(AddEmployeeTest, ANameOf45CharactersIsStoredAsItsFirst40) {
    const QString name45 = QString(40, 'N') + "ombre";
    Type(1, name45);
    Commit();
    EXPECT_EQ(FileNames(), std::vector<std::string>{std::string(40, 'N')});
    Press(Control<TSpeedButton>(*form, "SpeedButton5"));
    // The add cuts the name to 40 characters but the find does not cut what is typed, so the same
    // 45 characters miss the record they created.
    Type(1, name45);
    Commit();
    EXPECT_EQ(Notices(), std::vector<QString>{"El Registro no ha sido encontrado"});
    Type(1, QString(40, 'N'));
    Commit();
    EXPECT_FALSE(form->CommitButton()->isEnabled()) << "the first 40 characters find it";
}

TEST_F(AddEmployeeTest, TheSameNameTwiceGivesTwoRecordsAndTheLaterIsTheOneFound) {
    for (const char* cargo : {"Primero", "Segundo"}) {
        Type(1, "Ana");
        // Cargo, row 4, is the only field that tells the two records apart.
        Type(4, cargo);
        Commit();
    }
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Ana", "Ana"}));
    Press(Control<TSpeedButton>(*form, "SpeedButton5"));
    Type(1, "Ana");
    Commit();
    EXPECT_EQ(Edit(4)->text(), "Segundo");
}

TEST_F(AddEmployeeTest, NumbersWithBlanksAroundAreStoredAsTyped) {
    struct Case {
        QString text;
        Extended stored;
    };
    const Case cases[] = {{"3.75 ", 3.75L}, {"-5 ", -5}, {" 40 ", 40}, {"", 0}, {".5", 0.5L}, {"  ", 0}};
    for (const Case& c : cases) {
        // The name keeps the panel from being wholly empty; without it the "" case would be
        // refused instead of storing 0.
        Type(1, "Ana");
        Type(11, c.text);
        Commit();
        ASSERT_TRUE(Notices().empty()) << c.text.toStdString();
        EXPECT_EQ(Widen(ReadDataFile(dataPath).back().PrecioHoraComun), c.stored) << c.text.toStdString();
    }
}

TEST_F(AddEmployeeTest, ATextThatIsNoNumberIsRefusedAndNothingIsStored) {
    form->show();
    const QByteArray before = Bytes(dataPath);
    struct Case {
        int row;
        QString text;
        QString notice;
    };
    // Blanks are accepted around a number but not inside it, and "5." is refused although ".5" is
    // accepted.
    const Case cases[] = {
        {11, "12,5", "«Precio H. Común» no es un número válido"},
        {8, "abc", "«Horas Comunes» no es un número válido"},
        {9, "1.2.3", "«Horas Extras» no es un número válido"},
        {10, "5.", "«Adelantos pedidos» no es un número válido"},
        {12, "1 2", "«Precio H. Extra» no es un número válido"},
        {12, "-", "«Precio H. Extra» no es un número válido"},
    };
    for (const Case& c : cases) {
        // A refusal keeps the panel's texts, so all twelve rows are retyped to clear what the
        // previous case left.
        for (int row = 1; row <= 12; ++row) Type(row, row == 1 ? "Luis" : "");
        Type(c.row, c.text);
        if (c.row < 12) Type(12, "x");  // a later bad field is not the one reported
        dialogs.calls.clear();
        Commit();
        EXPECT_EQ(Notices(), std::vector<QString>{c.notice}) << c.text.toStdString();
        EXPECT_EQ(form->focusWidget(), Edit(c.row)) << c.text.toStdString();
        EXPECT_EQ(Edit(c.row)->text(), c.text);
        EXPECT_EQ(Edit(1)->text(), "Luis");
        EXPECT_EQ(Bytes(dataPath), before);
    }
}

TEST_F(AddEmployeeTest, ANumberTooLargeEndsWithTheOverflowErrorAndKeepsThePanel) {
    Type(1, "Ana");
    // A well-formed number, so no notice appears, but it exceeds the six-byte real, whose largest
    // exponent byte, 255, reaches just under 2^127, about 1.7e38.
    Type(8, "1e39");
    Commit();
    EXPECT_EQ(ErrorBoxes(), std::vector<QString>{"Floating point overflow."});
    EXPECT_EQ(Bytes(dataPath), QByteArray());
    EXPECT_EQ(Edit(1)->text(), "Ana");
    EXPECT_EQ(Edit(8)->text(), "1e39");
}

}  // namespace
