// Sprite frames (a rectangle of a texture, possibly trimmed and stored turned)
// and the process-wide sprite-frame cache filled from our sheet property lists.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/geometry.h"
#include "engine/base/ref.h"
#include "engine/render/texture.h"

namespace pugi {
class xml_document;
}

namespace eng {

class SpriteFrame : public Ref {
public:
    // rectInPixels: where the frame sits in the texture, with its size as
    // shown (unrotated). A rotated frame is stored turned 90 degrees
    // clockwise, so it covers rect.height x rect.width texture pixels.
    // offset: centre of the trimmed picture relative to the untrimmed
    // picture's centre (y up); originalSize: the untrimmed size.
    static RefPtr<SpriteFrame> create(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offset,
                                      const Size& originalSize);
    static RefPtr<SpriteFrame> create(Texture2D* texture, const Rect& rectInPixels);
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    Texture2D* getTexture() const { return texture_.get(); }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    // The name it was registered under in the cache ("" if none).
    const std::string& getName() const { return name_; }

private:
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
    std::string name_;
    friend class SpriteFrameCache;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Loads a sheet (format 1: texture, width, height, frames with x, y, w,
    // h, offsetX, offsetY, rotated, sourceW, sourceH); false and a log line
    // when the file, its texture or its frame list cannot be read, or the
    // texture name holds "..". Frames with bad values or outside the texture
    // are skipped with a log line.
    bool addSpriteFramesWithFile(const std::string& plist);
    // Several sheets, in order, with their pictures decoded side by side
    // first; true when every sheet loaded.
    bool addSpriteFramesWithFiles(const std::vector<std::string>& plists);
    // Starts decoding the sheets' pictures in the background (see
    // TextureCache::preloadImagesInBackground), for addSpriteFramesWithFiles
    // to find them ready later.
    void preloadSheetsInBackground(const std::vector<std::string>& plists);
    // The same from the text of a sheet, its texture given.
    bool addSpriteFramesWithData(const std::string& xml, Texture2D* texture, const std::string& sourceName);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    bool hasSpriteFrame(const std::string& name) const { return frames_.count(name) != 0; }
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    void removeSpriteFrameByName(const std::string& name);
    // Forgets the frames that one sheet file added.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    bool isSheetLoaded(const std::string& plist) const { return sheets_.count(plist) != 0; }

private:
    static std::vector<std::string> sheetPictures(const std::vector<std::string>& plists);
    bool parseSheet(const pugi::xml_document& doc, Texture2D* texture, const std::string& sheetFile, const std::string& key,
                    const std::string& folder, bool loadTexture);
    std::unordered_map<std::string, RefPtr<SpriteFrame>> frames_;
    std::unordered_map<std::string, std::vector<std::string>> sheets_;  // sheet -> frame names
};

}  // namespace eng
