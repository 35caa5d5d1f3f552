// The start-up entry the Android glue calls once the host has loaded the
// library: it makes the game's application object, which the engine then
// drives through its launch, background and foreground handlers.
#include <jni.h>

#include "services/GameApplication.h"

extern "C" JNIEXPORT void JNICALL tarvolin_android_app_init(JNIEnv*) { gameApplicationStart(); }
