// Body of the fuzz target for the JNI bridge's text conversions (UTF-8 in
// the game, UTF-16 units in Java), shared by the libFuzzer executable and
// the test that replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/jni/JniStrings.h"

namespace fuzzing {

// Whether text is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
inline bool isUtf8(const std::string& text) {
    size_t i = 0, n = text.size();
    while (i < n) {
        auto b = static_cast<unsigned char>(text[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (len == 0 || i + len > n) return false;
        uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        for (size_t k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(text[i + k]);
            if ((c >> 6) != 2) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += len;
    }
    return true;
}

// The bytes as UTF-8 text and as UTF-16 units: every conversion gives
// well-formed text that converts back unchanged, well-formed input comes
// back as it was, and only unpaired surrogates are replaced.
inline bool jniStrings(const uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::u16string units = jnihost::utf8ToUtf16(text);
    std::string back = jnihost::utf16ToUtf8(units.data(), units.size());
    if (!isUtf8(back) || jnihost::utf8ToUtf16(back) != units) return false;
    if (isUtf8(text) && back != text) return false;

    std::u16string raw(size / 2, u'\0');
    if (!raw.empty()) std::memcpy(raw.data(), data, raw.size() * 2);
    std::string fromRaw = jnihost::utf16ToUtf8(raw.data(), raw.size());
    std::u16string again = jnihost::utf8ToUtf16(fromRaw);
    if (!isUtf8(fromRaw) || again.size() != raw.size()) return false;
    for (size_t i = 0; i < raw.size(); ++i) {
        bool high = raw[i] >= 0xD800 && raw[i] <= 0xDBFF, low = raw[i] >= 0xDC00 && raw[i] <= 0xDFFF;
        bool paired = (high && i + 1 < raw.size() && raw[i + 1] >= 0xDC00 && raw[i + 1] <= 0xDFFF) ||
                      (low && i > 0 && raw[i - 1] >= 0xD800 && raw[i - 1] <= 0xDBFF);
        if (again[i] != raw[i] && !((high || low) && !paired && again[i] == 0xFFFD)) return false;
    }
    return true;
}

}  // namespace fuzzing
