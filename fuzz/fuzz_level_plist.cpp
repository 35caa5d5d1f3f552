// libFuzzer target: the puzzle level files (property lists and their grids).
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_targets.h"

TARVOLIN_FUZZ_TARGET(fuzzing::levelPlist)
