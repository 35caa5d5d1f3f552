// Small value types of 2D geometry and colour used throughout the engine.
#pragma once

#include <cmath>
#include <cstdint>
#include <algorithm>

namespace eng {

struct Vec2 {
    float x = 0, y = 0;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison of floats, so results of arithmetic that differ in the last bit are
    // unequal; fuzzyEquals is the tolerant form.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }
    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // The tolerance applies to each axis separately and includes eps itself: (0, 0) and (1, 1)
    // match with eps 1 although they lie about 1.414 apart.
    bool fuzzyEquals(const Vec2& o, float eps) const {
        return std::fabs(x - o.x) <= eps && std::fabs(y - o.y) <= eps;
    }
    static const Vec2 ZERO;
    static const Vec2 ANCHOR_MIDDLE;
    static const Vec2 ANCHOR_BOTTOM_LEFT;
};
inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }
using Point = Vec2;

struct Size {
    float width = 0, height = 0;
    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr Size operator/(float s) const { return {width / s, height / s}; }
    static const Size ZERO;
};

// An axis-aligned rectangle whose origin is its minimum corner. Nothing normalises the size: with
// a negative width getMaxX() is below getMinX() and containsPoint() matches no point.
struct Rect {
    Vec2 origin;
    Size size;
    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(const Vec2& o, const Size& s) : origin(o), size(s) {}
    float getMinX() const { return origin.x; }
    float getMaxX() const { return origin.x + size.width; }
    float getMinY() const { return origin.y; }
    float getMaxY() const { return origin.y + size.height; }
    float getMidX() const { return origin.x + size.width * 0.5f; }
    float getMidY() const { return origin.y + size.height * 0.5f; }
    // All four edges count as inside, so a point on the edge shared by two adjacent rectangles
    // belongs to both.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Two rectangles miss each other only if one ends strictly before the other begins on some
    // axis. Touching edges therefore count as meeting: x ranges 0..10 and 10..20 can give true
    // here while intersection() returns an empty rectangle.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // The overlap of two rectangles; an empty rectangle when they do not meet.
    Rect intersection(const Rect& r) const {
        // The overlap runs from the larger minimum to the smaller maximum: x ranges 0..10 and
        // 6..20 give 6..10, a width of 4.
        float x0 = std::max(getMinX(), r.getMinX()), y0 = std::max(getMinY(), r.getMinY());
        float x1 = std::min(getMaxX(), r.getMaxX()), y1 = std::min(getMaxY(), r.getMaxY());
        // An overlap without area gives the zero rectangle at (0, 0), not one placed where the
        // edges touch.
        if (x1 <= x0 || y1 <= y0) return Rect();
        return Rect(x0, y0, x1 - x0, y1 - y0);
    }
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
    static const Rect ZERO;
};

// Opaque colour in 8-bit channels; a default-constructed one is white, not black.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }
    static const Color3B WHITE, BLACK, RED, GREEN, BLUE, YELLOW, ORANGE, GRAY;
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(const Color3B& c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color4B& o) const { return !(*this == o); }
    static const Color4B WHITE, BLACK, TRANSPARENT;
};

struct Color4F {
    float r = 1, g = 1, b = 1, a = 1;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    // Maps 0..255 onto 0..1, so 255 becomes exactly 1.
    explicit Color4F(const Color4B& c) : r(c.r / 255.f), g(c.g / 255.f), b(c.b / 255.f), a(c.a / 255.f) {}
    Color4B toColor4B() const {
        // Clamping comes first because casting an out-of-range float to uint8_t is undefined.
        // Adding 0.5 rounds to nearest instead of down: 0.5 gives 127.5 + 0.5 = 128. A colour
        // converted from Color4B comes back unchanged.
        auto cv = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
        return {cv(r), cv(g), cv(b), cv(a)};
    }
};

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity. (a, b) is where the x unit vector goes, (c, d) where the y
    // unit vector goes, and (tx, ty) where the origin goes.
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // this applied after o: (this * o)(p) == this(o(p)).
    AffineTransform operator*(const AffineTransform& o) const {
        // The order matters. With this moving by 10 in x and o scaling by 2, tx is 1 * 0 + 0 * 0 +
        // 10 = 10, so x = 1 maps to 12; with the operands swapped tx is 20 and it maps to 22.
        return {a * o.a + c * o.b,       b * o.a + d * o.b,       a * o.c + c * o.d,
                b * o.c + d * o.d,       a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    // Inverts the 2x2 part through its determinant and sends the translation back through that
    // inverse. For a scale of 2 with tx = 10, det is 4, a becomes 0.5 and tx becomes -20 * 0.25 =
    // -5, so 16 maps back to 3.
    AffineTransform inverse() const {
        float det = a * d - b * c;
        // A transform that flattens the plane has no inverse; the identity is returned instead,
        // which a caller cannot tell from a real result.
        if (det == 0) return {};
        float id = 1.0f / det;
        return {d * id, -b * id, -c * id, a * id, (c * ty - d * tx) * id, (b * tx - a * ty) * id};
    }
    Rect applyRect(const Rect& r) const;
    static const AffineTransform IDENTITY;
};

}  // namespace eng
