// Modificar's commit: "Buscar Empleado", then "Guardar Empleado".
#include <QLineEdit>
#include <QPushButton>
#include <cstring>
#include "CommandsFixture.h"
#include "platform/SpeedButton.h"

namespace {

// Drives a two-step edit through the window: the first commit searches for a name, the second
// writes the record found. SetUp opens a data file of four records, keeps a copy read back from
// disk in `original`, and switches the window to this mode, so a test begins at the search step.
// FindForChange then moves it to the editing step, where Type and Commit change the file. The
// tests compare records or whole files byte for byte, and follow what happens when the input is
// refused or the open file changes between the two steps.
class ModifyEmployeeTest : public CommandsFixture {
protected:
    void SetUp() override {
        // "Ana" stands at positions 0 and 2, so a search for her has to choose, and the tests
        // expect position 2.
        std::vector<TEmpleado> records = Named({"Ana", "Luis", "Ana", "Eva"});
        // Both numbers have a fraction the window does not show: 40.4 appears as " 40" and 12.5 as
        // " 13". A save that parsed the shown text again would write 40 and 13, which the byte
        // comparisons would catch.
        records[2] = Record("Ana", 40.4L, 12.5L);
        records[2].Cargo.Store("Jefa");
        Narrow(0.75L, records[2].PrecioHoraExtra);
        OpenWith(records);
        original = ReadDataFile(dataPath);
        Press(Control<TSpeedButton>(*form, "SpeedButton7"));
    }
    // Works as a search only at the first step. At the second step the same commit is a save, and
    // the name typed would rename the record.
    void FindForChange(const QString& name) {
        Type(1, name);
        Commit();
    }
    std::vector<TEmpleado> original;
};

TEST_F(ModifyEmployeeTest, TheFirstStepShowsTheLastMatchEditable) {
    FindForChange("Ana");
    // Positions count from 0, so 2 is the second "Ana", the one that holds "Jefa".
    EXPECT_EQ(form->State.PosModificar.In(form->State.Archivo), 2);
    EXPECT_EQ(Edit(4)->text(), "Jefa");
    EXPECT_EQ(Edit(11)->text(), " 13");
    for (int row = 1; row <= 12; ++row) {
        EXPECT_FALSE(Edit(row)->isHidden());
        EXPECT_FALSE(Edit(row)->isReadOnly());
    }
    EXPECT_EQ(form->CommitButton()->text(), "Guardar Empleado");
    EXPECT_TRUE(form->CommitButton()->isEnabled());
    EXPECT_TRUE(form->BackToNameButton()->isEnabled());
}

TEST_F(ModifyEmployeeTest, SavingKeepsTheNumbersTheUserDidNotTouch) {
    FindForChange("Ana");
    Type(4, "Gerenta");
    Commit();
    const auto records = ReadDataFile(dataPath);
    ASSERT_EQ(records.size(), 4u);
    // The expected record starts from the bytes on disk and changes one field, so the comparison
    // of the whole record also covers the fields that no row was typed into.
    TEmpleado expected = original[2];
    expected.Cargo.Store("Gerenta");
    EXPECT_EQ(std::memcmp(&records[2], &expected, sizeof expected), 0) << "12.5, 40.4 and 0.75 stay exact";
    EXPECT_EQ(Widen(records[2].PrecioHoraComun), Widen(original[2].PrecioHoraComun));
    // Position 2 is left out because it is the record changed; its neighbours must keep every
    // byte.
    for (int i : {0, 1, 3}) EXPECT_EQ(std::memcmp(&records[i], &original[i], sizeof expected), 0);
    EXPECT_EQ(form->State.Archivo.state(), TRecordFile::State::Closed);
    // The window stays at the second step.
    EXPECT_EQ(form->CommitButton()->text(), "Guardar Empleado");
    EXPECT_EQ(Edit(4)->text(), "Gerenta");
    EXPECT_FALSE(Edit(2)->isHidden());
}

TEST_F(ModifyEmployeeTest, AChangedNumberIsParsedAndAChangedNameKeepsThePosition) {
    FindForChange("Ana");
    Type(1, "Ana María");
    Type(11, "20.25 ");
    Type(8, "40");  // shown as " 40": typed without the blank, so changed
    Commit();
    auto records = ReadDataFile(dataPath);
    // The accented letter is the single byte ED in the file. The literal is split after it because
    // a hex escape takes every hex digit that follows, and the next letter, "a", is one.
    EXPECT_EQ(Names(records), (std::vector<std::string>{"Ana", "Luis",
                                                        "Ana Mar\xED"
                                                        "a",
                                                        "Eva"}));
    EXPECT_EQ(Widen(records[2].PrecioHoraComun), 20.25L);
    EXPECT_EQ(Widen(records[2].HorasComunes), 40);
    EXPECT_EQ(Widen(records[2].PrecioHoraExtra), 0.75L);
    // A later save compares with what was saved: the field typed back to the
    // shown " 13" is a change now.
    Type(11, " 13");
    Commit();
    records = ReadDataFile(dataPath);
    // The result is 13, not the 12.5 first stored: typing the old text back does not bring the old
    // value back, since the stored number is 20.25 by then.
    EXPECT_EQ(Widen(records[2].PrecioHoraComun), 13);
    EXPECT_EQ(Widen(records[2].PrecioHoraExtra), 0.75L);
}

TEST_F(ModifyEmployeeTest, ASaveWithATextThatIsNoNumberIsRefused) {
    form->show();
    FindForChange("Ana");
    const QByteArray before = Bytes(dataPath);
    Type(4, "Gerenta");
    // The comma makes the text invalid; the decimals accepted elsewhere use a point. Row 4 is
    // valid and changed, yet it must not be written either: one bad row stops the whole save.
    Type(10, "12,5");
    Commit();
    EXPECT_EQ(Notices(), std::vector<QString>{"«Adelantos pedidos» no es un número válido"});
    EXPECT_EQ(form->focusWidget(), Edit(10));
    EXPECT_EQ(Bytes(dataPath), before);
    EXPECT_EQ(Edit(4)->text(), "Gerenta");
    EXPECT_EQ(Edit(10)->text(), "12,5");
}

TEST_F(ModifyEmployeeTest, ANameNotFoundStaysAtTheFirstStep) {
    // Only the case differs from "Ana", so this shows that the search is case-sensitive.
    FindForChange("ana");
    EXPECT_EQ(Notices(), std::vector<QString>{"El Registro no ha sido encontrado"});
    EXPECT_TRUE(Edit(2)->isHidden());
    EXPECT_EQ(form->CommitButton()->text(), "Buscar Empleado");
    EXPECT_FALSE(form->BackToNameButton()->isEnabled());
}

// The record found belongs to the file it was found in. After "&Abrir" or
// "&Nuevo" chose another file, "Guardar Empleado" writes nothing anywhere:
// Modificar is back at its first step, as after a search that found nothing.
TEST_F(ModifyEmployeeTest, AfterAnotherFileIsChosenTheSaveWritesNothingAndStartsAgain) {
    // A position kept from the first file would be 2. In the longer file that is "Tres", which a
    // wrong save would overwrite; in the shorter and empty files it lies past the end, where a
    // write could make the file grow.
    const struct {
        const char* name;
        std::vector<std::string> otherFile;  // empty: "&Nuevo" creates it
        bool created;
    } cases[] = {
        {"&Abrir of a longer file", {"Uno", "Dos", "Tres", "Cuatro", "Cinco"}, false},
        {"&Abrir of a shorter file", {"Uno"}, false},
        {"&Abrir of an empty file", {}, false},
        {"&Nuevo", {}, true},
    };
    const QByteArray first = Bytes(dataPath);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString other = WriteDataFile("otro.orv", Named(c.otherFile));
        const QByteArray otherBefore = Bytes(other);
        FindForChange("Ana");
        ASSERT_EQ(form->CommitButton()->text(), "Guardar Empleado");
        dialogs.fileAnswers.push_back(other);
        application.Guard([&] { c.created ? form->Nuevo1Click() : form->Abrir1Click(); });
        ASSERT_TRUE(ErrorBoxes().empty());
        Type(4, "Gerenta");
        // Notices pile up over the loop, so each case counts from here and expects exactly one
        // more.
        const auto noticesBefore = Notices().size();

        Commit();

        EXPECT_TRUE(ErrorBoxes().empty());
        EXPECT_EQ(Bytes(other), otherBefore);
        EXPECT_EQ(Bytes(dataPath), first);
        ASSERT_EQ(Notices().size(), noticesBefore + 1);
        EXPECT_EQ(Notices().back(), "El Registro no ha sido encontrado");
        // The first step, as the mode's set-up leaves it.
        EXPECT_FALSE(Edit(1)->isHidden());
        EXPECT_EQ(Edit(1)->text(), "");
        for (int row = 2; row <= 12; ++row) EXPECT_TRUE(Edit(row)->isHidden()) << row;
        EXPECT_EQ(form->CommitButton()->text(), "Buscar Empleado");
        EXPECT_FALSE(form->BackToNameButton()->isEnabled());
        // Back on the first file for the next case.
        dialogs.fileAnswers.push_back(dataPath);
        // The mode button is not pressed again: the next case relies on the window still being at
        // the first step of this mode.
        application.Guard([&] { form->Abrir1Click(); });
    }
}

TEST_F(ModifyEmployeeTest, AfterAnotherFileIsChosenARecordFoundThereIsChanged) {
    const QString other = WriteDataFile("otro.orv", Named({"Uno", "Ana", "Tres", "Cuatro", "Cinco"}));
    FindForChange("Ana");
    dialogs.fileAnswers.push_back(other);
    application.Guard([&] { form->Abrir1Click(); });
    Commit();  // nothing found there yet: back to the first step
    FindForChange("Ana");
    Type(4, "Gerenta");
    Commit();
    const auto records = ReadDataFile(other);
    ASSERT_EQ(records.size(), 5u);
    // "Ana" is at position 1 here and was at 2 in the first file, so the change lands correctly
    // only if the second search set the position anew.
    EXPECT_EQ(records[1].Cargo.Text(), "Gerenta");
    EXPECT_EQ(Names(records), (std::vector<std::string>{"Uno", "Ana", "Tres", "Cuatro", "Cinco"}));
    EXPECT_EQ(ReadDataFile(dataPath).size(), 4u);
    EXPECT_TRUE(ErrorBoxes().empty());
}

}  // namespace
