// Small blocks of many sizes carved from shared 64 KiB chunks, with a free
// list per size (multiples of 16 bytes). Blocks stay where they
// are until released, and blocks handed out one after another lie next to
// each other, so small objects made together (an action and its parts, a
// node's action bookkeeping) stay together in memory and apart from the
// nodes they animate. Chunks are kept for reuse, never returned. Not
// thread-safe by themselves. Under AddressSanitizer every block is a heap
// allocation of its own, so use after release is still caught.
#pragma once

#include <cstddef>
#include <vector>

namespace eng {

class SmallArena {
public:
    static constexpr size_t kStep = 16, kMaxBlock = 4096;  // larger blocks come from the heap
    SmallArena() = default;
    ~SmallArena();
    SmallArena(const SmallArena&) = delete;
    SmallArena& operator=(const SmallArena&) = delete;
    // False under AddressSanitizer (every block is its own allocation).
    static bool pooled();

    void* allocate(size_t size);
    // The same size as allocated.
    void release(void* block, size_t size);

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    // Unused under AddressSanitizer, where every block is its own allocation.
    [[maybe_unused]] FreeBlock* free_[kMaxBlock / kStep] = {};
    [[maybe_unused]] char* cursor_ = nullptr;
    [[maybe_unused]] char* end_ = nullptr;
    std::vector<char*> chunks_;
};

// A standard allocator on a SmallArena (containers inside arena objects).
template <class T>
struct ArenaAllocator {
    using value_type = T;
    SmallArena* arena;
    explicit ArenaAllocator(SmallArena* a) : arena(a) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& o) : arena(o.arena) {}
    T* allocate(size_t n) { return static_cast<T*>(arena->allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { arena->release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ArenaAllocator<U>& o) const {
        return arena == o.arena;
    }
    template <class U>
    bool operator!=(const ArenaAllocator<U>& o) const {
        return arena != o.arena;
    }
};

}  // namespace eng
