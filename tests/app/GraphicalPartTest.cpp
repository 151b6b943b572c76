// The program starts its command line on Qt Core alone and loads the window
// and printing (empleados-graphical.so) only when asked for them.
#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "data/TEmpleado.h"
#include "support/Employees.h"

namespace {

struct Finished {
    int status = -1;
    std::string out;
    std::string err;
};

Finished RunToEnd(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The libraries the program itself needs, as the dynamic linker loads them:
// the command line's start loads no Qt library at all (nor ICU, which Qt
// Core brings), only the C and C++ libraries, minizip and ISA-L.
TEST(GraphicalPart, TheProgramItselfNeedsNoQtLibrary) {
    const Finished dynamic = RunToEnd("readelf", {"-d", EMPLEADOS_BINARY});
    ASSERT_EQ(dynamic.status, 0) << dynamic.err;
    EXPECT_NE(dynamic.out.find("(NEEDED)"), std::string::npos) << dynamic.out;
    EXPECT_NE(dynamic.out.find("libminizip"), std::string::npos) << dynamic.out;
    EXPECT_NE(dynamic.out.find("libisal"), std::string::npos) << dynamic.out;
    for (const char* library : {"libQt6", "libicu"})
        EXPECT_EQ(dynamic.out.find(library), std::string::npos) << library << " in\n" << dynamic.out;
}

// A program copied without its module: exportar and importar work, the
// window and imprimir say what is missing and fail, and change nothing.
TEST(GraphicalPart, WithoutTheModuleTheSheetCommandsWorkAndPrintingSaysWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath("empleados");
    ASSERT_TRUE(QFile::copy(EMPLEADOS_BINARY, program));
    const QString data = dir.filePath("nomina.orv");
    {
        QFile file(data);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (const TEmpleado& e : {Numbered(1), Numbered(2)}) file.write(reinterpret_cast<const char*>(&e), sizeof e);
    }
    const QString csv = dir.filePath("nomina.csv");
    const Finished exported = RunToEnd(program, {"exportar", data, csv});
    EXPECT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(exported.err, "");
    const Finished imported = RunToEnd(program, {"importar", dir.filePath("copia.orv"), csv});
    EXPECT_EQ(imported.status, 0) << imported.err;
    const Finished again = RunToEnd(program, {"exportar", dir.filePath("copia.orv"), dir.filePath("copia.csv")});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Read(dir.filePath("copia.csv")), Read(csv));
    EXPECT_EQ(Read(dir.filePath("copia.orv")).size(), 2 * 318);

    const QByteArray before = Read(data);
    const QString pdf = dir.filePath("nomina.pdf");
    const Finished printed = RunToEnd(program, {"imprimir", data, "--pdf", pdf});
    EXPECT_EQ(printed.status, 1);
    EXPECT_NE(printed.err.find("no se pudo cargar la parte gráfica del programa"), std::string::npos) << printed.err;
    EXPECT_NE(printed.err.find("empleados-graphical.so"), std::string::npos) << printed.err;
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_EQ(Read(data), before);

    const Finished window = RunToEnd(program, {});
    EXPECT_EQ(window.status, 1);
    EXPECT_NE(window.err.find("no se pudo cargar la parte gráfica del programa"), std::string::npos) << window.err;
}
