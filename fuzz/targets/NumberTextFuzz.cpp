/*
 * Passes each libFuzzer input to CheckNumberText and aborts on a problem.
 */
#include "checks/FuzzChecks.h"
#include "targets/FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return Report(CheckNumberText(data, size));
}
