// The six set-ups and "Nueva Búsqueda"/"Nueva Modificación", control by
// control, from two opposite window states so that what a set-up leaves alone
// shows as well as what it sets.
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <optional>
#include "CommandsFixture.h"
#include "platform/SpeedButton.h"

namespace {

// Tests what each set-up does to the window, driven by a table with one column per set-up. A test
// first puts the controls in a known dirty state, runs the column's press, then compares each
// control with the column, where Keep means the dirty state must have survived. Running from both
// all shown and all hidden tells a value that was set from one that merely happened to match.
// Snapshot instead flattens the window to strings, for tests that only ask whether anything
// changed. The last test checks how one set-up's leftovers show through the next.
enum class V { Keep, Shown, Hidden };
// For read-only and enabled states. Keep is resolved by ExpectFlag against the value Dirty wrote,
// which differs between the two properties.
enum class Flag { Keep, On, Off };

// One set-up, naming what it does to each control; a control or property it
// leaves alone is Keep (its caption nullptr).
struct Column {
    // Only labels failure messages; the lookup of controls does not depend on it.
    const char* name;
    // Runs the set-up on the given form. The last column calls the form's handler directly, the
    // others click a speed button.
    std::function<void(TForm1&)> press;
    // True when the set-up reopens the data file first, and so must fail without touching the
    // window if the file is gone.
    bool reopens;
    // The Keep defaults here and below let a column omit what its set-up leaves alone: "Button4"
    // names no label16, button56 or print, so those are checked as unchanged.
    V edit1 = V::Keep;
    Flag edit1ReadOnly = Flag::Keep;
    V edits = V::Keep;
    Flag editsReadOnly = Flag::Keep;  // Edit2..Edit12
    V label1 = V::Keep;
    V labels = V::Keep;  // Label2..Label12 (field captions)
    V label13 = V::Keep;
    // With nullptr the text Dirty wrote is expected to remain.
    const char* label13Caption = nullptr;
    V label14 = V::Keep;
    V label15 = V::Keep;
    // Visibility only: the text of Label16 is expected to stay as it was in all columns.
    V label16 = V::Keep;
    V button1 = V::Keep;
    const char* button1Caption = nullptr;
    Flag button1Enabled = Flag::Keep;
    V button4 = V::Keep;
    const char* button4Caption = nullptr;
    Flag button4Enabled = Flag::Keep;
    V button23 = V::Keep;
    V button56 = V::Keep;
    V print = V::Keep;
};

// Short names that keep the table below readable.
constexpr V S = V::Shown, H = V::Hidden;
constexpr Flag On = Flag::On, Off = Flag::Off;

// Designated initializers must follow the order in which Column declares its fields, so a new
// field goes in the same place in both. Listado deliberately has no read-only entries: it inherits
// whatever the set-up before it left, which the last test relies on.
const Column Columns[] = {
    {.name = "Ingreso",
     .press = [](TForm1& f) { Control<TSpeedButton>(f, "SpeedButton3")->Click(); },
     .reopens = false,
     .edit1 = S,
     .edit1ReadOnly = Off,
     .edits = S,
     .editsReadOnly = Off,
     .label1 = S,
     .labels = S,
     .label13 = S,
     .label13Caption = "EMPLEADO",
     .label14 = H,
     .label15 = H,
     .label16 = H,
     .button1 = S,
     .button1Caption = "Guardar Empleado",
     .button1Enabled = On,
     .button4 = H,
     .button23 = H,
     .button56 = H,
     .print = H},
    {.name = "Listado",
     .press = [](TForm1& f) { Control<TSpeedButton>(f, "SpeedButton4")->Click(); },
     .reopens = true,
     .edit1 = S,
     .edits = S,
     .label1 = S,
     .labels = S,
     .label13 = S,
     .label13Caption = "EMPLEADO N º",
     .label14 = S,
     .label15 = S,
     .label16 = S,
     .button1 = H,
     .button4 = H,
     .button23 = S,
     .button56 = S,
     .print = H},
    {.name = "Buscar",
     .press = [](TForm1& f) { Control<TSpeedButton>(f, "SpeedButton5")->Click(); },
     .reopens = true,
     .edit1 = S,
     .edit1ReadOnly = Off,
     .edits = H,
     .label1 = S,
     .labels = H,
     .label13 = H,
     .label14 = H,
     .label15 = H,
     .label16 = H,
     .button1 = S,
     .button1Caption = "Buscar Empleado",
     .button1Enabled = On,
     .button4 = S,
     .button4Caption = "Nueva Búsqueda",
     .button4Enabled = Off,
     .button23 = H,
     .button56 = H,
     .print = H},
    {.name = "Borrado",
     .press = [](TForm1& f) { Control<TSpeedButton>(f, "SpeedButton6")->Click(); },
     .reopens = true,
     .edit1 = S,
     .edit1ReadOnly = Off,
     .edits = H,
     .editsReadOnly = Off,
     .label1 = S,
     .labels = H,
     .label13 = H,
     .label14 = H,
     .label15 = H,
     .label16 = H,
     .button1 = S,
     .button1Caption = "Borrar Empleado",
     .button1Enabled = On,
     .button4 = H,
     .button23 = H,
     .button56 = H,
     .print = H},
    {.name = "Modificar",
     .press = [](TForm1& f) { Control<TSpeedButton>(f, "SpeedButton7")->Click(); },
     .reopens = true,
     .edit1 = S,
     .edit1ReadOnly = Off,
     .edits = H,
     .editsReadOnly = Off,
     .label1 = S,
     .labels = H,
     .label13 = H,
     .label14 = H,
     .label15 = H,
     .label16 = H,
     .button1 = S,
     .button1Caption = "Buscar Empleado",
     .button1Enabled = On,
     .button4 = S,
     .button4Caption = "Nueva Modificación",
     .button4Enabled = Off,
     .button23 = H,
     .button56 = H,
     .print = H},
    {.name = "Impresión",
     .press = [](TForm1& f) { Control<TSpeedButton>(f, "SpeedButton8")->Click(); },
     .reopens = false,
     .edit1 = H,
     .edit1ReadOnly = Off,
     .edits = H,
     .editsReadOnly = Off,
     .label1 = H,
     .labels = H,
     .label13 = H,
     .label14 = H,
     .label15 = H,
     .label16 = H,
     .button1 = H,
     .button4 = H,
     .button23 = H,
     .button56 = H,
     .print = S},
    {.name = "Button4",
     .press = [](TForm1& f) { f.Button4Click(); },
     .reopens = true,
     .edit1 = S,
     .edit1ReadOnly = Off,
     .edits = H,
     .editsReadOnly = Off,
     .label1 = S,
     .labels = H,
     .label13 = H,
     .label14 = H,
     .label15 = H,
     .button1 = S,
     .button1Caption = "Buscar Empleado",
     .button1Enabled = On,
     .button4Enabled = Off,
     .button23 = H},
};

// Every property a set-up may touch, for comparing whole windows.
std::vector<std::string> Snapshot(const TForm1& f) {
    // Uses isHidden rather than isVisible, because a child counts as not visible while its window
    // is not shown, whatever its own setting. The fixed order of controls makes two snapshots
    // comparable with ==.
    std::vector<std::string> out;
    auto add = [&](const QWidget* w, const QString& text, const char* extra) {
        out.push_back(w->objectName().toStdString() + (w->isHidden() ? " hidden " : " shown ") +
                      (w->isEnabled() ? "enabled " : "disabled ") + extra + " '" + text.toStdString() + "'");
    };
    for (const QLineEdit* e : f.PanelEdits()) add(e, e->text(), e->isReadOnly() ? "ro" : "rw");
    for (const QLabel* l : f.PanelLabels()) add(l, l->text(), "");
    for (const QLabel* l : {Control<QLabel>(f, "Label13"), Control<QLabel>(f, "Label14"), Control<QLabel>(f, "Label15"),
                            Control<QLabel>(f, "Label16")})
        add(l, l->text(), "");
    for (const QPushButton* b :
         {f.CommitButton(), Control<QPushButton>(f, "Button2"), Control<QPushButton>(f, "Button3"),
          f.BackToNameButton(), Control<QPushButton>(f, "Button5"), Control<QPushButton>(f, "Button6"),
          Control<QPushButton>(f, "Button7"), Control<QPushButton>(f, "Button8"), Control<QPushButton>(f, "Button9")})
        add(b, b->text(), "");
    return out;
}

class ModeSetupsTest : public CommandsFixture {
protected:
    // Every control of the panel and the bottom band shown (or hidden), with
    // texts and states no set-up writes.
    void Dirty(bool shown) {
        // Read-only follows shown while the enabled state of the buttons is its opposite, so the
        // two passes together cover both values of each property. The expectations for Keep must
        // mirror this: shown for read-only, !shown for enabled.
        for (QLineEdit* e : form->PanelEdits()) {
            e->setText("old");
            e->setReadOnly(shown);
            e->setVisible(shown);
        }
        for (QLabel* l : form->PanelLabels()) {
            l->setText("old");
            l->setVisible(shown);
        }
        for (QLabel* l : {Control<QLabel>(*form, "Label13"), Control<QLabel>(*form, "Label14"),
                          Control<QLabel>(*form, "Label15"), Control<QLabel>(*form, "Label16")}) {
            // Must differ from the record count of the test that checks captions (3), or an
            // untouched Label15 would look freshly written.
            l->setText("7");
            l->setVisible(shown);
        }
        for (QPushButton* b :
             {form->CommitButton(), Control<QPushButton>(*form, "Button2"), Control<QPushButton>(*form, "Button3"),
              form->BackToNameButton(), Control<QPushButton>(*form, "Button5"), Control<QPushButton>(*form, "Button6"),
              Control<QPushButton>(*form, "Button7"), Control<QPushButton>(*form, "Button8"),
              Control<QPushButton>(*form, "Button9")}) {
            b->setText("old");
            // Opposite to the read-only flag above; callers of ExpectFlag pass !shown for buttons
            // to match.
            b->setEnabled(!shown);
            b->setVisible(shown);
        }
    }
};

// Keep expects the state Dirty left. For Label16 under "Button4" that is shown in the first pass
// and hidden in the second, so a set-up that forced either one would fail in one pass.
void ExpectVisible(const QWidget* w, V v, bool dirtyShown, const std::string& where) {
    const bool expected = v == V::Keep ? dirtyShown : v == V::Shown;
    EXPECT_EQ(!w->isHidden(), expected) << where << ": " << w->objectName().toStdString();
}

// The caller supplies the dirty value, since it is shown for read-only boxes but !shown for
// enabled buttons.
void ExpectFlag(bool actual, Flag f, bool dirtyValue, const std::string& what) {
    const bool expected = f == Flag::Keep ? dirtyValue : f == Flag::On;
    EXPECT_EQ(actual, expected) << what;
}

// A null caption means the set-up must not write the text, so the dirty one is expected back.
void ExpectCaption(const QString& actual, const char* caption, const char* dirty, const std::string& what) {
    EXPECT_EQ(actual.toStdString(), caption ? std::string(caption) : std::string(dirty)) << what;
}

TEST_F(ModeSetupsTest, EachSetUpArrangesTheWindowAsItsColumnSays) {
    // Three records, so a set-up that shows Label15 must write "3" there.
    OpenWith(Named({"Ana", "Luis", "Eva"}));
    for (const Column& c : Columns) {
        // One pass is not enough: a control expected Shown would pass from all shown even if the
        // set-up never touched it, and only the all-hidden pass exposes that.
        for (bool shown : {true, false}) {
            const std::string where = std::string(c.name) + (shown ? " from all shown" : " from all hidden");
            Dirty(shown);
            c.press(*form);
            const auto edits = form->PanelEdits();
            const auto labels = form->PanelLabels();
            for (int row = 0; row < 12; ++row) {
                const std::string what = where + ", Edit" + std::to_string(row + 1);
                // Has no table entry because all the set-ups must empty the twelve boxes, even
                // those they hide; Dirty left "old" in them.
                EXPECT_EQ(edits[row]->text(), QString()) << what;
                ExpectVisible(edits[row], row == 0 ? c.edit1 : c.edits, shown, where);
                ExpectFlag(edits[row]->isReadOnly(), row == 0 ? c.edit1ReadOnly : c.editsReadOnly, shown,
                           what + " read-only");
                const V labelV = row == 0 ? c.label1 : c.labels;
                ExpectVisible(labels[row], labelV, shown, where);
                // The caption is compared only where the column shows the label; the text of
                // hidden labels is left open.
                if (labelV == V::Shown) EXPECT_EQ(labels[row]->text(), TForm1::FieldCaptions()[row]) << where;
            }
            ExpectVisible(Control<QLabel>(*form, "Label13"), c.label13, shown, where);
            ExpectCaption(Control<QLabel>(*form, "Label13")->text(), c.label13Caption, "7", where + " Label13");
            ExpectVisible(Control<QLabel>(*form, "Label14"), c.label14, shown, where);
            ExpectVisible(Control<QLabel>(*form, "Label15"), c.label15, shown, where);
            // The record count is written only by a set-up that shows the label; otherwise the "7"
            // from Dirty must still be there.
            ExpectCaption(Control<QLabel>(*form, "Label15")->text(), c.label15 == S ? "3" : nullptr, "7",
                          where + " Label15");
            ExpectVisible(Control<QLabel>(*form, "Label16"), c.label16, shown, where);
            EXPECT_EQ(Control<QLabel>(*form, "Label16")->text(), "7")
                << where << ": no set-up writes the record number";
            ExpectVisible(form->CommitButton(), c.button1, shown, where);
            ExpectCaption(form->CommitButton()->text(), c.button1Caption, "old", where + " Button1");
            ExpectFlag(form->CommitButton()->isEnabled(), c.button1Enabled, !shown, where + " Button1 enabled");
            ExpectVisible(form->BackToNameButton(), c.button4, shown, where);
            ExpectCaption(form->BackToNameButton()->text(), c.button4Caption, "old", where + " Button4");
            ExpectFlag(form->BackToNameButton()->isEnabled(), c.button4Enabled, !shown, where + " Button4 enabled");
            ExpectVisible(Control<QPushButton>(*form, "Button2"), c.button23, shown, where);
            ExpectVisible(Control<QPushButton>(*form, "Button3"), c.button23, shown, where);
            ExpectVisible(Control<QPushButton>(*form, "Button5"), c.button56, shown, where);
            ExpectVisible(Control<QPushButton>(*form, "Button6"), c.button56, shown, where);
            for (QPushButton* b : {Control<QPushButton>(*form, "Button7"), Control<QPushButton>(*form, "Button8"),
                                   Control<QPushButton>(*form, "Button9")})
                ExpectVisible(b, c.print, shown, where);
        }
    }
    // Checked once at the end, so an error box from any of the set-ups above fails the test.
    EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(ModeSetupsTest, ASetUpThatReopensStopsBeforeTouchingTheWindowWhenTheFileIsGone) {
    OpenWith(Named({"Ana"}));
    // Removed after opening, so the form starts from a normal state and only the next reopen meets
    // the missing file.
    ASSERT_TRUE(QFile::remove(dataPath));
    for (const Column& c : Columns) {
        for (bool shown : {true, false}) {
            Dirty(shown);
            // Taken after Dirty and before the press, so it holds exactly the state a failed
            // set-up must leave.
            const auto before = Snapshot(*form);
            // Drops boxes from earlier turns, so the check below sees exactly one error per press.
            dialogs.calls.clear();
            application.Guard([&] { c.press(*form); });
            if (c.reopens) {
                EXPECT_EQ(ErrorBoxes(), std::vector<QString>{"File not found."}) << c.name;
                // Holds only if the reopen comes before the first change to a control; a set-up
                // that cleared the boxes first would differ here.
                EXPECT_EQ(Snapshot(*form), before) << c.name;
            } else {
                EXPECT_TRUE(ErrorBoxes().empty()) << c.name;
                // Shows that a set-up that needs no file really ran, rather than stopping
                // silently.
                EXPECT_NE(Snapshot(*form), before) << c.name;
            }
        }
    }
}

TEST_F(ModeSetupsTest, PressingTheButtonThatIsDownRaisesItAndArrangesTheWindowOnceMore) {
    OpenWith(Named({"Ana"}));
    // Each button is raised again by its second press, so the next one starts with its predecessor
    // up.
    for (TSpeedButton* button : form->ModeButtons()) {
        Press(button);
        const auto once = Snapshot(*form);
        EXPECT_TRUE(button->Down());
        Press(button);
        EXPECT_FALSE(button->Down()) << button->text().toStdString();
        // The second press must run the set-up again or leave its result intact; a window cleared
        // on raising the button would differ.
        EXPECT_EQ(Snapshot(*form), once) << button->text().toStdString();
    }
}

// Listado does not set the read-only flag, so the same button gives two results depending on the
// mode before it: locked after a successful find, editable after Ingreso.
TEST_F(ModeSetupsTest, ListadoShowsTheFieldsReadOnlyAfterAFindAndEditableAfterIngreso) {
    OpenWith(Named({"Ana"}));
    Press(Control<TSpeedButton>(*form, "SpeedButton5"));
    Type(1, "Ana");
    Commit();
    // Confirms that the find succeeded and disabled the button; without that, the later check that
    // Ingreso enables it would prove nothing.
    ASSERT_FALSE(form->CommitButton()->isEnabled());
    Press(Control<TSpeedButton>(*form, "SpeedButton4"));
    for (QLineEdit* e : form->PanelEdits()) EXPECT_TRUE(e->isReadOnly());
    // Ingreso after a find: "Guardar Empleado" is usable at once.
    Press(Control<TSpeedButton>(*form, "SpeedButton3"));
    EXPECT_TRUE(form->CommitButton()->isEnabled());
    EXPECT_EQ(form->CommitButton()->text(), "Guardar Empleado");
    Press(Control<TSpeedButton>(*form, "SpeedButton4"));
    for (QLineEdit* e : form->PanelEdits()) EXPECT_FALSE(e->isReadOnly());
}

}  // namespace
