// libFuzzer target: the player record's JSON reader.
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_targets.h"

TARVOLIN_FUZZ_TARGET(fuzzing::recordJson)
