// UTF-8 <-> UTF-16 conversion for the JNI bridge.
#include "platform/jni/JniStrings.h"

namespace jnihost {

namespace {
// Converts text both ways between UTF-8 and UTF-16 and moves it across JNI. newJavaString and
// fromJavaString wrap utf8ToUtf16 and utf16ToUtf8, using UTF-16 calls because JNI's own UTF
// functions use a modified UTF-8 that encodes NUL and characters above U+FFFF differently.
// Malformed input does not fail a conversion: the bad part becomes U+FFFD.
constexpr char32_t kReplacement = 0xFFFD;

// The lead byte's high bits tell the length, and each later byte carries six bits: U+20AC becomes
// E2 82 AC.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        unsigned char c = s[i];
        char32_t cp;
        size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            len = 4;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text fails here, before any byte past it is read.
        bool ok = i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past the last plane are refused.
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below kMin[2] = 0x80, so it is refused as overlong.
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            // Only one byte is skipped, so decoding resumes at the next one and a valid character
            // after a broken lead survives; C0 80 gives two U+FFFD.
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string utf16ToUtf8(const char16_t* units, size_t count) {
    std::string out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // Consumes the second half too: D83D DE00 gives back U+1F600. An unpaired half falls
            // to the next branch.
            char32_t lo = units[++i];
            appendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00));
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            appendUtf8(out, kReplacement);
        } else {
            appendUtf8(out, u);
        }
    }
    return out;
}

jstring newJavaString(JNIEnv* env, const std::string& text) {
    std::u16string units = utf8ToUtf16(text);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    jstring s =
        env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
    // The exception is cleared here, so null is the caller's only sign of failure.
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return nullptr;
    }
    return s;
}

std::string fromJavaString(JNIEnv* env, jstring s) {
    // JNI string functions must not be given null, so it becomes empty text here.
    if (!s) return std::string();
    jsize len = env->GetStringLength(s);
    std::vector<jchar> units(static_cast<size_t>(len));
    if (len > 0) env->GetStringRegion(s, 0, len, units.data());
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return std::string();
    }
    return utf16ToUtf8(reinterpret_cast<const char16_t*>(units.data()), units.size());
}

}  // namespace jnihost
