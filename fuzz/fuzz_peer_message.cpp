// libFuzzer target: received peer message texts meeting a match in any state.
#include <cstdlib>

#include "engine/base/log.h"
#include "fuzz/peer_message_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The manager logs every step; keep the fuzzer's output readable.
    eng::setLogSink([](eng::LogPriority, const std::string&, const std::string&) {});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzzing::peerMessage(data, size)) std::abort();
    return 0;
}
