// libFuzzer target: the frame data of sprite sheets (packer_plists/*.plist).
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_targets.h"

TARVOLIN_FUZZ_TARGET(fuzzing::spriteSheet)
