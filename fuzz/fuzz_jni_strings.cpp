// libFuzzer target: the JNI bridge's text conversions between UTF-8 and UTF-16.
#include "fuzz/fuzz_entry.h"
#include "fuzz/fuzz_jni_targets.h"

TARVOLIN_FUZZ_TARGET(fuzzing::jniStrings)
