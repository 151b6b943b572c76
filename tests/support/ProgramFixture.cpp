/*
 * Gives each test a main window of its own, working in a temporary home folder and talking to
 * scripted dialogs instead of real ones. A test writes records to a file there, opens it through
 * the window's menu handler with a queued path, then reads files or recorded error boxes back to
 * compare. HOME is process-wide state, so it is swapped before the window is built and put back
 * after it is gone.
 */
#include "support/ProgramFixture.h"
#include <QFile>
#include <cstdlib>
#include <cstring>
#include "data/Real48.h"

ProgramFixture::ProgramFixture() {
    previousHome_ = qgetenv("HOME");
    qputenv("HOME", home_.path().toLocal8Bit());
    application.Title = QStringLiteral("Programa de Orvandel");
    form = std::make_unique<TForm1>(application);
}

ProgramFixture::~ProgramFixture() {
    // The window goes first, so that whatever its destruction does still sees the temporary HOME.
    form.reset();
    qputenv("HOME", previousHome_);
}

QString ProgramFixture::WriteDataFile(const std::string& fileName, const std::vector<TEmpleado>& records) {
    const QString path = home_.path() + QLatin1Char('/') + QString::fromStdString(fileName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    for (const auto& record : records) file.write(reinterpret_cast<const char*>(&record), sizeof record);
    return path;
}

std::vector<TEmpleado> ProgramFixture::ReadDataFile(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray bytes = file.readAll();
    // A partial record at the end fails the test without stopping it; the division below rounds
    // down, so only whole records are copied.
    EXPECT_EQ(bytes.size() % RecordSize, 0u) << "file of " << bytes.size() << " bytes";
    std::vector<TEmpleado> records(bytes.size() / RecordSize);
    if (!records.empty()) std::memcpy(records.data(), bytes.constData(), records.size() * RecordSize);
    return records;
}

std::vector<std::string> ProgramFixture::Names(const std::vector<TEmpleado>& records) {
    std::vector<std::string> names;
    for (const auto& record : records) names.push_back(record.Nombre.Text());
    return names;
}

void ProgramFixture::OpenDataFile(const QString& path) {
    // Queued before the click, because the handler asks for the path while it runs; answers
    // already in the queue are taken first.
    dialogs.fileAnswers.push_back(path);
    form->Abrir1Click();
}

std::vector<QString> ProgramFixture::ErrorBoxes() const {
    std::vector<QString> texts;
    for (const auto& call : dialogs.CallsOf(ScriptedDialogs::Kind::MessageBox))
        if (call.flags == MB_ICONERROR) texts.push_back(call.text);
    return texts;
}
