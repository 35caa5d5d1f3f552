// JNI host back end. Every lookup and call checks for a pending exception,
// clears it and answers neutrally, so one failing host method never leaves the
// thread unusable for the next call. Local references live in a local frame
// per call, so attached native threads do not accumulate them.
#include "platform/jni/JniHost.h"

#include <map>
#include <mutex>

#include "engine/base/log.h"
#include "platform/jni/JniStrings.h"

namespace jnihost {

namespace {

// Carries host calls from C++ into static Java methods and keeps the VM state they need. onLoad
// stores the VM, caches the host classes and only then installs g_backend; onUnload undoes this in
// reverse. JniHostBackend::call gets the thread's JNIEnv from currentEnv, the class from findClass
// and the method id by name and signature, then converts the arguments, makes the call and stores
// the answer in result. The class cache is shared between threads and guarded by g_classMutex;
// g_vm is a plain pointer that onLoad must set before currentEnv can return anything.
JavaVM* g_vm = nullptr;
std::mutex g_classMutex;
std::map<std::string, jclass> g_classes;  // global references
JniHostBackend g_backend;

// The host classes, looked up while the library loads: only then does FindClass
// see the application's class loader from every thread's point of view.
const char* const kHostClasses[] = {
    "com/googleplay/services/NativeUtils",       "com/googleplay/services/AdmobHelper",
    "com/googleplay/services/MultiGameHelper",   "com/googleplay/services/AdmobRewardedVideoListener",
    "com/googleplay/services/MultiGameListener",
};

// Detaches a thread that this bridge attached, when the thread ends.
struct ThreadAttachment {
    // Stays false for threads the VM already knew, such as Java's own, which must not be detached
    // from here.
    bool attached = false;
    ~ThreadAttachment() {
        if (attached && g_vm) g_vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment t_attachment;

jclass lookupClass(JNIEnv* env, const std::string& className) {
    jclass local = env->FindClass(className.c_str());
    if (clearException(env, "FindClass", className) || !local) return nullptr;
    // FindClass gives a local reference, valid only in this thread and native call; the cache
    // needs a global one, which stays valid until DeleteGlobalRef.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    return global;
}

}  // namespace

void onLoad(JavaVM* vm) {
    g_vm = vm;
    JNIEnv* env = currentEnv();
    if (env) {
        std::lock_guard<std::mutex> lock(g_classMutex);
        for (const char* name : kHostClasses) {
            if (g_classes.count(name)) continue;
            if (jclass c = lookupClass(env, name)) g_classes[name] = c;
        }
    }
    HostCalls::setBackend(&g_backend);
}

void onUnload() {
    if (HostCalls::getBackend() == &g_backend) HostCalls::setBackend(nullptr);
    JNIEnv* env = currentEnv();
    std::lock_guard<std::mutex> lock(g_classMutex);
    if (env)
        for (auto& [name, cls] : g_classes) env->DeleteGlobalRef(cls);
    g_classes.clear();
    g_vm = nullptr;
}

JavaVM* javaVM() {
    return g_vm;
}

JNIEnv* currentEnv() {
    if (!g_vm) return nullptr;
    JNIEnv* env = nullptr;
    jint r = g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (r == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; another code, such as an unsupported
    // version, cannot.
    if (r != JNI_EDETACHED) return nullptr;
    if (g_vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        eng::log("cpp ##### JNI cannot attach the thread");
        return nullptr;
    }
    // Arms this thread's t_attachment destructor, since a thread that attached must detach before
    // it ends.
    t_attachment.attached = true;
    return env;
}

jclass findClass(JNIEnv* env, const std::string& className) {
    // The lock covers lookup and insert together, so two threads cannot both create a global
    // reference for one name and leak one.
    std::lock_guard<std::mutex> lock(g_classMutex);
    auto it = g_classes.find(className);
    if (it != g_classes.end()) return it->second;
    jclass c = lookupClass(env, className);
    if (c) g_classes[className] = c;
    return c;
}

bool clearException(JNIEnv* env, const char* step, const std::string& what) {
    if (!env->ExceptionCheck()) return false;
    jthrowable thrown = env->ExceptionOccurred();
    // Must come before the lookups below: few JNI functions may be called while an exception is
    // pending. The throwable was fetched first because clearing loses it.
    env->ExceptionClear();
    std::string description = "(no description)";
    if (thrown) {
        jclass cls = env->GetObjectClass(thrown);
        jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
        if (env->ExceptionCheck()) env->ExceptionClear();
        if (toString) {
            auto text = static_cast<jstring>(env->CallObjectMethod(thrown, toString));
            if (env->ExceptionCheck())
                env->ExceptionClear();
            else if (text)
                description = fromJavaString(env, text);
            if (text) env->DeleteLocalRef(text);
        }
        if (cls) env->DeleteLocalRef(cls);
        env->DeleteLocalRef(thrown);
    }
    eng::logPrint(eng::LogPriority::Error, "tarvolin", "cpp ##### JNI %s %s: %s", step, what.c_str(),
                  description.c_str());
    return true;
}

// False means no JNIEnv, class or method was found. Once the method is found the answer is true
// even if the call fails; a Java exception then resets result to its defaults.
bool JniHostBackend::call(const std::string& className, const std::string& method,
                          const std::string& signature, HostReturn ret, const std::vector<HostArg>& args,
                          HostResult& result) {
    JNIEnv* env = currentEnv();
    if (!env) return false;
    jclass cls = findClass(env, className);
    if (!cls) return false;
    jmethodID id = env->GetStaticMethodID(cls, method.c_str(), signature.c_str());
    // A missing method raises NoSuchMethodError: that is the "not found" answer,
    // not a failure worth its own line.
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (!id) return false;

    const std::string what = className + "." + method + signature;
    // Three arguments ask for room for 11 local references; the spare 8 leave space for the
    // returned string and what the error path creates.
    if (env->PushLocalFrame(static_cast<jint>(args.size()) + 8) != 0) {
        clearException(env, "PushLocalFrame", what);
        return true;
    }
    std::vector<jvalue> values(args.size());
    bool argsOk = true;
    for (size_t k = 0; k < args.size(); ++k) {
        const HostArg& a = args[k];
        switch (a.kind) {
            case HostArg::Kind::INT:
                values[k].i = static_cast<jint>(a.i);
                break;
            case HostArg::Kind::LONG:
                values[k].j = static_cast<jlong>(a.i);
                break;
            case HostArg::Kind::FLOAT:
                values[k].f = a.f;
                break;
            case HostArg::Kind::BOOL:
                values[k].z = a.b ? JNI_TRUE : JNI_FALSE;
                break;
            case HostArg::Kind::TEXT:
                values[k].l = newJavaString(env, a.text);
                // A failed conversion only sets the flag, since newJavaString has already cleared
                // the exception; the call is then skipped rather than made with a null text.
                if (!values[k].l) argsOk = false;
                break;
        }
    }
    if (!argsOk) {
        eng::logPrint(eng::LogPriority::Error, "tarvolin",
                      "cpp ##### JNI cannot make the text arguments of %s", what.c_str());
        env->PopLocalFrame(nullptr);
        return true;
    }
    const jvalue* argv = values.empty() ? nullptr : values.data();
    switch (ret) {
        case HostReturn::VOID:
            env->CallStaticVoidMethodA(cls, id, argv);
            break;
        case HostReturn::INT:
            result.i = env->CallStaticIntMethodA(cls, id, argv);
            break;
        case HostReturn::BOOL:
            result.b = env->CallStaticBooleanMethodA(cls, id, argv) != JNI_FALSE;
            break;
        case HostReturn::FLOAT:
            result.f = env->CallStaticFloatMethodA(cls, id, argv);
            break;
        case HostReturn::TEXT: {
            auto s = static_cast<jstring>(env->CallStaticObjectMethodA(cls, id, argv));
            // No string may be read while an exception is pending; it is left for clearException
            // below. A null return gives empty text.
            if (!env->ExceptionCheck()) result.text = fromJavaString(env, s);
            break;
        }
    }
    // The value a JNI call returns while an exception is pending means nothing, so the stored one
    // is dropped.
    if (clearException(env, "call", what)) result = HostResult();
    // Releases the argument strings and anything the call left behind.
    env->PopLocalFrame(nullptr);
    return true;
}

}  // namespace jnihost
