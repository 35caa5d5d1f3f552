// libFuzzer target: bitmap font files (.fnt).
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_targets.h"

TARVOLIN_FUZZ_TARGET(fuzzing::bitmapFont)
