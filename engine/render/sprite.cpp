// Sprite geometry: the quad of a (possibly trimmed, turned, flipped) texture
// rectangle, transformed to world space only when the node or quad changed.
#include "engine/render/sprite.h"

#include "engine/base/log.h"
#include "engine/render/renderer.h"

namespace eng {

// Turns a rectangle of a texture into a quad and hands it to the renderer, doing the geometry in
// two cached stages. The setters only record state and raise a dirty flag; draw, or a getter of
// the local quad, later rebuilds the corners and texture coordinates through updateLocalQuad. draw
// then moves the corners to world space if they or the node's transform changed, and submits them
// unless nothing would show. Sprite frames, files and bare textures all end in setTextureRect,
// which sets the rectangle and the content size together.
RefPtr<Sprite> Sprite::create() { return makeRef<Sprite>(); }

RefPtr<Sprite> Sprite::create(const std::string& file) {
    RefPtr<Sprite> s = RefPtr<Sprite>::adopt(new Sprite());
    if (!s->initWithFile(file)) return nullptr;
    return s;
}

RefPtr<Sprite> Sprite::create(const std::string& file, const Rect& rect) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return nullptr;
    RefPtr<Sprite> s = createWithTexture(t, rect);
    if (s) s->fileName_ = file;
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        logPrint(LogPriority::Warn, "render", "sprite frame not found: %s", name.c_str());
        return nullptr;
    }
    RefPtr<Sprite> s = createWithSpriteFrame(f);
    if (s) {
        // Set after creation, because setSpriteFrame inside it clears namedFrame_ and getFrameName
        // would then read the frame's own name, which may differ from the cache name.
        s->frameName_ = name;
        s->namedFrame_ = true;
    }
    return s;
}

RefPtr<Sprite> Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    RefPtr<Sprite> s = RefPtr<Sprite>::adopt(new Sprite());
    if (!s->initWithSpriteFrame(frame)) return nullptr;
    return s;
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    return createWithTexture(texture, Rect(Vec2(), texture->getContentSize()));
}

RefPtr<Sprite> Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    RefPtr<Sprite> s = RefPtr<Sprite>::adopt(new Sprite());
    if (!s->initWithTexture(texture, rect, rotated)) return nullptr;
    return s;
}

Sprite::Sprite() { anchor_ = Vec2(0.5f, 0.5f); }

bool Sprite::init() { return true; }

bool Sprite::initWithFile(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    if (!initWithTexture(t, Rect(Vec2(), t->getContentSize()), false)) return false;
    fileName_ = file;
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return false;
    texture_ = texture;
    readyTexture();
    setTextureRect(rect, rotated, rect.size);
    return true;
}

void Sprite::readyTexture() {
    // The backend's copy is made with the sprite, not on its first frame
    // on screen (which may come in the middle of an animation).
    prepareForDrawing(texture_.get());
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    // The frame must be in place before setTextureRect runs, since that call zeroes the offset of
    // a sprite without a frame.
    frame_ = frame;  // keeps the frame alive if it is the last reference
    texture_ = frame->getTexture();
    readyTexture();
    namedFrame_ = false;
    fileName_.clear();
    offset_ = frame->getOffset();
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        logPrint(LogPriority::Warn, "render", "sprite frame not found: %s", name.c_str());
        return false;
    }
    setSpriteFrame(f);
    frameName_ = name;
    namedFrame_ = true;
    return true;
}

// With null, the rectangle and content size stay, so a sprite that had a picture goes on drawing
// as a plain rectangle in its colour.
void Sprite::setTexture(Texture2D* texture) {
    if (!texture) {
        // The name stays, as it was before the picture went.
        if (!namedFrame_ && frame_) frameName_ = frame_->getName();
        namedFrame_ = true;
        texture_.reset();
        frame_.reset();
        markQuadDirty();
        return;
    }
    texture_ = texture;
    readyTexture();
    frame_.reset();
    frameName_.clear();
    namedFrame_ = true;
    offset_ = Vec2();
    setTextureRect(Rect(Vec2(), texture->getContentSize()), false, texture->getContentSize());
}

bool Sprite::setTexture(const std::string& file) {
    Texture2D* t = TextureCache::getInstance()->addImage(file);
    if (!t) return false;
    setTexture(t);
    fileName_ = file;
    return true;
}

// rect.size is the size as shown, even for a turned picture, whose area in the texture is then
// height wide and width tall. A rectangle without area clears hasRect_, and draw skips the sprite.
void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    rect_ = rect;
    rotated_ = rotated;
    hasRect_ = rect.size.width > 0 && rect.size.height > 0;
    if (!frame_) offset_ = Vec2();
    setContentSize(untrimmedSize);
    // Needed besides the mark in setContentSize, which returns early when the size is equal: an
    // animation step of the same size still moves the rectangle.
    markQuadDirty();
}

// The picture is not stretched to the new size; its quad is centred in the content box, so the
// corners must be worked out again.
void Sprite::setContentSize(const Size& size) {
    if (size == contentSize_) return;
    Node::setContentSize(size);
    markQuadDirty();
}

void Sprite::markQuadDirty() {
    quadDirty_ = true;
    detail::markDrawDirty();
}

void Sprite::setFlippedX(bool flip) {
    if (flipX_ == flip) return;
    flipX_ = flip;
    markQuadDirty();
}

void Sprite::setFlippedY(bool flip) {
    if (flipY_ == flip) return;
    flipY_ = flip;
    markQuadDirty();
}

void Sprite::setGreyscale(bool grey) {
    if (grey_ == grey) return;
    // Grey, like the blend function, is passed along with each draw, so the cached quad stays
    // valid.
    grey_ = grey;
    detail::markDrawDirty();
}

void Sprite::setBlendFunc(const BlendFunc& blend) {
    if (blend_ == blend) return;
    blend_ = blend;
    detail::markDrawDirty();
}

void Sprite::updateLocalQuad() {
    quadDirty_ = false;
    // The getters can also run this between draws and clear quadDirty_, so the pending world
    // update needs a flag of its own.
    worldDirty_ = true;
    float w = rect_.size.width, h = rect_.size.height;
    // Trimmed frames sit at their offset inside the untrimmed box; a flip
    // mirrors the offset too.
    float ox = flipX_ ? -offset_.x : offset_.x;
    float oy = flipY_ ? -offset_.y : offset_.y;
    // Example: a 60 x 40 rectangle in a 100 x 80 box with offset (5, -10) starts at x = 20 + 5 =
    // 25 and y = 20 - 10 = 10; flipped in x, it starts at 20 - 5 = 15.
    float x0 = (contentSize_.width - w) * 0.5f + ox;
    float y0 = (contentSize_.height - h) * 0.5f + oy;
    local_[0] = Vec2(x0, y0);
    local_[1] = Vec2(x0 + w, y0);
    local_[2] = Vec2(x0, y0 + h);
    local_[3] = Vec2(x0 + w, y0 + h);

    float tw = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 1.0f;
    float th = texture_ ? static_cast<float>(texture_->getPixelsHigh()) : 1.0f;
    if (!texture_) {
        for (auto& uv : uv_) uv = Vec2();
    } else if (!rotated_) {
        float l = rect_.origin.x / tw, r = (rect_.origin.x + w) / tw;
        float t = rect_.origin.y / th, b = (rect_.origin.y + h) / th;
        // Corners count y upwards but texture rows run down, so the bottom corners take the larger
        // v.
        uv_[0] = Vec2(l, b);
        uv_[1] = Vec2(r, b);
        uv_[2] = Vec2(l, t);
        uv_[3] = Vec2(r, t);
    } else {
        // Stored turned 90 degrees clockwise: the shown left edge is the
        // stored top edge, the shown top edge the stored right edge.
        float l = rect_.origin.x / tw, r = (rect_.origin.x + h) / tw;
        // Width and height trade places: a picture shown 60 x 40 takes 40 across and 60 down in
        // the texture.
        float t = rect_.origin.y / th, b = (rect_.origin.y + w) / th;
        uv_[0] = Vec2(l, t);
        uv_[1] = Vec2(l, b);
        uv_[2] = Vec2(r, t);
        uv_[3] = Vec2(r, b);
    }
    // Flips swap coordinates after the turn is resolved, so they act on the picture as shown, and
    // the corners keep their order.
    if (flipX_) {
        std::swap(uv_[0], uv_[1]);
        std::swap(uv_[2], uv_[3]);
    }
    if (flipY_) {
        std::swap(uv_[0], uv_[2]);
        std::swap(uv_[1], uv_[3]);
    }
}

void Sprite::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
    if (!renderer) return;
    if (quadDirty_) updateLocalQuad();
    // Done before the early returns below: a transform change met while the sprite is transparent
    // would otherwise be lost, leaving old corners when it shows again.
    if (worldDirty_ || (flags & VISIT_TRANSFORM_DIRTY)) {
        worldDirty_ = false;
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (int i = 0; i < 4; ++i) {
            world_[i] = t.apply(local_[i]);
            if (i == 0 || world_[i].x < x0) x0 = world_[i].x;
            if (i == 0 || world_[i].x > x1) x1 = world_[i].x;
            if (i == 0 || world_[i].y < y0) y0 = world_[i].y;
            if (i == 0 || world_[i].y > y1) y1 = world_[i].y;
        }
        // The upright box around all four corners, so a turned quad is culled by its full extent.
        worldBox_ = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    if (!hasRect_ || displayedOpacity_ == 0) {
        renderer->noteCulled();
        return;
    }
    if (renderer->isCulled(worldBox_)) return;
    renderer->drawQuad(texture_.get(), world_, uv_, Color4B(displayedColor_, displayedOpacity_), blend_, grey_);
}

}  // namespace eng
