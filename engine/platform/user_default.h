// The persistent key-value store: strings by key, kept in memory and in
// <writable path>/settings.json (one JSON object mapping each key to its
// stored text). Every change replaces the file atomically, so a crash leaves
// the previous or the new store, never a torn one; a batch of keys is one
// such replacement. A store file that cannot be read is set aside as
// settings.json.damaged-<n> with a logged warning and the store starts empty;
// it is never silently overwritten.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace eng {

// Entries that are not texts are dropped when the file is read, with a copy
// of the original kept the same way as a damaged file. A failed write is
// logged and retried by flush(). Temporaries left by writers that died are
// removed when the store is opened. The store follows the writable folder:
// pointing that elsewhere opens the store kept there.
class UserDefault {
public:
    static UserDefault* getInstance();

    std::string getStringForKey(const char* key, const std::string& defaultValue = "");
    // Sets the value in memory and writes the store file (skipped when the
    // value is unchanged and the file is up to date).
    void setStringForKey(const char* key, const std::string& value);
    // Sets every value in memory and writes the store file once, so the file
    // on disk holds either none or all of them. False when that write failed
    // (the values stay in memory and count as unsaved).
    bool setStringsForKeys(const std::vector<std::pair<std::string, std::string>>& entries);
    bool hasKey(const char* key);
    void deleteValueForKey(const char* key);
    // Writes the store file when an earlier write failed.
    void flush();
    // True while a change has not reached the file (the last write failed).
    bool hasUnsavedChanges();

    // Full path of the store file in the current writable folder.
    static std::string getFilePath();

    // The store file's format. parseStoreText fills out with every entry
    // whose value is a text and tells what else it found; storeText writes
    // the file's text for a set of values (keys in sorted order).
    enum class StoreText { OK, NOT_JSON, NOT_OBJECT, NON_TEXT_ENTRIES };
    static StoreText parseStoreText(const std::string& text, std::map<std::string, std::string>& out);
    static std::string storeText(const std::map<std::string, std::string>& values);
    // Forget the in-memory copy so that the next use reads the file again.
    static void resetForTests();

private:
    UserDefault() = default;
    void ensureLoadedLocked();
    void loadLocked();
    bool writeLocked();
    // Sets the damaged store file aside: a copy of its text is kept when
    // keptText holds it (the file stays, to be rewritten), else the file
    // itself is moved aside.
    void setAsideLocked(const std::string* keptText, const char* why);

    std::mutex mutex_;
    bool loaded_ = false;
    bool dirty_ = false;
    std::string path_;
    std::map<std::string, std::string> values_;
};

}  // namespace eng
