// Reads the rows of a file to import once, as importar does, and prints how
// long that took, the rows, the cells and the bytes of their texts, and the
// process's peak resident memory:
//   <seconds> <rows> <cells> <bytes> <peak KiB>
//
//   read_sheet FILE [REPS]     FILE a .csv, .xlsx or .ods; the median of REPS
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "sheets/SheetFormat.h"
#include "data/Errors.h"

namespace {

struct Counts {
    unsigned long long rows = 0;
    unsigned long long cells = 0;
    unsigned long long bytes = 0;
};

Counts ReadOnce(const std::string& path) {
    const std::unique_ptr<InputRows> rows = OpenInputRows(SheetFormatOfPath(path), path);
    Counts counts;
    for (;;) {
        const InputRows::Result result = rows->Next();
        if (result == InputRows::Result::End) break;
        if (result == InputRows::Result::Malformed) {
            std::fprintf(stderr, "read_sheet: %s: %s\n", rows->ProblemPlace().c_str(), rows->Problem().c_str());
            std::exit(1);
        }
        ++counts.rows;
        counts.cells += rows->CellCount();
        for (std::size_t i = 0; i < rows->CellCount(); ++i) counts.bytes += rows->Cell(i).size();
    }
    return counts;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_sheet FILE [REPS]\n");
        return 2;
    }
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    std::vector<double> seconds;
    Counts counts;
    try {
        for (int i = 0; i < reps; ++i) {
            const auto start = std::chrono::steady_clock::now();
            counts = ReadOnce(argv[1]);
            seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "read_sheet: %s\n", e.what());
        return 1;
    }
    std::sort(seconds.begin(), seconds.end());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %llu %llu %llu %ld\n", seconds[seconds.size() / 2], counts.rows, counts.cells, counts.bytes,
                usage.ru_maxrss);
    return 0;
}
