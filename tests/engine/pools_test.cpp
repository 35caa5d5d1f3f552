// The allocation-free bookkeeping behind frames: the address map a backend
// keeps its textures in, and the arena actions and their bookkeeping come
// from.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "engine/base/small_arena.h"
#include "engine/base/pointer_map.h"

using namespace eng;

TEST(PointerMapTest, FindsWhatWasAddedAndNothingDroppedThroughGrowthAndRemovals) {
    std::vector<int> objects(3000);
    PointerMap<int, int> map(16);  // grows many times on the way
    std::map<const int*, int> truth;
    std::mt19937 rng(7);
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 3000; ++i)
            if (rng() % 2) {
                map[&objects[i]] = i + round;
                truth[&objects[i]] = i + round;
            }
        // Drop a random third, some of them twice, and some never added.
        for (int i = 0; i < 1000; ++i) {
            const int* p = &objects[rng() % 3000];
            map.erase(p);
            map.erase(p);
            truth.erase(p);
        }
        ASSERT_EQ(map.size(), truth.size());
        for (int i = 0; i < 3000; ++i) {
            auto it = truth.find(&objects[i]);
            int* got = map.find(&objects[i]);
            if (it == truth.end()) {
                EXPECT_EQ(got, nullptr) << i;
            } else {
                ASSERT_NE(got, nullptr) << i;
                EXPECT_EQ(*got, it->second);
            }
        }
    }
    EXPECT_EQ(map.find(nullptr), nullptr);
    size_t seen = 0;
    map.forEach([&](const int*, int&) { ++seen; });
    EXPECT_EQ(seen, truth.size());
}

TEST(SmallArenaTest, BlocksAreDistinctAlignedSideBySideAndReusedPerSize) {
    SmallArena arena;
    std::vector<std::pair<void*, size_t>> blocks;
    for (int i = 0; i < 5000; ++i) {
        const size_t size = 16 + 16 * (i % 5);  // several sizes, several chunks
        blocks.emplace_back(arena.allocate(size), size);
    }
    std::vector<void*> sorted;
    for (auto& b : blocks) sorted.push_back(b.first);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (auto& b : blocks) EXPECT_EQ(reinterpret_cast<uintptr_t>(b.first) % alignof(std::max_align_t), 0u);
    void* big = arena.allocate(SmallArena::kMaxBlock + 1);  // from the heap
    ASSERT_TRUE(big);
    arena.release(big, SmallArena::kMaxBlock + 1);
    if (!SmallArena::pooled()) {
        for (auto& b : blocks) arena.release(b.first, b.second);
        return;
    }
    for (size_t i = 1; i < 100; ++i) {
        // Blocks made one after another lie side by side, whatever their sizes.
        uintptr_t gap =
            reinterpret_cast<uintptr_t>(blocks[i].first) - reinterpret_cast<uintptr_t>(blocks[i - 1].first);
        if (gap != blocks[i - 1].second) ADD_FAILURE() << "block " << i << " is " << gap << " bytes on";
    }
    // A released block is handed out again for its size, not another.
    arena.release(blocks[10].first, blocks[10].second);
    EXPECT_NE(arena.allocate(blocks[10].second + 16), blocks[10].first);
    EXPECT_EQ(arena.allocate(blocks[10].second), blocks[10].first);
    // The chunks go with the arena.
}
