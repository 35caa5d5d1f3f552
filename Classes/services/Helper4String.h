// Small text helpers shared by every screen: file names from paths,
// replacing, case changes and splitting at a delimiter.
#pragma once

#include <string>
#include <vector>

class Helper4String {
public:
    // Everything after the last "/" (the whole text when there is none).
    static std::string getFileNameFromPath(const std::string& path);
    // Every occurrence replaced; the scan continues behind each replacement.
    static std::string replaceString(const std::string& text, const std::string& search,
                                     const std::string& replacement);
    // Mode 1: ASCII upper case; any other mode: lower case.
    static std::string upcaseOrLowcaseString(const std::string& text, int mode);
    static bool isStringContain(const std::string& text, const std::string& part);
    // The integer through a stream in the environment's default locale.
    static std::string FormatWithCommas(long long value);
    // Empty text: no piece. Otherwise every piece before a delimiter, then
    // the rest after the last delimiter (also when it is empty).
    static std::vector<std::string> splitString(const std::string& text, const std::string& delimiter);
};
