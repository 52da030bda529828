#pragma once

#include <cstdio>
#include <cstdlib>

// A broken invariant in a fuzz target: report it and abort, which the fuzzer
// records as a crash together with the input that caused it.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
