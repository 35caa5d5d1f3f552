// libFuzzer target: the UI text files of a language (en.json).
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_targets.h"

TARVOLIN_FUZZ_TARGET(fuzzing::uiTexts)
