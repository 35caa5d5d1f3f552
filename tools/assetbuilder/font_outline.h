// Glyph outlines of a TrueType font as path commands, so that texts can be
// drawn as shapes: the art generator writes them into SVG path data and the
// review pictures trace them with cairo. No font lookup through the system.
#pragma once
#include <string>
#include <vector>

namespace art {

struct PathCmd {
    char op;  // 'M' move, 'L' line, 'Q' quadratic curve (cx, cy, x, y), 'Z' close
    float x, y, cx, cy;
};

class FontOutline {
public:
    bool load(const std::string& ttfPath);
    bool ok() const { return !data_.empty(); }
    // Outline of a single-line text with its baseline at y (SVG coordinates,
    // y down), starting at x, at the given pixel size; returns the advance.
    float layout(const std::string& utf8, float size, float x, float y, std::vector<PathCmd>& out,
                 float letterSpacing = 0) const;
    float measure(const std::string& utf8, float size, float letterSpacing = 0) const;
    float ascent(float size) const;

private:
    std::vector<unsigned char> data_;
    std::vector<unsigned char> info_;  // stbtt_fontinfo storage
};

std::string toSvgPath(const std::vector<PathCmd>& cmds);

}  // namespace art
