// Start-up (the scratch file) and the confirmed exit.
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QFileInfo>
#include <cerrno>
#include "data/RecordFile.h"
#include "support/FailingFileSystem.h"
#include "support/ProgramFixture.h"
#include "ui/Unit2.h"

namespace {

// Compared in Questions(), so a test that counts the questions checks their wording as well.
const QString ExitQuestion = QStringLiteral("¿ SEGURO QUE QUIERES SALIR DE MI HERMOSO PROGRAMA ?");
const QString ExitCaption = QStringLiteral("NO TE VAYAS CHE !!");

class StartExitTest : public ProgramFixture {
protected:
    // Starts the program again (after the fixture's own), e.g. with a
    // prepared home folder.
    void Restart() {
        // The old program must let go of the scratch file before the new one starts, or the new
        // one would meet a held file. Resetting an already empty form does no harm, so tests may
        // drop it earlier to prepare the folder.
        form.reset();
        // Leaves only the boxes of the new start to be counted. Queued answers are kept.
        dialogs.calls.clear();
        form = std::make_unique<TForm1>(application);
    }
    // The error boxes shown, in order.
    std::vector<QString> Errors() const {
        std::vector<QString> texts;
        for (const auto& call : dialogs.CallsOf(ScriptedDialogs::Kind::MessageBox)) {
            if (call.flags != MB_ICONERROR) continue;
            // Checked on every call, so each test that reads the errors also proves their caption.
            EXPECT_EQ(call.caption, QStringLiteral("Programa de Orvandel"));
            texts.push_back(call.text);
        }
        return texts;
    }
    // Closes the window as the close box does, answering the question.
    bool CloseAnswering(int answer) {
        // Queued first, because the question is asked inside close(). The result is false when the
        // window refuses to close.
        dialogs.messageBoxAnswers.push_back(answer);
        return form->close();
    }
    int Questions() const {
        int count = 0;
        for (const auto& call : dialogs.CallsOf(ScriptedDialogs::Kind::MessageBox)) {
            // Both flags must match exactly, which keeps error boxes out of the count.
            if (call.flags == (MB_YESNO | MB_ICONWARNING)) {
                EXPECT_EQ(call.text, ExitQuestion);
                EXPECT_EQ(call.caption, ExitCaption);
                ++count;
            }
        }
        return count;
    }
    // QFileInfo reports size 0 for a missing file too, so -1 tells an erased scratch file from an
    // empty one.
    static qint64 SizeOf(const QString& path) { return QFileInfo(path).exists() ? QFileInfo(path).size() : -1; }
};

TEST_F(StartExitTest, StartCreatesAnEmptyScratchFileAndKeepsItOpen) {
    EXPECT_EQ(SizeOf(ScratchPath()), 0);
    EXPECT_EQ(form->State.Auxiliar.state(), TRecordFile::State::Open);
    EXPECT_EQ(QString::fromStdString(form->State.Auxiliar.name()), ScratchPath());
    // A normal start asks and reports nothing at all.
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST_F(StartExitTest, StartCutsAnExistingScratchFileToNothing) {
    // The running program holds the scratch file, so it has to end before the test can write
    // there.
    form.reset();
    WriteDataFile("Auxiliar.dat", {Record("Ana"), Record("Luis")});
    // Two records of 318 bytes make 636. Without this check a file that was never written would
    // also seem cut to nothing.
    ASSERT_EQ(SizeOf(ScratchPath()), 2 * 318);
    Restart();
    EXPECT_EQ(SizeOf(ScratchPath()), 0);
    EXPECT_EQ(form->State.Auxiliar.state(), TRecordFile::State::Open);
}

TEST_F(StartExitTest, UnwritableHomeShowsTheErrorBoxAndTheProgramStillStarts) {
    form.reset();
    ASSERT_TRUE(QFile::remove(ScratchPath()));  // left by the fixture's own start
    FailingFileSystem failing;
    // The first file operation under this file system fails, and the start's first one is the
    // scratch file.
    failing.FailAt(1, EACCES);  // the scratch file's open
    {
        // Only the restart runs on the failing file system. The exit further down works on the
        // real one.
        ScopedFileSystem scope(failing);
        Restart();
    }
    EXPECT_EQ(Errors(), std::vector<QString>{QStringLiteral("File access denied.")});
    EXPECT_EQ(form->State.Auxiliar.state(), TRecordFile::State::Closed);
    EXPECT_EQ(SizeOf(ScratchPath()), -1);
    // The window works and the exit ends the program without touching a
    // scratch file this run never made.
    QFile other(ScratchPath());
    // Puts a file in the scratch file's place that this run did not make. After the exit it must
    // still be there with size 0; -1 would mean the program erased it.
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();
    EXPECT_TRUE(CloseAnswering(IDYES));
    EXPECT_EQ(SizeOf(ScratchPath()), 0);
    // Still only the error from the start: the exit adds none for the scratch file it never had.
    EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(StartExitTest, ScratchFileHeldByAnotherInstanceIsNeverDeleted) {
    form.reset();
    // A second record file in the same process plays the other program, and stays open until after
    // the exit.
    TRecordFile otherInstance;
    otherInstance.Bind(QFile::encodeName(ScratchPath()).toStdString());
    otherInstance.CreateAnew();
    Restart();
    EXPECT_EQ(Errors(), std::vector<QString>{QStringLiteral("I/O error 32.")});
    EXPECT_TRUE(CloseAnswering(IDYES));
    EXPECT_EQ(SizeOf(ScratchPath()), 0) << "the other instance's file stays";
    EXPECT_EQ(Errors().size(), 1u);
    otherInstance.Close();
}

TEST_F(StartExitTest, NoKeepsEverythingAndAsksAgainNextTime) {
    const QString data = WriteDataFile("datos.orv", {Record("Ana")});
    OpenDataFile(data);
    // OpenDataFile leaves the data file closed. Opening it here makes it visible whether answering
    // No closes it.
    form->State.Archivo.Reopen();
    EXPECT_FALSE(CloseAnswering(IDNO));
    EXPECT_EQ(Questions(), 1);
    EXPECT_EQ(form->State.Auxiliar.state(), TRecordFile::State::Open);
    EXPECT_EQ(SizeOf(ScratchPath()), 0);
    EXPECT_EQ(form->State.Archivo.state(), TRecordFile::State::Open);
    // The first answer was used up by the first question, so this close asks afresh and the count
    // rises to 2.
    EXPECT_TRUE(CloseAnswering(IDYES));
    EXPECT_EQ(Questions(), 2);
    EXPECT_EQ(SizeOf(ScratchPath()), -1);
}

// The data file commands given before the exit, and the state the data file must have after it.
struct ExitCase {
    const char* name;
    bool nuevo, abrir;
    TRecordFile::State archivoAfter;
};

class ConfirmedExitTest : public StartExitTest, public ::testing::WithParamInterface<ExitCase> {};

// Runs Nuevo before Abrir, so with both set the exit meets the file from Abrir as the bound one.
TEST_P(ConfirmedExitTest, YesErasesTheScratchFileClosesTheDataFileAndEnds) {
    const ExitCase& c = GetParam();
    if (c.nuevo) {
        // Answers the save dialog that the next line opens.
        dialogs.fileAnswers.push_back(HomePath() + QStringLiteral("/nuevo.orv"));
        form->Nuevo1Click();
    }
    if (c.abrir) OpenDataFile(WriteDataFile("datos.orv", {Record("Ana")}));
    // Queued by hand, since the exit starts from the menu here and not through CloseAnswering.
    dialogs.messageBoxAnswers.push_back(IDYES);
    Control<QAction>(*form, "Salir1")->trigger();  // "&Salir" asks the same as the close box
    EXPECT_EQ(Questions(), 1);
    EXPECT_TRUE(Errors().empty());
    EXPECT_EQ(SizeOf(ScratchPath()), -1);
    // The record file ends closed and not unbound, even though its file is gone from disk.
    EXPECT_EQ(form->State.Auxiliar.state(), TRecordFile::State::Closed);
    // Without a data file the exit has nothing to close, so the state stays Unbound and no error
    // appears.
    EXPECT_EQ(form->State.Archivo.state(), c.archivoAfter);
    if (c.abrir) EXPECT_EQ(ReadDataFile(HomePath() + QStringLiteral("/datos.orv")).size(), 1u);
    EXPECT_TRUE(dialogs.AllAnswersUsed());
}

// The four cases cover both flags in every combination, and the last argument names each test
// after its case.
INSTANTIATE_TEST_SUITE_P(Flags, ConfirmedExitTest,
                         ::testing::Values(ExitCase{"NoDataFile", false, false, TRecordFile::State::Unbound},
                                           ExitCase{"AfterNuevo", true, false, TRecordFile::State::Closed},
                                           ExitCase{"AfterAbrir", false, true, TRecordFile::State::Closed},
                                           ExitCase{"AfterBoth", true, true, TRecordFile::State::Closed}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartExitTest, DeletedDataFileKeepsTheWindowOnceThenTheNextExitEnds) {
    const QString data = WriteDataFile("datos.orv", {Record("Ana")});
    OpenDataFile(data);
    // The data file is missing when the exit wants to close it. By then the scratch file is
    // already erased, so the exit stops halfway.
    ASSERT_TRUE(QFile::remove(data));

    EXPECT_FALSE(CloseAnswering(IDYES));
    EXPECT_EQ(Errors(), std::vector<QString>{QStringLiteral("File not found.")});
    EXPECT_EQ(SizeOf(ScratchPath()), -1) << "the steps already done stay done";

    // The next confirmed exit does not trip over the scratch file it already
    // erased; it shows that the data file is still missing, and ends.
    EXPECT_TRUE(CloseAnswering(IDYES));
    EXPECT_EQ(Questions(), 2);
    // The list holds the errors of both exits. The second one reports the same failure but no
    // longer keeps the window.
    EXPECT_EQ(Errors(), (std::vector<QString>{QStringLiteral("File not found."), QStringLiteral("File not found.")}));
}

TEST_F(StartExitTest, AfterAFailedExitARestoredDataFileEndsWithoutError) {
    const QString data = WriteDataFile("datos.orv", {Record("Ana")});
    OpenDataFile(data);
    // Renamed and not removed, so that the same file can come back between the two exits.
    ASSERT_TRUE(QFile::rename(data, data + QStringLiteral(".bak")));
    EXPECT_FALSE(CloseAnswering(IDYES));
    ASSERT_TRUE(QFile::rename(data + QStringLiteral(".bak"), data));
    // A failed exit lets only the next confirmed one through; it does not make the window close
    // without consent.
    EXPECT_FALSE(CloseAnswering(IDNO)) << "No still keeps the window";
    EXPECT_TRUE(CloseAnswering(IDYES));
    // Only the first exit's error: with the file back, the second closes it silently.
    EXPECT_EQ(Errors().size(), 1u);
    EXPECT_EQ(form->State.Archivo.state(), TRecordFile::State::Closed);
}

TEST_F(StartExitTest, ScratchFileMadeAgainAfterAFailedExitIsErasedByTheNextOne) {
    const QString data = WriteDataFile("datos.orv", {Record("Ana")});
    OpenDataFile(data);
    ASSERT_TRUE(QFile::remove(data));
    EXPECT_FALSE(CloseAnswering(IDYES));
    // A deletion after the failed exit makes the scratch file again.
    form->State.Auxiliar.CreateAnew();
    // Proves that the file exists again, or the final check would pass without a second erase.
    ASSERT_EQ(SizeOf(ScratchPath()), 0);
    // An exit that remembered the first erase as done for good would leave this file behind.
    EXPECT_TRUE(CloseAnswering(IDYES));
    EXPECT_EQ(SizeOf(ScratchPath()), -1);
}

TEST_F(StartExitTest, ClosingTheMainWindowClosesTheSplash) {
    TForm2 splash;
    form->Form2 = &splash;
    splash.show();
    EXPECT_FALSE(CloseAnswering(IDNO));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(CloseAnswering(IDYES));
    EXPECT_FALSE(splash.isVisible());
    // The splash is local and dies at the end of this test, before the fixture's form, so the
    // form's pointer is cleared first.
    form->Form2 = nullptr;
}

TEST_F(StartExitTest, TheMainWindowShowsAtTheScreensCentreAndIsNeverMovedBack) {
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    form->show();
    // A distance of 1 allows for whole-number centres: a width of 458 covers 0 to 457, whose
    // middle 228.5 becomes 228.
    EXPECT_LE((form->frameGeometry().center() - screenCentre).manhattanLength(), 1)
        << "centre at " << form->frameGeometry().center().x() << "," << form->frameGeometry().center().y();
    // Where the user puts it, it stays: showing it again does not centre it.
    form->move(10, 20);
    form->hide();
    form->show();
    // A window centred on every show would have left the place given by move().
    EXPECT_EQ(form->pos(), QPoint(10, 20));
}

// Needs no fixture, as the splash works without the main window.
TEST(SplashTest, FramelessOnTopAtItsPlaceShowingTheCreditPictureCut) {
    TForm2 splash;
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("Form2"));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(splash.pos(), QPoint(174, 163));
    EXPECT_EQ(splash.size(), QSize(450, 376));
    EXPECT_EQ(splash.minimumSize(), splash.maximumSize());
    // The label is larger than the window, 473 by 377 against 450 by 376, so its right and bottom
    // edges lie outside and are cut.
    EXPECT_EQ(splash.Image1->geometry(), QRect(0, 0, 473, 377));
    // With scaling the 468 by 414 picture would be squeezed into the label; without it the picture
    // keeps its size and is cut instead.
    EXPECT_FALSE(splash.Image1->hasScaledContents());
    const QImage picture = splash.Image1->pixmap().toImage();
    EXPECT_EQ(picture.size(), QSize(468, 414));
    EXPECT_LE(QImage(QStringLiteral(":/images/splash.png")).colorCount(), 256);
    // colorCount() is 0 for pictures without a palette and for one that failed to load, so the
    // upper limit alone would let those pass.
    EXPECT_GT(QImage(QStringLiteral(":/images/splash.png")).colorCount(), 0) << "a palette picture";
}

}  // namespace
