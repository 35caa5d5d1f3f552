// Static calls of a host class's static method, by method name, class name (in
// slash form) and a fixed Java signature per argument list. The calls go to a
// back end chosen at run time (JNI on a phone, the desktop stand-in host, a
// recording fake in tests); without one, every call answers neutrally.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One argument of a host call, tagged with its Java type.
struct HostArg {
    enum class Kind { INT, FLOAT, BOOL, LONG, TEXT };
    Kind kind = Kind::INT;
    int64_t i = 0;  // INT and LONG
    float f = 0;
    bool b = false;
    std::string text;

    static HostArg ofInt(int32_t v);
    static HostArg ofFloat(float v);
    static HostArg ofBool(bool v);
    static HostArg ofLong(int64_t v);
    static HostArg ofText(std::string v);
    bool operator==(const HostArg& o) const;
};

enum class HostReturn { VOID, INT, BOOL, FLOAT, TEXT };

// The answer of a host call; fields other than the asked-for kind stay neutral.
struct HostResult {
    int32_t i = 0;
    bool b = false;
    float f = 0;
    std::string text;
};

// A back end answers host calls. call() is made on the frame thread; it
// returns false when the class or method does not exist (the result is then
// left neutral). A failure inside an existing method is the back end's to log;
// the result stays neutral and call() returns true.
class HostBackend {
public:
    virtual ~HostBackend() = default;
    virtual bool call(const std::string& className, const std::string& method, const std::string& signature,
                      HostReturn ret, const std::vector<HostArg>& args, HostResult& result) = 0;
};

class HostCalls {
public:
    // Not owned; null restores the neutral answers. Safe from any thread.
    static void setBackend(HostBackend* backend);
    static HostBackend* getBackend();

    static void jniCommonVoidCall(const char* method, const char* classPath);
    static void jniCommonVoidCall(const char* method, const char* classPath, int value);
    static void jniCommonVoidCall(const char* method, const char* classPath, unsigned int value);
    static void jniCommonVoidCall(const char* method, const char* classPath, float value);
    static void jniCommonVoidCall(const char* method, const char* classPath, const std::string& text);
    static void jniCommonVoidCall(const char* method, const char* classPath, const std::string& text1,
                                  const std::string& text2);
    // Without this, a second text given as a literal would pick the bool overload.
    static void jniCommonVoidCall(const char* method, const char* classPath, const std::string& text1,
                                  const char* text2) {
        jniCommonVoidCall(method, classPath, text1, std::string(text2 ? text2 : ""));
    }
    static void jniCommonVoidCall(const char* method, const char* classPath, const std::string& text,
                                  bool flag);
    static void jniCommonVoidCall(const char* method, const char* classPath, const std::string& text,
                                  int64_t value);
    static void jniCommonVoidCall(const char* method, const char* classPath, const std::string& text,
                                  int value);
    static void jniCommonVoidCall(const char* method, const char* classPath, const std::string& text1,
                                  const std::string& text2, const std::string& text3);
    static void jniCommonVoidCall(const char* method, const char* classPath, const std::string& text1,
                                  const std::string& text2, const std::string& text3, bool flag);
    static void jniCommonVoidCall(const char* method, const char* classPath, const std::string& text1,
                                  const std::string& text2, const std::string& text3,
                                  const std::string& text4, int64_t value);

    static int jniCommonIntCall(const char* method, const char* classPath, const std::string& text);
    static int jniCommonIntCall(const char* method, const char* classPath, const std::string& text,
                                bool flag);

    static bool jniCommonBoolCall(const char* method, const char* classPath);
    static bool jniCommonBoolCall(const char* method, const char* classPath, unsigned int value);

    static float jniCommonFloatCall(const char* method, const char* classPath);

    static std::string jniCommonVoidCallReturnString(const char* method, const char* classPath);

private:
    static HostResult invoke(const char* method, const char* classPath, const char* signature, HostReturn ret,
                             std::vector<HostArg> args);
};
