// libFuzzer target: the player record's JSON reader.
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzing::recordJson(data, size)) std::abort();
    return 0;
}
