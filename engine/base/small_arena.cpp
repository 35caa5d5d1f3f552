/*
 * Serves small blocks from per-size free lists first and from the end of the current chunk
 * otherwise; larger requests go straight to the heap. Released blocks go back on the list for
 * their size, and the chunks themselves are freed only with the arena.
 */
#include "engine/base/small_arena.h"

#include <algorithm>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define ENG_POOL_PASSTHROUGH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ENG_POOL_PASSTHROUGH 1
#endif
#endif

namespace eng {

namespace {
[[maybe_unused]] constexpr size_t kChunkBytes = size_t(64) << 10;
static_assert(SmallArena::kStep % alignof(std::max_align_t) == 0, "blocks stay aligned");
}  // namespace

bool SmallArena::pooled() {
#ifdef ENG_POOL_PASSTHROUGH
    return false;
#else
    return true;
#endif
}

SmallArena::~SmallArena() {
    // Frees memory without running destructors, so objects in the arena must be finished with
    // before it goes.
    for (char* c : chunks_) ::operator delete(c);
}

void* SmallArena::allocate(size_t size) {
    // Rounds up to a multiple of kStep, with room for the free-list link: 20 becomes 35 / 16 * 16
    // = 32, which uses list 1.
    size = (std::max(size, sizeof(FreeBlock)) + kStep - 1) / kStep * kStep;
#ifdef ENG_POOL_PASSTHROUGH
    return ::operator new(size);
#else
    if (size > kMaxBlock) return ::operator new(size);
    FreeBlock*& head = free_[size / kStep - 1];
    if (head) {
        FreeBlock* b = head;
        head = b->next;
        return b;
    }
    if (cursor_ + size > end_) {
        // The rest of the old chunk serves later requests of that size.
        char* c = static_cast<char*>(::operator new(kChunkBytes));
        chunks_.push_back(c);
        cursor_ = c;
        end_ = c + kChunkBytes;
    }
    void* p = cursor_;
    cursor_ += size;
    return p;
#endif
}

void SmallArena::release(void* block, size_t size) {
    if (!block) return;
    // Must round exactly as allocate() does, or the block would join the list of another size.
    size = (std::max(size, sizeof(FreeBlock)) + kStep - 1) / kStep * kStep;
#ifdef ENG_POOL_PASSTHROUGH
    ::operator delete(block);
#else
    if (size > kMaxBlock) {
        ::operator delete(block);
        return;
    }
    FreeBlock* b = static_cast<FreeBlock*>(block);
    FreeBlock*& head = free_[size / kStep - 1];
    // The link overwrites the start of the block, and the block released last is reused first.
    b->next = head;
    head = b;
#endif
}

}  // namespace eng
