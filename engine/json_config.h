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
