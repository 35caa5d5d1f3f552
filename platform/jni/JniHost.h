// The JNI host back end: the JavaVM, a JNIEnv per thread (native threads are
// attached on first use and detached when they end), the host's classes cached
// at load time, and host calls made through them.
#pragma once

#include <jni.h>

#include <string>

#include "services/host/HostCalls.h"

namespace jnihost {

// Remembers the VM, caches the host's classes through the loader that is
// loading the library, and makes this back end the host-call back end.
void onLoad(JavaVM* vm);
void onUnload();

JavaVM* javaVM();
// The calling thread's JNIEnv, attaching the thread when needed; null without
// a VM or when attaching fails.
JNIEnv* currentEnv();

// A global reference to the class (slash form): cached at load, else looked up
// now (and cached); null, with no exception pending, when there is none.
jclass findClass(JNIEnv* env, const std::string& className);

// Clears a pending exception and logs it with the step that raised it; true
// when there was one.
bool clearException(JNIEnv* env, const char* step, const std::string& what);

class JniHostBackend : public HostBackend {
public:
    bool call(const std::string& className, const std::string& method, const std::string& signature,
              HostReturn ret, const std::vector<HostArg>& args, HostResult& result) override;
};

}  // namespace jnihost
