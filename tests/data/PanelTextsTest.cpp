/*
 * Checks both directions between the twelve panel texts and the employee record in ProgramState.
 * ReadPanel stores the texts into Empleado in slot order, seven strings and then five numbers, and
 * leaves a parse code in Codigo. PanelTextsOf formats the record back into texts and leaves the
 * last number's text in Texto. The closing test chains the two to show what a round trip does to a
 * fraction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "data/Errors.h"
#include "data/PanelTexts.h"

namespace {

// The prefix goes only on the first seven slots; slots 7 to 11 hold "8" to "12" whatever it is, so
// they still parse as numbers.
PanelTexts Panel(const QString& prefix = QStringLiteral("t")) {
    PanelTexts texts;
    for (int i = 0; i < 7; ++i) texts[i] = prefix + QString::number(i + 1);
    for (int i = 7; i < 12; ++i) texts[i] = QString::number(i + 1);
    return texts;
}

TEST(ReadPanel, EachEditGoesToItsField) {
    ProgramState state;
    ReadPanel(Panel(), state);
    const TEmpleado& e = state.Empleado;
    EXPECT_EQ(e.Nombre.Text(), "t1");
    EXPECT_EQ(e.Domicilio.Text(), "t2");
    EXPECT_EQ(e.Telefono.Text(), "t3");
    EXPECT_EQ(e.Cargo.Text(), "t4");
    EXPECT_EQ(e.Cedula.Text(), "t5");
    EXPECT_EQ(e.FechaNacimiento.Text(), "t6");
    EXPECT_EQ(e.FechaIngreso.Text(), "t7");
    EXPECT_EQ(Widen(e.HorasComunes), 8);
    EXPECT_EQ(Widen(e.HorasExtras), 9);
    EXPECT_EQ(Widen(e.AdelantosPedidos), 10);
    EXPECT_EQ(Widen(e.PrecioHoraComun), 11);
    EXPECT_EQ(Widen(e.PrecioHoraExtra), 12);
    EXPECT_EQ(e.Filler, 0);
}

TEST(ReadPanel, TextsAreCutTo40Windows1252Characters) {
    ProgramState state;
    PanelTexts texts = Panel();
    texts[0] = QString(300, QChar('x'));
    texts[1] = QStringLiteral(" Núñez  €5 ");
    // 39 letters and é make 40 characters, so é stays as the single byte E9 and z is dropped; a
    // limit counted in UTF-8 bytes would split é.
    texts[3] = QString(39, QChar('a')) + QStringLiteral("éz");
    ReadPanel(texts, state);
    EXPECT_EQ(state.Empleado.Nombre.Text(), std::string(40, 'x'));
    // The literal is split after \xF1 and \x80 because a hex escape takes every hex digit that
    // follows, here the e and the 5.
    EXPECT_EQ(state.Empleado.Domicilio.Text(), std::string(" N\xFA\xF1"
                                                           "ez  \x80"
                                                           "5 "));
    EXPECT_EQ(state.Empleado.Cargo.Text(), std::string(39, 'a') + "\xE9");
}

TEST(ReadPanel, NumbersAreStoredAsTheParserReadsThem) {
    struct Case {
        QString text;
        Extended stored;
        // 0 when the whole text was read, otherwise the position, from 1, where reading stopped:
        // "12,50" stops at the comma, the third character, and stores 12. "-5 " stops at the space
        // and stores 5 without its sign.
        std::int32_t codigo;
    };
    const Case cases[] = {
        {QString(), 0, 1},
        {QStringLiteral("12,50"), 12, 3},
        {QStringLiteral("12.50"), 12.5L, 0},
        {QStringLiteral("-5 "), 5, 3},
        {QStringLiteral("abc"), 0, 1},
        {QStringLiteral("1e-40"), 0, 0},
        {QStringLiteral("ñ7"), 0, 1},
    };
    for (const Case& c : cases) {
        ProgramState state;
        PanelTexts texts = Panel();
        // The last slot is used so that no later number overwrites Codigo.
        texts[11] = c.text;
        ReadPanel(texts, state);
        EXPECT_EQ(Widen(state.Empleado.PrecioHoraExtra), c.stored) << c.text.toStdString();
        EXPECT_EQ(state.Codigo, c.codigo) << c.text.toStdString();
    }
}

TEST(ReadPanel, ANumberTooLargeStopsThereKeepingTheLaterFields) {
    ProgramState state;
    ReadPanel(Panel(QStringLiteral("old")), state);
    PanelTexts texts = Panel(QStringLiteral("new"));
    texts[7] = QStringLiteral("1");
    // Slots 7 and 8 are stored before this one throws. Its own field keeps the 10 of the first
    // read, and slot 10 is not reached, so its field keeps 11 instead of taking 2.
    texts[9] = QStringLiteral("1e39");
    texts[10] = QStringLiteral("2");
    try {
        ReadPanel(texts, state);
        ADD_FAILURE() << "1e39 was stored";
    } catch (const EOverflow& e) {
        EXPECT_STREQ(e.what(), "Floating point overflow");
    }
    EXPECT_EQ(state.Empleado.Cargo.Text(), "new4");
    EXPECT_EQ(Widen(state.Empleado.HorasComunes), 1);
    EXPECT_EQ(Widen(state.Empleado.HorasExtras), 9);
    EXPECT_EQ(Widen(state.Empleado.AdelantosPedidos), 10);
    EXPECT_EQ(Widen(state.Empleado.PrecioHoraComun), 11);
}

TEST(PanelTextsOf, EachFieldGoesToItsEditAndNumbersUseTheWidthOfThree) {
    ProgramState state;
    TEmpleado& e = state.Empleado;
    e.Nombre.Store("Ana");
    e.Domicilio.Store("Calle 1");
    e.Telefono.Store("555");
    e.Cargo.Store("Jefa");
    e.Cedula.Store("1.234.567-8");
    e.FechaNacimiento.Store("1/1/1970");
    e.FechaIngreso.Store(
        "N\xFA\xF1"
        "ez \x80");
    Narrow(40, e.HorasComunes);
    Narrow(1234, e.HorasExtras);
    // Rounds to zero but keeps its sign, giving " -0"; 12.5 below is a tie and goes up to " 13".
    // The width only pads, so 1234 is shown whole.
    Narrow(-0.4L, e.AdelantosPedidos);
    Narrow(12.5L, e.PrecioHoraComun);
    Narrow(8, e.PrecioHoraExtra);
    const PanelTexts texts = PanelTextsOf(state);
    const PanelTexts expected = {
        QStringLiteral("Ana"),         QStringLiteral("Calle 1"),  QStringLiteral("555"),     QStringLiteral("Jefa"),
        QStringLiteral("1.234.567-8"), QStringLiteral("1/1/1970"), QStringLiteral("Núñez €"), QStringLiteral(" 40"),
        QStringLiteral("1234"),        QStringLiteral(" -0"),      QStringLiteral(" 13"),     QStringLiteral("  8"),
    };
    for (int i = 0; i < 12; ++i) EXPECT_EQ(texts[i], expected[i]) << "Edit" << i + 1;
    EXPECT_EQ(state.Texto, "  8");
}

TEST(PanelTextsOf, AShownRecordReadBackStoresTheRoundedNumbers) {
    ProgramState state;
    Narrow(12.5L, state.Empleado.PrecioHoraComun);
    state.Empleado.Nombre.Store("Eva");
    // 12.5 is shown as " 13" and read back as 13: the leading space does not stop the parser, and
    // the fraction is gone.
    ReadPanel(PanelTextsOf(state), state);
    EXPECT_EQ(Widen(state.Empleado.PrecioHoraComun), 13);
    EXPECT_EQ(state.Empleado.Nombre.Text(), "Eva");
}

}  // namespace
