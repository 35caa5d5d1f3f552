// Sprite: a node that shows a rectangle of a texture (an image file, a sprite
// frame from a sheet, or a plain coloured rectangle without texture), with
// flips, a greyscale drawing mode and blending. Its content size is the
// frame's untrimmed size; trimmed frames are drawn at their offset, which the
// flips mirror.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_frame.h"
#include "engine/render/texture.h"

namespace eng {

class Sprite : public Node {
public:
    const char* getTypeName() const override { return "Sprite"; }

    // An empty sprite: no texture, zero size (shows nothing until given one).
    static RefPtr<Sprite> create();
    // An image file through the search paths; null when missing.
    static RefPtr<Sprite> create(const std::string& file);
    static RefPtr<Sprite> create(const std::string& file, const Rect& rect);
    // A frame of the sprite-frame cache; null when missing.
    static RefPtr<Sprite> createWithSpriteFrameName(const std::string& name);
    static RefPtr<Sprite> createWithSpriteFrame(SpriteFrame* frame);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture);
    static RefPtr<Sprite> createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);

    Sprite();
    bool init() override;
    bool initWithFile(const std::string& file);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);

    void setSpriteFrame(SpriteFrame* frame);
    // A frame of the cache by name; false (sprite unchanged) when missing.
    bool setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // Shows the whole texture (its rectangle becomes the texture's size).
    void setTexture(Texture2D* texture);
    // An image file through the search paths; false (unchanged) when missing.
    bool setTexture(const std::string& file);
    Texture2D* getTexture() const { return texture_.get(); }
    // The shown rectangle in texture pixels; the content size follows it.
    // Without a texture the sprite is a plain rectangle in its colour.
    void setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }

    void setFlippedX(bool flip) override;
    void setFlippedY(bool flip) override;
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }
    // Draws the texture in grey (disabled buttons).
    void setGreyscale(bool grey);
    bool isGreyscale() const { return grey_; }
    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return blend_; }

    // For the tree dump: the frame name or the file name it was made from.
    const std::string& getFrameName() const { return namedFrame_ || !frame_ ? frameName_ : frame_->getName(); }
    const std::string& getFileName() const { return fileName_; }

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

    // Local corners and texture coordinates of the quad (bl, br, tl, tr).
    const Vec2* getLocalQuad() {
        if (quadDirty_) updateLocalQuad();
        return local_;
    }
    const Vec2* getQuadTexCoords() {
        if (quadDirty_) updateLocalQuad();
        return uv_;
    }
    bool hasTextureRect() const { return hasRect_; }

    // World-space corners of the last drawn quad (bl, br, tl, tr).
    const Vec2* getWorldQuad() const { return world_; }

protected:
    void updateLocalQuad();
    void markQuadDirty();
    // Asks the renderer to ready the texture ahead of its first draw.
    void readyTexture();

    RefPtr<Texture2D> texture_;
    RefPtr<SpriteFrame> frame_;
    std::string frameName_, fileName_;
    // False when the frame's name is the frame's own, read from it: an
    // animation's steps set frames without copying their names.
    bool namedFrame_ = true;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;  // trimmed centre offset, y up
    bool hasRect_ = false;
    bool flipX_ = false, flipY_ = false, grey_ = false;
    BlendFunc blend_;
    // Cached geometry: local corners and uv, then world corners and box.
    Vec2 local_[4], uv_[4], world_[4];
    Rect worldBox_;
    bool quadDirty_ = true, worldDirty_ = true;
};

}  // namespace eng
