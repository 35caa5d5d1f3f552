// libFuzzer target: script files of the desktop program (--script).
#include "fuzz/fuzz_desktop_targets.h"
#include "fuzz/fuzz_entry.h"

TARVOLIN_FUZZ_TARGET(fuzzing::scriptFile)
