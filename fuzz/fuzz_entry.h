// The libFuzzer entry points of one target: the engine's log is silenced
// (refusals are the expected answer to most inputs, and printing them would
// cost most of the run), and a broken invariant aborts so the input is kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.h"

#define TARVOLIN_FUZZ_TARGET(body)                                                        \
    extern "C" int LLVMFuzzerInitialize(int*, char***) {                                  \
        eng::setLogSink([](eng::LogPriority, const std::string&, const std::string&) {}); \
        return 0;                                                                         \
    }                                                                                     \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {             \
        if (!(body)(data, size)) std::abort();                                            \
        return 0;                                                                         \
    }
