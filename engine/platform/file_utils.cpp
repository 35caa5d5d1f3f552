// FileUtils: lookups through the search paths, whole-file reads, the writable
// folder, atomic writes and plist reading/writing with pugixml.
#include "engine/platform/file_utils.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <pugixml.hpp>

#include "engine/base/engine_config.h"
#include "engine/base/log.h"

namespace eng {
namespace {

constexpr int kMaxPlistDepth = 256;
constexpr long long kMaxReadBytes = 512LL * 1024 * 1024;

std::mutex& hookMutex() {
    static std::mutex m;
    return m;
}
FileUtils::WriteHook& hookSlot() {
    static FileUtils::WriteHook h;
    return h;
}

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

std::string withSlash(std::string p) {
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return withSlash(dir) + name;
}

bool statIs(const std::string& path, mode_t kind) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return (st.st_mode & S_IFMT) == kind;
}

std::string dirOf(const std::string& path) {
    auto pos = path.rfind('/');
    if (pos == std::string::npos) return ".";
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

bool readWhole(const std::string& path, std::string& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_mode & S_IFMT) != S_IFREG || st.st_size > kMaxReadBytes) {
        ::close(fd);
        return false;
    }
    out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
        if (static_cast<long long>(out.size()) > kMaxReadBytes) {
            ::close(fd);
            out.clear();
            return false;
        }
    }
    ::close(fd);
    return true;
}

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

// ---- plist reading ----

std::string textOf(const pugi::xml_node& node) {
    std::string s;
    for (auto c : node.children()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) s += c.value();
    }
    return s;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

struct PlistReader {
    std::string error;

    bool fail(const std::string& why) {
        if (error.empty()) error = why;
        return false;
    }

    bool read(const pugi::xml_node& node, Value& out, int depth) {
        if (depth > kMaxPlistDepth) return fail("nesting too deep");
        const char* name = node.name();
        if (std::strcmp(name, "dict") == 0) {
            ValueMap map;
            std::string key;
            bool haveKey = false;
            for (auto c : node.children()) {
                if (c.type() != pugi::node_element) continue;
                if (!haveKey) {
                    if (std::strcmp(c.name(), "key") != 0) return fail("dict entry without key");
                    key = textOf(c);
                    haveKey = true;
                } else {
                    Value v;
                    if (!read(c, v, depth + 1)) return false;
                    map[key] = std::move(v);
                    haveKey = false;
                }
            }
            if (haveKey) return fail("dict key without value");
            out = Value(std::move(map));
            return true;
        }
        if (std::strcmp(name, "array") == 0) {
            ValueVector vec;
            for (auto c : node.children()) {
                if (c.type() != pugi::node_element) continue;
                Value v;
                if (!read(c, v, depth + 1)) return false;
                vec.push_back(std::move(v));
            }
            out = Value(std::move(vec));
            return true;
        }
        if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 || std::strcmp(name, "data") == 0) {
            out = Value(textOf(node));
            return true;
        }
        if (std::strcmp(name, "integer") == 0) {
            std::string t = trimmed(textOf(node));
            const char* b = t.data();
            const char* e = b + t.size();
            if (b < e && *b == '+') ++b;
            long long v = 0;
            auto r = std::from_chars(b, e, v);
            if (r.ec != std::errc() || r.ptr != e) return fail("bad integer");
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                out = Value(static_cast<int>(v));
            else if (v > 0 && v <= static_cast<long long>(std::numeric_limits<unsigned>::max()))
                out = Value(static_cast<unsigned>(v));
            else
                out = Value(static_cast<double>(v));
            return true;
        }
        if (std::strcmp(name, "real") == 0) {
            std::string t = trimmed(textOf(node));
            const char* b = t.data();
            const char* e = b + t.size();
            if (b < e && *b == '+') ++b;
            double v = 0;
            auto r = std::from_chars(b, e, v, std::chars_format::general);
            if (r.ec != std::errc() || r.ptr != e) return fail("bad real");
            out = Value(v);
            return true;
        }
        if (std::strcmp(name, "true") == 0) {
            out = Value(true);
            return true;
        }
        if (std::strcmp(name, "false") == 0) {
            out = Value(false);
            return true;
        }
        return fail(std::string("unknown element <") + name + ">");
    }
};

// Parses a whole plist document; the root value is left in out.
bool parsePlist(const char* data, size_t size, Value& out, std::string& error) {
    if (!data || size == 0) {
        error = "empty file";
        return false;
    }
    pugi::xml_document doc;
    auto res = doc.load_buffer(data, size, pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!res) {
        error = res.description();
        return false;
    }
    pugi::xml_node plist = doc.document_element();
    if (std::strcmp(plist.name(), "plist") != 0) {
        error = "root element is not <plist>";
        return false;
    }
    pugi::xml_node root;
    for (auto c : plist.children()) {
        if (c.type() == pugi::node_element) {
            root = c;
            break;
        }
    }
    if (!root) {
        error = "empty <plist>";
        return false;
    }
    PlistReader reader;
    if (!reader.read(root, out, 0)) {
        error = reader.error;
        return false;
    }
    return true;
}

// ---- plist writing ----

void writeValue(pugi::xml_node parent, const Value& v);

void writeMap(pugi::xml_node parent, const ValueMap& map) {
    auto dict = parent.append_child("dict");
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& e : map) {
        if (!e.second.isNull()) entries.push_back(&e);
    }
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (auto* e : entries) {
        dict.append_child("key").text().set(e->first.c_str());
        writeValue(dict, e->second);
    }
}

void writeVector(pugi::xml_node parent, const ValueVector& vec) {
    auto arr = parent.append_child("array");
    for (const auto& v : vec) writeValue(arr, v);
}

void writeValue(pugi::xml_node parent, const Value& v) {
    switch (v.getType()) {
        case Value::Type::NONE: parent.append_child("string"); break;
        case Value::Type::BYTE:
        case Value::Type::INTEGER:
        case Value::Type::UNSIGNED: parent.append_child("integer").text().set(v.asString().c_str()); break;
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE: parent.append_child("real").text().set(v.asString().c_str()); break;
        case Value::Type::BOOLEAN: parent.append_child(v.asBool() ? "true" : "false"); break;
        case Value::Type::STRING: parent.append_child("string").text().set(v.asString().c_str()); break;
        case Value::Type::VECTOR: writeVector(parent, v.asValueVector()); break;
        case Value::Type::MAP: writeMap(parent, v.asValueMap()); break;
    }
}

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

std::string plistDocument(const Value& root) {
    pugi::xml_document doc;
    auto dt = doc.append_child(pugi::node_doctype);
    dt.set_value("plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"");
    auto plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeValue(plist, root);
    StringWriter w;
    doc.save(w, "\t", pugi::format_default | pugi::format_no_declaration, pugi::encoding_utf8);
    return w.out;
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    static FileUtils* instance = new FileUtils();  // never destroyed
    return instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = paths;
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(searchPaths_.begin(), searchPaths_.end(), path) != searchPaths_.end()) return;
    if (front)
        searchPaths_.insert(searchPaths_.begin(), path);
    else
        searchPaths_.push_back(path);
}

void FileUtils::setAssetRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(mutex_);
    assetRoot_ = root;
    while (assetRoot_.size() > 1 && assetRoot_.back() == '/') assetRoot_.pop_back();
}

std::string FileUtils::resolve(const std::string& name, bool wantDirectory) const {
    if (name.empty()) return std::string();
    mode_t kind = wantDirectory ? S_IFDIR : S_IFREG;
    if (isAbsolute(name)) return statIs(name, kind) ? name : std::string();
    std::vector<std::string> paths;
    std::string root;
    {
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

std::string FileUtils::fullPathForFilename(const std::string& name) const { return resolve(name, false); }

bool FileUtils::isFileExist(const std::string& nameOrPath) const { return !resolve(nameOrPath, false).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) const { return !resolve(path, true).empty(); }

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    std::string out;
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
    if (defaultWritablePath_.empty() || defaultWritableApp_ != app) {
        defaultWritableApp_ = app;
        if (char* pref = SDL_GetPrefPath(app.c_str(), app.c_str())) {
            defaultWritablePath_ = withSlash(pref);
            SDL_free(pref);
        } else {
            const char* home = std::getenv("HOME");
            std::string base = (home && *home) ? std::string(home) : std::string("/tmp");
            defaultWritablePath_ = base + "/.local/share/" + app + "/";
            createDirectory(defaultWritablePath_);
        }
    }
    return defaultWritablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::string p = path.empty() ? std::string() : withSlash(path);
    if (!p.empty() && !createDirectory(p)) logPrint(LogPriority::Warn, "FileUtils", "cannot create writable folder %s", p.c_str());
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = p;
}

std::string FileUtils::fullPathFromRelativeFile(const std::string& name, const std::string& relativeToFile) const {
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
        pos = path.find('/', pos + 1);
        p = path.substr(0, pos);
        if (p.empty() || statIs(p, S_IFDIR)) continue;
        if (::mkdir(p.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return statIs(path, S_IFDIR);
}

bool FileUtils::removeFile(const std::string& path) const { return ::unlink(path.c_str()) == 0; }

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) const {
    return ::rename(oldPath.c_str(), newPath.c_str()) == 0;
}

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
    static std::atomic<unsigned> counter{0};
    std::string tmp = fullPath + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        logPrint(LogPriority::Error, "FileUtils", "write of %s failed: cannot create temporary file (%s)",
                 fullPath.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, static_cast<const char*>(data), size);
    const char* step = "write";
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        step = "fsync";
    }
    int err = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        step = "close";
        err = errno;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        logPrint(LogPriority::Error, "FileUtils", "write of %s failed at %s (%s)", fullPath.c_str(), step,
                 std::strerror(err));
        return false;
    }
    {
        WriteHook hook;
        {
            std::lock_guard<std::mutex> lock(hookMutex());
            hook = hookSlot();
        }
        if (hook) hook(tmp, fullPath);
    }
    if (::rename(tmp.c_str(), fullPath.c_str()) != 0) {
        err = errno;
        ::unlink(tmp.c_str());
        logPrint(LogPriority::Error, "FileUtils", "write of %s failed at rename (%s)", fullPath.c_str(),
                 std::strerror(err));
        return false;
    }
    // Make the rename itself durable.
    int dfd = ::open(dirOf(fullPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        if (::fsync(dfd) != 0)
            logPrint(LogPriority::Warn, "FileUtils", "fsync of the folder of %s failed (%s)", fullPath.c_str(),
                     std::strerror(errno));
        ::close(dfd);
    }
    return true;
}

void FileUtils::setWriteHookForTests(WriteHook hook) {
    std::lock_guard<std::mutex> lock(hookMutex());
    hookSlot() = std::move(hook);
}

void FileUtils::resetForTests() {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    assetRoot_.clear();
    writablePath_.clear();
}

// ---- property lists ----

ValueMap FileUtils::getValueMapFromData(const char* data, size_t size) const {
    Value root;
    std::string error;
    if (!parsePlist(data, size, root, error)) {
        logPrint(LogPriority::Warn, "FileUtils", "property list refused: %s", error.c_str());
        return ValueMap();
    }
    if (root.getType() != Value::Type::MAP) {
        logPrint(LogPriority::Warn, "FileUtils", "property list refused: root is not a dict");
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueVector FileUtils::getValueVectorFromData(const char* data, size_t size) const {
    Value root;
    std::string error;
    if (!parsePlist(data, size, root, error)) {
        logPrint(LogPriority::Warn, "FileUtils", "property list refused: %s", error.c_str());
        return ValueVector();
    }
    if (root.getType() != Value::Type::VECTOR) {
        logPrint(LogPriority::Warn, "FileUtils", "property list refused: root is not an array");
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

ValueMap FileUtils::getValueMapFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    std::string text;
    if (path.empty() || !readWhole(path, text)) {
        logPrint(LogPriority::Warn, "FileUtils", "property list %s not found", name.c_str());
        return ValueMap();
    }
    Value root;
    std::string error;
    if (!parsePlist(text.data(), text.size(), root, error)) {
        logPrint(LogPriority::Warn, "FileUtils", "property list %s refused: %s", path.c_str(), error.c_str());
        return ValueMap();
    }
    if (root.getType() != Value::Type::MAP) {
        logPrint(LogPriority::Warn, "FileUtils", "property list %s refused: root is not a dict", path.c_str());
        return ValueMap();
    }
    return std::move(root.asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    std::string text;
    if (path.empty() || !readWhole(path, text)) {
        logPrint(LogPriority::Warn, "FileUtils", "property list %s not found", name.c_str());
        return ValueVector();
    }
    Value root;
    std::string error;
    if (!parsePlist(text.data(), text.size(), root, error)) {
        logPrint(LogPriority::Warn, "FileUtils", "property list %s refused: %s", path.c_str(), error.c_str());
        return ValueVector();
    }
    if (root.getType() != Value::Type::VECTOR) {
        logPrint(LogPriority::Warn, "FileUtils", "property list %s refused: root is not an array", path.c_str());
        return ValueVector();
    }
    return std::move(root.asValueVector());
}

std::string FileUtils::valueMapToPlistString(const ValueMap& map) const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + plistDocument(Value(map));
}

std::string FileUtils::valueVectorToPlistString(const ValueVector& vec) const {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + plistDocument(Value(vec));
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& fullPath) const {
    return writeStringToFile(valueMapToPlistString(map), fullPath);
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vec, const std::string& fullPath) const {
    return writeStringToFile(valueVectorToPlistString(vec), fullPath);
}

}  // namespace eng
