// UserDefault: the settings.json store, read once per writable folder and
// rewritten atomically on every change.
#include "engine/platform/user_default.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <exception>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace eng {
namespace {

// Keeps string settings in a map that mirrors one JSON file. Each public access that needs the
// values takes the mutex and calls ensureLoadedLocked, which reads the file on first use or when
// the path has changed. Setters and deletes alter the map and write the whole file through
// writeLocked; if that fails, dirty_ stays set and a later change or flush tries again. Functions
// ending in Locked expect the caller to hold mutex_.
constexpr const char* kFileName = "settings.json";
// 64 * 1024 * 1024 is 67108864 bytes; a larger file is set aside without being read into memory.
constexpr size_t kMaxStoreBytes = 64u * 1024 * 1024;

}  // namespace

UserDefault* UserDefault::getInstance() {
    static UserDefault* instance = new UserDefault();  // never destroyed
    return instance;
}

std::string UserDefault::getFilePath() {
    return FileUtils::getInstance()->getWritablePath() + kFileName;
}

// Drops the values without writing them; the next access loads the file again.
void UserDefault::resetForTests() {
    UserDefault* self = getInstance();
    std::lock_guard<std::mutex> lock(self->mutex_);
    self->loaded_ = false;
    self->dirty_ = false;
    self->values_.clear();
    self->path_.clear();
}

void UserDefault::ensureLoadedLocked() {
    std::string path = getFilePath();
    if (loaded_ && path == path_) return;
    // loadLocked works on path_, so it must be set first. Loading also clears the values and
    // dirty_, so nothing held for a previous path is carried into the new one.
    path_ = path;
    loadLocked();
    // Set even when the file was missing or damaged, so the load is not repeated on each access.
    loaded_ = true;
}

// With keptText a copy of that text is stored and the file stays in place; with null the file
// itself is moved away.
void UserDefault::setAsideLocked(const std::string* keptText, const char* why) {
    auto* fu = FileUtils::getInstance();
    std::string prefix = path_ + ".damaged-";
    std::string aside =
        keptText ? fu->keepDamagedCopy(*keptText, prefix, "") : fu->moveDamagedFileAside(path_, prefix, "");
    if (!aside.empty()) {
        logPrint(LogPriority::Warn, "UserDefault", "settings store %s is damaged (%s); kept aside as %s",
                 path_.c_str(), why, aside.c_str());
    } else {
        logPrint(LogPriority::Error, "UserDefault",
                 "settings store %s is damaged (%s) and could not be set aside", path_.c_str(), why);
    }
}

void UserDefault::loadLocked() {
    values_.clear();
    dirty_ = false;
    auto* fu = FileUtils::getInstance();
    fu->removeStaleTemporaries(path_);
    struct stat st {};
    // A file that cannot be examined, such as one not yet created, simply gives an empty store,
    // without a log line.
    if (::stat(path_.c_str(), &st) != 0) return;
    if (static_cast<unsigned long long>(st.st_size) > kMaxStoreBytes) {
        setAsideLocked(nullptr, "too large");
        return;
    }
    long long size = st.st_size;
    std::string text = fu->getStringFromFile(path_);
    // Empty text from a file with a size above zero means the read failed. A file of zero bytes
    // passes this test and is then set aside as not valid JSON.
    if (text.empty() && size > 0) {
        setAsideLocked(nullptr, "unreadable");
        return;
    }
    switch (parseStoreText(text, values_)) {
        case StoreText::OK:
            break;
        case StoreText::NOT_JSON:
            setAsideLocked(nullptr, "not valid JSON");
            break;
        case StoreText::NOT_OBJECT:
            setAsideLocked(nullptr, "not a JSON object");
            break;
        // Entries that are not texts are dropped by the next write; keep a
        // copy of the file as it was.
        case StoreText::NON_TEXT_ENTRIES:
            setAsideLocked(&text, "entries that are not texts");
            break;
    }
}

UserDefault::StoreText UserDefault::parseStoreText(const std::string& text,
                                                   std::map<std::string, std::string>& out) {
    out.clear();
    rapidjson::Document doc;
    try {
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError()) return StoreText::NOT_JSON;
    } catch (const std::exception&) {
        return StoreText::NOT_JSON;
    }
    if (!doc.IsObject()) return StoreText::NOT_OBJECT;
    StoreText result = StoreText::OK;
    const rapidjson::Value& object = doc;  // const iterators compare cleanly in C++20
    for (auto entry = object.MemberBegin(); entry != object.MemberEnd(); ++entry) {
        if (!entry->value.IsString()) {
            // Reading goes on after a non-text entry: {"a":"1","b":2} yields a = "1" together with
            // NON_TEXT_ENTRIES.
            result = StoreText::NON_TEXT_ENTRIES;
            continue;
        }
        // Explicit lengths keep text that contains a zero character whole.
        out[std::string(entry->name.GetString(), entry->name.GetStringLength())] =
            std::string(entry->value.GetString(), entry->value.GetStringLength());
    }
    return result;
}

// std::map iterates in key order, so equal contents give identical text.
std::string UserDefault::storeText(const std::map<std::string, std::string>& values) {
    rapidjson::StringBuffer buf;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buf);
    w.SetIndent(' ', 1);
    w.StartObject();
    for (const auto& [k, v] : values) {
        w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()), true);
        w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()), true);
    }
    w.EndObject();
    std::string text(buf.GetString(), buf.GetSize());
    text += '\n';
    return text;
}

bool UserDefault::writeLocked() {
    bool ok = FileUtils::getInstance()->writeStringToFile(storeText(values_), path_);
    // After a failed write the map keeps the new values, and reads go on returning them.
    dirty_ = !ok;
    if (!ok) logPrint(LogPriority::Error, "UserDefault", "settings store %s not saved", path_.c_str());
    return ok;
}

std::string UserDefault::getStringForKey(const char* key, const std::string& defaultValue) {
    if (!key) return defaultValue;
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void UserDefault::setStringForKey(const char* key, const std::string& value) {
    if (!key) return;
    // No lock is taken here: setStringsForKeys locks mutex_ itself, and locking it twice would
    // deadlock.
    setStringsForKeys({{key, value}});
}

// Applies all entries and then writes once at most. The result is true when nothing needed
// writing.
bool UserDefault::setStringsForKeys(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    bool changed = false;
    for (const auto& [key, value] : entries) {
        auto it = values_.find(key);
        if (it != values_.end() && it->second == value) continue;
        values_[key] = value;
        changed = true;
    }
    // An unchanged value still leads to a write when an earlier one failed.
    if (!changed && !dirty_) return true;
    return writeLocked();
}

bool UserDefault::hasKey(const char* key) {
    if (!key) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    return values_.count(key) != 0;
}

void UserDefault::deleteValueForKey(const char* key) {
    if (!key) return;
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    // Deleting an absent key writes nothing unless an earlier save is still pending.
    if (values_.erase(key) == 0 && !dirty_) return;
    writeLocked();
}

// Reports the current flag without loading the store.
bool UserDefault::hasUnsavedChanges() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dirty_;
}

void UserDefault::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureLoadedLocked();
    if (dirty_) writeLocked();
}

}  // namespace eng
