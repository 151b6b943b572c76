// Buscar's commit: "Buscar Empleado".
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "CommandsFixture.h"
#include "platform/SpeedButton.h"

namespace {

// Checks a search by name, from the typed text to the panel that results. SetUp opens eight
// records and enters the search mode, then Find types into the first box and commits. A hit fills
// the panel, locks it and disables the commit button until the back button is used; a miss only
// notifies and leaves the name editable, so Find can be called again at once.
class FindEmployeeTest : public CommandsFixture {
protected:
    // Eight records; "Ana" at 2 and 5, an empty name at 6.
    void SetUp() override {
        std::vector<TEmpleado> records = Named({"Luis", "Eva", "Ana", "Rosa", "Juan", "Ana", "", "Pablo"});
        // Tags each record with its index, so the panel text tells which of two equal names was
        // found: "cargo 5" rather than "cargo 2".
        for (size_t i = 0; i < records.size(); ++i) records[i].Cargo.Store("cargo " + std::to_string(i));
        Narrow(12.5L, records[5].PrecioHoraComun);
        OpenWith(records);
        Press(Control<TSpeedButton>(*form, "SpeedButton5"));
    }
    void Find(const QString& name) {
        Type(1, name);
        Commit();
    }
};

TEST_F(FindEmployeeTest, TheLastRecordOfTheNameIsShownReadOnly) {
    Find("Ana");
    EXPECT_EQ(Edit(4)->text(), "cargo 5");
    // The 12.5 stored in record 5 is shown padded to three characters and with the half rounded
    // up; rounding half to even would give 12.
    EXPECT_EQ(Edit(11)->text(), " 13");
    EXPECT_EQ(Edit(8)->text(), "  0");
    for (int row = 1; row <= 12; ++row) {
        EXPECT_FALSE(Edit(row)->isHidden()) << row;
        EXPECT_TRUE(Edit(row)->isReadOnly()) << row;
        EXPECT_FALSE(form->PanelLabels()[row - 1]->isHidden()) << row;
        EXPECT_EQ(form->PanelLabels()[row - 1]->text(), TForm1::FieldCaptions()[row - 1]);
    }
    EXPECT_TRUE(Control<QLabel>(*form, "Label13")->isHidden());
    EXPECT_FALSE(form->CommitButton()->isEnabled());
    EXPECT_TRUE(form->BackToNameButton()->isEnabled());
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(form->State.Archivo.state(), TRecordFile::State::Open);
}

TEST_F(FindEmployeeTest, CaseAndBlanksMatterAndAMissNotifiesEveryTime) {
    // Near misses in turn: wrong case, leading blank, trailing blank, a mere prefix, then an
    // absent name. The mode button is not pressed again between them.
    for (const QString name : {"ana", " Ana", "Ana ", "An", "Nadie"}) {
        dialogs.calls.clear();
        Find(name);
        EXPECT_EQ(Notices(), std::vector<QString>{"El Registro no ha sido encontrado"}) << name.toStdString();
        EXPECT_EQ(Edit(1)->text(), name);
        EXPECT_FALSE(Edit(1)->isReadOnly());
        EXPECT_TRUE(Edit(2)->isHidden());
        EXPECT_TRUE(form->CommitButton()->isEnabled());
        EXPECT_FALSE(form->BackToNameButton()->isEnabled());
    }
}

TEST_F(FindEmployeeTest, AnEmptyNameFindsTheLastRecordWithAnEmptyName) {
    Find("");
    EXPECT_TRUE(Notices().empty());
    EXPECT_EQ(Edit(4)->text(), "cargo 6");
}

// Separate from FindEmployeeTest, whose SetUp would already have opened eight records.
class FindInEmptyFileTest : public CommandsFixture {};

TEST_F(FindInEmptyFileTest, FindsNothing) {
    OpenWith({});
    Press(Control<TSpeedButton>(*form, "SpeedButton5"));
    Commit();
    EXPECT_EQ(dialogs.Messages(), std::vector<QString>{"El Registro no ha sido encontrado"});
}

}  // namespace
