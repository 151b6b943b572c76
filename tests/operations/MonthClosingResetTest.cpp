// Starting the next month: whichever way the journal keeps the reset (the
// whole records of a small file, the three fields of a large one), the data
// file ends as its kept copy with Horas Comunes, Horas Extras and Adelantos
// Pedidos at 0 and every other byte as it was, and no journal entry is left.
#include <gtest/gtest.h>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include "data/Real48.h"
#include "operations/MonthClosing.h"
#include "support/Employees.h"

namespace {

std::string BytesOf(const std::vector<TEmpleado>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(TEmpleado));
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(MonthClosingReset, EveryRecordLosesItsHoursAndAdvancesAndNothingElseWhateverTheFilesSize) {
    struct Case {
        const char* what;
        int records;
        bool pending;  // the month already kept, cut before its reset
    };
    const Case cases[] = {
        {"a small file, closed at once", 10, false},
        {"a large file, closed at once", 2500, false},
        {"a small file whose reset was cut short", 10, true},
        {"a large file whose reset was cut short", 2500, true},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        const std::string data = folder.path().toStdString() + "/nomina.orv";
        std::vector<TEmpleado> employees;
        for (int i = 0; i < c.records; ++i) employees.push_back(PayrollEmployee(i));
        std::vector<TEmpleado> zeroed = employees;
        for (TEmpleado& e : zeroed) e.HorasComunes = e.HorasExtras = e.AdelantosPedidos = Real48{};
        const std::string before = BytesOf(employees), reset = BytesOf(zeroed);
        ASSERT_NE(before, reset) << c.what;
        std::ofstream(data, std::ios::binary) << before;
        const auto writeNothing = [](const std::string&, const std::string&) {};
        if (c.pending) {
            // The month kept, its marker still there: the reset never happened.
            CloseMonth(data, "2026-11", false, writeNothing);
            std::ofstream(MonthsFolderOf(data) + "/2026-11/" + PendingResetMarker);
        }

        const MonthClosing closing = CloseMonth(data, "2026-11", true, writeNothing);
        EXPECT_EQ(closing.kept, !c.pending) << c.what;
        EXPECT_TRUE(closing.reset) << c.what;
        EXPECT_TRUE(Read(data) == reset) << c.what;
        EXPECT_TRUE(Read(closing.folder + "/empleados.orv") == before) << c.what;
        EXPECT_FALSE(std::filesystem::exists(closing.folder + "/" + PendingResetMarker)) << c.what;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path().toStdString()))
            EXPECT_EQ(entry.path().filename().string().find(".diario"), std::string::npos)
                << c.what << ": " << entry.path();
    }
}

}  // namespace
