// Button1 runs the commit of the mode that is down, and nothing once that
// mode's button has been raised again.
#include <QLineEdit>
#include <QPushButton>
#include "CommandsFixture.h"
#include "platform/SpeedButton.h"

namespace {

class CommitDispatchTest : public CommandsFixture {};

TEST_F(CommitDispatchTest, Button1RunsTheCommitOfTheModeThatIsDown) {
    OpenWith(Named({"Ana", "Luis"}));

    Press(form->SpeedButton3);
    Type(1, "Eva");
    Commit();
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Ana", "Luis", "Eva"})) << "Ingreso adds";

    Press(form->SpeedButton5);
    Type(1, "Luis");
    Commit();
    EXPECT_EQ(Edit(1)->text(), "Luis");
    EXPECT_FALSE(form->Button1->isEnabled()) << "Buscar finds and shows";

    Press(form->SpeedButton6);
    Type(1, "Ana");
    dialogs.messageBoxAnswers.push_back(IDYES);
    Commit();
    EXPECT_EQ(FileNames(), (std::vector<std::string>{"Luis", "Eva"})) << "Borrado deletes";

    Press(form->SpeedButton7);
    Type(1, "Eva");
    Commit();
    EXPECT_EQ(form->Button1->text(), "Guardar Empleado") << "Modificar finds";
    EXPECT_FALSE(Edit(2)->isHidden());
    EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(CommitDispatchTest, AfterTheModeButtonIsRaisedButton1DoesNothing) {
    OpenWith(Named({"Ana", "Luis"}));
    const QByteArray before = Bytes(dataPath);
    for (TSpeedButton* button : {form->SpeedButton3, form->SpeedButton5, form->SpeedButton6, form->SpeedButton7}) {
        Press(button);
        Press(button);
        ASSERT_FALSE(button->Down());
        Type(1, "Ana");
        dialogs.calls.clear();
        Commit();
        EXPECT_TRUE(dialogs.calls.empty()) << button->text().toStdString();
        EXPECT_EQ(Edit(1)->text(), "Ana") << button->text().toStdString();
        EXPECT_TRUE(Edit(2)->text().isEmpty());
        EXPECT_TRUE(form->Button1->isEnabled());
    }
    EXPECT_EQ(Bytes(dataPath), before);
}

TEST_F(CommitDispatchTest, NuevaBusquedaAndNuevaModificacionReturnToAnEmptyNameField) {
    OpenWith(Named({"Ana"}));
    for (TSpeedButton* button : {form->SpeedButton5, form->SpeedButton7}) {
        Press(button);
        Type(1, "Ana");
        Commit();
        ASSERT_TRUE(form->Button4->isEnabled());
        Click(form->Button4);
        EXPECT_EQ(Edit(1)->text(), "");
        EXPECT_FALSE(Edit(1)->isReadOnly());
        EXPECT_TRUE(Edit(2)->isHidden());
        EXPECT_EQ(form->Button1->text(), "Buscar Empleado");
        EXPECT_TRUE(form->Button1->isEnabled());
        EXPECT_FALSE(form->Button4->isEnabled());
        // The next click searches again.
        Type(1, "Ana");
        Commit();
        EXPECT_EQ(Edit(1)->text(), "Ana");
        EXPECT_FALSE(Edit(2)->isHidden());
    }
    EXPECT_TRUE(Notices().empty());
}

}  // namespace
