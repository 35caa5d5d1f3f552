// libFuzzer target: the puzzle level files (property lists and their grids).
#include <cstdlib>

#include "engine/base/log.h"
#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        // Malformed input logs a line per run; keep the fuzzer's output readable.
        eng::setLogSink([](eng::LogPriority, const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (!fuzzing::levelPlist(data, size)) std::abort();
    return 0;
}
