// A cheap check of outside JSON text before it reaches the parser: the text
// must fit a size cap and its arrays and objects may not nest too deep, so a
// hostile or damaged file can neither exhaust memory nor the stack.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <string>

namespace JsonGuard {

constexpr size_t kMaxBytes = 1 << 20;
constexpr int kMaxDepth = 64;

// True when the text may be parsed; otherwise false and the reason.
bool isAcceptable(const std::string& text, std::string* reason = nullptr, size_t maxBytes = kMaxBytes,
                  int maxDepth = kMaxDepth);

// The check above, then the parse into doc. False with the reason when the
// text is refused, does not parse ("<error> at offset <n>") or the parser
// gives up (its message).
bool parse(const std::string& text, rapidjson::Document& doc, std::string* reason = nullptr,
           size_t maxBytes = kMaxBytes, int maxDepth = kMaxDepth);

}  // namespace JsonGuard
