// libFuzzer target: received peer message texts meeting a match in any state.
#include "fuzz/fuzz_entry.h"
#include "fuzz/peer_message_target.h"

TARVOLIN_FUZZ_TARGET(fuzzing::peerMessage)
