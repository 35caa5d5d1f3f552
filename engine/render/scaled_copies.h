// Resampled copies of pictures for backends that draw upright rectangles as
// pixel copies (SDL's software renderer). Such a backend scales, flips or
// turns a picture through a temporary surface on every draw, which costs heap
// allocations and time each frame. A picture drawn the same way on two
// frames running is instead resampled once, at exactly the pixels it covers
// and already flipped or turned, and then drawn as a plain copy. Scaling down
// averages the covered texels, scaling up is bilinear, both on premultiplied
// colour so transparent edges keep no dark fringe; pictures set to pixel
// sampling are sampled nearest. Copies unused for a while are dropped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/base/ref.h"

namespace eng {

class Texture2D;

class ScaledCopies {
public:
    // Where a picture lands: the texel rectangle (texture pixels, may be
    // fractional) shown on a dstW x dstH pixel rectangle. With swapAxes the
    // target's x runs along the texture's y; flipX / flipY (after the swap)
    // run the target's x / y against the texture's direction.
    struct Placement {
        float srcX = 0, srcY = 0, srcW = 0, srcH = 0;
        int dstW = 0, dstH = 0;
        bool swapAxes = false, flipX = false, flipY = false;
    };

    // Copies kept after their last use, and the most pixels kept in all.
    static constexpr uint32_t kKeepFrames = 60;
    static constexpr size_t kMaxPixels = size_t(16) << 20;

    ScaledCopies();
    ~ScaledCopies();

    // The copy to draw 1:1 in place of the texture, or null when the
    // texture is drawn this way for the first time (the caller draws it as
    // it is; the copy is made when the same placement comes again on a later
    // frame, so pictures whose size animates are never copied).
    Texture2D* find(Texture2D* texture, const Placement& placement);
    // Starts a frame: copies not used for kKeepFrames frames are dropped.
    void beginFrame();
    size_t size() const { return copies_.size(); }
    size_t pixels() const { return pixels_; }

    // The resampled, oriented pixels (BGRA, dstW x dstH); exposed for tests.
    static std::vector<uint8_t> resample(const Texture2D& texture, const Placement& placement);

private:
    struct Key {
        const Texture2D* texture;
        uint32_t version;
        bool linear;
        Placement placement;
        bool operator==(const Key& o) const;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Entry {
        RefPtr<Texture2D> source;  // held so the key's address is not reused
        RefPtr<Texture2D> copy;
        uint32_t lastUsed = 0;
    };
    // Placements seen once, by hash, with the frame they were seen in.
    struct Seen {
        size_t hash = 0;
        uint32_t frame = 0;
    };
    bool seenBefore(size_t hash);
    // Drops the least recently used copy not drawn in this frame; false
    // when there is none.
    bool dropOldest();

    std::unordered_map<Key, Entry, KeyHash> copies_;
    std::vector<Seen> seen_;
    uint32_t frame_ = 1;
    size_t pixels_ = 0;
};

}  // namespace eng
