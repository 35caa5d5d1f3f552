// The host-call seam: every overload names its fixed Java signature and hands
// the call to the current back end.
#include "services/host/HostCalls.h"

#include <atomic>

#include "engine/base/log.h"

namespace {
// Translates typed C++ calls into one generic call on the current back end. Each overload pairs a
// fixed signature string with a list of tagged arguments in the same order, and invoke passes both
// on and returns a result struct from which the answering overloads take the one field they asked
// for. The back-end pointer is the only shared state; it is atomic, so it can be replaced while
// other threads read it, but its owner must keep the object alive until calls already using it
// have finished.
std::atomic<HostBackend*> g_backend{nullptr};
}

HostArg HostArg::ofInt(int32_t v) {
    HostArg a;
    a.kind = Kind::INT;
    a.i = v;
    return a;
}
HostArg HostArg::ofFloat(float v) {
    HostArg a;
    a.kind = Kind::FLOAT;
    a.f = v;
    return a;
}
HostArg HostArg::ofBool(bool v) {
    HostArg a;
    a.kind = Kind::BOOL;
    a.b = v;
    return a;
}
// Shares the 64-bit field i with ofInt; only the kind tells the two apart.
HostArg HostArg::ofLong(int64_t v) {
    HostArg a;
    a.kind = Kind::LONG;
    a.i = v;
    return a;
}
HostArg HostArg::ofText(std::string v) {
    HostArg a;
    a.kind = Kind::TEXT;
    a.text = std::move(v);
    return a;
}

// Compares the kind and then just the field that kind uses. ofInt(5) and ofLong(5) are therefore
// unequal, although both hold 5 in i.
bool HostArg::operator==(const HostArg& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
        case Kind::INT:
        case Kind::LONG:
            return i == o.i;
        case Kind::FLOAT:
            // Exact comparison: two NaN arguments are unequal, and 0.0f equals -0.0f.
            return f == o.f;
        case Kind::BOOL:
            return b == o.b;
        case Kind::TEXT:
            return text == o.text;
    }
    // Reached only if kind holds a value outside the enumerators, since each case above returns.
    return false;
}

void HostCalls::setBackend(HostBackend* backend) {
    g_backend.store(backend);
}
HostBackend* HostCalls::getBackend() {
    return g_backend.load();
}

// The one path to the back end. signature must not be null, as it becomes a std::string; the
// overloads pass literals. A null method or class path is replaced by an empty text.
HostResult HostCalls::invoke(const char* method, const char* classPath, const char* signature, HostReturn ret,
                             std::vector<HostArg> args) {
    HostResult result;
    // Loaded once, so the null test and the call use the same pointer even if setBackend runs in
    // between.
    HostBackend* backend = g_backend.load();
    bool found = backend && backend->call(classPath ? classPath : "", method ? method : "", signature, ret,
                                          args, result);
    // Covers both a missing back end and a call() that returned false, so the log line alone does
    // not tell which it was.
    if (!found) {
        eng::logPrint(eng::LogPriority::Error, "tarvolin", "cpp ##### HostCalls method not found: %s.%s %s",
                      classPath ? classPath : "", method ? method : "", signature);
        // A fresh result rather than the local one, so anything the back end wrote before
        // returning false is discarded.
        return HostResult();
    }
    return result;
}

// ---- void calls ----

void HostCalls::jniCommonVoidCall(const char* method, const char* classPath) {
    invoke(method, classPath, "()V", HostReturn::VOID, {});
}
// A lone bool argument also lands here, by promotion to int, and so asks for (I)V and not (Z)V.
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, int value) {
    invoke(method, classPath, "(I)V", HostReturn::VOID, {HostArg::ofInt(value)});
}
// For example, 4294967295 arrives in Java as -1.
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, unsigned int value) {
    // Java has no unsigned int: the bits travel as a Java int.
    invoke(method, classPath, "(I)V", HostReturn::VOID, {HostArg::ofInt(static_cast<int32_t>(value))});
}
// A double such as 1.5 does not compile, being ambiguous between the int, unsigned and float
// overloads; pass 1.5f.
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, float value) {
    invoke(method, classPath, "(F)V", HostReturn::VOID, {HostArg::ofFloat(value)});
}
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, const std::string& text) {
    invoke(method, classPath, "(Ljava/lang/String;)V", HostReturn::VOID, {HostArg::ofText(text)});
}
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, const std::string& text1,
                                  const std::string& text2) {
    invoke(method, classPath, "(Ljava/lang/String;Ljava/lang/String;)V", HostReturn::VOID,
           {HostArg::ofText(text1), HostArg::ofText(text2)});
}
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, const std::string& text,
                                  bool flag) {
    invoke(method, classPath, "(Ljava/lang/String;Z)V", HostReturn::VOID,
           {HostArg::ofText(text), HostArg::ofBool(flag)});
}
// The C++ type of value picks the Java method: an int64_t asks for a long parameter (J), an int
// for an int one (I) through the next overload. JNI matches signatures exactly, so changing a
// caller's variable type can make the lookup fail.
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, const std::string& text,
                                  int64_t value) {
    invoke(method, classPath, "(Ljava/lang/String;J)V", HostReturn::VOID,
           {HostArg::ofText(text), HostArg::ofLong(value)});
}
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, const std::string& text,
                                  int value) {
    invoke(method, classPath, "(Ljava/lang/String;I)V", HostReturn::VOID,
           {HostArg::ofText(text), HostArg::ofInt(value)});
}
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, const std::string& text1,
                                  const std::string& text2, const std::string& text3) {
    invoke(method, classPath, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", HostReturn::VOID,
           {HostArg::ofText(text1), HostArg::ofText(text2), HostArg::ofText(text3)});
}
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, const std::string& text1,
                                  const std::string& text2, const std::string& text3, bool flag) {
    invoke(method, classPath, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Z)V", HostReturn::VOID,
           {HostArg::ofText(text1), HostArg::ofText(text2), HostArg::ofText(text3), HostArg::ofBool(flag)});
}
void HostCalls::jniCommonVoidCall(const char* method, const char* classPath, const std::string& text1,
                                  const std::string& text2, const std::string& text3,
                                  const std::string& text4, int64_t value) {
    // The signature and the argument list must be changed together: four strings, then J for the
    // long.
    invoke(method, classPath, "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;J)V",
           HostReturn::VOID,
           {HostArg::ofText(text1), HostArg::ofText(text2), HostArg::ofText(text3), HostArg::ofText(text4),
            HostArg::ofLong(value)});
}

// ---- calls with an answer ----

int HostCalls::jniCommonIntCall(const char* method, const char* classPath, const std::string& text) {
    // 0 is both the neutral answer and a possible real one, so callers cannot tell a failed call
    // from a host that returned 0.
    return invoke(method, classPath, "(Ljava/lang/String;)I", HostReturn::INT, {HostArg::ofText(text)}).i;
}
int HostCalls::jniCommonIntCall(const char* method, const char* classPath, const std::string& text,
                                bool flag) {
    return invoke(method, classPath, "(Ljava/lang/String;Z)I", HostReturn::INT,
                  {HostArg::ofText(text), HostArg::ofBool(flag)})
        .i;
}
bool HostCalls::jniCommonBoolCall(const char* method, const char* classPath) {
    // False also stands for a missing back end or method, so a caller reads "no" when nothing
    // could be asked.
    return invoke(method, classPath, "()Z", HostReturn::BOOL, {}).b;
}
bool HostCalls::jniCommonBoolCall(const char* method, const char* classPath, unsigned int value) {
    return invoke(method, classPath, "(I)Z", HostReturn::BOOL, {HostArg::ofInt(static_cast<int32_t>(value))})
        .b;
}
float HostCalls::jniCommonFloatCall(const char* method, const char* classPath) {
    return invoke(method, classPath, "()F", HostReturn::FLOAT, {}).f;
}
// Despite the name, this asks for a string. An empty text is returned when the call finds no
// method.
std::string HostCalls::jniCommonVoidCallReturnString(const char* method, const char* classPath) {
    return invoke(method, classPath, "()Ljava/lang/String;", HostReturn::TEXT, {}).text;
}
