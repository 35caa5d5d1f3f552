// Starts the test process's JVM (one per process, with -Xcheck:jni), makes the
// fixtures' own class loader and has the fixture NativeUtils load a bridge
// library, as the host's application classes do.
#pragma once

#include <jni.h>

#include <string>

namespace jnitest {

struct Jvm {
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;  // of the starting thread
    jclass boot = nullptr;  // global reference to tarvolin.jnitest.Boot
};

// False, with the reason, when the JVM does not start or the library does
// not load (the Java exception is described on stderr).
inline bool startJvm(const char* library, Jvm& out, std::string& error) {
    std::string classPath = std::string("-Djava.class.path=") + JNI_TEST_BOOT_JAR;
    JavaVMOption options[2];
    options[0].optionString = const_cast<char*>(classPath.c_str());
    options[1].optionString = const_cast<char*>("-Xcheck:jni");
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = 2;
    args.options = options;
    args.ignoreUnrecognized = JNI_FALSE;
    if (JNI_CreateJavaVM(&out.vm, reinterpret_cast<void**>(&out.env), &args) != JNI_OK) {
        error = "the JVM does not start";
        return false;
    }
    JNIEnv* env = out.env;
    jclass boot = env->FindClass("tarvolin/jnitest/Boot");
    if (!boot) {
        error = "no Boot class";
        return false;
    }
    out.boot = static_cast<jclass>(env->NewGlobalRef(boot));
    jmethodID start = env->GetStaticMethodID(out.boot, "start", "(Ljava/lang/String;Ljava/lang/String;)V");
    jstring jar = env->NewStringUTF(JNI_TEST_FIXTURES_JAR);
    jstring lib = env->NewStringUTF(library);
    env->CallStaticVoidMethod(out.boot, start, jar, lib);
    env->DeleteLocalRef(jar);
    env->DeleteLocalRef(lib);
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        error = std::string("the fixtures could not load ") + library;
        return false;
    }
    return true;
}

// A fixture class, through the fixtures' own class loader (a local reference).
inline jclass fixtureClass(const Jvm& jvm, const char* dottedName) {
    jmethodID find = jvm.env->GetStaticMethodID(jvm.boot, "find", "(Ljava/lang/String;)Ljava/lang/Class;");
    jstring name = jvm.env->NewStringUTF(dottedName);
    auto c = static_cast<jclass>(jvm.env->CallStaticObjectMethod(jvm.boot, find, name));
    jvm.env->DeleteLocalRef(name);
    return c;
}

}  // namespace jnitest
