// Defines the allocator entry points in the benchmark executable. Shared
// libraries (SDL, libstdc++) bind to the executable's definitions first, so
// every allocation in the process comes through here; glibc's own
// __libc_* entry points do the work.
#include "malloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void __libc_free(void* p);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
}

namespace {
std::atomic<uint64_t> g_allocations{0};
inline void count() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

uint64_t bench::allocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

extern "C" {

void* malloc(size_t size) {
    count();
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size) {
    count();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size) {
    count();
    return __libc_realloc(p, size);
}

void free(void* p) {
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    count();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    count();
    void* p = __libc_memalign(alignment, size);
    if (!p && size) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) {
    count();
    return __libc_valloc(size);
}

void* pvalloc(size_t size) {
    count();
    return __libc_pvalloc(size);
}

}  // extern "C"
