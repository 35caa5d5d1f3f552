#include "services/JsonGuard.h"

namespace JsonGuard {

bool isAcceptable(const std::string& text, std::string* reason, size_t maxBytes, int maxDepth) {
    if (text.size() > maxBytes) {
        if (reason) *reason = "text too large";
        return false;
    }
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > maxDepth) {
                if (reason) *reason = "nesting too deep";
                return false;
            }
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

}  // namespace JsonGuard
