// The damage list: between two frames' drawing operations, the rectangles
// cover every pixel whose operations differ (in content or in order), never
// overlap, stay inside the target, and are none when nothing changed.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/render/damage_list.h"

using namespace eng;

namespace {

// One drawing operation as the tests model it. feed passes these fields to the list and sameAt
// compares the same ones as the reference answer, so a new field has to reach both or the two will
// disagree about what changed.
struct Op {
    PixelRect box;
    uint64_t key;
    const void* texture;
};

const int kW = 48, kH = 32;
// Only the addresses matter, as texture identities; the values are never read.
int textures[4];

// Plays one frame. The order of ops is the drawing order and counts as content, and a comparison
// needs two calls on the same list.
void feed(DamageList& list, const std::vector<Op>& ops, int w = kW, int h = kH, bool whole = false) {
    list.begin();
    for (const Op& o : ops) list.add(o.box, o.key, o.texture);
    list.finish(w, h, whole);
}

// Right and bottom edges are exclusive: x = 2 with w = 4 covers 2 to 5, so rectangles that merely
// touch share no pixel.
bool inside(const PixelRect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.x + r.w && y < r.y + r.h; }

// The operations touching the pixel, in order.
std::vector<const Op*> at(const std::vector<Op>& ops, int x, int y) {
    // The pointers refer into ops, which must outlive the result unmodified.
    std::vector<const Op*> out;
    for (const Op& o : ops)
        if (o.box.w > 0 && o.box.h > 0 && inside(o.box, x, y)) out.push_back(&o);
    return out;
}

// Compares whole boxes, not just coverage: a picture moved from x = 2 to x = 5 changes even the
// pixels it covers in both frames. A pixel no operation touches in either frame is the same.
bool sameAt(const std::vector<Op>& a, const std::vector<Op>& b, int x, int y, const void* gone) {
    auto pa = at(a, x, y), pb = at(b, x, y);
    if (pa.size() != pb.size()) return false;
    for (size_t i = 0; i < pa.size(); ++i) {
        const Op &p = *pa[i], &q = *pb[i];
        // Testing p alone against gone is enough, because the textures were already found equal.
        if (p.key != q.key || p.texture != q.texture || (gone && p.texture == gone) || p.box.x != q.box.x ||
            p.box.y != q.box.y || p.box.w != q.box.w || p.box.h != q.box.h)
            return false;
    }
    return true;
}

// Every pixel where the frames differ lies in exactly one rectangle, every
// other pixel in at most one, all inside the target.
void expectCovered(const DamageList& list, const std::vector<Op>& a, const std::vector<Op>& b,
                   const void* gone = nullptr) {
    for (const PixelRect& r : list.rects()) {
        EXPECT_GE(r.x, 0);
        EXPECT_GE(r.y, 0);
        EXPECT_LE(r.x + r.w, kW);
        EXPECT_LE(r.y + r.h, kH);
        EXPECT_TRUE(r.w > 0 && r.h > 0);
    }
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            int in = 0;
            for (const PixelRect& r : list.rects()) in += inside(r, x, y);
            // ASSERT leaves only this function, so the caller's remaining trials still run.
            ASSERT_LE(in, 1) << "rectangles overlap at " << x << "," << y;
            if (!sameAt(a, b, x, y, gone)) {
                ASSERT_EQ(in, 1) << "changed pixel " << x << "," << y << " not redrawn";
            }
        }
}

Op randomOp(std::mt19937& rng) {
    // Boxes may hang over an edge or miss the target entirely: x = -6 with a width of 3 ends at
    // -3. The small key range makes equal operations common.
    std::uniform_int_distribution<int> px(-6, kW), py(-6, kH), side(1, 14), key(0, 5), tex(0, 4);
    const int t = tex(rng);
    // Braced initialisers are evaluated left to right, which keeps the order of the random draws
    // fixed.
    return Op{PixelRect{px(rng), py(rng), side(rng), side(rng)}, static_cast<uint64_t>(key(rng)),
              t == 4 ? nullptr : &textures[t]};
}

}  // namespace

TEST(DamageList, TheFirstFrameASizeChangeOrAskingForItDrawTheWholeTarget) {
    DamageList list;
    const std::vector<Op> ops = {{PixelRect{2, 2, 4, 4}, 1, nullptr}};
    feed(list, ops);
    ASSERT_TRUE(list.isWhole());
    ASSERT_EQ(list.rects().size(), 1u);
    EXPECT_EQ(list.rects()[0].w, kW);
    EXPECT_EQ(list.rects()[0].h, kH);
    feed(list, ops);
    EXPECT_FALSE(list.isWhole());
    EXPECT_TRUE(list.rects().empty()) << "nothing changed, nothing drawn";
    feed(list, ops, kW + 1, kH);
    EXPECT_TRUE(list.isWhole());
    // The size now matches the previous frame, so only the whole flag can cause a full draw.
    feed(list, ops, kW + 1, kH, true);
    EXPECT_TRUE(list.isWhole());
    list.forget();
    feed(list, ops, kW + 1, kH);
    EXPECT_TRUE(list.isWhole());
}

TEST(DamageList, AMovedPictureRedrawsWhereItWasAndWhereItIsAndNothingElse) {
    DamageList list;
    const Op back{PixelRect{0, 0, kW, kH}, 7, &textures[0]};
    feed(list, {back, {PixelRect{2, 2, 4, 4}, 1, &textures[1]}, {PixelRect{30, 20, 5, 5}, 2, nullptr}});
    feed(list, {back, {PixelRect{2, 2, 4, 4}, 1, &textures[1]}, {PixelRect{40, 24, 5, 5}, 2, nullptr}});
    ASSERT_FALSE(list.isWhole());
    // Old and new places are near enough to be drawn as one rectangle.
    ASSERT_EQ(list.rects().size(), 1u);
    // The union of both places: x runs from 30 to 40 + 5 = 45, y from 20 to 24 + 5 = 29, giving 15
    // by 9. The unchanged background and small picture must not enlarge it.
    const PixelRect r = list.rects()[0];
    EXPECT_EQ(r.x, 30);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.w, 15);
    EXPECT_EQ(r.h, 9);
}

TEST(DamageList, ChangesOverMostOfTheTargetDrawItWhole) {
    DamageList list;
    feed(list, {{PixelRect{0, 0, kW, kH}, 1, nullptr}});
    feed(list, {{PixelRect{0, 0, kW, kH}, 2, nullptr}});
    EXPECT_TRUE(list.isWhole());
}

TEST(DamageList, ADestroyedTexturesPicturesCountAsChangedEvenWhereItsAddressComesBack) {
    DamageList list;
    const std::vector<Op> ops = {{PixelRect{0, 0, kW, kH}, 1, nullptr}, {PixelRect{3, 4, 5, 6}, 9, &textures[2]}};
    feed(list, ops);
    feed(list, ops);
    // The next frame repeats the same address and key, so only this call can make the picture
    // count as changed.
    list.forgetTexture(&textures[2]);
    feed(list, ops);
    ASSERT_EQ(list.rects().size(), 1u);
    EXPECT_EQ(list.rects()[0].x, 3);
    EXPECT_EQ(list.rects()[0].y, 4);
    EXPECT_EQ(list.rects()[0].w, 5);
    EXPECT_EQ(list.rects()[0].h, 6);
    // The forgotten texture must cost one redraw only; the frame after it is compared normally.
    feed(list, ops);
    EXPECT_TRUE(list.rects().empty());
}

TEST(DamageList, EveryPixelWhoseOperationsDifferIsRedrawnOnceWhateverTheEdit) {
    // The fixed seed makes a failing trial number repeatable with the same standard library.
    std::mt19937 rng(20240611);
    int partial = 0;
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE(trial);
        std::vector<Op> a;
        const int n = std::uniform_int_distribution<int>(0, 40)(rng);
        for (int i = 0; i < n; ++i) a.push_back(randomOp(rng));
        std::vector<Op> b = a;
        // Edits: a new key, a move, an insertion, a removal, two swapped.
        const int edits = std::uniform_int_distribution<int>(0, 4)(rng);
        for (int e = 0; e < edits; ++e) {
            const int kind = std::uniform_int_distribution<int>(0, 4)(rng);
            // The empty case avoids size() - 1 wrapping round to a huge upper bound.
            const size_t i = b.empty() ? 0 : std::uniform_int_distribution<size_t>(0, b.size() - 1)(rng);
            if (kind == 0 && !b.empty()) b[i].key += 1;
            if (kind == 1 && !b.empty()) b[i].box.x += 3;
            if (kind == 2) b.insert(b.begin() + static_cast<long>(i), randomOp(rng));
            if (kind == 3 && !b.empty()) b.erase(b.begin() + static_cast<long>(i));
            // The last operation swaps with the first, as the index wraps.
            if (kind == 4 && b.size() > 1) std::swap(b[i], b[(i + 1) % b.size()]);
        }
        DamageList list(static_cast<size_t>(std::uniform_int_distribution<int>(1, 8)(rng)));
        feed(list, a);
        const void* gone = nullptr;
        if (trial % 10 == 0) {
            gone = &textures[trial % 4];
            list.forgetTexture(gone);
        }
        feed(list, b);
        // A full draw covers any change, so there is nothing left to check per pixel.
        if (list.isWhole()) continue;
        ++partial;
        if (edits == 0 && !gone) {
            EXPECT_TRUE(list.rects().empty());
        }
        expectCovered(list, a, b, gone);
    }
    // Keeps the test from passing emptily: a list that always drew everything would skip every
    // check above.
    EXPECT_GT(partial, 200) << "most frames are drawn in part";
}
