// Text between the game (UTF-8) and Java (UTF-16). Java strings are made from
// and read as UTF-16 code units, so characters outside the basic plane travel
// as surrogate pairs instead of the JVM's modified UTF-8.
#pragma once

#include <jni.h>

#include <string>
#include <vector>

namespace jnihost {

// Invalid UTF-8 becomes U+FFFD.
std::u16string utf8ToUtf16(const std::string& text);
// Unpaired surrogates become U+FFFD.
std::string utf16ToUtf8(const char16_t* units, size_t count);

// A new local reference, or null (with no exception pending) when the JVM
// cannot make it.
jstring newJavaString(JNIEnv* env, const std::string& text);
// The empty text for null.
std::string fromJavaString(JNIEnv* env, jstring s);

}  // namespace jnihost
