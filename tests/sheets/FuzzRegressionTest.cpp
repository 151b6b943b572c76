/*
 * Replays input files kept on disk through the check functions, as one parameterised test per
 * entry of Targets. An entry's name selects its folders under corpus and crashes and also labels
 * the test; its function receives each file's whole bytes and must return an empty string. The
 * crashes folder may be missing or empty, but a corpus without files fails the test, so a wrong
 * root folder cannot pass by checking nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "checks/FuzzChecks.h"

// Every input the fuzz targets of importar's readers kept (their corpora) and
// every input that once made one fail (their crashes) goes through the same
// checks here, built with the suite's own compiler and, under ./test
// --sanitize, its sanitizers.

namespace {

namespace fs = std::filesystem;

struct FuzzTarget {
    const char* name;
    std::string (*check)(const std::uint8_t*, std::size_t);
};

const FuzzTarget Targets[] = {
    {"csv_rows", CheckCsvRows},
    {"xlsx_sheet", CheckXlsxSheet},
    {"ods_content", CheckOdsContent},
    {"zip_container", CheckZipContainer},
};

std::vector<fs::path> FilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    if (fs::is_directory(folder))
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory iteration has no specified order; sorting keeps runs comparable.
    std::sort(files.begin(), files.end());
    return files;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// GoogleTest finds this by argument-dependent lookup; without it a parameter would be shown as raw
// bytes.
void PrintTo(const FuzzTarget& target, std::ostream* out) { *out << target.name; }

class FuzzRegression : public ::testing::TestWithParam<FuzzTarget> {};

TEST_P(FuzzRegression, EveryKeptInputKeepsEveryProperty) {
    const FuzzTarget& target = GetParam();
    const fs::path root(EMPLEADOS_FUZZ_DIR);
    std::vector<fs::path> inputs = FilesIn(root / "corpus" / target.name);
    ASSERT_FALSE(inputs.empty()) << "no corpus kept for " << target.name;
    const std::vector<fs::path> crashes = FilesIn(root / "crashes" / target.name);
    inputs.insert(inputs.end(), crashes.begin(), crashes.end());
    for (const fs::path& file : inputs) {
        const std::string bytes = Bytes(file);
        // EXPECT rather than ASSERT, so one failing file does not hide those after it.
        EXPECT_EQ(target.check(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), "") << file.string();
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression, ::testing::ValuesIn(Targets),
                         [](const ::testing::TestParamInfo<FuzzTarget>& info) { return std::string(info.param.name); });

}  // namespace
