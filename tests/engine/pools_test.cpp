// The allocation-free bookkeeping behind frames: the address map a backend
// keeps its textures in, and the block pools actions come from.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "engine/base/block_pool.h"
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

TEST(BlockPoolTest, BlocksAreDistinctAlignedAndReused) {
    BlockPool pool(40);
    EXPECT_GE(pool.blockSize(), 40u);
    std::vector<void*> blocks;
    for (int i = 0; i < 5000; ++i) blocks.push_back(pool.allocate());  // several chunks
    std::vector<void*> sorted = blocks;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (void* b : blocks) EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % alignof(std::max_align_t), 0u);
    if (!BlockPool::pooled()) return;
    for (size_t i = 1; i < 100; ++i) {
        // Blocks made one after another lie side by side within a chunk.
        uintptr_t gap = reinterpret_cast<uintptr_t>(blocks[i]) - reinterpret_cast<uintptr_t>(blocks[i - 1]);
        if (gap != pool.blockSize()) ADD_FAILURE() << "block " << i << " is " << gap << " bytes on";
    }
    pool.release(blocks[10]);
    EXPECT_EQ(pool.allocate(), blocks[10]);
}
