// libFuzzer target: the desktop stand-in host's JSON files (profile, leaderboards).
#include "fuzz/fuzz_desktop_targets.h"
#include "fuzz/fuzz_entry.h"

TARVOLIN_FUZZ_TARGET(fuzzing::hostFiles)
