// The game's settings store: an in-memory cache of text values by key that
// every read and write goes through. Values reach the device (the engine's
// key-value store, each value as standard Base64, keys in clear) only when
// storingKey or storingAllStringMap is called. Frame thread only.
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class UserDefaultEnc {
public:
    static UserDefaultEnc* getInstance();

    // Cached value; a cache miss reads and decodes the device value and
    // caches it (also when empty). An empty value yields the default.
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    // Sets the cached value only.
    void setStringForKey(const std::string& key, const std::string& value);
    bool getBoolForKey(const std::string& key, bool defaultValue);
    void setBoolForKey(const std::string& key, bool value);

    // Writes one cached key to the device; a key not in the cache writes
    // nothing. False (and a log line) when the device refused the write.
    bool storingKey(const std::string& key);
    // Writes every cached entry, in key order, as one replacement of the
    // device file. False when the write failed.
    bool storingAllStringMap();
    // True while the cache holds a value that the device lacks: a key set
    // to something other than what the device holds, and not written since
    // (also when its write failed). Reading never makes a change.
    bool hasUnstoredChanges() const { return !unstored.empty(); }
    // The key's text as the device holds it (Base64, not decoded, not
    // cached); "" when the device has none.
    static std::string getStoredText(const std::string& key);

    static bool to_bool(const std::string& text);
    static std::string encrypteData(const std::string& text);
    static std::string decrypteData(const std::string& text);
    static std::string base64_encode(const std::string& bytes);
    // Lenient: stops at the first character outside the alphabet ("=" too)
    // and drops leftover bits.
    static std::string base64_decode(const std::string& text);
    // True when base64_decode takes the text whole: every character is in
    // the alphabet, up to "=" padding at the end.
    static bool isCompleteBase64(const std::string& text);

    // Forgets the cache, as a new process would start (tests).
    static void resetForTests();

private:
    UserDefaultEnc() = default;
    bool writeToDevice(const std::vector<std::pair<std::string, std::string>>& entries);

    std::map<std::string, std::string> stringMap;
    // Keys whose cached value has not reached the device.
    std::set<std::string> unstored;
};
