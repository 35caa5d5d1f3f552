// Bitmap font files in the text .fnt format: info, common, page, char and
// kerning lines. Pages are pictures next to the font file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/texture.h"

namespace eng {

class BMFontConfiguration {
public:
    struct Glyph {
        Rect rect;  // pixels in its page
        float xOffset = 0, yOffset = 0, xAdvance = 0;
        int page = 0;
    };
    // Cached per file; null (and a log line) when the file or a page cannot be read.
    static std::shared_ptr<BMFontConfiguration> load(const std::string& fntFile);
    // Parses the text of a font file; pages are looked up beside folder.
    static std::shared_ptr<BMFontConfiguration> parse(const std::string& text, const std::string& folder,
                                                      const std::string& sourceName);
    static void purgeCache();

    const Glyph* glyph(uint32_t codePoint) const;
    float kerning(uint32_t first, uint32_t second) const;
    float getFontSize() const { return fontSize_; }
    float getLineHeight() const { return lineHeight_; }
    Texture2D* getPage(int i) const { return i >= 0 && i < static_cast<int>(pages_.size()) ? pages_[i].get() : nullptr; }

private:
    float fontSize_ = 0, lineHeight_ = 0, base_ = 0;
    std::vector<RefPtr<Texture2D>> pages_;
    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, float> kerning_;
};

}  // namespace eng
