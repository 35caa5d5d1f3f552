// Project-wide RapidJSON configuration, force-included into every C++ file so
// that cereal and our own parsers agree: a failed RapidJSON assertion throws
// (and is caught by the parser's caller) instead of aborting, and documents are
// parsed iteratively (no recursion on deep nesting) without the full-precision
// number path, which reads out of bounds on some long numbers in 1.1.0.
#pragma once
#include <stdexcept>

#define RAPIDJSON_HAS_STDSTRING 1
#define RAPIDJSON_ASSERT_THROWS
#define RAPIDJSON_ASSERT(x)                                                    \
    do {                                                                       \
        if (!(x)) throw std::runtime_error("rapidjson assertion failed: " #x); \
    } while (0)
#define RAPIDJSON_PARSE_DEFAULT_FLAGS (kParseIterativeFlag | kParseNanAndInfFlag)

// The parse and write stacks of 1.1.0 start without memory, and their first
// push computes "null pointer + size" to see whether the stack must grow:
// undefined behaviour (UBSan: "applying non-zero offset to null pointer").
// Every reader, writer and document of the build uses the stack on the
// default allocator, so that one check is given a sound form here: a stack
// without memory always grows first, and room is compared as a size, never
// by forming a pointer past the end. The header itself stays untouched.
#if __has_include(<rapidjson/internal/stack.h>)
#include <rapidjson/allocators.h>
#include <rapidjson/internal/stack.h>

RAPIDJSON_NAMESPACE_BEGIN
namespace internal {
template <>
template <typename T>
RAPIDJSON_FORCEINLINE void Stack<CrtAllocator>::Reserve(size_t count) {
    if (RAPIDJSON_UNLIKELY(stack_ == 0 || static_cast<size_t>(stackEnd_ - stackTop_) < sizeof(T) * count))
        Expand<T>(count);
}
}  // namespace internal
RAPIDJSON_NAMESPACE_END
#endif
