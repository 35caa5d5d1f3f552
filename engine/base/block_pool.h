// Fixed-size blocks carved from 64 KiB chunks, with a free list. Blocks stay
// where they are until released, and blocks handed out one after another lie
// next to each other, so small objects made together (an action and its
// parts) stay together in memory and apart from the nodes they animate.
// Chunks are kept for reuse, never returned. Not thread-safe by itself.
// Under AddressSanitizer every block is a heap allocation of its own, so
// use after release is still caught.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class BlockPool {
public:
    explicit BlockPool(size_t blockSize);
    ~BlockPool();
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* allocate();
    void release(void* block);
    size_t blockSize() const { return size_; }
    // False under AddressSanitizer (every block is its own allocation).
    static bool pooled();

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    size_t size_;
    FreeBlock* free_ = nullptr;
    char* cursor_ = nullptr;  // the unused rest of the newest chunk
    char* end_ = nullptr;
    std::vector<char*> chunks_;
};

}  // namespace eng
