// Listado: the four navigation buttons over files of several sizes, as
// sequences of presses from a freshly started program.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include "CommandsFixture.h"
#include "platform/SpeedButton.h"

namespace {

// One run on a fresh form: the keys are pressed in order and the other fields describe the state
// after the last one. A case that deletes needs an L afterwards, because the total is compared
// with what the last Listado showed.
struct Case {
    int records;        // named R1 .. Rn
    const char* keys;   // L: Listado, B: Buscar, <<, <, >, >>, -Rk: delete Rk
    const char* shown;  // Edit1 afterwards ("" when no record is shown)
    const char* label16;
    // Counts from 0, while Label16 counts from 1: R2 has label "2" and position 1.
    std::int32_t posicion;
    const char* limite;
    const char* error;  // the error box, if any
};

// In "L >> > <", >> shows R5 at position 4, > moves to 5 with R5 still shown, and < goes back to
// 3, which is R4. More presses of > at the end do not move further. After R1 and R2 are deleted at
// position 4, the first < reaches 3, where three records leave nothing to show, and the second
// reaches 2, now R5.
const Case Cases[] = {
    // Five records.
    {5, "L", "", "", 0, "", nullptr},
    {5, "L >", "R2", "2", 1, "no", nullptr},
    {5, "L > <", "R1", "1", 0, "no", nullptr},
    {5, "L <", "R1", "1", 0, "no", nullptr},
    {5, "L < <", "R1", "1", 0, "no", nullptr},
    {5, "L >>", "R5", "5", 4, "no", nullptr},
    {5, "L >> <", "R4", "4", 3, "no", nullptr},
    {5, "L >> >", "R5", "5", 5, "si", nullptr},
    {5, "L >> > <", "R4", "4", 3, "no", nullptr},
    {5, "L >> > > > <", "R4", "4", 3, "no", nullptr},
    {5, "L >> < < <", "R2", "2", 1, "no", nullptr},
    {5, "L >> < < < <", "R1", "1", 0, "no", nullptr},
    {5, "L >> < < < < <", "R1", "1", 0, "no", nullptr},
    {5, "L << <", "R1", "1", 0, "no", nullptr},
    {5, "L > > B L", "", "3", 2, "no", nullptr},
    {5, "L > > B L >", "R4", "4", 3, "no", nullptr},
    {5, "L >> -R1 -R2 L", "", "5", 4, "no", nullptr},
    {5, "L >> -R1 -R2 L <", "", "5", 3, "no", nullptr},
    {5, "L >> -R1 -R2 L < <", "R5", "3", 2, "no", nullptr},
    // An empty file.
    {0, "L >", "", "", 1, "si", nullptr},
    {0, "L > <", "", "", 0, "maso", nullptr},
    {0, "L > < <", "", "", 0, "no", nullptr},
    {0, "L <<", "", "1", 0, "no", "Read beyond end of file."},
    {0, "L >>", "", "0", 0, "", "I/O error 131."},
    // Small files.
    {1, "L <", "R1", "1", 0, "no", nullptr},
    {1, "L < >", "R1", "1", 1, "si", nullptr},
    {1, "L < > <", "R1", "1", 0, "maso", nullptr},
    {1, "L < > < <", "R1", "1", 0, "no", nullptr},
    {2, "L >> > <", "R1", "1", 0, "no", nullptr},
    {3, "L >> > <", "R2", "2", 1, "no", nullptr},
};

class BrowseTest : public CommandsFixture {
protected:
    // A new form for every case, since position and limit live in the form's state. The old one is
    // destroyed before the next is built, and the file is opened only once the new form exists.
    void StartWith(int records) {
        form.reset();
        form = std::make_unique<TForm1>(application);
        std::vector<std::string> names;
        for (int i = 1; i <= records; ++i) names.push_back("R" + std::to_string(i));
        std::vector<TEmpleado> file = Named(names);
        // Gives each record a second field that follows from its number, so the test can tell that
        // the whole record was shown and not just the name.
        for (size_t i = 0; i < file.size(); ++i) file[i].Cargo.Store("cargo " + std::to_string(i + 1));
        OpenWith(file);
        dialogs.calls.clear();
    }
    void PressKey(const QString& key) {
        if (key == "L")
            Control<TSpeedButton>(*form, "SpeedButton4")->Click();
        else if (key == "B")
            Control<TSpeedButton>(*form, "SpeedButton5")->Click();
        else if (key == "<<")
            Click(Control<QPushButton>(*form, "Button5"));
        else if (key == "<")
            Click(Control<QPushButton>(*form, "Button2"));
        else if (key == ">")
            Click(Control<QPushButton>(*form, "Button3"));
        else if (key == ">>")
            Click(Control<QPushButton>(*form, "Button6"));
        else if (key.startsWith('-')) {
            // Pressed only when it is up, as another press would release it; this lets "-R1 -R2"
            // delete twice within one mode.
            if (!Control<TSpeedButton>(*form, "SpeedButton6")->Down())
                Control<TSpeedButton>(*form, "SpeedButton6")->Click();
            Type(1, key.mid(1));
            // The yes must be queued before the commit that asks for it. The calls are cleared
            // afterwards, so the deletion's own boxes do not count in the final check.
            dialogs.messageBoxAnswers.push_back(IDYES);
            Commit();
            dialogs.calls.clear();
        } else
            FAIL() << "unknown key " << key.toStdString();
    }
};

TEST_F(BrowseTest, KeySequencesFromAFreshStart) {
    for (const Case& c : Cases) {
        const std::string what = std::to_string(c.records) + " records, " + c.keys;
        StartWith(c.records);
        int total = c.records;
        for (const QString& key : QString(c.keys).split(' ')) {
            PressKey(key);
            if (key.startsWith('-')) --total;
        }
        EXPECT_EQ(Edit(1)->text().toStdString(), c.shown) << what;
        // c.shown + 1 skips the "R", so "R4" expects "cargo 4". With no record shown, row 4 is
        // left unchecked.
        if (*c.shown)  // a shown record is shown whole
            EXPECT_EQ(Edit(4)->text().toStdString(), "cargo " + std::string(c.shown + 1)) << what;
        EXPECT_EQ(Control<QLabel>(*form, "Label16")->text().toStdString(), c.label16) << what;
        EXPECT_EQ(form->State.Posicion, c.posicion) << what;
        EXPECT_EQ(form->State.Limite, c.limite) << what;
        EXPECT_EQ(ErrorBoxes(), c.error ? std::vector<QString>{c.error} : std::vector<QString>{}) << what;
        // For "L >> -R1 -R2 L" this is 5 - 2 = 3, although Label16 still says 5.
        EXPECT_EQ(Control<QLabel>(*form, "Label15")->text(), QString::number(total))
            << what << ": the total of the last Listado";
    }
}

TEST_F(BrowseTest, ListadoShowsTheHeadingTheTotalAndEmptyFields) {
    StartWith(5);
    PressKey("L");
    PressKey(">>");
    // The second Listado empties the fields but keeps the position reached with >>, so Label16
    // must still read 5.
    PressKey("L");
    EXPECT_EQ(Control<QLabel>(*form, "Label13")->text(), "EMPLEADO N º");
    EXPECT_FALSE(Control<QLabel>(*form, "Label13")->isHidden());
    EXPECT_EQ(Control<QLabel>(*form, "Label14")->text(), "TOTAL  REGISTROS :");
    EXPECT_EQ(Control<QLabel>(*form, "Label15")->text(), "5");
    EXPECT_FALSE(Control<QLabel>(*form, "Label16")->isHidden());
    EXPECT_EQ(Control<QLabel>(*form, "Label16")->text(), "5");
    for (const QLineEdit* e : form->PanelEdits()) EXPECT_TRUE(e->text().isEmpty());
    EXPECT_EQ(form->State.Archivo.state(), TRecordFile::State::Open);
}

}  // namespace
