// The process-wide table of open fonts.
#include "engine/render/font_cache.h"

#include <SDL_ttf.h>

#include <map>
#include <tuple>

#include "engine/base/log.h"

namespace eng::render_detail {

namespace {

// Returns whether SDL_ttf is running. The static is initialised on the first call only, so a
// failed start is remembered and not tried again.
bool ensureTTF() {
    static bool ok = TTF_WasInit() || TTF_Init() == 0;
    if (!ok) logPrint(LogPriority::Error, "render", "SDL_ttf cannot start: %s", TTF_GetError());
    return ok;
}

struct FontCache {
    // Style and outline are set on the TTF_Font itself, so each combination needs its own entry;
    // sharing one would restyle text elsewhere. A null value records a file that could not be
    // opened.
    std::map<std::tuple<std::string, int, bool, int>, TTF_Font*> fonts;
    ~FontCache() {
        for (auto& entry : fonts)
            if (entry.second) TTF_CloseFont(entry.second);
    }
};

}  // namespace

TTF_Font* fontFor(const std::string& path, int size, bool bold, int outline) {
    static FontCache cache;
    auto& fonts = cache.fonts;
    if (!ensureTTF() || path.empty()) return nullptr;
    auto key = std::make_tuple(path, size, bold, outline);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) {
        logPrint(LogPriority::Warn, "render", "cannot open font %s: %s", path.c_str(), TTF_GetError());
        // Storing null makes later requests with the same key end at the lookup above, without
        // another disk access or log line.
        fonts[key] = nullptr;
        return nullptr;
    }
    if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (outline > 0) TTF_SetFontOutline(f, outline);
    fonts[key] = f;
    return f;
}

float textWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (font && !text.empty()) TTF_SizeUTF8(font, text.c_str(), &w, &h);
    return static_cast<float>(w);
}

}  // namespace eng::render_detail
