// libFuzzer target: settings values as the device holds them (Base64).
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzing::settingsValue(data, size)) std::abort();
    return 0;
}
