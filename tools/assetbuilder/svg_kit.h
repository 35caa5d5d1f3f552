// Small helpers for writing the game's SVG art from parameters: colours,
// gradients, glossy shapes, white glyph icons and outlined headline texts.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "font_outline.h"

namespace art {

struct Rgb {
    int r, g, b;
};
Rgb hex(const char* h);
Rgb mix(Rgb a, Rgb b, float t);
Rgb lighten(Rgb c, float t);  // towards white
Rgb darken(Rgb c, float t);   // towards black
std::string css(Rgb c);
std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));

// One picture being written: collects <defs> and body, hands out unique ids.
class Svg {
public:
    Svg(int w, int h) : w_(w), h_(h) {}
    int w() const { return w_; }
    int h() const { return h_; }
    std::string id(const char* prefix);
    void def(const std::string& s) { defs_ += s; }
    void add(const std::string& s) { body_ += s; }
    std::string str() const;

    // Gradients; stops are "offset:colour:opacity" triples.
    std::string linear(float x1, float y1, float x2, float y2, const std::vector<std::string>& stops,
                       bool userSpace = false);
    std::string radial(float cx, float cy, float r, const std::vector<std::string>& stops,
                       bool userSpace = true);
    std::string blurFilter(float sigma);

private:
    int w_, h_;
    int next_ = 0;
    std::string defs_, body_;
};
std::string stop(float offset, Rgb c, float opacity = 1.0f);

// Shapes drawn into an Svg at a given place.
void glossyRect(Svg& s, float x, float y, float w, float h, float r, Rgb base, float edge = 0.1f);
void glossyCircle(Svg& s, float cx, float cy, float r, Rgb base);
void softShadow(Svg& s, const std::string& shape, float dy, float blur, float opacity);

// White glyph icons on a 64 x 64 grid, placed with a scale at (x, y) top-left.
// Stroke-based glyphs share one stroke width so every icon matches.
std::string glyph(const std::string& name);  // the fragment in 64-grid units
void icon(Svg& s, const std::string& name, float x, float y, float size, const char* colour = "#ffffff",
          bool shadow = true);

// Star polygon points.
std::string starPoints(float cx, float cy, float rOuter, float rInner, int points = 5, float rotDeg = -90);

// Headline text as outlined, filled shapes (the shipped headline font).
struct TextStyle {
    float size = 60;
    std::string fill = "#ffffff";    // colour or url(#id)
    std::string stroke = "#000000";  // outline colour
    float strokeWidth = 8;
    float tiltDeg = 0;
    float letterSpacing = 0;
    bool shadow = true;
};
void headline(Svg& s, const FontOutline& font, const std::string& text, float cx, float baselineY,
              const TextStyle& st);

}  // namespace art
