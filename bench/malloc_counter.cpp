// Defines the allocator entry points in the benchmark executable. Shared
// libraries (SDL, libstdc++) bind to the executable's definitions first, so
// every allocation in the process comes through here.
#include "malloc_counter.h"

#include <atomic>

namespace {
std::atomic<uint64_t> g_allocations{0};
inline void countAllocation() {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

uint64_t bench::allocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

#include "malloc_interposers.h"
