// The libFuzzer entry of every target: it runs the check the build names
// (FUZZ_CHECK) and aborts on a problem, so libFuzzer keeps the input.
#include <cstdio>
#include <cstdlib>
#include <string>
#include "checks/FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string problem = FUZZ_CHECK(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
