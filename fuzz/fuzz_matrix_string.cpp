// libFuzzer target: the matrix string of board and piece grids.
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_targets.h"

TARVOLIN_FUZZ_TARGET(fuzzing::matrixString)
