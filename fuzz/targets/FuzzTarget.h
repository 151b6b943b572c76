#pragma once
#include <cstdio>
#include <cstdlib>
#include <string>

// A check that found a problem: print it and abort, so libFuzzer keeps the input.
inline int Report(const std::string& problem)
{
    if (!problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
