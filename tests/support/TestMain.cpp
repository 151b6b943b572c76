// The main() of every test program, with a home folder of its own so no
// test touches the user's files. The test programs of the layers with a
// window part (EMPLEADOS_TEST_GUI) get an offscreen QApplication, the
// program's fonts and Qt's Spanish translations; the others a
// QCoreApplication alone.
#include <gtest/gtest.h>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#ifdef EMPLEADOS_TEST_GUI
#include <QApplication>
#include "platform/Fonts.h"
#include "platform/SpanishTranslations.h"
#else
#include <QCoreApplication>
#endif

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/empleados-test-XXXXXX"));
    const QByteArray path = home.path().toLocal8Bit();
    setenv("HOME", path.constData(), 1);
    setenv("XDG_RUNTIME_DIR", path.constData(), 1);
    setenv("XDG_CONFIG_HOME", (path + "/.config").constData(), 1);
    setenv("XDG_CACHE_HOME", (path + "/.cache").constData(), 1);
    setenv("XDG_DATA_HOME", (path + "/.local/share").constData(), 1);
#ifdef EMPLEADOS_TEST_GUI
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    // The dialogs speak Spanish in the tests as in the program.
    if (!InstallSpanishTranslations()) {
        fprintf(stderr, "Qt's Spanish translations are missing (package qt6-translations-l10n)\n");
        return 1;
    }
#else
    QCoreApplication app(argc, argv);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
