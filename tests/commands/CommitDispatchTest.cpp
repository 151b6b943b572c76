// Button1 runs the commit of the mode that is down, and nothing once that
// mode's button has been raised again.
#include <QLineEdit>
#include <QPushButton>
#include "CommandsFixture.h"
#include "platform/SpeedButton.h"

namespace {

// Drives the single commit button through adding, finding, deleting and modifying, and judges
// which action ran by its effects: the names in the data file, the row texts, and the button's
// caption and enabled state. Within a test the same program and data file carry over from step to
// step. An answer to a confirmation must be queued in `dialogs` before the click that raises the
// question.
class CommitDispatchTest : public CommandsFixture {};

TEST_F(CommitDispatchTest, Button1RunsTheCommitOfTheModeThatIsDown) {
    OpenWith(Named({"Ana", "Luis"}));

    Press(Control<TSpeedButton>(*form, "SpeedButton3"));
    Type(1, "Eva");
    Commit();
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Ana", "Luis", "Eva"})) << "Ingreso adds";

    // The steps are chained: this search relies on the file left by the add (Ana, Luis, Eva), the
    // deletion then leaves Luis and Eva, and the last step looks for Eva. Moving a step changes
    // the lists expected after it.
    Press(Control<TSpeedButton>(*form, "SpeedButton5"));
    Type(1, "Luis");
    Commit();
    EXPECT_EQ(Edit(1)->text(), "Luis");
    EXPECT_FALSE(form->CommitButton()->isEnabled()) << "Buscar finds and shows";

    Press(Control<TSpeedButton>(*form, "SpeedButton6"));
    Type(1, "Ana");
    dialogs.messageBoxAnswers.push_back(IDYES);
    Commit();
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Luis", "Eva"})) << "Borrado deletes";

    Press(Control<TSpeedButton>(*form, "SpeedButton7"));
    Type(1, "Eva");
    Commit();
    EXPECT_EQ(form->CommitButton()->text(), "Guardar Empleado") << "Modificar finds";
    EXPECT_FALSE(Edit(2)->isHidden());
    EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(CommitDispatchTest, AfterTheModeButtonIsRaisedButton1DoesNothing) {
    OpenWith(Named({"Ana", "Luis"}));
    const QByteArray before = Bytes(dataPath);
    for (TSpeedButton* button :
         {Control<TSpeedButton>(*form, "SpeedButton3"), Control<TSpeedButton>(*form, "SpeedButton5"),
          Control<TSpeedButton>(*form, "SpeedButton6"), Control<TSpeedButton>(*form, "SpeedButton7")}) {
        // The first press puts the mode down and the second raises it, so no mode is down when the
        // commit button is clicked.
        Press(button);
        Press(button);
        ASSERT_FALSE(button->Down());
        Type(1, "Ana");
        dialogs.calls.clear();
        Commit();
        EXPECT_TRUE(dialogs.calls.empty()) << button->text().toStdString();
        EXPECT_EQ(Edit(1)->text(), "Ana") << button->text().toStdString();
        EXPECT_TRUE(Edit(2)->text().isEmpty());
        EXPECT_TRUE(form->CommitButton()->isEnabled());
    }
    // Checked once after all four modes: a stray add of a second Ana, or her deletion, would show
    // here.
    EXPECT_EQ(Bytes(dataPath), before);
}

TEST_F(CommitDispatchTest, NuevaBusquedaAndNuevaModificacionReturnToAnEmptyNameField) {
    OpenWith(Named({"Ana"}));
    for (TSpeedButton* button :
         {Control<TSpeedButton>(*form, "SpeedButton5"), Control<TSpeedButton>(*form, "SpeedButton7")}) {
        Press(button);
        Type(1, "Ana");
        Commit();
        ASSERT_TRUE(form->BackToNameButton()->isEnabled());
        Click(form->BackToNameButton());
        EXPECT_EQ(Edit(1)->text(), "");
        EXPECT_FALSE(Edit(1)->isReadOnly());
        EXPECT_TRUE(Edit(2)->isHidden());
        // In the SpeedButton7 mode the find had turned this caption into "Guardar Empleado", so
        // the old text shows that the button is back at its search step.
        EXPECT_EQ(form->CommitButton()->text(), "Buscar Empleado");
        EXPECT_TRUE(form->CommitButton()->isEnabled());
        EXPECT_FALSE(form->BackToNameButton()->isEnabled());
        // The next click searches again.
        Type(1, "Ana");
        Commit();
        EXPECT_EQ(Edit(1)->text(), "Ana");
        EXPECT_FALSE(Edit(2)->isHidden());
    }
    EXPECT_TRUE(Notices().empty());
}

}  // namespace
