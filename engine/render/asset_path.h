// How the render classes find asset files and the writable directory. All
// lookups go through these two calls so the file service can take them over
// in one place.
#pragma once

#include <string>

namespace eng::render_detail {

// Full path of an asset name through the search paths; "" when not found.
std::string fullPathFor(const std::string& name);
// The writable directory, ending with '/'.
std::string writablePath();
// The folder part of a path including the final '/', or "" for a bare name.
std::string folderOf(const std::string& path);
// Whether a file exists on disk now.
bool fileExists(const std::string& path);

}  // namespace eng::render_detail
