// Text layout shared by both kinds of label: UTF-8 decoding that never
// derails on bad bytes, paragraphs, greedy word wrapping (a word wider than
// the box breaks between letters) and the placement of a text block and its
// lines in a box. The Label's own line and letter layout is in
// text_layout.cpp as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace eng {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

namespace text {

// Code points with their byte offsets (one more offset than code points:
// the end). Bad bytes read as U+FFFD, one per byte.
void decodeUTF8(const std::string& s, std::vector<uint32_t>& codePoints, std::vector<size_t>& offsets);

// The text split at line breaks ("\n", or "\r\n").
std::vector<std::string> splitParagraphs(const std::string& text);

using Measure = std::function<float(const std::string&)>;

// Lines no wider than maxWidth (0: no wrapping), breaking at spaces.
std::vector<std::string> wrapLines(const std::vector<std::string>& paragraphs, float maxWidth,
                                   const Measure& measure);

// The top of a text block textH high in a box boxH high (y up).
float alignedTop(TextVAlignment v, float boxH, float textH);
// Where a line lineW wide starts in a box boxW wide.
float alignedLineX(TextHAlignment h, float boxW, float lineW);

}  // namespace text
}  // namespace eng
