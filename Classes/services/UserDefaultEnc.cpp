#include "services/UserDefaultEnc.h"

#include <array>
#include <cstdio>

#include "services/EngineSeams.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

UserDefaultEnc*& instanceSlot() {
    static UserDefaultEnc* instance = nullptr;
    return instance;
}
}  // namespace

UserDefaultEnc* UserDefaultEnc::getInstance() {
    UserDefaultEnc*& slot = instanceSlot();
    if (!slot) slot = new UserDefaultEnc();
    return slot;
}

void UserDefaultEnc::resetForTests() {
    getInstance()->stringMap.clear();
    getInstance()->unstored.clear();
}

std::string UserDefaultEnc::getStringForKey(const std::string& key, const std::string& defaultValue) {
    auto it = stringMap.find(key);
    if (it == stringMap.end()) {
        std::string device = eng::UserDefault::getInstance()->getStringForKey(key.c_str(), "");
        it = stringMap.emplace(key, decrypteData(device)).first;
    }
    // The default is not cached, so callers may pass different defaults for the same absent key.
    return it->second.empty() ? defaultValue : it->second;
}

void UserDefaultEnc::setStringForKey(const std::string& key, const std::string& value) {
    stringMap[key] = value;
    // A value that the device already holds is no change.
    if (decrypteData(getStoredText(key)) == value)
        unstored.erase(key);
    else
        unstored.insert(key);
}

bool UserDefaultEnc::getBoolForKey(const std::string& key, bool defaultValue) {
    std::string v = getStringForKey(key, "");
    // The empty case has to be settled first, because to_bool("") is true.
    return v.empty() ? defaultValue : to_bool(v);
}

void UserDefaultEnc::setBoolForKey(const std::string& key, bool value) {
    eng::log("cpp UserDefaultEnc setBoolForKey %s %d", key.c_str(), value ? 1 : 0);
    char buf[8];
    snprintf(buf, sizeof buf, "%i", value ? 1 : 0);
    setStringForKey(key, buf);
}

bool UserDefaultEnc::writeToDevice(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::vector<std::pair<std::string, std::string>> stored;
    stored.reserve(entries.size());
    // Encoding happens on this copy, so the cache keeps the clear text.
    for (const auto& [key, value] : entries) stored.emplace_back(key, encrypteData(value));
    // One replacement of the device file for the whole batch: a process
    // killed while saving leaves the old or the new values of every key,
    // never a mix of two saves.
    if (eng::UserDefault::getInstance()->setStringsForKeys(stored)) return true;
    if (entries.size() == 1)
        eng::log("cpp ##### UserDefaultEnc could not write %s to the device", entries.front().first.c_str());
    else
        eng::log("cpp ##### UserDefaultEnc could not write the %zu cached keys to the device", entries.size());
    return false;
}

bool UserDefaultEnc::storingKey(const std::string& key) {
    auto it = stringMap.find(key);
    if (it == stringMap.end()) return true;
    if (!writeToDevice({{it->first, it->second}})) return false;
    unstored.erase(key);
    return true;
}

bool UserDefaultEnc::storingAllStringMap() {
    if (!writeToDevice({stringMap.begin(), stringMap.end()})) return false;
    unstored.clear();
    return true;
}

// Bypasses the cache: a value that was set but not yet stored does not show here.
std::string UserDefaultEnc::getStoredText(const std::string& key) {
    return eng::UserDefault::getInstance()->getStringForKey(key.c_str(), "");
}

// Exactly "0" is false; any other text, "00" included, is true.
bool UserDefaultEnc::to_bool(const std::string& text) {
    return text != "0";
}

// Fixes the stored form; decrypteData has to stay its exact inverse, or values already on the
// device become unreadable.
std::string UserDefaultEnc::encrypteData(const std::string& text) {
    return base64_encode(text);
}

std::string UserDefaultEnc::decrypteData(const std::string& text) {
    return base64_decode(text);
}

std::string UserDefaultEnc::base64_encode(const std::string& bytes) {
    std::string out;
    // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The uint8_t casts keep bytes above 127 from being sign-extended into the neighbouring
        // bits.
        uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                     uint32_t(uint8_t(bytes[i + 2]));
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    size_t rest = bytes.size() - i;
    // One byte fills two characters, the second padded with zero bits: "1" is 0x31, giving indices
    // 12 and 16, so "MQ==".
    if (rest == 1) {
        uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Collects 6 bits per character and emits a byte once 8 are there. For "MQ==", 12 and 16 make 784
// with 12 bits; 784 >> 4 is 49, the character "1", and the "=" ends the loop with 4 bits left
// over.
std::string UserDefaultEnc::base64_decode(const std::string& text) {
    static const auto table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        for (int i = 0; i < 64; ++i) t[uint8_t(kAlphabet[i])] = i;
        return t;
    }();
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char ch : text) {
        int v = table[ch];
        if (v < 0) break;
        // Old bits may run off the top of acc; at most 12 are pending at a time, so none that are
        // still needed get lost.
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// The length is not checked: "MQ" passes like "MQ==", and so does empty text, while "MQ=a" fails.
bool UserDefaultEnc::isCompleteBase64(const std::string& text) {
    size_t end = text.find_first_not_of(kAlphabet);
    return end == std::string::npos || text.find_first_not_of('=', end) == std::string::npos;
}
