// The file menu's state table, cancels and failures, and the about box.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QFileInfo>
#include <QMouseEvent>
#include "data/RecordFile.h"
#include "platform/SpeedButton.h"
#include "support/ProgramFixture.h"
#include "ui/Unit2.h"

namespace {

// Pictures compared pixel by pixel, as the screen gets them.
bool SameImage(const QImage& a, const QImage& b) {
    // QImage equality also looks at the pixel format, so both sides go to one format first.
    // Otherwise a picture loaded with a palette would differ from the same colours held in 32
    // bits.
    return a.convertToFormat(QImage::Format_ARGB32_Premultiplied) ==
           b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

using State = TRecordFile::State;

// The cancelled variants trigger the same two menu actions; only the scripted dialog answer
// differs.
enum class Command { Nuevo, NuevoCancelled, Abrir, AbrirCancelled };

// One command and the whole state expected after it. Values the command must leave alone are
// written out again, so a change that leaks into them fails at that step.
struct Step {
    Command command;
    const char* file;  // in the home folder; Abrir needs it to exist
    // Expected afterwards:
    const char* archivo;  // bound name, "" when unbound
    // Nuevo leaves its file open, while Abrir only binds the name and leaves the file closed.
    State archivoState;
    // The expected flags ArchivoNuevo and ArchivoAbierto. Each command sets its own to 1 and a
    // cancel puts only that one back to 0: Nuevo then Abrir gives 1, 1; cancelling Nuevo gives 0,
    // 1; cancelling Abrir gives 0, 0, with the second file still bound.
    int nuevo, abierto;
    // The mode buttons and the splash change with the first chosen file, and a later cancel does
    // not turn them back.
    bool enabled, splash;
};

// Steps run in order on one form, so each one starts from the state the step before left.
struct Journey {
    const char* name;
    std::vector<Step> steps;
};

// Only the form is rebuilt between journeys; they share one home folder, so a name created in one
// may already exist in the next.
const Journey Journeys[] = {
    {"NuevoCreatesOpensEnablesAndHidesTheSplash", {{Command::Nuevo, "a.orv", "a.orv", State::Open, 1, 0, true, false}}},
    {"AbrirBindsClosedEnablesAndHidesTheSplash",
     {{Command::Abrir, "b.orv", "b.orv", State::Closed, 0, 1, true, false}}},
    {"CancelsAtStartChangeNothing",
     {{Command::NuevoCancelled, "", "", State::Unbound, 0, 0, false, true},
      {Command::AbrirCancelled, "", "", State::Unbound, 0, 0, false, true}}},
    {"CancelClearsOnlyItsOwnFlag",
     {{Command::Nuevo, "a.orv", "a.orv", State::Open, 1, 0, true, false},
      {Command::Abrir, "b.orv", "b.orv", State::Closed, 1, 1, true, false},
      {Command::NuevoCancelled, "", "b.orv", State::Closed, 0, 1, true, false},
      {Command::AbrirCancelled, "", "b.orv", State::Closed, 0, 0, true, false}}},
    {"AbrirTwiceClosesTheFirstAndBindsTheSecond",
     {{Command::Abrir, "b.orv", "b.orv", State::Closed, 0, 1, true, false},
      {Command::Abrir, "c.orv", "c.orv", State::Closed, 0, 1, true, false}}},
    {"NuevoAbrirNuevoWithBothFlagsSet",
     {{Command::Nuevo, "a.orv", "a.orv", State::Open, 1, 0, true, false},
      {Command::Abrir, "b.orv", "b.orv", State::Closed, 1, 1, true, false},
      {Command::Nuevo, "d.orv", "d.orv", State::Open, 1, 1, true, false}}},
    {"NuevoCancelledLeavesTheCreatedFileOpen",
     {{Command::Nuevo, "a.orv", "a.orv", State::Open, 1, 0, true, false},
      {Command::NuevoCancelled, "", "a.orv", State::Open, 0, 0, true, false}}},
};

class FileMenuTest : public ProgramFixture {
protected:
    // The splash is lent to the form and shown first, so that its hiding by a menu command can be
    // observed.
    FileMenuTest() {
        form->Form2 = &splash;
        splash.show();
        // Existing data files, one record each, for "&Abrir".
        for (const char* name : {"b.orv", "c.orv"}) WriteDataFile(name, {Record(name)});
    }
    // This body runs before the splash member and the base's form are destroyed, so the form never
    // keeps a pointer to a dead splash. It needs a live form: a test that resets the form must
    // build a new one before it ends.
    ~FileMenuTest() override { form->Form2 = nullptr; }

    QString Path(const char* name) const { return HomePath() + QLatin1Char('/') + QString::fromLatin1(name); }

    // Drives the real menu action with one scripted dialog answer. The file name is ignored for
    // the cancelled commands, which is why the tables pass "" there.
    void Run(Command command, const char* file) {
        const bool nuevo = command == Command::Nuevo || command == Command::NuevoCancelled;
        const bool cancelled = command == Command::NuevoCancelled || command == Command::AbrirCancelled;
        // The answer must be queued before the trigger, because the dialog asks for it while the
        // action runs. An empty optional stands for Cancel.
        dialogs.fileAnswers.push_back(cancelled ? std::nullopt : std::optional<QString>(Path(file)));
        (nuevo ? Control<QAction>(*form, "Nuevo1") : Control<QAction>(*form, "Abrir1"))->trigger();
    }

    // Checks everything a file command can touch in one go. An empty name means no file is bound;
    // any other is compared as a full path in the home folder.
    void ExpectState(const char* archivo, State state, int nuevo, int abierto, bool enabled, bool shown) {
        const std::string bound = form->State.Archivo.name();
        EXPECT_EQ(QString::fromStdString(bound), *archivo ? Path(archivo) : QString());
        EXPECT_EQ(form->State.Archivo.state(), state);
        EXPECT_EQ(form->State.ArchivoNuevo, nuevo);
        EXPECT_EQ(form->State.ArchivoAbierto, abierto);
        for (auto* button : form->ModeButtons()) EXPECT_EQ(button->isEnabled(), enabled);
        EXPECT_EQ(splash.isVisible(), shown);
    }

    // Only boxes whose flags are exactly MB_ICONERROR count, in the order shown. The list grows
    // for as long as dialogs.calls is not cleared, so later checks in a test see earlier errors
    // too.
    std::vector<QString> Errors() const {
        std::vector<QString> texts;
        for (const auto& call : dialogs.CallsOf(ScriptedDialogs::Kind::MessageBox))
            if (call.flags == MB_ICONERROR) texts.push_back(call.text);
        return texts;
    }

    TForm2 splash;
};

TEST_F(FileMenuTest, StateTable) {
    for (const Journey& journey : Journeys) {
        SCOPED_TRACE(journey.name);
        // A fresh program for every journey.
        form.reset();
        // The old form is destroyed before this one is built. A plain assignment would build the
        // new one first, and two programs would then want the same scratch file.
        form = std::make_unique<TForm1>(application);
        // The new form knows nothing of the splash, and the journey before may have hidden it, so
        // it is lent and shown again.
        form->Form2 = &splash;
        splash.show();
        ExpectState("", State::Unbound, 0, 0, false, true);
        int index = 0;
        for (const Step& step : journey.steps) {
            SCOPED_TRACE("step " + std::to_string(++index));
            Run(step.command, step.file);
            ExpectState(step.archivo, step.archivoState, step.nuevo, step.abierto, step.enabled, step.splash);
        }
        EXPECT_TRUE(Errors().empty());
        // A leftover answer would mean that some command never opened its dialog, which the state
        // checks after a cancel might not reveal.
        EXPECT_TRUE(dialogs.AllAnswersUsed());
    }
}

TEST_F(FileMenuTest, NuevoCutsAnExistingFileAndLeavesModeButtonsAndPanelAlone) {
    OpenDataFile(Path("b.orv"));
    Control<TSpeedButton>(*form, "SpeedButton5")->Click();
    form->TypedName()->setText(QStringLiteral("Ana"));
    // Read before the command and compared afterwards, so the test claims only that Nuevo leaves
    // the button as it was.
    const bool down = Control<TSpeedButton>(*form, "SpeedButton5")->Down();
    Run(Command::Nuevo, "c.orv");
    // The file held one record from the constructor, so a size of 0 shows that it was cut and not
    // merely opened.
    EXPECT_EQ(QFileInfo(Path("c.orv")).size(), 0);
    EXPECT_EQ(Control<TSpeedButton>(*form, "SpeedButton5")->Down(), down);
    EXPECT_EQ(form->TypedName()->text(), QStringLiteral("Ana"));
    EXPECT_EQ(ReadDataFile(Path("b.orv")).size(), 1u);
}

// Cancelling is enough here, since the settings are recorded when the dialog is called, whatever
// the answer.
TEST_F(FileMenuTest, DialogsCarryTheirOwnSettings) {
    Run(Command::NuevoCancelled, "");
    Run(Command::AbrirCancelled, "");
    const auto save = dialogs.CallsOf(ScriptedDialogs::Kind::SaveFile);
    const auto open = dialogs.CallsOf(ScriptedDialogs::Kind::OpenFile);
    ASSERT_EQ(save.size(), 1u);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(save[0].fileSettings.Filter, QStringLiteral("Archivos del Programa de Orvo|*.orv"));
    // Each dialog is held to its own filter text, letter for letter, so the two are not compared
    // with each other.
    EXPECT_EQ(open[0].fileSettings.Filter, QStringLiteral("Archivos del Pograma de Orvo|*.orv"));
    for (const auto& settings : {save[0].fileSettings, open[0].fileSettings}) {
        EXPECT_EQ(settings.DefaultExt, QStringLiteral("orv"));
        EXPECT_EQ(settings.InitialDir, HomePath());
        EXPECT_TRUE(settings.FileMustExist);
    }
    EXPECT_TRUE(save[0].fileSettings.OverwritePrompt);
    EXPECT_FALSE(open[0].fileSettings.OverwritePrompt);
}

TEST_F(FileMenuTest, FailingCloseOfTheCurrentFileLeavesEverythingAsItWas) {
    OpenDataFile(Path("b.orv"));
    // The bound file is closed but missing on disk, so the next command fails while it lets go of
    // the current file, before it takes the new name.
    ASSERT_TRUE(QFile::remove(Path("b.orv")));
    for (Command command : {Command::Nuevo, Command::Abrir}) {
        Run(command, "c.orv");
        ExpectState("b.orv", State::Closed, 0, 1, true, false);
    }
    // One error for each of the two commands: the first failure does not unbind the file, so the
    // second meets it again.
    EXPECT_EQ(Errors(), (std::vector<QString>{QStringLiteral("File not found."), QStringLiteral("File not found.")}));
    EXPECT_EQ(ReadDataFile(Path("c.orv")).size(), 1u) << "the new name was never used";
}

// The folder "missing" does not exist, so the create fails after the name was bound. That is why
// the new name stays while flags, buttons and splash keep their starting values.
TEST_F(FileMenuTest, FailingCreateBindsTheNameButChangesNothingElse) {
    Run(Command::Nuevo, "missing/a.orv");
    EXPECT_EQ(Errors(), std::vector<QString>{QStringLiteral("Invalid filename.")});
    ExpectState("missing/a.orv", State::Closed, 0, 0, false, true);
}

TEST_F(FileMenuTest, AFailedCreateDoesNotStopTheNextFileFromOpening) {
    // With a file chosen before, for each of the two flags.
    for (Command first : {Command::Abrir, Command::Nuevo}) {
        form.reset();
        // Without this the second round would also count the first round's error and the exact
        // comparison below would fail.
        dialogs.calls.clear();
        form = std::make_unique<TForm1>(application);
        form->Form2 = &splash;
        Run(first, "b.orv");
        Run(Command::Nuevo, "missing/a.orv");
        ASSERT_EQ(Errors(), std::vector<QString>{QStringLiteral("Invalid filename.")});
        // The failed create leaves both flags at 0, whichever was set before: starting with Abrir
        // they go from 0, 1 to 0, 0. The buttons stay enabled from the first file.
        ExpectState("missing/a.orv", State::Closed, 0, 0, true, false);
        // The bound name has no file behind it, yet letting go of it must not raise "File not
        // found." as it does for a data file that was deleted.
        Run(Command::Abrir, "c.orv");
        Run(Command::Nuevo, "d.orv");
        EXPECT_EQ(Errors().size(), 1u) << "only the failed create";
        ExpectState("d.orv", State::Open, 1, 1, true, false);
    }
}

TEST_F(FileMenuTest, AboutBoxFromTheMenuAndFromTheGlobeIsTheSame) {
    Control<QAction>(*form, "Acercade1")->trigger();
    // The middle of the 32 by 32 globe, in the label's own coordinates.
    const QPointF centre(16, 16);
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, centre, Control<QLabel>(*form, "Image1")->mapToGlobal(centre),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers at once, so the about call is already recorded on the next line.
    QApplication::sendEvent(Control<QLabel>(*form, "Image1"), &doubleClick);
    const auto about = dialogs.CallsOf(ScriptedDialogs::Kind::About);
    ASSERT_EQ(about.size(), 2u);
    for (const auto& call : about) {
        EXPECT_EQ(call.text, QStringLiteral("Programa para Control de Empleados"));
        // The caption is only required to have text; that both ways show the same one is checked
        // after the loop.
        EXPECT_FALSE(call.caption.isEmpty()) << "a credit line";
        EXPECT_EQ(call.owner, form.get());
        EXPECT_TRUE(SameImage(call.icon.pixmap(32, 32).toImage(), QImage(QStringLiteral(":/images/globe.png"))));
    }
    EXPECT_EQ(about[0].caption, about[1].caption);
    EXPECT_EQ(form->State.Archivo.state(), State::Unbound);
}

}  // namespace
