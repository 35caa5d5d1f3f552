/*
 * Screens JSON with one linear, non-recursive pass and hands only accepted text to rapidjson. The
 * pass measures size and bracket depth but does not check grammar; malformed text is left for the
 * parser to report.
 */
#include "services/JsonGuard.h"

#include <rapidjson/error/en.h>

#include <exception>

namespace JsonGuard {

bool isAcceptable(const std::string& text, std::string* reason, size_t maxBytes, int maxDepth) {
    if (text.size() > maxBytes) {
        if (reason) *reason = "text too large";
        return false;
    }
    int depth = 0;
    // Brackets inside strings must not count as nesting, and an escaped quote such as \" must not
    // end the string.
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
            // Depth equal to the limit still passes: with 64, the 65th open bracket is refused.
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

bool parse(const std::string& text, rapidjson::Document& doc, std::string* reason, size_t maxBytes, int maxDepth) {
    std::string why;
    if (isAcceptable(text, &why, maxBytes, maxDepth)) {
        try {
            doc.Parse(text.c_str(), text.size());
            if (doc.HasParseError())
                why = std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at offset " +
                      std::to_string(doc.GetErrorOffset());
        } catch (const std::exception& e) {
            why = e.what();
        }
    }
    if (reason) *reason = why;
    // An empty reason is what signals success, so each failure path has to fill it; the caller's
    // reason is cleared on success.
    return why.empty();
}

}  // namespace JsonGuard
