// The shipped libtarvolin.so in a real JVM of its own process: it loads
// through the fixtures' class loader (JNI_OnLoad runs), the JVM binds its
// native methods by name, and the host's glue finds the start-up entry.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <string>

#include "jvm_boot.h"

TEST(JniShipped, TheHostBindsTheNativesAndFindsTheStartUpEntry) {
    jnitest::Jvm jvm;
    std::string error;
    ASSERT_TRUE(jnitest::startJvm(JNI_SHIPPED_LIBRARY, jvm, error)) << error;
    JNIEnv* env = jvm.env;
    jstring room = env->NewStringUTF("room-1");
    struct Call {
        const char* cls;
        const char* method;
        const char* signature;
        jvalue arg;
    } calls[] = {
        {"com.googleplay.services.NativeUtils", "nativeFBShareDialog", "(Z)V", {.z = JNI_FALSE}},
        {"com.googleplay.services.AdmobRewardedVideoListener", "nativeRewardedVideoAdLoaded", "()V", {}},
        {"com.googleplay.services.MultiGameListener", "nativeSignInResult", "(Z)V", {.z = JNI_TRUE}},
        {"com.googleplay.services.MultiGameListener",
         "nativeJoinedRoom",
         "(Ljava/lang/String;)V",
         {.l = room}},
    };
    for (const Call& c : calls) {
        jclass cls = jnitest::fixtureClass(jvm, c.cls);
        ASSERT_NE(cls, nullptr) << c.cls;
        jmethodID m = env->GetStaticMethodID(cls, c.method, c.signature);
        ASSERT_NE(m, nullptr) << c.method;
        env->CallStaticVoidMethodA(cls, m, &c.arg);
        // An unexported native shows as an UnsatisfiedLinkError here.
        if (env->ExceptionCheck()) {
            env->ExceptionDescribe();
            env->ExceptionClear();
            ADD_FAILURE() << c.method << " is not bound";
        }
        env->DeleteLocalRef(cls);
    }
    env->DeleteLocalRef(room);

    void* library = dlopen(JNI_SHIPPED_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr) << "the JVM has loaded the library";
    EXPECT_NE(dlsym(library, "tarvolin_android_app_init"), nullptr);
    EXPECT_NE(dlsym(library, "JNI_OnLoad"), nullptr);
    EXPECT_EQ(dlsym(library, "_Z20gameApplicationStartv"), nullptr) << "the game's own functions stay inside";
    dlclose(library);
}
