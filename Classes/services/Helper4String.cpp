/*
 * Stateless text helpers that leave their input alone and return new values. They work on bytes,
 * not characters, so case changes touch only ASCII letters and UTF-8 sequences pass through
 * unchanged.
 */
#include "services/Helper4String.h"

#include <locale>
#include <sstream>

std::string Helper4String::getFileNameFromPath(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Helper4String::replaceString(const std::string& text, const std::string& search,
                                         const std::string& replacement) {
    // An empty search text matches at every position, so the loop below would never end.
    if (search.empty()) return text;
    std::string out = text;
    size_t pos = 0;
    while ((pos = out.find(search, pos)) != std::string::npos) {
        out.replace(pos, search.size(), replacement);
        // Skipping the inserted text keeps it from being searched again: replacing "a" with "aa"
        // in "aba" gives "aabaa" and stops.
        pos += replacement.size();
    }
    return out;
}

std::string Helper4String::upcaseOrLowcaseString(const std::string& text, int mode) {
    std::string out = text;
    for (char& ch : out) {
        if (mode == 1) {
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        } else if (ch >= 'A' && ch <= 'Z') {
            ch = static_cast<char>(ch - 'A' + 'a');
        }
    }
    return out;
}

bool Helper4String::isStringContain(const std::string& text, const std::string& part) {
    // An empty part counts as contained in any text.
    return text.find(part) != std::string::npos;
}

std::string Helper4String::FormatWithCommas(long long value) {
    std::ostringstream ss;
    // The environment's default locale decides the digit grouping; a locale
    // name the C library does not know falls back to the classic one.
    try {
        // Throws when the locale name is unknown. With US English grouping 1234567 becomes
        // 1,234,567; the classic locale leaves it ungrouped.
        ss.imbue(std::locale(""));
    } catch (...) {
        ss.imbue(std::locale::classic());
    }
    ss << std::fixed << value;
    return ss.str();
}

std::vector<std::string> Helper4String::splitString(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> pieces;
    if (text.empty()) return pieces;
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    size_t start = 0, pos;
    while ((pos = text.find(delimiter, start)) != std::string::npos) {
        pieces.push_back(text.substr(start, pos - start));
        start = pos + delimiter.size();
    }
    // Keeps empty pieces: "a,,b," split at "," gives "a", "", "b" and "".
    pieces.push_back(text.substr(start));
    return pieces;
}
