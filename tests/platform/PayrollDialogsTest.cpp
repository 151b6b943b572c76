// The "Nómina" menu's windows as Qt builds them: what they propose, which
// buttons are offered, and which action each button runs.
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDate>
#include <QDateEdit>
#include <QPushButton>
#include <QTableWidget>
#include <vector>
#include "platform/PayrollDialogs.h"

namespace {

// Builds the payroll windows without running them modally and drives their public widgets as a
// user would. The month dialog is checked through Choice(), which has to follow its widgets
// whenever it is read. The totals and kept-months windows take callbacks that push a letter, or a
// letter and a row, onto a local vector. Comparing that vector at the end proves which action each
// click ran, in what order and for which row.
TEST(PayrollDialogsTest, TheMonthToCloseIsProposedAndTheNextMonthStartsByDefault) {
    struct Case {
        const char* proposed;
        const char* shown;  // nullptr: this month
    };
    // Month 13 and the empty text cannot be read as a month, so both fall back to the current one.
    // 1999-01 shows that a month long past is still taken as proposed.
    const Case cases[] = {{"2026-11", "2026-11"}, {"1999-01", "1999-01"}, {"2026-13", nullptr}, {"", nullptr}};
    for (const Case& c : cases) {
        MonthToCloseDialog dialog(QString::fromLatin1(c.proposed), nullptr);
        const QString expected =
            c.shown ? QString::fromLatin1(c.shown) : QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
        EXPECT_EQ(dialog.Choice().month, expected) << c.proposed;
        EXPECT_TRUE(dialog.Choice().startNextMonth) << c.proposed;
        EXPECT_EQ(dialog.StartNextMonth->text(),
                  QStringLiteral("&Poner en cero horas y adelantos para el mes siguiente"));
    }
    MonthToCloseDialog dialog(QStringLiteral("2026-11"), nullptr);
    dialog.StartNextMonth->setChecked(false);
    // Only year and month of the edit's date reach the choice: 1 December 2026 reads back as
    // "2026-12".
    dialog.Month->setDate(QDate(2026, 12, 1));
    EXPECT_EQ(dialog.Choice().month, QStringLiteral("2026-12"));
    EXPECT_FALSE(dialog.Choice().startNextMonth);
    EXPECT_FALSE(dialog.Month->accessibleName().isEmpty());
}

TEST(PayrollDialogsTest, TheTotalsWindowRunsItsActionsAndStaysUp) {
    PayTotalsView view;
    view.source = QStringLiteral("nomina.orv");
    view.rows = {{QStringLiteral("Empleados"), QStringLiteral("2")},
                 {QStringLiteral("Sueldo Líquido"), QStringLiteral("12131.26")}};
    std::vector<char> ran;
    PayTotalsDialog dialog(
        view, [&] { ran.push_back('p'); }, [&] { ran.push_back('s'); }, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Resumen de sueldos - nomina.orv"));
    ASSERT_EQ(dialog.Table->rowCount(), 2);
    EXPECT_EQ(dialog.Table->item(1, 0)->text(), QStringLiteral("Sueldo Líquido"));
    EXPECT_EQ(dialog.Table->item(1, 1)->text(), QStringLiteral("12131.26"));
    dialog.PrintButton->click();
    dialog.SaveButton->click();
    dialog.PrintButton->click();
    EXPECT_EQ(ran, (std::vector<char>{'p', 's', 'p'}));
    // Still the initial result after three clicks: neither printing nor saving accepts the window.
    EXPECT_EQ(dialog.result(), 0);
}

TEST(PayrollDialogsTest, TheKeptMonthsActOnTheRowChosen) {
    const std::vector<KeptMonthRow> rows = {
        {QStringLiteral("2026-10"), QStringLiteral("3"), QStringLiteral("100.00"), QStringLiteral("íntegro")},
        {QStringLiteral("2026-11"), QStringLiteral("3"), QStringLiteral("200.00"),
         QStringLiteral("alterado: planilla.pdf")}};
    std::vector<std::pair<char, int>> ran;
    KeptMonthsDialog dialog(
        rows, [&](int row) { ran.emplace_back('l', row); }, [&](int row) { ran.emplace_back('f', row); }, nullptr);
    ASSERT_EQ(dialog.Table->rowCount(), 2);
    EXPECT_EQ(dialog.Table->item(1, 3)->text(), QStringLiteral("alterado: planilla.pdf"));
    // The latest month comes chosen.
    EXPECT_TRUE(dialog.OpenListingButton->isEnabled());
    // Nothing has been selected yet, so this click reports row 1, the last of the two.
    dialog.OpenListingButton->click();
    dialog.Table->selectRow(0);
    dialog.OpenFolderButton->click();
    // Activating a row, as a double click or Enter does, runs the listing action and not the
    // folder one.
    emit dialog.Table->activated(dialog.Table->model()->index(0, 0));
    EXPECT_EQ(ran, (std::vector<std::pair<char, int>>{{'l', 1}, {'f', 0}, {'l', 0}}));

    // Without rows there is no index to hand to the callbacks, so both buttons must start
    // disabled.
    KeptMonthsDialog none(
        {}, [&](int row) { ran.emplace_back('l', row); }, [&](int row) { ran.emplace_back('f', row); }, nullptr);
    EXPECT_FALSE(none.OpenListingButton->isEnabled());
    EXPECT_FALSE(none.OpenFolderButton->isEnabled());
}

}  // namespace
