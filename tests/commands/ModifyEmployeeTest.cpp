// Modificar's commit: "Buscar Empleado", then "Guardar Empleado".
#include <QLineEdit>
#include <QPushButton>
#include <cstring>
#include "CommandsFixture.h"
#include "platform/SpeedButton.h"

namespace {

class ModifyEmployeeTest : public CommandsFixture {
protected:
    void SetUp() override {
        std::vector<TEmpleado> records = Named({"Ana", "Luis", "Ana", "Eva"});
        records[2] = Record("Ana", 40.4L, 12.5L);
        records[2].Cargo.Store("Jefa");
        Narrow(0.75L, records[2].PrecioHoraExtra);
        OpenWith(records);
        original = ReadDataFile(dataPath);
        Press(form->SpeedButton7);
    }
    void FindForChange(const QString& name) {
        Type(1, name);
        Commit();
    }
    std::vector<TEmpleado> original;
};

TEST_F(ModifyEmployeeTest, TheFirstStepShowsTheLastMatchEditable) {
    FindForChange("Ana");
    EXPECT_EQ(form->State.PosModificar, 2);
    EXPECT_EQ(Edit(4)->text(), "Jefa");
    EXPECT_EQ(Edit(11)->text(), " 13");
    for (int row = 1; row <= 12; ++row) {
        EXPECT_FALSE(Edit(row)->isHidden());
        EXPECT_FALSE(Edit(row)->isReadOnly());
    }
    EXPECT_EQ(form->Button1->text(), "Guardar Empleado");
    EXPECT_TRUE(form->Button1->isEnabled());
    EXPECT_TRUE(form->Button4->isEnabled());
}

TEST_F(ModifyEmployeeTest, SavingKeepsTheNumbersTheUserDidNotTouch) {
    FindForChange("Ana");
    Type(4, "Gerenta");
    Commit();
    const auto records = ReadDataFile(dataPath);
    ASSERT_EQ(records.size(), 4u);
    TEmpleado expected = original[2];
    expected.Cargo.Store("Gerenta");
    EXPECT_EQ(std::memcmp(&records[2], &expected, sizeof expected), 0) << "12.5, 40.4 and 0.75 stay exact";
    EXPECT_EQ(Widen(records[2].PrecioHoraComun), Widen(original[2].PrecioHoraComun));
    for (int i : {0, 1, 3}) EXPECT_EQ(std::memcmp(&records[i], &original[i], sizeof expected), 0);
    EXPECT_EQ(form->State.Archivo.state(), TRecordFile::State::Closed);
    // The window stays at the second step.
    EXPECT_EQ(form->Button1->text(), "Guardar Empleado");
    EXPECT_EQ(Edit(4)->text(), "Gerenta");
    EXPECT_FALSE(Edit(2)->isHidden());
}

TEST_F(ModifyEmployeeTest, AChangedNumberIsParsedAndAChangedNameKeepsThePosition) {
    FindForChange("Ana");
    Type(1, "Ana María");
    Type(11, "20.25 ");
    Type(8, "40");  // shown as " 40": typed without the blank, so changed
    Commit();
    auto records = ReadDataFile(dataPath);
    EXPECT_EQ(Names(records), (std::vector<std::string>{"Ana", "Luis",
                                                        "Ana Mar\xED"
                                                        "a",
                                                        "Eva"}));
    EXPECT_EQ(Widen(records[2].PrecioHoraComun), 20.25L);
    EXPECT_EQ(Widen(records[2].HorasComunes), 40);
    EXPECT_EQ(Widen(records[2].PrecioHoraExtra), 0.75L);
    // A later save compares with what was saved: the field typed back to the
    // shown " 13" is a change now.
    Type(11, " 13");
    Commit();
    records = ReadDataFile(dataPath);
    EXPECT_EQ(Widen(records[2].PrecioHoraComun), 13);
    EXPECT_EQ(Widen(records[2].PrecioHoraExtra), 0.75L);
}

TEST_F(ModifyEmployeeTest, ASaveWithATextThatIsNoNumberIsRefused) {
    form->show();
    FindForChange("Ana");
    const QByteArray before = Bytes(dataPath);
    Type(4, "Gerenta");
    Type(10, "12,5");
    Commit();
    EXPECT_EQ(Notices(), std::vector<QString>{"«Adelantos pedidos» no es un número válido"});
    EXPECT_EQ(form->focusWidget(), Edit(10));
    EXPECT_EQ(Bytes(dataPath), before);
    EXPECT_EQ(Edit(4)->text(), "Gerenta");
    EXPECT_EQ(Edit(10)->text(), "12,5");
}

TEST_F(ModifyEmployeeTest, ANameNotFoundStaysAtTheFirstStep) {
    FindForChange("ana");
    EXPECT_EQ(Notices(), std::vector<QString>{"El Registro no ha sido encontrado"});
    EXPECT_TRUE(Edit(2)->isHidden());
    EXPECT_EQ(form->Button1->text(), "Buscar Empleado");
    EXPECT_FALSE(form->Button4->isEnabled());
}

}  // namespace
