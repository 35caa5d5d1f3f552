// FileUtils' writes: every file is replaced atomically (a temporary file
// beside the target, written, fsynced, renamed over the target, then the
// folder fsynced), failed writes are remembered for the program's exit
// status, and damaged data is kept in numbered copies before it is replaced.
// Safe to call from any thread.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace eng {
namespace {

// Replaces files through a temporary file and a rename, and keeps numbered copies of damaged data.
// writeBytesToFile carries the string and byte writes as well as keepDamagedCopy, while
// moveDamagedFileAside renames the damaged file itself. Outcomes reach the failure list through
// noteResult, where a later success for the same path clears the entry. The test hook and the
// failure list are process-wide, each behind its own mutex, and callers lock that mutex before
// touching the matching slot or list.
std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
FileUtils::WriteHook& hookSlot() {
    static FileUtils::WriteHook h;
    return h;
}

std::mutex& failureMutex() {
    static std::mutex m;
    return m;
}
// The reference is only valid to use while failureMutex is held; getFailedWrites therefore hands
// out a copy.
std::vector<FileUtils::WriteFailure>& failures() {
    static std::vector<FileUtils::WriteFailure> list;
    return list;
}

// Records the outcome for one path; a null reason means success and removes its entry. A repeated
// failure changes the reason in place, which keeps the order of first failures.
void noteResult(const std::string& path, const char* reason) {
    std::lock_guard<std::mutex> lock(failureMutex());
    auto& list = failures();
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& f) { return f.path == path; });
    if (!reason) {
        if (it != list.end()) list.erase(it);
    } else if (it != list.end()) {
        it->reason = reason;
    } else {
        list.push_back({path, reason});
    }
}

// The folder part in a form that can be opened: "a.dat" gives ".", "/a.dat" gives "/", "/s/a.dat"
// gives "/s".
std::string dirOf(const std::string& path) {
    auto pos = path.rfind('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

// The file name: what follows the last '/' (the whole path without one).
std::string baseOf(const std::string& path) {
    auto pos = path.rfind('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

// write may take only part of the data, so the loop moves on by what was accepted. A result of 0
// counts as failure, or the loop might never end. With n at 0 the pointer is not touched, so empty
// data may come with a null pointer.
bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Makes a rename in the folder of path durable.
bool syncFolderOf(const std::string& path) {
    int dfd = ::open(dirOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    bool ok = ::fsync(dfd) == 0;
    ::close(dfd);
    return ok;
}

// Takes the error number as a value because cleanup calls may overwrite errno before this runs.
// The result is always false, so a caller can return it directly.
bool failWrite(const std::string& path, const char* step, int err) {
    std::string reason = std::string(step) + ": " + std::strerror(err);
    logPrint(LogPriority::Error, "FileUtils", "write of %s failed at %s", path.c_str(), reason.c_str());
    noteResult(path, reason.c_str());
    return false;
}

// ---- kept copies ----

struct KeptCopy {
    long long number;
    std::string path;
};

// Copy numbers are read up to this many digits (a long long holds them
// all); longer numbers are left out of the count but never overwritten.
constexpr size_t kMaxCopyDigits = 18;

// The copies <prefix><n><suffix> that exist now, oldest (lowest n) first.
std::vector<KeptCopy> keptCopies(const std::string& prefix, const std::string& suffix) {
    std::vector<KeptCopy> out;
    std::string folder = dirOf(prefix);
    std::string stem = baseOf(prefix);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return out;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.size() <= stem.size() + suffix.size() || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string digits = name.substr(stem.size(), name.size() - stem.size() - suffix.size());
        if (digits.empty() || digits.size() > kMaxCopyDigits || digits[0] == '0' ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        out.push_back({std::stoll(digits), folder + "/" + name});
    }
    ::closedir(d);
    std::sort(out.begin(), out.end(),
              [](const KeptCopy& a, const KeptCopy& b) { return a.number < b.number; });
    return out;
}

// One above the highest kept copy, and past every name that is taken
// already (a number too long to count, say): a new copy never replaces a
// file.
std::string nextCopyName(const std::vector<KeptCopy>& kept, const std::string& prefix,
                         const std::string& suffix) {
    long long next = kept.empty() ? 1 : kept.back().number + 1;
    for (;; ++next) {
        std::string name = prefix + std::to_string(next) + suffix;
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0) return name;
    }
}

// The kept copy that holds the same size bytes as the data, nullptr when
// none does. readData gives the data (nullptr when it cannot), called once
// and only when some copy has that size.
template <class ReadData>
const KeptCopy* copyWithSameBytes(const FileUtils& files, const std::vector<KeptCopy>& kept, long long size,
                                  ReadData readData) {
    // A negative size is getFileSize saying that the source does not exist. The pointer returned
    // further down points into kept, which must outlive its use.
    if (size < 0) return nullptr;
    const std::string* data = nullptr;
    for (const KeptCopy& copy : kept) {
        // Comparing sizes first avoids reading copies that cannot match.
        if (files.getFileSize(copy.path) != size) continue;
        if (!data && !(data = readData())) return nullptr;
        if (files.getStringFromFile(copy.path) == *data) return &copy;
    }
    return nullptr;
}

// After a new copy is in place: the oldest go until maxCopies remain.
void dropOldest(const std::string& prefix, const std::string& suffix, int maxCopies) {
    // Listed afresh so that the copy just added is counted.
    std::vector<KeptCopy> kept = keptCopies(prefix, suffix);
    // With 18 copies and a limit of 16, indexes 0 and 1 go. The limit is at least 1, so the new
    // copy survives a limit of zero or less. Adding to i avoids the unsigned wrap that subtracting
    // from a smaller size would cause.
    for (size_t i = 0; i + static_cast<size_t>(std::max(1, maxCopies)) < kept.size(); ++i) {
        ::unlink(kept[i].path.c_str());
        logPrint(LogPriority::Warn, "FileUtils", "kept copy %s removed: %d newer copies are kept",
                 kept[i].path.c_str(), maxCopies);
    }
}

}  // namespace

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return writeBytesToFile(data.data(), data.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const {
    return writeBytesToFile(data.data(), data.size(), fullPath);
}

bool FileUtils::writeBytesToFile(const void* data, size_t size, const std::string& fullPath) const {
    if (fullPath.empty()) {
        logPrint(LogPriority::Error, "FileUtils", "write refused: empty path");
        return false;
    }
    removeStaleTemporaries(fullPath);
    static std::atomic<unsigned> counter{0};
    // The process id separates processes and the counter separates threads and repeated writes, as
    // in "a.dat.tmp-4711-0". Staying in the target's folder keeps the rename within one file
    // system.
    std::string tmp = fullPath + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return failWrite(fullPath, "creating the temporary file", errno);
    const char* step = nullptr;
    int err = 0;
    if (!writeAll(fd, static_cast<const char*>(data), size))
        step = "write";
    else if (::fsync(fd) != 0)
        step = "fsync";
    // Saved at once, because close and unlink may change errno.
    if (step) err = errno;
    // close can report an error too, but an earlier one is kept as the reason.
    if (::close(fd) != 0 && !step) {
        step = "close";
        err = errno;
    }
    if (step) {
        ::unlink(tmp.c_str());
        return failWrite(fullPath, step, err);
    }
    {
        WriteHook hook;
        {
            std::lock_guard<std::mutex> lock(hookMutex());
            // Copied so that the hook runs without the lock and may itself write files or set
            // another hook.
            hook = hookSlot();
        }
        if (hook) hook(tmp, fullPath);
    }
    if (::rename(tmp.c_str(), fullPath.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        return failWrite(fullPath, "rename", err);
    }
    // Only a warning: the new content is already in place under its name, so the write still
    // counts as done.
    if (!syncFolderOf(fullPath))
        logPrint(LogPriority::Warn, "FileUtils", "fsync of the folder of %s failed (%s)", fullPath.c_str(),
                 std::strerror(errno));
    noteResult(fullPath, nullptr);
    return true;
}

void FileUtils::removeStaleTemporaries(const std::string& fullPath) const {
    std::string folder = dirOf(fullPath);
    std::string prefix = baseOf(fullPath) + ".tmp-";
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        // strtol stops at the '-' after the process id, so "4711-0" gives 4711. A name without a
        // number there gives 0 and is left alone.
        long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 only asks whether the process exists, and ESRCH is the one answer that proves
        // it gone; a process of another user gives EPERM and keeps its file. Our own id is skipped
        // because another thread may be writing that file now. Zero and negative ids would address
        // process groups.
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(d);
}

void FileUtils::setWriteHookForTests(WriteHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hookSlot() = std::move(hook);
}

std::vector<FileUtils::WriteFailure> FileUtils::getFailedWrites() const {
    std::lock_guard<std::mutex> lock(failureMutex());
    return failures();
}

void FileUtils::clearFailedWrites() {
    std::lock_guard<std::mutex> lock(failureMutex());
    failures().clear();
}

std::string FileUtils::keepDamagedCopy(const std::string& data, const std::string& prefix,
                                       const std::string& suffix, int maxCopies) const {
    std::vector<KeptCopy> kept = keptCopies(prefix, suffix);
    if (const KeptCopy* same =
            copyWithSameBytes(*this, kept, static_cast<long long>(data.size()), [&] { return &data; }))
        return same->path;
    std::string path = nextCopyName(kept, prefix, suffix);
    // On failure nothing is dropped, so the older copies remain.
    if (!writeStringToFile(data, path)) return std::string();
    dropOldest(prefix, suffix, maxCopies);
    return path;
}

// Looks for an identical copy first, and otherwise renames the file, so its bytes are not written
// again. The original is unlinked only after a copy with equal bytes was found.
std::string FileUtils::moveDamagedFileAside(const std::string& path, const std::string& prefix,
                                            const std::string& suffix, int maxCopies) const {
    std::vector<KeptCopy> kept = keptCopies(prefix, suffix);
    const long long size = getFileSize(path);
    // Declared outside the lambda because the lambda returns a pointer to it.
    std::string bytes;
    const KeptCopy* same = copyWithSameBytes(*this, kept, size, [&]() -> const std::string* {
        bytes = getStringFromFile(path);
        // A read that fails or comes up short gives nullptr, which counts as no match, so the file
        // is renamed rather than removed.
        return static_cast<long long>(bytes.size()) == size ? &bytes : nullptr;
    });
    if (same) {
        ::unlink(path.c_str());
        return same->path;
    }
    std::string target = nextCopyName(kept, prefix, suffix);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        failWrite(target, "rename", errno);
        return std::string();
    }
    syncFolderOf(target);
    // Runs only after the rename has succeeded, so old copies are not given up for one that never
    // arrived.
    dropOldest(prefix, suffix, maxCopies);
    return target;
}

}  // namespace eng
