// The program under any locale: the suite runs these tests once per locale
// (no locale at all, C.UTF-8, es_UY.UTF-8, en_US.UTF-8; see
// tests/CMakeLists.txt). File names with accents and "ñ" are created, opened,
// listed, have employees deleted and are printed to, and the window's and
// the printed texts are the same in every one.
#include <gtest/gtest.h>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTreeView>
#include <clocale>
#include <dirent.h>
#include <set>
#include "platform/QtDialogs.h"
#include "platform/SpeedButton.h"
#include "support/ProgramFixture.h"

namespace {

// The names as bytes on the disk: UTF-8, whatever the locale.
const char* const FolderName = "N\xC3\xB3minas a\xC3\xB1o 2026";  // Nóminas año 2026
const char* const DataFileName =
    "Pe\xC3\xB1"
    "a \xC3\x91"
    "and\xC3\xBA.orv";                                                           // Peña Ñandú.orv
const char* const PdfName = "Sueldos de diciembre \xE2\x80\x94 a\xC3\xB1o.pdf";  // Sueldos de diciembre — año.pdf

std::set<std::string> NamesInFolder(const QString& folder) {
    std::set<std::string> names;
    DIR* dir = opendir(QFile::encodeName(folder).constData());
    if (!dir) return names;
    while (const dirent* entry = readdir(dir))
        if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.insert(entry->d_name);
    closedir(dir);
    return names;
}

class AnyLocale : public ProgramFixture {
protected:
    void SetUp() override {
        folder = HomePath() + QLatin1Char('/') + QString::fromUtf8(FolderName);
        ASSERT_TRUE(QDir().mkpath(folder));
        dataFile = folder + QLatin1Char('/') + QString::fromUtf8(DataFileName);
    }

    void Commit() {
        application.Guard([this] { form->Button1Click(); });
    }

    void AddEmployee(const QString& name, const QString& horas, const QString& precio) {
        form->TypedName()->setText(name);
        Control<QLineEdit>(*form, "Edit8")->setText(horas);
        Control<QLineEdit>(*form, "Edit11")->setText(precio);
        Commit();
    }

    QString folder;
    QString dataFile;
};

// The tests run under the locale they were started for, not a fallback to
// C: a locale that is not installed would make the other runs prove nothing.
TEST_F(AnyLocale, RunsUnderTheLocaleItWasStartedFor) {
    const char* expected = std::getenv("EMPLEADOS_TEST_LOCALE");
    if (!expected) GTEST_SKIP() << "started outside the per-locale runs";
    EXPECT_STREQ(std::setlocale(LC_COLLATE, nullptr), expected);
}

TEST_F(AnyLocale, AccentedFileNamesAreCreatedOpenedChangedAndPrintedTo) {
    // "&Nuevo" with the accented name.
    dialogs.fileAnswers.push_back(dataFile);
    application.Guard([this] { form->Nuevo1Click(); });
    ASSERT_EQ(ErrorBoxes(), std::vector<QString>{});
    EXPECT_EQ(NamesInFolder(folder), (std::set<std::string>{DataFileName})) << "the name on disk is its UTF-8";

    Control<TSpeedButton>(*form, "SpeedButton3")->Click();  // Ingreso
    AddEmployee(QStringLiteral("Ana Suárez"), QStringLiteral("100"), QStringLiteral("50"));
    AddEmployee(QStringLiteral("Ñoño Pérez"), QStringLiteral("80"), QStringLiteral("45.5"));
    AddEmployee(QStringLiteral("Zoë Núñez"), QStringLiteral("120"), QStringLiteral("60"));
    ASSERT_EQ(ErrorBoxes(), std::vector<QString>{});

    // "&Abrir" of the same file, then Borrado of the middle employee, which
    // goes through the scratch file.
    dialogs.fileAnswers.push_back(dataFile);
    application.Guard([this] { form->Abrir1Click(); });
    Control<TSpeedButton>(*form, "SpeedButton6")->Click();  // Borrado
    form->TypedName()->setText(QStringLiteral("Ñoño Pérez"));
    dialogs.messageBoxAnswers.push_back(IDYES);
    Commit();
    ASSERT_EQ(ErrorBoxes(), std::vector<QString>{});
    EXPECT_EQ(Names(ReadDataFile(dataFile)), (std::vector<std::string>{"Ana Su\xE1rez",
                                                                       "Zo\xEB N\xFA\xF1"
                                                                       "ez"}));
    EXPECT_EQ(NamesInFolder(folder), (std::set<std::string>{DataFileName})) << "nothing left beside it";

    // "Imprimir todos los Empleados" to a PDF file with an accented name.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    const QString pdf = folder + QLatin1Char('/') + QString::fromUtf8(PdfName);
    Control<TSpeedButton>(*form, "SpeedButton8")->Click();  // Impresión
    dialogs.messageBoxAnswers = {IDOK, IDOK};
    dialogs.printAnswers.push_back(pdf);
    application.Guard([this] { form->Button9Click(); });
    ASSERT_EQ(ErrorBoxes(), std::vector<QString>{});
    EXPECT_EQ(NamesInFolder(folder), (std::set<std::string>{DataFileName, PdfName}));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(60000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Nombre Completo : Ana Suárez"))) << text.left(400).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Nombre Completo : Zoë Núñez"))) << text.left(400).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Ñoño")));
}

TEST_F(AnyLocale, TheOpenDialogListsAndReturnsAnAccentedName) {
    QFile file(dataFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const FileDialogSettings settings{QStringLiteral("orv"), QStringLiteral("Archivos del Programa de Orvo|*.orv"),
                                      folder, false, true};
    SettingsFileDialog dialog(settings, false);
    auto* model = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    bool loaded = false;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, [&](const QString&) { loaded = true; });
    const auto listing = [&] {
        const QModelIndex root = model->index(folder);
        QStringList names;
        for (int row = 0; row < model->rowCount(root); ++row) names << model->index(row, 0, root).data().toString();
        return names;
    };
    dialog.show();
    // The model reads the folder in a thread of its own and adds the rows
    // some time after it says the folder is loaded: the wait is for both.
    static_cast<void>(QTest::qWaitFor([&] { return loaded && !listing().isEmpty(); }, 60000));
    ASSERT_TRUE(loaded);
    const QStringList listed = listing();
    EXPECT_EQ(listed, QStringList{QString::fromUtf8(DataFileName)});

    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromUtf8(DataFileName));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.selectedFiles(), QStringList{dataFile});
}

// What the window shows does not depend on the locale.
TEST_F(AnyLocale, TheWindowShowsTheSameTexts) {
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Programa para Control de Empleados"));
    dialogs.fileAnswers.push_back(dataFile);
    application.Guard([this] { form->Nuevo1Click(); });
    Control<TSpeedButton>(*form, "SpeedButton3")->Click();  // Ingreso shows every row under its caption
    EXPECT_EQ(form->CommitButton()->text(), QStringLiteral("Guardar Empleado"));
    QStringList captions;
    for (const QLabel* label : form->PanelLabels()) captions << label->text();
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Nombre"), QStringLiteral("Domicilio"), QStringLiteral("Teléfono"),
                           QStringLiteral("Cargo"), QStringLiteral("Cédula"), QStringLiteral("Fecha Nacimiento"),
                           QStringLiteral("Fecha Ingreso"), QStringLiteral("Horas Comunes"),
                           QStringLiteral("Horas Extras"), QStringLiteral("Adelantos pedidos"),
                           QStringLiteral("Precio H. Común"), QStringLiteral("Precio H. Extra")}));
}

}  // namespace
