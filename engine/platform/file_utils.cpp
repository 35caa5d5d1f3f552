// FileUtils' lookups: names through the search paths and the asset root,
// whole-file reads, folders and the writable folder. Writes live in
// file_write.cpp, property lists in plist.cpp.
#include "engine/platform/file_utils.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "engine/base/engine_config.h"
#include "engine/base/log.h"

namespace eng {
namespace {

// 536,870,912 bytes. A file of exactly this size is still read, one byte more is refused.
constexpr long long kMaxReadBytes = 512LL * 1024 * 1024;

bool isAbsolute(const std::string& p) {
    return !p.empty() && p[0] == '/';
}

// An empty string stays empty, because a lone slash would turn "no folder" into the filesystem
// root.
std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

// With an empty dir the name stays relative to the current directory. "res" and "a.png" give
// "res/a.png", and so do "res/" and "a.png".
std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return withSlash(dir) + name;
}

// stat follows symbolic links, so a link counts as whatever it points to.
bool statIs(const std::string& path, mode_t kind) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & S_IFMT) == kind;
}

// On every failure out is left empty, so no caller sees half a file.
bool readWhole(const std::string& path, std::string& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    // Checked on the open descriptor, so the answer holds for the very file that is read below,
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG || st.st_size > kMaxReadBytes) {
        ::close(fd);
        return false;
    }
    // The size is only a hint for the allocation. The loop reads until end of file, since the file
    // can grow or shrink after fstat.
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A signal interrupted the read before any byte arrived, which is no error: try again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        // The limit is tested again here for a file that grew past it while being read.
        if (static_cast<long long>(out.size()) > kMaxReadBytes) {
            ::close(fd);
            out.clear();
            return false;
        }
    }
    ::close(fd);
    return true;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    // Since it is never deleted, destructors of other static objects can still use it at exit.
    static FileUtils* instance = new FileUtils();  // never destroyed
    return instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = paths;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A path already listed keeps its place, even when front is set. The comparison is by exact
    // text, so "hd" and "hd/" count as two entries.
    if (std::find(searchPaths_.begin(), searchPaths_.end(), path) != searchPaths_.end()) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), path);
    else
        searchPaths_.push_back(path);
}

void FileUtils::setAssetRoot(const std::string& root) {
    // Like the writable folder, a relative root is made absolute once, here:
    // a path found under it then stays a path, never a name to look up again.
    std::string r = root;
    if (!r.empty()) {
        std::filesystem::path folder(r);
        std::error_code ec;
        if (folder.is_relative()) folder = std::filesystem::absolute(folder, ec);
        // If the current directory cannot be determined, the root stays as it was given. Otherwise
        // "." under /game becomes "/game/", and the loop below trims it to "/game"; a root of "/"
        // survives.
        if (!ec) r = folder.lexically_normal().string();
    }
    while (r.size() > 1 && r.back() == '/') r.pop_back();
    std::lock_guard<std::mutex> lock(mutex_);
    assetRoot_ = r;
}

// Returns the first hit. With root "/game" and search path "hd", "a.png" is tried as
// "/game/hd/a.png", then as "/game/a.png". A candidate of the wrong kind is passed over and the
// search goes on.
std::string FileUtils::resolve(const std::string& name, bool wantDirectory) const {
    if (name.empty()) return std::string();
    mode_t kind = wantDirectory ? S_IFDIR : S_IFREG;
    if (isAbsolute(name)) return statIs(name, kind) ? name : std::string();
    std::vector<std::string> paths;
    std::string root;
    {
        // Copied under the lock, so the disk is queried without holding it.
        std::lock_guard<std::mutex> lock(mutex_);
        paths = searchPaths_;
        root = assetRoot_;
    }
    for (const auto& sp : paths) {
        std::string dir = isAbsolute(sp) ? sp : join(root, sp);
        std::string candidate = join(dir, name);
        if (statIs(candidate, kind)) return candidate;
    }
    std::string candidate = join(root, name);
    if (statIs(candidate, kind)) return candidate;
    return std::string();
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    return resolve(name, false);
}

bool FileUtils::isFileExist(const std::string& nameOrPath) const {
    return !resolve(nameOrPath, false).empty();
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    return !resolve(path, true).empty();
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    std::string out;
    // A missing, unreadable or oversized file looks the same as an empty one here; getFileSize
    // tells a missing file (-1) from an empty one (0).
    if (path.empty() || !readWhole(path, out)) return std::string();
    return out;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::string s = getStringFromFile(name);
    return std::vector<uint8_t>(s.begin(), s.end());
}

long long FileUtils::getFileSize(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_size);
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!writablePath_.empty()) return writablePath_;
    const std::string app = engineConfig().appName;
    // The default is worked out once and again only when the app name changes, which is why a
    // const method writes to mutable fields under the lock.
    if (defaultWritablePath_.empty() || defaultWritableApp_ != app) {
        defaultWritableApp_ = app;
        if (char* pref = SDL_GetPrefPath(app.c_str(), app.c_str())) {
            defaultWritablePath_ = withSlash(pref);
            // SDL hands over ownership of this string; withSlash has already copied it.
            SDL_free(pref);
        } else {
            const char* home = std::getenv("HOME");
            std::string base = (home && *home) ? std::string(home) : std::string("/tmp");
            defaultWritablePath_ = base + "/.local/share/" + app + "/";
            // Runs with mutex_ held, which works because createDirectory takes no lock. The mutex
            // is not recursive, so locking it there would hang.
            createDirectory(defaultWritablePath_);
        }
    }
    return defaultWritablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    // A relative folder is taken against the current directory once, here:
    // every later use sees the same absolute folder, and no lookup can
    // mistake it for a name under the search paths.
    std::string p;
    if (!path.empty()) {
        std::filesystem::path folder(path);
        std::error_code ec;
        if (folder.is_relative()) folder = std::filesystem::absolute(folder, ec);
        p = withSlash(ec ? path : folder.lexically_normal().string());
    }
    // Failure is only logged: the folder is set all the same. This runs before the lock is taken,
    // keeping disk work outside it.
    if (!p.empty() && !createDirectory(p))
        logPrint(LogPriority::Warn, "FileUtils", "cannot create writable folder %s", p.c_str());
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = p;
}

// Pure text work, without touching the disk: "a.png" beside "ui/menu.plist" gives "ui/a.png". A
// ".." in the name is kept as it is.
std::string FileUtils::fullPathFromRelativeFile(const std::string& name,
                                                const std::string& relativeToFile) const {
    if (isAbsolute(name)) return name;
    auto pos = relativeToFile.rfind('/');
    if (pos == std::string::npos) return name;
    return relativeToFile.substr(0, pos + 1) + name;
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::string p;
    size_t pos = 0;
    while (pos != std::string::npos) {
        // Searching from pos + 1 skips a leading slash. "/a/b" yields "/a", then, with no slash
        // left, the whole path, which ends the loop.
        pos = path.find('/', pos + 1);
        p = path.substr(0, pos);
        if (p.empty() || statIs(p, S_IFDIR)) continue;
        // EEXIST is tolerated because another process may create the folder between the check and
        // mkdir. The final statIs decides whether it really is a folder.
        if (::mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return statIs(path, S_IFDIR);
}

// Takes the path literally, without the search paths or asset root, as renameFile does too.
bool FileUtils::removeFile(const std::string& path) const {
    return ::unlink(path.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) const {
    // rename replaces an existing target file, and fails when the two paths lie on different
    // filesystems.
    return ::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

// The computed default folder stays cached, and getWritablePath falls back to it once
// writablePath_ is empty.
void FileUtils::resetForTests() {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    assetRoot_.clear();
    writablePath_.clear();
    clearFailedWrites();
}

}  // namespace eng
