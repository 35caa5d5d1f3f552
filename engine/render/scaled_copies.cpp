// Separable resampling (texel averages or bilinear taps per axis) on
// premultiplied colour, then the copy is flipped or turned into place.
#include "engine/render/scaled_copies.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/texture.h"

namespace eng {

namespace {

// The texels that make up each output pixel along one axis, with weights.
struct Taps {
    std::vector<uint32_t> first;  // per output: index of its first tap; one more at the end
    std::vector<int> index;       // texel index
    std::vector<float> weight;
};

Taps axisTaps(float start, float length, int out, int texSize, bool linear) {
    Taps t;
    t.first.reserve(static_cast<size_t>(out) + 1);
    const float scale = length / static_cast<float>(out);  // texels per output pixel
    // Only texels inside the rectangle contribute: a frame in a sheet never
    // picks up its neighbours.
    const int lo = std::clamp(static_cast<int>(std::floor(start + 1e-3f)), 0, texSize - 1);
    const int hi = std::clamp(static_cast<int>(std::ceil(start + length - 1e-3f)) - 1, lo, texSize - 1);
    auto add = [&](int k, float w) {
        t.index.push_back(std::clamp(k, lo, hi));
        t.weight.push_back(w);
    };
    for (int i = 0; i < out; ++i) {
        t.first.push_back(static_cast<uint32_t>(t.index.size()));
        if (!linear) {
            add(static_cast<int>(std::floor(start + (i + 0.5f) * scale)), 1.0f);
        } else if (scale <= 1.0f) {
            // Bilinear between the two texel centres around the sample point.
            float c = start + (i + 0.5f) * scale - 0.5f;
            float k0 = std::floor(c), f = c - k0;
            add(static_cast<int>(k0), 1.0f - f);
            if (f > 0) add(static_cast<int>(k0) + 1, f);
        } else {
            // The average of the texels the output pixel covers.
            float a = start + i * scale, b = a + scale;
            for (int k = static_cast<int>(std::floor(a)); static_cast<float>(k) < b; ++k) {
                float w = std::min(b, static_cast<float>(k + 1)) - std::max(a, static_cast<float>(k));
                if (w > 0) add(k, w / scale);
            }
        }
    }
    t.first.push_back(static_cast<uint32_t>(t.index.size()));
    return t;
}

}  // namespace

std::vector<uint8_t> ScaledCopies::resample(const Texture2D& tex, const Placement& pl) {
    const int outW = pl.dstW, outH = pl.dstH;
    if (outW <= 0 || outH <= 0 || !tex.getPixels()) return {};
    // The copy in the texture's own orientation first.
    const int rw = pl.swapAxes ? outH : outW, rh = pl.swapAxes ? outW : outH;
    const bool linear = tex.isAntiAliased();
    const Taps tx = axisTaps(pl.srcX, pl.srcW, rw, tex.getPixelsWide(), linear);
    const Taps ty = axisTaps(pl.srcY, pl.srcH, rh, tex.getPixelsHigh(), linear);
    const int row0 = *std::min_element(ty.index.begin(), ty.index.end());
    const int row1 = *std::max_element(ty.index.begin(), ty.index.end());
    const int rows = row1 - row0 + 1;

    // Across: every needed texel row to rw premultiplied samples.
    std::vector<float> across(static_cast<size_t>(rw) * rows * 4, 0.0f);
    for (int r = 0; r < rows; ++r) {
        const uint8_t* src = tex.getPixels() + static_cast<size_t>(row0 + r) * tex.getPitch();
        float* dst = &across[static_cast<size_t>(r) * rw * 4];
        for (int i = 0; i < rw; ++i) {
            float acc[4] = {0, 0, 0, 0};
            for (uint32_t k = tx.first[i]; k < tx.first[i + 1]; ++k) {
                const uint8_t* p = src + static_cast<size_t>(tx.index[k]) * 4;
                float w = tx.weight[k] * p[3];
                acc[0] += w * p[0];
                acc[1] += w * p[1];
                acc[2] += w * p[2];
                acc[3] += w;
            }
            std::memcpy(dst + i * 4, acc, sizeof acc);
        }
    }
    // Down, then back to straight alpha, written in place on the target.
    std::vector<uint8_t> out(static_cast<size_t>(outW) * outH * 4);
    for (int j = 0; j < rh; ++j) {
        for (int i = 0; i < rw; ++i) {
            float acc[4] = {0, 0, 0, 0};
            for (uint32_t k = ty.first[j]; k < ty.first[j + 1]; ++k) {
                const float* p = &across[(static_cast<size_t>(ty.index[k] - row0) * rw + i) * 4];
                for (int c = 0; c < 4; ++c) acc[c] += ty.weight[k] * p[c];
            }
            int X, Y;
            if (!pl.swapAxes) {
                X = pl.flipX ? rw - 1 - i : i;
                Y = pl.flipY ? rh - 1 - j : j;
            } else {
                X = pl.flipX ? rh - 1 - j : j;
                Y = pl.flipY ? rw - 1 - i : i;
            }
            uint8_t* d = &out[(static_cast<size_t>(Y) * outW + X) * 4];
            float a = acc[3];  // alpha times 255
            if (a <= 0.5f) {
                d[0] = d[1] = d[2] = d[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<uint8_t>(std::clamp(acc[c] / a + 0.5f, 0.0f, 255.0f));
            d[3] = static_cast<uint8_t>(std::clamp(a + 0.5f, 0.0f, 255.0f));
        }
    }
    return out;
}

// ---- cache ----

ScaledCopies::ScaledCopies() : seen_(512) {}
ScaledCopies::~ScaledCopies() = default;

bool ScaledCopies::Key::operator==(const Key& o) const {
    const Placement &a = placement, &b = o.placement;
    return texture == o.texture && version == o.version && linear == o.linear && a.srcX == b.srcX &&
           a.srcY == b.srcY && a.srcW == b.srcW && a.srcH == b.srcH && a.dstW == b.dstW && a.dstH == b.dstH &&
           a.swapAxes == b.swapAxes && a.flipX == b.flipX && a.flipY == b.flipY;
}

size_t ScaledCopies::KeyHash::operator()(const Key& k) const {
    auto mix = [](size_t h, uint64_t v) { return (h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2))); };
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return static_cast<uint64_t>(u);
    };
    const Placement& p = k.placement;
    size_t h = std::hash<const void*>()(k.texture);
    h = mix(h, k.version);
    h = mix(h, bits(p.srcX) | bits(p.srcY) << 32);
    h = mix(h, bits(p.srcW) | bits(p.srcH) << 32);
    h = mix(h, static_cast<uint64_t>(p.dstW) | static_cast<uint64_t>(p.dstH) << 32);
    h = mix(h, (p.swapAxes ? 1u : 0u) | (p.flipX ? 2u : 0u) | (p.flipY ? 4u : 0u) | (k.linear ? 8u : 0u));
    return h;
}

bool ScaledCopies::seenBefore(size_t hash) {
    // Two places per hash, so two placements that share one place do not
    // keep pushing each other out.
    Seen& a = seen_[hash % seen_.size()];
    Seen& b = seen_[(hash >> 32) % seen_.size()];
    for (Seen* s : {&a, &b})
        if (s->frame != 0 && s->hash == hash) {
            if (s->frame < frame_) return true;
            return false;  // seen earlier in this same frame
        }
    Seen& slot = a.frame <= b.frame ? a : b;
    slot.hash = hash;
    slot.frame = frame_;
    return false;
}

Texture2D* ScaledCopies::find(Texture2D* texture, const Placement& placement) {
    if (!texture || placement.dstW <= 0 || placement.dstH <= 0) return nullptr;
    Key key{texture, texture->getVersion(), texture->isAntiAliased(), placement};
    auto it = copies_.find(key);
    if (it != copies_.end()) {
        it->second.lastUsed = frame_;
        return it->second.copy.get();
    }
    const size_t n = static_cast<size_t>(placement.dstW) * static_cast<size_t>(placement.dstH);
    if (n > kMaxPixels / 4 || !seenBefore(KeyHash()(key))) return nullptr;
    // Copies drawn in this frame stay: their batches point at them.
    while (pixels_ + n > kMaxPixels)
        if (!dropOldest()) return nullptr;
    RefPtr<Texture2D> copy =
        Texture2D::createWithBGRA(resample(*texture, placement), placement.dstW, placement.dstH);
    if (!copy) return nullptr;
    Entry& e = copies_[key];
    e.source = texture;
    e.copy = copy;
    e.lastUsed = frame_;
    pixels_ += n;
    return copy.get();
}

bool ScaledCopies::dropOldest() {
    auto oldest = copies_.end();
    for (auto it = copies_.begin(); it != copies_.end(); ++it)
        if (it->second.lastUsed != frame_ &&
            (oldest == copies_.end() || it->second.lastUsed < oldest->second.lastUsed))
            oldest = it;
    if (oldest == copies_.end()) return false;
    pixels_ -=
        static_cast<size_t>(oldest->second.copy->getPixelsWide()) * oldest->second.copy->getPixelsHigh();
    copies_.erase(oldest);
    return true;
}

void ScaledCopies::beginFrame() {
    ++frame_;
    if (frame_ % 8 != 0) return;  // a sweep every few frames is plenty
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            pixels_ -=
                static_cast<size_t>(it->second.copy->getPixelsWide()) * it->second.copy->getPixelsHigh();
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace eng
