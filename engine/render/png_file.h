// PNG files from SDL surfaces: the picture is encoded in memory and then
// written with FileUtils' atomic replacement, so a process killed while it
// saves a screenshot leaves the old picture or the new one, never a torn file.
#pragma once

#include <string>

struct SDL_Surface;

namespace eng::render_detail {

// false, with a log line naming the file, when encoding or writing failed.
bool savePNG(SDL_Surface* surface, const std::string& path);

}  // namespace eng::render_detail
