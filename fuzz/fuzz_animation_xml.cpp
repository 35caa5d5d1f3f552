// libFuzzer target: the named frame animation files (eff_*.xml).
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_targets.h"

TARVOLIN_FUZZ_TARGET(fuzzing::animationXml)
