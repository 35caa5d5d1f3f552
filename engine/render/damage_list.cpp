// Matching one frame's drawing operations to the last frame's.
#include "engine/render/damage_list.h"

#include <algorithm>
#include <cstring>

namespace eng {

namespace {
// How far ahead in the last frame an item is looked for before it counts
// as new: a popup or a burst of particles adds a few dozen items at once.
constexpr size_t kLookAhead = 64;
// Two rectangles are drawn as one when their bounding box wastes at most
// this many pixels: every rectangle draws the frame's operations once more.
constexpr int64_t kCheapMerge = 64 * 64;

int64_t area(const PixelRect& r) { return isEmptyRect(r) ? 0 : static_cast<int64_t>(r.w) * r.h; }
}  // namespace

void DrawKey::add(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    add(static_cast<uint64_t>(bits));
}

void DrawKey::add(const PixelRect& r) {
    add(static_cast<uint64_t>(static_cast<uint32_t>(r.x)) << 32 | static_cast<uint32_t>(r.y));
    add(static_cast<uint64_t>(static_cast<uint32_t>(r.w)) << 32 | static_cast<uint32_t>(r.h));
}

PixelRect intersectRects(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    if (x1 <= x0 || y1 <= y0) return PixelRect{x0, y0, 0, 0};
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

PixelRect uniteRects(const PixelRect& a, const PixelRect& b) {
    if (isEmptyRect(a)) return b;
    if (isEmptyRect(b)) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

DamageList::DamageList(size_t maxRects) : maxRects_(std::max<size_t>(1, maxRects)) {
    last_.reserve(4096);
    current_.reserve(4096);
    rects_.reserve(maxRects_ + 1);
}

void DamageList::begin() { current_.clear(); }

void DamageList::add(const PixelRect& box, uint64_t key, const void* texture) {
    if (isEmptyRect(box)) return;
    current_.push_back(Item{box, key, texture, false});
}

void DamageList::forgetTexture(const void* texture) {
    for (Item& i : last_)
        if (i.texture == texture) i.dead = true;
    for (Item& i : current_)
        if (i.texture == texture) i.dead = true;
}

void DamageList::addDamage(PixelRect r) {
    r = intersectRects(r, PixelRect{0, 0, w_, h_});
    if (isEmptyRect(r)) return;
    // Overlapping rectangles are joined, so that no pixel is drawn twice;
    // near ones too when that costs little.
    for (size_t i = 0; i < rects_.size();) {
        const PixelRect& o = rects_[i];
        const PixelRect u = uniteRects(o, r);
        if (!isEmptyRect(intersectRects(o, r)) || area(u) - area(o) - area(r) <= kCheapMerge) {
            r = u;
            rects_[i] = rects_.back();
            rects_.pop_back();
            i = 0;
        } else {
            ++i;
        }
    }
    rects_.push_back(r);
    if (rects_.size() <= maxRects_) return;
    // Too many: the two that waste least together become one.
    size_t best0 = 0, best1 = 1;
    int64_t bestWaste = INT64_MAX;
    for (size_t a = 0; a < rects_.size(); ++a)
        for (size_t b = a + 1; b < rects_.size(); ++b) {
            const int64_t waste = area(uniteRects(rects_[a], rects_[b])) - area(rects_[a]) - area(rects_[b]);
            if (waste < bestWaste) {
                bestWaste = waste;
                best0 = a;
                best1 = b;
            }
        }
    const PixelRect joined = uniteRects(rects_[best0], rects_[best1]);
    rects_[best1] = rects_.back();
    rects_.pop_back();
    rects_[best0] = rects_.back();
    rects_.pop_back();
    addDamage(joined);
}

void DamageList::finish(int w, int h, bool whole) {
    rects_.clear();
    whole_ = whole || !known_ || w != w_ || h != h_;
    w_ = w;
    h_ = h;
    if (!whole_) {
        // Items unchanged at the start and at the end, then a greedy match
        // in order through the middle; every item left unmatched, of either
        // frame, marks its box.
        const size_t n = last_.size(), m = current_.size();
        size_t p = 0;
        while (p < n && p < m && last_[p] == current_[p]) ++p;
        size_t s = 0;
        while (s < n - p && s < m - p && last_[n - 1 - s] == current_[m - 1 - s]) ++s;
        const size_t lastEnd = n - s, currentEnd = m - s;
        size_t j = p;
        for (size_t k = p; k < currentEnd; ++k) {
            const size_t limit = std::min(lastEnd, j + kLookAhead);
            size_t q = j;
            while (q < limit && !(last_[q] == current_[k])) ++q;
            if (q < limit) {
                for (; j < q; ++j) addDamage(last_[j].box);
                j = q + 1;
            } else {
                addDamage(current_[k].box);
            }
        }
        for (; j < lastEnd; ++j) addDamage(last_[j].box);
        int64_t changed = 0;
        for (const PixelRect& r : rects_) changed += area(r);
        // Drawing most of the target in pieces costs more than drawing it once.
        if (changed * 4 > static_cast<int64_t>(w) * h * 3) whole_ = true;
    }
    if (whole_) {
        rects_.clear();
        if (w > 0 && h > 0) rects_.push_back(PixelRect{0, 0, w, h});
    }
    known_ = true;
    last_.swap(current_);
}

}  // namespace eng
