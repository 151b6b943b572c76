// What a user may type or paste: every Windows-1252 byte in a name,
// characters Windows-1252 cannot hold, a paste of 100,000 characters, and
// number texts at the edges of the parser and of the six-byte real. Each is
// stored exactly, or refused with the program's own notice or error box.
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <cstring>
#include "CommandsFixture.h"
#include "data/Real48.h"
#include "platform/Printer.h"
#include "platform/SpeedButton.h"
#include "data/Windows1252Text.h"
#include "print/FakeCanvas.h"

namespace {

// The tests expect this as the one and only box, so a second error box fails them as well.
const QString Overflow = QStringLiteral("Floating point overflow.");

class BadInputTest : public CommandsFixture {
protected:
    // The body already uses *form, so the base class has to create it in its own constructor.
    // printLog is a member here and is built before the body runs, so it can be handed over.
    BadInputTest() { PrintOnFakeCanvas(*form, printLog); }
    // A mode button that is down would come up on a press: start its mode afresh.
    void Start(TSpeedButton* mode) {
        // The button pressed in between must differ from the mode itself: SpeedButton8 does for
        // the others, and SpeedButton3 takes its place when the mode is SpeedButton8.
        if (mode->Down())
            Press(mode == Control<TSpeedButton>(*form, "SpeedButton8") ? Control<TSpeedButton>(*form, "SpeedButton3")
                                                                       : Control<TSpeedButton>(*form, "SpeedButton8"));
        Press(mode);
    }
    // Puts `text` on the clipboard and pastes it into the row's edit.
    void Paste(int row, const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        // paste() inserts at the cursor, so text left in the edit would mix with the pasted text.
        Edit(row)->clear();
        Edit(row)->paste();
    }
    void Find(const QString& name) {
        Start(Control<TSpeedButton>(*form, "SpeedButton5"));
        Type(1, name);
        Commit();
    }
    bool Printed(const QString& line) const { return printLog.Printed(line); }
    FakeCanvasLog printLog;
};

// ---------------------------------------------------------------- names

TEST_F(BadInputTest, EveryWindows1252ByteInANameIsStoredFoundShownAndPrintedByteExact) {
    // The 256 byte values, forty to a name.
    std::vector<std::string> names;
    // Starts at 0, 40, ... 240, which makes seven names, the last with 16 bytes. Forty is also the
    // most a stored name keeps, so nothing is cut here.
    for (int first = 0; first < 256; first += 40) {
        std::string name;
        for (int b = first; b < std::min(first + 40, 256); ++b) name.push_back(static_cast<char>(b));
        names.push_back(name);
    }
    OpenWith({});
    Start(Control<TSpeedButton>(*form, "SpeedButton3"));
    for (const auto& name : names) {
        // The mode button is not pressed again between names: the mode has to stay ready for the
        // next employee after each commit. The first name starts with a null byte, so a text cut
        // at a null would come out empty.
        Type(1, FromWindows1252(name));
        ASSERT_EQ(ToWindows1252(Edit(1)->text()), name) << "the edit keeps every character";
        Commit();
    }
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(FileNames(), names);

    for (const auto& name : names) {
        const QString typed = FromWindows1252(name);
        Find(typed);
        EXPECT_EQ(ToWindows1252(Edit(1)->text()), name);
        // Row 1 holds the name because it was just typed there, so it proves little by itself. The
        // disabled commit button is what tells a hit from a miss.
        EXPECT_FALSE(form->CommitButton()->isEnabled()) << "found";

        Start(Control<TSpeedButton>(*form, "SpeedButton8"));
        // The answers must be waiting before the click, because the command asks for them while it
        // runs: the name, the confirmation and the print dialog's file.
        dialogs.inputAnswers.push_back(typed);
        dialogs.confirmAnswers.push_back(ModalResult::Yes);
        dialogs.printAnswers.push_back(HomePath() + "/salida.pdf");
        Click(Control<QPushButton>(*form, "Button8"));
        EXPECT_TRUE(Printed(QStringLiteral("                    Nombre Completo : ") + typed));
    }
    // This test never clears the recorded calls, so one missed search or failed print among the
    // seven names shows up here.
    EXPECT_TRUE(Notices().empty());
    EXPECT_TRUE(ErrorBoxes().empty());
    EXPECT_EQ(printLog.documents, int(names.size()));
}

TEST_F(BadInputTest, PastedCharactersWindows1252CannotHoldAreLeftOut) {
    struct Case {
        int row;
        QString pasted;
        std::string stored;
    };
    // In the first text the emoji, the omega and the Chinese character vanish but the spaces
    // around them stay, hence two spaces after "Ana"; the euro sign and the dash become bytes 80
    // and 97. The Cyrillic text loses everything and is stored empty.
    const Case cases[] = {
        {1, QStringLiteral("Ana \U0001F600 \u03A9mega \u4E2D\u20AC\u2014"), "Ana  mega \x80\x97"},
        {4, QStringLiteral("\u0416\u0438\u0432\u043E"), ""},
        {2, QStringLiteral("Calle \u00D1u\u00F1oa \u2116 5"), "Calle \xD1u\xF1oa  5"},
    };
    OpenWith({});
    for (const Case& c : cases) {
        Start(Control<TSpeedButton>(*form, "SpeedButton3"));
        Type(8, "1");  // so that an empty text still adds
        Paste(c.row, c.pasted);
        // Checked before the commit: the characters are already gone from the edit, not dropped
        // later on the way to the file.
        EXPECT_EQ(ToWindows1252(Edit(c.row)->text()), c.stored);
        Commit();
    }
    const auto records = ReadDataFile(dataPath);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].Nombre.Text(), cases[0].stored);
    EXPECT_EQ(records[1].Cargo.Text(), cases[1].stored);
    EXPECT_EQ(records[2].Domicilio.Text(), cases[2].stored);
    // A number pasted with a character it cannot hold.
    Start(Control<TSpeedButton>(*form, "SpeedButton3"));
    // \U takes exactly eight hex digits, so the "2" after the emoji is a digit of its own. Without
    // the emoji the text reads 12.5.
    Paste(9, QStringLiteral("1\U0001F6002.5"));
    Commit();
    ASSERT_EQ(ReadDataFile(dataPath).size(), 4u);
    EXPECT_EQ(Widen(ReadDataFile(dataPath)[3].HorasExtras), 12.5L);
    EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(BadInputTest, AHundredThousandCharacterPasteIsCutOrRefusedWithoutHarm) {
    QString longName;
    // The letters repeat every 26, so the first 40 run a to z and then a to n, and the 41st is
    // "o".
    for (int i = 0; i < 100000; ++i) longName.append(QChar('a' + i % 26));
    OpenWith({});
    Start(Control<TSpeedButton>(*form, "SpeedButton3"));
    Paste(1, longName);
    Paste(2, QString(100000, QChar(0xE9)));  // é
    Commit();
    EXPECT_TRUE(ErrorBoxes().empty());
    auto records = ReadDataFile(dataPath);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Nombre.Text(), longName.left(40).toStdString());
    EXPECT_EQ(records[0].Domicilio.Text(), std::string(40, '\xE9'));

    // A hundred thousand digits are far past the largest number.
    const QByteArray before = Bytes(dataPath);
    Start(Control<TSpeedButton>(*form, "SpeedButton3"));
    Type(1, "Digitos");
    Paste(8, QString(100000, QChar('9')));
    Commit();
    // The first commit left no error box, so this one box belongs to the digits.
    EXPECT_EQ(ErrorBoxes(), std::vector<QString>{Overflow});
    EXPECT_EQ(Bytes(dataPath), before);
    EXPECT_EQ(Edit(1)->text(), "Digitos") << "the employee stays in the panel";

    // The long name is found by its first 40 characters only.
    Find(longName.left(40));
    EXPECT_EQ(Edit(1)->text(), longName.left(40));
    // The 41st character must count in the search; were it cut off, this would find the record as
    // the search above did.
    Find(longName.left(41));
    EXPECT_EQ(Notices(), std::vector<QString>{"El Registro no ha sido encontrado"});

    // Typed into the print command's input box.
    Start(Control<TSpeedButton>(*form, "SpeedButton8"));
    dialogs.inputAnswers.push_back(longName);
    Click(Control<QPushButton>(*form, "Button8"));
    // One notice is left from the failed search above, and the unknown name adds the second. No
    // confirmation or print answer is queued, since the command has to stop before it needs one.
    EXPECT_EQ(Notices().size(), 2u);
    EXPECT_EQ(printLog.documents, 0);
    EXPECT_EQ(Bytes(dataPath), before);
}

// ---------------------------------------------------------------- numbers

enum class Outcome { Stored, Notice, OverflowBox };

// For the outcomes other than Stored, value is a filler that no check reads.
struct NumberCase {
    QString typed;
    Outcome outcome;
    long double value;  // when stored
};

// 1e4933 is past an 80-bit extended, while 1e39 fits one and is too large only for the six-byte
// real, whose limit lies just above 1.7e38. At the other end -1e-40 is too small for it and
// becomes zero. "e5" counts as zero because digits may be missing before the exponent, but not
// after it, as "1e" shows.
const NumberCase NumberCases[] = {
    {"1e4933", Outcome::OverflowBox, 0},
    {"-1e4933", Outcome::OverflowBox, 0},
    {"1e39", Outcome::OverflowBox, 0},
    {"1e5000", Outcome::OverflowBox, 0},
    {"1.7e38", Outcome::Stored, 1.7e38L},
    {"-0", Outcome::Stored, 0},
    {"1e-5000", Outcome::Stored, 0},
    {"-1e-40", Outcome::Stored, 0},
    {"e5", Outcome::Stored, 0},
    {" 12.5 ", Outcome::Stored, 12.5L},
    {"++1", Outcome::Notice, 0},
    {"--1", Outcome::Notice, 0},
    {"+-1", Outcome::Notice, 0},
    {".", Outcome::Notice, 0},
    {"5.", Outcome::Notice, 0},
    {"e", Outcome::Notice, 0},
    {"1e", Outcome::Notice, 0},
    {"1e+", Outcome::Notice, 0},
    {"-", Outcome::Notice, 0},
    {"1,5", Outcome::Notice, 0},
    {"0x10", Outcome::Notice, 0},
    {"inf", Outcome::Notice, 0},
    {"nan", Outcome::Notice, 0},
    {QString(QChar(0)), Outcome::Notice, 0},
    {QString("1") + QChar(0), Outcome::Notice, 0},
    {QChar(0) + QString("1"), Outcome::Notice, 0},
    {QString("1") + QChar(0) + "2", Outcome::Notice, 0},
};

// Writes a null character as \0, so that the four cases holding one can be told apart in a failure
// message.
std::string Describe(const QString& text) {
    std::string out;
    for (QChar c : text) out += c.unicode() == 0 ? std::string("\\0") : QString(c).toStdString();
    return "\"" + out + "\"";
}

// Each text goes through both ways into the file: row 8 of a new employee, then row 11 of "Fijo".
// The form and the file live on from case to case, so each stored text leaves one more "Nuevo"
// behind and "Fijo" stays the first record.
TEST_F(BadInputTest, NumberTextsAreStoredExactlyOrRefusedWithTheProgramsOwnMessage) {
    OpenWith({Record("Fijo", 40, 12.5L)});
    for (const NumberCase& c : NumberCases) {
        const std::string what = Describe(c.typed);
        for (const bool modify : {false, true}) {
            SCOPED_TRACE(what + (modify ? " in Modificar" : " in Ingreso"));
            dialogs.calls.clear();
            // Taken anew on every pass, because the stored cases change the file.
            const QByteArray before = Bytes(dataPath);
            int row = 8;
            if (modify) {
                // Precio H. Común of "Fijo", the first record.
                Start(Control<TSpeedButton>(*form, "SpeedButton7"));
                Type(1, "Fijo");
                // The first commit only looks up "Fijo"; the one after the number is typed stores
                // the change. Edit2 being visible shows that the lookup worked.
                Commit();
                ASSERT_FALSE(Control<QLineEdit>(*form, "Edit2")->isHidden());
                row = 11;
            } else {
                Start(Control<TSpeedButton>(*form, "SpeedButton3"));
                Type(1, "Nuevo");
            }
            Type(row, c.typed);
            ASSERT_EQ(Edit(row)->text(), c.typed) << "the edit keeps what was typed";
            Commit();

            const auto records = ReadDataFile(dataPath);
            switch (c.outcome) {
                case Outcome::Notice:
                    // Rows count from 1 and the captions from 0, hence row - 1.
                    EXPECT_EQ(Notices(),
                              std::vector<QString>{
                                  QStringLiteral("«%1» no es un número válido").arg(TForm1::FieldCaptions()[row - 1])});
                    EXPECT_TRUE(ErrorBoxes().empty());
                    EXPECT_EQ(Bytes(dataPath), before);
                    EXPECT_EQ(Edit(row)->text(), c.typed) << "the text stays to be corrected";
                    break;
                case Outcome::OverflowBox:
                    EXPECT_EQ(ErrorBoxes(), std::vector<QString>{Overflow});
                    EXPECT_TRUE(Notices().empty());
                    EXPECT_EQ(Bytes(dataPath), before);
                    break;
                case Outcome::Stored: {
                    EXPECT_TRUE(dialogs.Messages().empty());
                    // Adding makes one record more and modifying none: with one record before, the
                    // first stored case gives 2 and the change after it leaves 2. The check must
                    // stop the test here, as the next line indexes into records.
                    ASSERT_EQ(records.size(), modify ? before.size() / RecordSize : before.size() / RecordSize + 1);
                    const Real48& stored = modify ? records[0].PrecioHoraComun : records.back().HorasComunes;
                    const long double value = Widen(stored);
                    // The six-byte real keeps about 40 significant bits, a relative error near
                    // 1e-12, so 1e-11 leaves room for rounding. For an expected zero the allowance
                    // is zero too.
                    EXPECT_LE(std::fabs(value - c.value), std::fabs(c.value) * 1e-11L) << value;
                    if (c.value == 0) {
                        // Comparing values cannot tell -0 from 0, so "-0" and "-1e-40" are checked
                        // by their bytes.
                        const std::uint8_t zero[6] = {};
                        EXPECT_EQ(std::memcmp(stored.Bytes, zero, 6), 0) << "zero has no sign in the file";
                    }
                    if (modify) EXPECT_EQ(records[0].Nombre.Text(), "Fijo");
                    break;
                }
            }
        }
    }
}

}  // namespace
