// libFuzzer target: the matrix string of board and piece grids.
#include <cstdlib>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzing::matrixString(data, size)) std::abort();
    return 0;
}
