// libFuzzer target: messages off the desktop online rooms' wire (NATS), and
// player names in them.
#include "fuzz/fuzz_desktop_targets.h"
#include "fuzz/fuzz_entry.h"

TARVOLIN_FUZZ_TARGET(fuzzing::roomWire)
