// The C allocator's entry points defined over glibc's own (__libc_*),
// each allocating call counted by countAllocation(), which the including
// file defines before this header. Defined in an executable or in a library
// loaded first (LD_PRELOAD), they take every allocation in the process:
// SDL's and the C++ runtime's (operator new) as well as the program's.
#pragma once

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

// Seen by every other object, also when the including file hides its own.
#pragma GCC visibility push(default)
extern "C" {

void* malloc(size_t size) {
    countAllocation();
    return __libc_malloc(size);
}

void* calloc(size_t n, size_t size) {
    countAllocation();
    return __libc_calloc(n, size);
}

void* realloc(void* p, size_t size) {
    countAllocation();
    return __libc_realloc(p, size);
}

void free(void* p) {
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}

void* aligned_alloc(size_t alignment, size_t size) {
    countAllocation();
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** out, size_t alignment, size_t size) {
    if (alignment == 0 || alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
    countAllocation();
    void* p = __libc_memalign(alignment, size);
    if (!p && size) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) {
    countAllocation();
    return __libc_valloc(size);
}

void* pvalloc(size_t size) {
    countAllocation();
    return __libc_pvalloc(size);
}

}  // extern "C"
#pragma GCC visibility pop
