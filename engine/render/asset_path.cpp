// Asset lookup for the render classes, through the engine's file service.
#include "engine/render/asset_path.h"

#include <sys/stat.h>

#include "engine/platform/file_utils.h"

namespace eng::render_detail {

bool fileExists(const std::string& path) {
    struct stat st {};
    // An empty path, a failed stat and anything but a regular file, such as a folder, all count as
    // absent.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string fullPathFor(const std::string& name) {
    if (name.empty()) return "";
    return FileUtils::getInstance()->fullPathForFilename(name);
}

std::string writablePath() { return FileUtils::getInstance()->getWritablePath(); }

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // Keeps the slash so that a file name can be appended directly: "fonts/a.fnt" gives "fonts/".
    return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

}  // namespace eng::render_detail
