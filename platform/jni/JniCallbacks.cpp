// The library's JNI entry points: JNI_OnLoad/OnUnload and the native methods of
// the host classes NativeUtils, AdmobRewardedVideoListener and
// MultiGameListener (package com.googleplay.services). Each one converts its
// Java arguments on the host's thread and hands the event over; none of them
// touches game state here. The second parameter is the class or the instance,
// whichever way the host declares the method.
#include <jni.h>

#include "engine/base/log.h"
#include "platform/game_config.h"
#include "platform/jni/JniHost.h"
#include "platform/jni/JniStrings.h"
#include "services/host/HostCallbacks.h"

using jnihost::fromJavaString;

extern "C" {

// Receives events from Java and passes each to the HostCallbacks function of the same name.
// Strings go through fromJavaString, booleans are compared with JNI_FALSE, and the picture's
// pixels are borrowed from the Java array for the length of one call. The VM finds the native
// methods by their exported names, built from package, class and method, so renaming a function or
// dropping extern "C" breaks its binding. JNI_OnLoad runs when the library is loaded and sets up
// the engine configuration and the jnihost bridge; JNI_OnUnload takes the bridge down.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    // Set before the bridge starts, because onLoad can already log through the engine while it
    // looks up classes.
    eng::setEngineConfig(platform::gameEngineConfig());
    jnihost::onLoad(vm);
    // The same version that currentEnv asks GetEnv for; a VM that does not support the returned
    // version refuses to load the library.
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM*, void*) {
    // Removes the back end and the cached class references; after it currentEnv returns null.
    jnihost::onUnload();
}

// ---- NativeUtils ----

JNIEXPORT void JNICALL Java_com_googleplay_services_NativeUtils_nativeLoadSavedGame(JNIEnv* env, jobject,
                                                                                    jstring data) {
    // A null jstring arrives as an empty string, as does one that cannot be read, so the receiver
    // cannot tell these from empty saved data.
    HostCallbacks::nativeLoadSavedGame(fromJavaString(env, data));
}

JNIEXPORT void JNICALL Java_com_googleplay_services_NativeUtils_nativeFBShareDialog(JNIEnv*, jobject,
                                                                                    jboolean success) {
    // jboolean is an 8-bit integer; comparing with JNI_FALSE makes any non-zero value true.
    HostCallbacks::nativeFBShareDialog(success != JNI_FALSE);
}

// ---- AdmobRewardedVideoListener ----

JNIEXPORT void JNICALL Java_com_googleplay_services_AdmobRewardedVideoListener_nativeRewarded(JNIEnv*,
                                                                                              jobject) {
    HostCallbacks::nativeRewarded();
}
JNIEXPORT void JNICALL
Java_com_googleplay_services_AdmobRewardedVideoListener_nativeRewardedVideoAdClosed(JNIEnv*, jobject) {
    HostCallbacks::nativeRewardedVideoAdClosed();
}
JNIEXPORT void JNICALL
Java_com_googleplay_services_AdmobRewardedVideoListener_nativeRewardedVideoAdFailedToLoad(JNIEnv*, jobject) {
    HostCallbacks::nativeRewardedVideoAdFailedToLoad();
}
JNIEXPORT void JNICALL
Java_com_googleplay_services_AdmobRewardedVideoListener_nativeRewardedVideoAdLoaded(JNIEnv*, jobject) {
    HostCallbacks::nativeRewardedVideoAdLoaded();
}
JNIEXPORT void JNICALL
Java_com_googleplay_services_AdmobRewardedVideoListener_nativeRewardedVideoAdOpened(JNIEnv*, jobject) {
    HostCallbacks::nativeRewardedVideoAdOpened();
}
JNIEXPORT void JNICALL
Java_com_googleplay_services_AdmobRewardedVideoListener_nativeRewardedVideoStarted(JNIEnv*, jobject) {
    HostCallbacks::nativeRewardedVideoStarted();
}
JNIEXPORT void JNICALL
Java_com_googleplay_services_AdmobRewardedVideoListener_nativeRewardedVideoAdLeftApplication(JNIEnv*,
                                                                                             jobject) {
    HostCallbacks::nativeRewardedVideoAdLeftApplication();
}

// ---- MultiGameListener ----

JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeSignInResult(JNIEnv*, jobject,
                                                                                         jboolean signedIn) {
    HostCallbacks::nativeSignInResult(signedIn != JNI_FALSE);
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeJoinedRoom(JNIEnv* env, jobject,
                                                                                       jstring roomId) {
    // The conversion copies the characters out, so nothing here holds on to roomId, a local
    // reference that ends when this method returns.
    HostCallbacks::nativeJoinedRoom(fromJavaString(env, roomId));
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeStartGame(JNIEnv* env, jobject,
                                                                                      jstring roomId) {
    HostCallbacks::nativeStartGame(fromJavaString(env, roomId));
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeCancelGame(JNIEnv*, jobject) {
    HostCallbacks::nativeCancelGame();
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativePeerLeft(JNIEnv* env, jobject,
                                                                                     jstring text) {
    HostCallbacks::nativePeerLeft(fromJavaString(env, text));
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeLeftRoom(JNIEnv* env, jobject,
                                                                                     jstring roomId) {
    HostCallbacks::nativeLeftRoom(fromJavaString(env, roomId));
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeStopGame(JNIEnv*, jobject) {
    HostCallbacks::nativeStopGame();
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeMessageReceived(JNIEnv* env,
                                                                                            jobject,
                                                                                            jstring message) {
    HostCallbacks::nativeMessageReceived(fromJavaString(env, message));
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeLoadUserName(
    JNIEnv* env, jobject, jboolean isThisPlayer, jstring name) {
    HostCallbacks::nativeLoadUserName(isThisPlayer != JNI_FALSE, fromJavaString(env, name));
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeLoadUserImage(
    JNIEnv* env, jobject, jboolean isThisPlayer, jintArray pixels, jint width, jint height) {
    // GetArrayLength must not be given a null array, so this test comes first.
    if (!pixels) {
        eng::log("cpp ##### MultiGameListener nativeLoadUserImage refused: no pixels");
        return;
    }
    // The length is in ints, not bytes: an array of 4096 ints gives 4096, though it holds 16384
    // bytes.
    jsize length = env->GetArrayLength(pixels);
    // Sizes are checked against the array before any element is touched.
    if (!HostCallbacks::acceptsPicture(length, width, height)) return;
    // The VM may pin the array or hand out a copy; either way the pointer is valid only until
    // ReleaseIntArrayElements below, so every path after a successful get must reach the release.
    jint* elements = env->GetIntArrayElements(pixels, nullptr);
    if (!elements) {
        // A failed get can leave an OutOfMemoryError pending; clearing it keeps it from being
        // thrown in the Java caller when this method returns.
        if (env->ExceptionCheck()) env->ExceptionClear();
        eng::log("cpp ##### MultiGameListener nativeLoadUserImage cannot read the pixels");
        return;
    }
    // jint is a 32-bit signed integer, so the cast only renames the element type. The receiver
    // must not keep the pointer, which dies with the release that follows.
    HostCallbacks::nativeLoadUserImage(isThisPlayer != JNI_FALSE, reinterpret_cast<const int32_t*>(elements),
                                       length, width, height);
    // Nothing was written: give the elements back without copying.
    env->ReleaseIntArrayElements(pixels, elements, JNI_ABORT);
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeInvitationReceived(
    JNIEnv* env, jobject, jstring invitationId, jstring name) {
    // The two conversions may run in either order; neither depends on the other, and
    // fromJavaString clears its own exception.
    HostCallbacks::nativeInvitationReceived(fromJavaString(env, invitationId), fromJavaString(env, name));
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeInvitationRemoved(
    JNIEnv* env, jobject, jstring invitationId) {
    HostCallbacks::nativeInvitationRemoved(fromJavaString(env, invitationId));
}
JNIEXPORT void JNICALL Java_com_googleplay_services_MultiGameListener_nativeRoomDisconnected(JNIEnv*,
                                                                                             jobject) {
    HostCallbacks::nativeRoomDisconnected();
}

}  // extern "C"
