// Asset lookup for the render classes: absolute paths as given, then the
// names relative to the working directory and the asset directory named by
// TARVOLIN_ASSETS.
#include "engine/render/asset_path.h"

#include <sys/stat.h>

#include <cstdlib>

namespace eng::render_detail {

bool fileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string fullPathFor(const std::string& name) {
    if (name.empty()) return "";
    if (name[0] == '/') return fileExists(name) ? name : "";
    if (const char* root = std::getenv("TARVOLIN_ASSETS")) {
        std::string p = std::string(root) + "/" + name;
        if (fileExists(p)) return p;
    }
    return fileExists(name) ? name : "";
}

std::string writablePath() {
    const char* dir = std::getenv("TARVOLIN_WRITABLE_DIR");
    std::string p = dir && *dir ? dir : "/tmp";
    if (p.back() != '/') p += '/';
    return p;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace eng::render_detail
