// Scratch files for tests: one folder per test process (tests run side by
// side), removed at exit unless TARVOLIN_KEEP_TEST_FILES is set, and small
// generated pictures and texts written into it.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/base/geometry.h"

namespace test_support {

inline std::string scratchDir() {
    struct Dir {
        std::string path;
        Dir() {
            char tmpl[] = "/tmp/tarvolin_test_XXXXXX";
            const char* d = mkdtemp(tmpl);
            path = std::string(d ? d : "/tmp") + "/";
        }
        ~Dir() {
            if (!std::getenv("TARVOLIN_KEEP_TEST_FILES") && path != "/tmp/") {
                std::error_code ec;
                std::filesystem::remove_all(path, ec);
            }
        }
    };
    static Dir dir;
    return dir.path;
}

// A w x h PNG whose pixels come from fn(x, y) (y down); its full path.
inline std::string writePNG(const std::string& name, int w, int h, const std::function<eng::Color4B(int, int)>& fn) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            eng::Color4B c = fn(x, y);
            uint8_t* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    std::string path = scratchDir() + name;
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
}

inline std::string solidPNG(const std::string& name, int w, int h, eng::Color4B c) {
    return writePNG(name, w, h, [c](int, int) { return c; });
}

inline std::string writeText(const std::string& name, const std::string& text) {
    std::string path = scratchDir() + name;
    std::ofstream(path) << text;
    return path;
}

}  // namespace test_support
