// libFuzzer target: settings values as the device holds them (Base64).
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_targets.h"

TARVOLIN_FUZZ_TARGET(fuzzing::settingsValue)
