// Sprite frames and the sheet reader (XML property list, read with pugixml).
#include "engine/render/sprite_frame.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/base/log.h"
#include "engine/render/asset_path.h"

namespace eng {

// Reads sprite sheets into named frames and keeps them in one shared cache. Sheets from a file or
// from memory both go through parseSheet, which checks the sheet, settles its texture, then
// registers each usable frame in frames_ and notes its name in sheets_, so that a whole sheet can
// be removed later. The preload calls first work out which pictures the sheets name and pass those
// to the texture cache, using the same lookup as the real load.
RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                        const Size& originalSize) {
    return makeRef<SpriteFrame>(texture, rect, rotated, offset, originalSize);
}

RefPtr<SpriteFrame> SpriteFrame::create(Texture2D* texture, const Rect& rect) {
    return create(texture, rect, false, Vec2(), rect.size);
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    // A zero size is accepted here; only a missing texture or a negative size fails.
    if (!texture || rect.size.width < 0 || rect.size.height < 0) return false;
    texture_ = texture;
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    originalSize_ = originalSize;
    return true;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // Allocated once and never deleted, so the cache stays usable while other static objects are
    // destroyed at exit.
    static auto* cache = new SpriteFrameCache();
    return cache;
}

namespace {
// The value element that follows a <key> inside a <dict>.
pugi::xml_node dictValue(const pugi::xml_node& dict, const char* key) {
    // A dict is a flat run of pairs, such as key x followed by integer 12, so the value is the
    // key's next sibling. The first match wins; a missing key or an empty dict node gives an empty
    // node, which lets callers chain lookups without checks.
    for (pugi::xml_node k = dict.child("key"); k; k = k.next_sibling("key"))
        if (std::strcmp(k.child_value(), key) == 0) return k.next_sibling();
    return {};
}

// Leaves out untouched on failure. Only the start of the text must be a number: "12px" reads as
// 12, while "px", "nan" and the overflowing "1e999" fail.
bool numberOf(const pugi::xml_node& v, double& out) {
    if (!v) return false;
    const char* name = v.name();
    if (std::strcmp(name, "integer") != 0 && std::strcmp(name, "real") != 0) return false;
    const char* text = v.child_value();
    char* end = nullptr;
    double d = std::strtod(text, &end);
    if (end == text || !std::isfinite(d)) return false;
    out = d;
    return true;
}

double numberOr(const pugi::xml_node& dict, const char* key, double fallback) {
    double d = fallback;
    return numberOf(dictValue(dict, key), d) ? d : fallback;
}

// Property lists write booleans as empty elements, so the element's name is the value; a missing
// one counts as false.
bool boolOf(const pugi::xml_node& v) { return v && std::strcmp(v.name(), "true") == 0; }
}  // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    std::string full = render_detail::fullPathFor(plist);
    if (full.empty()) {
        logPrint(LogPriority::Warn, "render", "sprite sheet not found: %s", plist.c_str());
        return false;
    }
    pugi::xml_document doc;
    if (!doc.load_file(full.c_str())) {
        logPrint(LogPriority::Warn, "render", "sprite sheet is not valid XML: %s", plist.c_str());
        return false;
    }
    // The sheet is filed under the path as the caller wrote it, not the full path, so
    // removeSpriteFramesFromFile needs the same string.
    return parseSheet(doc, nullptr, plist, plist, render_detail::folderOf(full), true);
}

std::vector<std::string> SpriteFrameCache::sheetPictures(const std::vector<std::string>& plists) {
    // Each sheet's picture, found as addSpriteFramesWithFile will find it.
    std::vector<std::string> pictures;
    for (const std::string& plist : plists) {
        std::string full = render_detail::fullPathFor(plist);
        pugi::xml_document doc;
        // Bad sheets are passed over silently here; addSpriteFramesWithFile logs them when it
        // loads them.
        if (full.empty() || !doc.load_file(full.c_str())) continue;
        pugi::xml_node texName = dictValue(doc.child("plist").child("dict"), "texture");
        std::string name = texName ? texName.child_value() : "";
        if (name.empty() || name.find("..") != std::string::npos) continue;
        std::string beside = render_detail::folderOf(full) + name;
        // Must choose the same path as parseSheet, or the preloaded picture would not be the one
        // asked for later.
        pictures.push_back(render_detail::fileExists(beside) ? beside : name);
    }
    return pictures;
}

void SpriteFrameCache::preloadSheetsInBackground(const std::vector<std::string>& plists) {
    // The sheets themselves are read and parsed before this call goes out, on the calling thread.
    TextureCache::getInstance()->preloadImagesInBackground(sheetPictures(plists));
}

bool SpriteFrameCache::addSpriteFramesWithFiles(const std::vector<std::string>& plists) {
    // The sheets' pictures are decoded all at once; the frames are then
    // registered in order.
    TextureCache::getInstance()->preloadImages(sheetPictures(plists));
    bool all = true;
    // The load stands left of the && so that one failed sheet does not keep the following ones
    // from loading.
    for (const std::string& plist : plists) all = addSpriteFramesWithFile(plist) && all;
    return all;
}

bool SpriteFrameCache::addSpriteFramesWithData(const std::string& xml, Texture2D* texture,
                                               const std::string& sourceName) {
    if (!texture) return false;
    pugi::xml_document doc;
    if (!doc.load_buffer(xml.data(), xml.size())) {
        logPrint(LogPriority::Warn, "render", "sprite sheet is not valid XML: %s", sourceName.c_str());
        return false;
    }
    return parseSheet(doc, texture, sourceName, sourceName, "", false);
}

// Returns false only for faults of the whole sheet, before any frame is registered. A bad frame is
// logged or skipped and the result is still true.
bool SpriteFrameCache::parseSheet(const pugi::xml_document& doc, Texture2D* texture, const std::string& sheetFile,
                                  const std::string& key, const std::string& folder, bool loadTexture) {
    pugi::xml_node root = doc.child("plist").child("dict");
    pugi::xml_node frames = dictValue(root, "frames");
    if (!root || !frames || std::strcmp(frames.name(), "dict") != 0) {
        logPrint(LogPriority::Warn, "render", "sprite sheet has no frame list: %s", sheetFile.c_str());
        return false;
    }
    double format = numberOr(root, "format", 1);
    if (format != 1) {
        // Printed as read: a huge number has no int to become.
        logPrint(LogPriority::Warn, "render", "sprite sheet %s has unknown format %g", sheetFile.c_str(), format);
        return false;
    }
    if (loadTexture) {
        pugi::xml_node texName = dictValue(root, "texture");
        std::string name = texName ? texName.child_value() : "";
        if (name.empty() || name.find("..") != std::string::npos) {
            logPrint(LogPriority::Warn, "render", "sprite sheet %s names no usable texture", sheetFile.c_str());
            return false;
        }
        std::string beside = folder + name;
        texture = render_detail::fileExists(beside) ? TextureCache::getInstance()->addImage(beside)
                                                    : TextureCache::getInstance()->addImage(name);
        if (!texture) {
            logPrint(LogPriority::Warn, "render", "sprite sheet %s: texture %s cannot be loaded", sheetFile.c_str(),
                     name.c_str());
            return false;
        }
    }
    const double tw = texture->getPixelsWide(), th = texture->getPixelsHigh();
    // Loading a sheet again under the same key appends its names a second time, which is harmless:
    // erasing a name already gone does nothing.
    std::vector<std::string>& names = sheets_[key];
    for (pugi::xml_node k = frames.child("key"); k; k = k.next_sibling("key")) {
        pugi::xml_node fd = k.next_sibling();
        std::string name = k.child_value();
        if (name.empty() || !fd || std::strcmp(fd.name(), "dict") != 0) continue;
        double x, y, w, h;
        if (!numberOf(dictValue(fd, "x"), x) || !numberOf(dictValue(fd, "y"), y) || !numberOf(dictValue(fd, "w"), w) ||
            !numberOf(dictValue(fd, "h"), h)) {
            logPrint(LogPriority::Warn, "render", "sprite sheet %s: frame %s lacks its rectangle", sheetFile.c_str(),
                     name.c_str());
            continue;
        }
        // The stored rectangle must lie inside the texture.
        if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > tw || y + h > th) {
            logPrint(LogPriority::Warn, "render", "sprite sheet %s: frame %s lies outside its texture",
                     sheetFile.c_str(), name.c_str());
            continue;
        }
        bool rotated = boolOf(dictValue(fd, "rotated"));
        double ox = numberOr(fd, "offsetX", 0), oy = numberOr(fd, "offsetY", 0);
        // w and h are the size in the sheet; shown, a turned frame swaps them.
        double shownW = rotated ? h : w, shownH = rotated ? w : h;
        // Without a source size the frame counts as untrimmed. Stored 40 x 60 and turned, it is
        // shown 60 x 40, and that becomes its original size too.
        double sw = numberOr(fd, "sourceW", shownW), sh = numberOr(fd, "sourceH", shownH);
        // One unusable side replaces both, so the two never come from different sources.
        if (sw <= 0 || sh <= 0) sw = shownW, sh = shownH;
        // The origin is the stored one but the size is the shown one; Sprite::updateLocalQuad
        // swaps the size back when it computes texture coordinates.
        RefPtr<SpriteFrame> f =
            SpriteFrame::create(texture, Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(shownW),
                                              static_cast<float>(shownH)),
                                rotated, Vec2(static_cast<float>(ox), static_cast<float>(oy)),
                                Size(static_cast<float>(sw), static_cast<float>(sh)));
        if (!f) continue;
        f->name_ = name;
        // A frame already registered under this name is replaced; sprites showing the old one hold
        // their own reference.
        frames_[name] = f;
        names.push_back(name);
    }
    return true;
}

// The pointer is borrowed from the cache: keep a RefPtr to use the frame beyond its removal.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    // A frame keeps its first name, so one registered under several names still reports that one.
    // Frames added here join no sheet's list.
    if (frame->name_.empty()) frame->name_ = name;
    frames_[name] = frame;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) { frames_.erase(name); }

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = sheets_.find(plist);
    if (it == sheets_.end()) return;
    for (const std::string& n : it->second) {
        frames_.erase(n);
    }
    // Comes last, because the loop reads the name list this entry owns.
    sheets_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    frames_.clear();
    sheets_.clear();
}

}  // namespace eng
