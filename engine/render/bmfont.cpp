// Reader of text .fnt bitmap fonts. Font files are assets but are read as
// untrusted text: numbers are range-checked and glyphs outside their page
// are dropped.
#include "engine/render/bmfont.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/render/asset_path.h"

namespace eng {

namespace {
std::unordered_map<std::string, std::shared_ptr<BMFontConfiguration>>& fontCache() {
    // Keyed by resolved full path. Only load() adds entries, and the map itself is not deleted.
    static auto* cache = new std::unordered_map<std::string, std::shared_ptr<BMFontConfiguration>>();
    return *cache;
}

// Splits `key=value key="quoted value"` pairs after the line's tag.
std::unordered_map<std::string, std::string> attributes(const std::string& line, size_t from) {
    std::unordered_map<std::string, std::string> out;
    size_t i = from, n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        size_t k = i;
        while (i < n && line[i] != '=' && line[i] != ' ') ++i;
        std::string key = line.substr(k, i - k);
        // A word without '=' is skipped. The loop still advances, because the next pass steps over
        // the space that ended the word.
        if (i >= n || line[i] != '=') continue;
        ++i;
        std::string value;
        if (i < n && line[i] == '"') {
            // Quotes let a value contain spaces, as in file="my page.png". Without a closing quote
            // the value runs to the end of the line, and i then lands past n, which ends the loop.
            size_t e = line.find('"', i + 1);
            if (e == std::string::npos) e = n;
            value = line.substr(i + 1, e - i - 1);
            i = e + 1;
        } else {
            size_t v = i;
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(v, i - v);
        }
        // When a key is repeated the last value wins; a value with no key before its '=' is
        // dropped.
        if (!key.empty()) out[key] = value;
    }
    return out;
}

double num(const std::unordered_map<std::string, std::string>& a, const char* key, double fallback = 0) {
    auto it = a.find(key);
    if (it == a.end()) return fallback;
    char* end = nullptr;
    double d = std::strtod(it->second.c_str(), &end);
    // Text with no leading number, a non-finite value or a magnitude above one million gives the
    // fallback. The limit keeps the callers' casts to int in range. Trailing text is ignored, so
    // "12px" reads as 12.
    if (end == it->second.c_str() || !std::isfinite(d) || std::fabs(d) > 1e6) return fallback;
    return d;
}
}  // namespace

std::shared_ptr<BMFontConfiguration> BMFontConfiguration::load(const std::string& fntFile) {
    std::string full = render_detail::fullPathFor(fntFile);
    if (full.empty()) {
        logPrint(LogPriority::Warn, "render", "bitmap font not found: %s", fntFile.c_str());
        return nullptr;
    }
    // The lookup uses the resolved path, so two names that lead to the same file share one
    // configuration.
    auto it = fontCache().find(full);
    if (it != fontCache().end()) return it->second;
    std::ifstream in(full, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // If the file cannot be opened the text is empty, and parse rejects it for having no common
    // line.
    auto cfg = parse(ss.str(), render_detail::folderOf(full), fntFile);
    // Failures are not cached, so a later call tries the file again.
    if (cfg) fontCache()[full] = cfg;
    return cfg;
}

// Configurations still held elsewhere stay alive through their shared_ptr; the next load() parses
// the file afresh.
void BMFontConfiguration::purgeCache() { fontCache().clear(); }

std::shared_ptr<BMFontConfiguration> BMFontConfiguration::parse(const std::string& text, const std::string& folder,
                                                                const std::string& sourceName) {
    auto cfg = std::make_shared<BMFontConfiguration>();
    std::istringstream in(text);
    std::string line;
    bool sawCommon = false;
    while (std::getline(in, line)) {
        size_t sp = line.find(' ');
        std::string tag = line.substr(0, sp);
        // A line without a space has no attributes to read, so blank lines and bare tags are
        // skipped.
        if (sp == std::string::npos) continue;
        auto a = attributes(line, sp + 1);
        if (tag == "info") {
            // The size may be written as a negative number; only its magnitude counts, so -32
            // gives 32.
            cfg->fontSize_ = static_cast<float>(std::fabs(num(a, "size", 0)));
        } else if (tag == "common") {
            cfg->lineHeight_ = static_cast<float>(num(a, "lineHeight", 0));
            cfg->base_ = static_cast<float>(num(a, "base", 0));
            sawCommon = true;
        } else if (tag == "page") {
            int id = static_cast<int>(num(a, "id", -1));
            std::string file = a.count("file") ? a["file"] : "";
            // A missing id falls back to -1 and is refused here. The upper bound limits pages_ to
            // 64 slots whatever the file says, and a name with ".." is refused. One bad page line
            // rejects the whole font.
            if (id < 0 || id > 63 || file.empty() || file.find("..") != std::string::npos) {
                logPrint(LogPriority::Warn, "render", "bitmap font %s: bad page line", sourceName.c_str());
                return nullptr;
            }
            std::string beside = folder + file;
            // A picture next to the font file takes precedence; otherwise the bare name is handed
            // to the texture cache.
            Texture2D* t = render_detail::fileExists(beside) ? TextureCache::getInstance()->addImage(beside)
                                                             : TextureCache::getInstance()->addImage(file);
            if (!t) {
                logPrint(LogPriority::Warn, "render", "bitmap font %s: page %s cannot be loaded", sourceName.c_str(),
                         file.c_str());
                return nullptr;
            }
            // Page lines may come in any order. Slots skipped over stay null, and glyphs that
            // refer to them are removed at the end.
            if (static_cast<int>(cfg->pages_.size()) <= id) cfg->pages_.resize(static_cast<size_t>(id) + 1);
            cfg->pages_[static_cast<size_t>(id)] = t;
        } else if (tag == "char") {
            double id = num(a, "id", -1);
            // Code points end at 0x10FFFF; a missing or unreadable id becomes -1 and skips just
            // this glyph.
            if (id < 0 || id > 0x10FFFF) continue;
            Glyph g;
            g.rect = Rect(static_cast<float>(num(a, "x")), static_cast<float>(num(a, "y")),
                          static_cast<float>(num(a, "width")), static_cast<float>(num(a, "height")));
            g.xOffset = static_cast<float>(num(a, "xoffset"));
            g.yOffset = static_cast<float>(num(a, "yoffset"));
            g.xAdvance = static_cast<float>(num(a, "xadvance"));
            g.page = static_cast<int>(num(a, "page", 0));
            cfg->glyphs_[static_cast<uint32_t>(id)] = g;
        } else if (tag == "kerning") {
            double f = num(a, "first", -1), s = num(a, "second", -1);
            if (f < 0 || s < 0 || f > 0x10FFFF || s > 0x10FFFF) continue;
            // Packs the ordered pair into one key, the first code point in the high 32 bits and
            // the second in the low ones, so "AV" and "VA" have separate entries. kerning() must
            // build its key the same way.
            cfg->kerning_[(static_cast<uint64_t>(f) << 32) | static_cast<uint64_t>(s)] =
                static_cast<float>(num(a, "amount"));
        }
    }
    if (!sawCommon || cfg->pages_.empty() || cfg->lineHeight_ <= 0) {
        logPrint(LogPriority::Warn, "render", "bitmap font %s lacks its common or page lines", sourceName.c_str());
        return nullptr;
    }
    // The line height was checked to be positive just above, so the font size ends up positive
    // too.
    if (cfg->fontSize_ <= 0) cfg->fontSize_ = cfg->lineHeight_;
    // Glyphs must lie on an existing page.
    for (auto it = cfg->glyphs_.begin(); it != cfg->glyphs_.end();) {
        const Glyph& g = it->second;
        Texture2D* page = cfg->getPage(g.page);
        // Runs after the last line because a char line may precede its page line. On a page 256
        // pixels wide, a glyph at x 250 with width 10 would reach 260 and is dropped.
        bool ok = page && g.rect.origin.x >= 0 && g.rect.origin.y >= 0 && g.rect.size.width >= 0 &&
                  g.rect.size.height >= 0 && g.rect.getMaxX() <= page->getPixelsWide() &&
                  g.rect.getMaxY() <= page->getPixelsHigh();
        // erase returns the following element, which is why the loop header has no increment.
        it = ok ? std::next(it) : cfg->glyphs_.erase(it);
    }
    return cfg;
}

const BMFontConfiguration::Glyph* BMFontConfiguration::glyph(uint32_t cp) const {
    // The result points into glyphs_, so it is valid only while the configuration is alive.
    auto it = glyphs_.find(cp);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BMFontConfiguration::kerning(uint32_t first, uint32_t second) const {
    auto it = kerning_.find((static_cast<uint64_t>(first) << 32) | second);
    // A pair without an entry needs no adjustment.
    return it == kerning_.end() ? 0.0f : it->second;
}

}  // namespace eng
