/*
 * Runs ScanByName over real record files in a temporary folder. Open writes the records and opens
 * the file, and Scan reopens it and collects the indexes the action receives. The tests compare
 * these with the expected ones and look at what the scan left in the shared buffer.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include "data/Errors.h"
#include "data/NameScan.h"

namespace {

class NameScanTest : public ::testing::Test {
protected:
    // Writes records with these names (their Cargo is their index) and opens them.
    void Open(const std::vector<std::string>& names) {
        const std::string path = dir.path().toStdString() + "/datos.orv";
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (std::size_t i = 0; i < names.size(); ++i) {
            TEmpleado r;
            r.Nombre.Store(names[i]);
            r.Cargo.Store(std::to_string(i));
            // Records go out as raw memory with no header, so record i starts at byte i *
            // RecordSize.
            out.write(reinterpret_cast<const char*>(&r), RecordSize);
        }
        // Closing flushes the stream; without it the reopened file could still lack records.
        out.close();
        file.Bind(path);
        file.Reopen();
    }

    std::vector<std::int32_t> Scan(const std::string& name) {
        file.Reopen();  // as every command does before a scan
        std::vector<std::int32_t> matches;
        const bool found = ScanByName(file, buffer, name, [&](std::int32_t i) {
            matches.push_back(i);
            matchedCargo.push_back(buffer.Cargo.Text());
        });
        // The result must be true exactly when the action ran at least once.
        EXPECT_EQ(found, !matches.empty());
        return matches;
    }

    QTemporaryDir dir;
    TRecordFile file;
    TEmpleado buffer;
    // Grows over all the scans of a test and is never cleared, so compare it after a single Scan.
    std::vector<std::string> matchedCargo;
};

TEST_F(NameScanTest, EveryMatchIsActedOnAndTheBufferEndsOnTheLastRecord) {
    Open({"Luis", "Eva", "Ana", "Juan", "ana", "Ana", "Ana ", "Pedro"});
    // "ana" differs in case and "Ana " in its trailing blank, so neither counts.
    EXPECT_EQ(Scan("Ana"), (std::vector<std::int32_t>{2, 5}));
    // The action sees the matching record in the buffer.
    EXPECT_EQ(matchedCargo, (std::vector<std::string>{"2", "5"}));
    // The scan does not stop at the last match, index 5, but reads on to index 7.
    EXPECT_EQ(buffer.Nombre.Text(), "Pedro");
    EXPECT_EQ(buffer.Cargo.Text(), "7");
}

TEST_F(NameScanTest, OnlyTheWholeExactNameMatches) {
    const std::string forty(40, 'N');
    Open({"Ana", "Núñez", forty, ""});
    EXPECT_TRUE(Scan("An").empty());
    EXPECT_TRUE(Scan("ANA").empty());
    EXPECT_TRUE(Scan(" Ana").empty());
    EXPECT_EQ(Scan("Núñez"), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(Scan(forty), (std::vector<std::int32_t>{2}));
    // Were the search cut to 40 characters, it would equal record 2.
    EXPECT_TRUE(Scan(forty + "NNNNN").empty());  // 45 characters never match
    EXPECT_EQ(Scan(""), (std::vector<std::int32_t>{3}));
}

TEST_F(NameScanTest, AnEmptyFileFindsNothingAndLeavesTheBuffer) {
    Open({});
    buffer.Nombre.Store("Antes");
    EXPECT_TRUE(Scan("Antes").empty());
    EXPECT_EQ(buffer.Nombre.Text(), "Antes");
}

TEST_F(NameScanTest, AnIncompleteLastRecordEndsTheScanWithReadBeyondEnd) {
    Open({"Ana", "Eva"});
    {
        std::ofstream out(file.name(), std::ios::binary | std::ios::app);
        out << "xx";
    }
    std::vector<std::int32_t> matches;
    try {
        // Called directly because Scan would lose its list of matches when the exception passes
        // through.
        ScanByName(file, buffer, "Eva", [&](std::int32_t i) { matches.push_back(i); });
        ADD_FAILURE() << "scan went past an incomplete record";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 100);
    }
    EXPECT_EQ(matches, (std::vector<std::int32_t>{1}));
}

}  // namespace
