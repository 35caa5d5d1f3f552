// libFuzzer target: the language list (lgmeta.json) and the puzzle texts (pzen.json).
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_targets.h"

TARVOLIN_FUZZ_TARGET(fuzzing::languageTexts)
