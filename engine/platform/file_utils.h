// File access for the engine and the game: names found through the search
// paths and the asset root, whole-file reads, the writable directory
// (file_utils.cpp), atomic file replacement and kept copies of damaged data
// (file_write.cpp), and XML property lists (plist 1.0) as Value trees
// (plist.cpp).
//
// Every lookup reads the disk at the time of the call (no cache of file
// existence), so files written or removed at run time are seen at once.
// Every write replaces its target atomically: the data goes to a temporary
// file beside the target, is flushed and fsynced, renamed over the target and
// the directory is fsynced; a crash leaves either the old or the new file.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/value.h"

namespace eng {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Replaces the list of search paths. Each entry is a folder, relative to
    // the asset root unless absolute. Names are looked up in each folder in
    // list order, then in the asset root itself.
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }
    void addSearchPath(const std::string& path, bool front = false);

    // Folder of the asset tree (relative names without any search path hit
    // are looked up here). Empty means the current directory; a relative
    // folder is made absolute against the current directory at this call.
    void setAssetRoot(const std::string& root);
    const std::string& getAssetRoot() const { return assetRoot_; }

    // Full path of an existing file: an absolute name is given back as it is
    // (when it exists), a relative one is searched as above. "" when the file
    // does not exist anywhere.
    std::string fullPathForFilename(const std::string& name) const;
    // True when the name resolves to an existing regular file right now.
    bool isFileExist(const std::string& nameOrPath) const;
    // Whole file as text / bytes; empty when the file is missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // The folder the application may write to, always ending with '/'.
    // Defaults to SDL's preference folder for <appName>/<appName> (see
    // EngineConfig), or ~/.local/share/<appName>/ when SDL cannot give one.
    // The folder is created when missing.
    std::string getWritablePath() const;
    // Points the writable folder elsewhere (tests, --data-dir); created when
    // missing. A relative path is made absolute against the current
    // directory at this call. An empty path goes back to the default.
    void setWritablePath(const std::string& path);

    // The name resolved against the folder of another file: an absolute name
    // is returned unchanged, otherwise the folder part of relativeToFile
    // (up to its last '/') followed by the name.
    std::string fullPathFromRelativeFile(const std::string& name, const std::string& relativeToFile) const;

    // Atomic replacement of fullPath (see above). false, with a log line, when
    // any step fails; the old file is then untouched.
    bool writeStringToFile(const std::string& data, const std::string& fullPath) const;
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    bool writeBytesToFile(const void* data, size_t size, const std::string& fullPath) const;

    // Removes the temporary files (<fullPath>.tmp-<pid>-<n>) that writers of
    // fullPath left when their process died before the rename. Every write
    // does this first; readers of a file may do it too.
    void removeStaleTemporaries(const std::string& fullPath) const;

    // Writes that failed and have not succeeded since, one entry per file
    // (the last reason), in the order they first failed. Programs report
    // them when they end: data the player expected saved did not reach the
    // disk.
    struct WriteFailure {
        std::string path;
        std::string reason;
    };
    std::vector<WriteFailure> getFailedWrites() const;
    void clearFailedWrites();

    // Keeps damaged data that is about to be replaced, as a file named
    // <prefix><n><suffix> (prefix holds the folder; n counts up from 1, so
    // the highest is the newest). Identical data is kept once: when a kept
    // copy already holds it, no new one is written. At most maxCopies are
    // kept (kMaxDamagedCopies unless said otherwise); the oldest go once the
    // new copy is safely written. A new copy always takes a number that no
    // file in the folder has, whatever other names lie there. Answers the
    // path of the copy holding the data, "" (logged) when it could not be
    // written.
    static constexpr int kMaxDamagedCopies = 16;
    std::string keepDamagedCopy(const std::string& data, const std::string& prefix, const std::string& suffix,
                                int maxCopies = kMaxDamagedCopies) const;
    // The same for a whole file, which is renamed to the copy's name (or
    // removed when a kept copy already holds the same bytes).
    std::string moveDamagedFileAside(const std::string& path, const std::string& prefix,
                                     const std::string& suffix, int maxCopies = kMaxDamagedCopies) const;

    // Creates the folder and its missing parents; true when it exists after.
    bool createDirectory(const std::string& path) const;
    bool isDirectoryExist(const std::string& path) const;
    bool removeFile(const std::string& path) const;
    bool renameFile(const std::string& oldPath, const std::string& newPath) const;
    // Size of a file in bytes, -1 when it does not exist.
    long long getFileSize(const std::string& name) const;

    // XML property lists (plist 1.0): dict, array, string, integer, real,
    // true, false (date and data are read as text). A missing or malformed
    // file, or a root of the other kind, gives an empty result and a log line.
    ValueMap getValueMapFromFile(const std::string& name) const;
    ValueVector getValueVectorFromFile(const std::string& name) const;
    // The same, telling a file that was refused from one that holds an
    // empty dict or array: error says why it was refused ("" when it was
    // read whole).
    ValueMap getValueMapFromFile(const std::string& name, std::string& error) const;
    ValueVector getValueVectorFromFile(const std::string& name, std::string& error) const;
    ValueMap getValueMapFromData(const char* data, size_t size) const;
    ValueVector getValueVectorFromData(const char* data, size_t size) const;
    // Writes a plist atomically. Dictionary keys are written in sorted order;
    // NONE values are left out of dictionaries and written as empty strings
    // in arrays (so indices keep their meaning).
    bool writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const;
    bool writeValueVectorToFile(const ValueVector& vec, const std::string& fullPath) const;
    std::string valueMapToPlistString(const ValueMap& map) const;
    std::string valueVectorToPlistString(const ValueVector& vec) const;

    // Called by every atomic write after the temporary file is complete and
    // fsynced, just before it is renamed over the target. Tests use it to
    // stop a writer at the worst moment. Empty function: no hook.
    using WriteHook = std::function<void(const std::string& tempPath, const std::string& finalPath)>;
    static void setWriteHookForTests(WriteHook hook);

    // Back to the defaults: no search paths, no asset root, default writable
    // folder, no failed writes.
    void resetForTests();

private:
    FileUtils() = default;
    std::string resolve(const std::string& name, bool wantDirectory) const;

    mutable std::mutex mutex_;
    std::vector<std::string> searchPaths_;
    std::string assetRoot_;
    std::string writablePath_;
    mutable std::string defaultWritablePath_;
    mutable std::string defaultWritableApp_;  // the name it was made for
};

}  // namespace eng
