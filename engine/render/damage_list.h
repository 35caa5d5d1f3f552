// What a frame drew where, kept from one frame to the next, and the pixels
// that may differ between two frames. Each drawing operation of a frame is
// an item: the pixel box it can touch and a key of everything that decides
// its pixels (texture and content version, corners, colours, blending,
// clip). A pixel shows the same in two frames when the items touching it
// are the same, in the same order; the list matches this frame's items to
// the last frame's in order and returns the boxes of the rest, merged into
// a few disjoint rectangles. Nothing is allocated once the lists have grown
// to a frame's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/render/renderer.h"

namespace eng {

// Running 64-bit hash of the words that make up an item.
class DrawKey {
public:
    void add(uint64_t v) {
        h_ ^= v + 0x9E3779B97F4A7C15ull + (h_ << 6) + (h_ >> 2);
        h_ *= 0xBF58476D1CE4E5B9ull;
        h_ ^= h_ >> 31;
    }
    void add(float v);
    void add(const void* p) { add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    void add(const PixelRect& r);
    void add(const Color4B& c) {
        add(static_cast<uint64_t>(c.r) | static_cast<uint64_t>(c.g) << 8 | static_cast<uint64_t>(c.b) << 16 |
            static_cast<uint64_t>(c.a) << 24);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0x243F6A8885A308D3ull;
};

// Rectangle helpers, y down; an empty result has w or h of 0.
PixelRect intersectRects(const PixelRect& a, const PixelRect& b);
PixelRect uniteRects(const PixelRect& a, const PixelRect& b);
inline bool isEmptyRect(const PixelRect& r) { return r.w <= 0 || r.h <= 0; }

class DamageList {
public:
    // At most maxRects rectangles come out of a frame.
    explicit DamageList(size_t maxRects = 8);

    // Starts the list of a new frame.
    void begin();
    // One drawing operation of the frame, in drawing order: the pixels it
    // can touch (empty boxes draw nothing and are left out), its key, and
    // the texture it reads (null for none), so that a texture destroyed
    // later makes its items count as changed.
    void add(const PixelRect& box, uint64_t key, const void* texture);
    // Ends the frame on a w x h target and works out where it differs from
    // the last one: the rectangles (disjoint, inside the target; none when
    // nothing changed), or the whole target when whole is asked for, when
    // there was no last frame, or when the changes cover most of it. The
    // frame becomes the last one.
    void finish(int w, int h, bool whole);
    const std::vector<PixelRect>& rects() const { return rects_; }
    bool isWhole() const { return whole_; }
    // The next frame is worked out as a whole one.
    void forget() { known_ = false; }
    // Items drawn with the texture no longer match anything: its address
    // may come back as another texture's.
    void forgetTexture(const void* texture);
    size_t lastItemCount() const { return last_.size(); }

private:
    struct Item {
        PixelRect box;
        uint64_t key = 0;
        const void* texture = nullptr;
        bool dead = false;
        bool operator==(const Item& o) const {
            return !dead && !o.dead && key == o.key && texture == o.texture && box.x == o.box.x &&
                   box.y == o.box.y && box.w == o.box.w && box.h == o.box.h;
        }
    };
    // Adds a changed box to the rectangles, keeping them disjoint and few.
    void addDamage(PixelRect r);

    std::vector<Item> last_, current_;
    std::vector<PixelRect> rects_;
    size_t maxRects_;
    bool known_ = false, whole_ = true;
    int w_ = 0, h_ = 0;
};

}  // namespace eng
