// Heap allocation counter for the benchmarks, at the C allocator: the
// executable defines malloc, calloc, realloc and the aligned allocators,
// forwarding to glibc, so allocations made inside SDL and the C++ runtime
// (operator new) are counted as well as the engine's own.
#pragma once

#include <cstdint>

namespace bench {

// Allocations (malloc, calloc, realloc, memalign, posix_memalign,
// aligned_alloc, valloc, pvalloc) made by any thread since the start.
uint64_t allocationCount();

}  // namespace bench
