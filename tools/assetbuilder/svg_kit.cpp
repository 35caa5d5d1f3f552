// SVG writing helpers shared by the art generator.
#include "svg_kit.h"

#include <cmath>
#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <sstream>

namespace art {

// Writes pictures as SVG text. The drawing functions format fragments with fmt and hand them to an
// Svg, which gathers them in two strings, definitions and body, that str() joins at the end.
// Gradients and blurs go into the definitions and give back a "url(#id)" reference, which the
// caller puts into a fill or filter attribute of a body fragment. Body fragments paint in the
// order they are added, so shadows and dark edges have to be added before the shapes that lie on
// them. Glyphs paint with currentColor, which lets icon() draw the same fragment once as shadow
// and once in its own colour.
Rgb hex(const char* h) {
    if (*h == '#') ++h;
    // The shifts expect six digits: "#ff8000" reads as 0xff8000 and gives 255, 128, 0. A
    // three-digit colour is not expanded, so its digits would land in the low bits.
    const long v = std::strtol(h, nullptr, 16);
    return {int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255)};
}
Rgb mix(Rgb a, Rgb b, float t) {
    // Rounds to the nearest step instead of cutting off: from 100 to 255 at 0.28 is 143.4, so 143.
    // t is not clamped; outside 0 to 1 a channel can leave 0 to 255.
    return {int(std::lround(a.r + (b.r - a.r) * t)), int(std::lround(a.g + (b.g - a.g) * t)),
            int(std::lround(a.b + (b.b - a.b) * t))};
}
Rgb lighten(Rgb c, float t) {
    return mix(c, {255, 255, 255}, t);
}
Rgb darken(Rgb c, float t) {
    return mix(c, {0, 0, 0}, t);
}
std::string css(Rgb c) {
    // Two digits a channel hold for 0 to 255; a larger value would print a third digit and spoil
    // the colour.
    return fmt("#%02x%02x%02x", c.r, c.g, c.b);
}

// Formats in two passes, the first to learn the length and the second to write, so there is no
// fixed buffer to outgrow. Numbers follow the C locale's decimal point, which SVG needs to be a
// dot.
std::string fmt(const char* f, ...) {
    va_list ap, ap2;
    va_start(ap, f);
    // The first vsnprintf uses up ap, so the second pass needs its own copy.
    va_copy(ap2, ap);
    const int n = std::vsnprintf(nullptr, 0, f, ap);
    va_end(ap);
    // A formatting error makes n negative; it counts as 0 and the result is an empty string.
    std::string out(size_t(std::max(n, 0)), '\0');
    // The extra 1 makes room for the closing zero, which lands on the string's own terminator.
    // Without it the last character would be cut.
    std::vsnprintf(out.data(), out.size() + 1, f, ap2);
    va_end(ap2);
    return out;
}

std::string Svg::id(const char* prefix) {
    // One counter serves all prefixes, giving for example g0, f1, g2. It starts at 0 in each Svg,
    // so ids are unique within one picture but not across two joined into one document.
    return fmt("%s%d", prefix, next_++);
}

std::string Svg::str() const {
    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w_ << "\" height=\"" << h_
      << "\" viewBox=\"0 0 " << w_ << " " << h_ << "\">\n";
    // An empty defs block is left out. Nothing is reset here, so a picture can be written, added
    // to and written again.
    if (!defs_.empty()) o << "<defs>\n" << defs_ << "</defs>\n";
    o << body_ << "</svg>\n";
    return o.str();
}

// Packs a stop as text such as "0.550:#ff8000:1.000". stopsXml cuts it at the colons again, so the
// two must change together.
std::string stop(float offset, Rgb c, float opacity) {
    return fmt("%.3f:%s:%.3f", offset, css(c).c_str(), opacity);
}

static std::string stopsXml(const std::vector<std::string>& stops) {
    std::string out;
    for (const std::string& s : stops) {
        // In "0.550:#ff8000:1.000" a is 5 and b is 13, which gives "0.550", then the 7 characters
        // "#ff8000", then "1.000". A string without both colons would not split properly.
        const size_t a = s.find(':'), b = s.find(':', a + 1);
        out += fmt("<stop offset=\"%s\" stop-color=\"%s\" stop-opacity=\"%s\"/>", s.substr(0, a).c_str(),
                   s.substr(a + 1, b - a - 1).c_str(), s.substr(b + 1).c_str());
    }
    return out;
}

// Without userSpace the coordinates are fractions of the painted shape's bounding box, SVG's
// default, so 0, 0, 0, 1 runs from its top to its bottom whatever its size. With userSpace they
// are picture coordinates.
std::string Svg::linear(float x1, float y1, float x2, float y2, const std::vector<std::string>& stops,
                        bool userSpace) {
    const std::string i = id("g");
    def(fmt("<linearGradient id=\"%s\" x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\"%s>", i.c_str(), x1, y1, x2, y2,
            userSpace ? " gradientUnits=\"userSpaceOnUse\"" : "") +
        stopsXml(stops) + "</linearGradient>\n");
    return "url(#" + i + ")";
}

// Works as linear does, but the header defaults userSpace to true here, so the centre and radius
// are picture units unless the caller says otherwise.
std::string Svg::radial(float cx, float cy, float r, const std::vector<std::string>& stops, bool userSpace) {
    const std::string i = id("r");
    def(fmt("<radialGradient id=\"%s\" cx=\"%g\" cy=\"%g\" r=\"%g\"%s>", i.c_str(), cx, cy, r,
            userSpace ? " gradientUnits=\"userSpaceOnUse\"" : "") +
        stopsXml(stops) + "</radialGradient>\n");
    return "url(#" + i + ")";
}

// The filter area reaches half the shape's box beyond it on all four sides, because a blur spreads
// outwards and is cut off at the edge of that area. The doubled percent signs are fmt's way to
// print one.
std::string Svg::blurFilter(float sigma) {
    const std::string i = id("f");
    def(
        fmt("<filter id=\"%s\" x=\"-50%%\" y=\"-50%%\" width=\"200%%\" height=\"200%%\"><feGaussianBlur "
            "stdDeviation=\"%g\"/></filter>\n",
            i.c_str(), sigma));
    return "url(#" + i + ")";
}

// Draws the fragment shifted down and blurred, with its own fills, so the shadow takes its colour
// from the shape passed in. Call it before adding the real shape, or the shadow lands on top.
// Opacity sits on the group, so overlapping parts do not darken each other.
void softShadow(Svg& s, const std::string& shape, float dy, float blur, float opacity) {
    const std::string f = s.blurFilter(blur);
    s.add(fmt("<g transform=\"translate(0 %g)\" filter=\"%s\" opacity=\"%g\">", dy, f.c_str(), opacity) +
          shape + "</g>\n");
}

// Stacks four layers from back to front: a dark full-size rectangle, the body, the highlight and
// the rim. The body is shorter by e, which leaves a dark strip showing along the bottom.
void glossyRect(Svg& s, float x, float y, float w, float h, float r, Rgb base, float edge) {
    // A height of 100 with edge 0.1 gives a strip of 10; the floor of 2 keeps it visible on small
    // shapes.
    const float e = std::max(2.0f, h * edge);
    const Rgb dark = darken(base, 0.35f), top = lighten(base, 0.28f);
    // darker base edge below the body: reads as the block's thickness
    s.add(fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n", x, y, w, h, r,
              css(dark).c_str()));
    const std::string body =
        s.linear(0, 0, 0, 1, {stop(0, top), stop(0.55f, base), stop(1, darken(base, 0.1f))});
    s.add(fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n", x, y, w, h - e,
              r, body.c_str()));
    // soft top highlight
    const std::string gloss =
        s.linear(0, 0, 0, 1, {stop(0, {255, 255, 255}, 0.55f), stop(1, {255, 255, 255}, 0.0f)});
    // Insets the highlight by 7% of the width. At w = 100 it is 7 in from the sides, 86 wide and
    // 4.9 below the top. Its corner radius shrinks by that same 4.9, so its curve keeps close to
    // the body's.
    const float gi = std::max(2.0f, w * 0.07f);
    s.add(fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>\n", x + gi,
              y + gi * 0.7f, w - 2 * gi, (h - e) * 0.42f, std::max(1.0f, r - gi * 0.7f), gloss.c_str()));
    // thin rim
    s.add(
        fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"none\" stroke=\"%s\" "
            "stroke-opacity=\"0.35\" stroke-width=\"1\"/>\n",
            x + 0.5f, y + 0.5f, w - 1, h - 1, r, css(darken(base, 0.5f)).c_str()));
}

// Same layering as glossyRect, with ellipses for the body and the highlight so that the dark
// circle shows as a crescent at the bottom.
void glossyCircle(Svg& s, float cx, float cy, float r, Rgb base) {
    const float e = std::max(2.0f, r * 0.12f);
    const Rgb dark = darken(base, 0.35f), top = lighten(base, 0.3f);
    s.add(fmt("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"/>\n", cx, cy, r, css(dark).c_str()));
    const std::string body =
        s.linear(0, 0, 0, 1, {stop(0, top), stop(0.6f, base), stop(1, darken(base, 0.1f))});
    // Moving the centre up by e / 2 and cutting the height radius by e / 2 keeps the top edge in
    // place and raises the bottom by e. With r = 50, e is 6 and the body runs from cy - 50 to cy +
    // 44.
    s.add(fmt("<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"%s\"/>\n", cx, cy - e / 2, r,
              r - e / 2, body.c_str()));
    const std::string gloss =
        s.linear(0, 0, 0, 1, {stop(0, {255, 255, 255}, 0.6f), stop(1, {255, 255, 255}, 0.0f)});
    // Spans from 0.87 r to 0.03 r above the centre, so the highlight stays within the upper half.
    s.add(fmt("<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"%s\"/>\n", cx, cy - r * 0.45f,
              r * 0.72f, r * 0.42f, gloss.c_str()));
    // A stroke is centred on its path, so the radius is half a unit less to keep the 1-wide rim
    // inside r.
    s.add(
        fmt("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"none\" stroke=\"%s\" stroke-opacity=\"0.35\" "
            "stroke-width=\"1\"/>\n",
            cx, cy, r - 0.5f, css(darken(base, 0.5f)).c_str()));
}

// Walks 2n corners, alternately at the outer and inner radius, 180 / n degrees apart. SVG's y axis
// points down, so the default turn of -90 puts the first tip at the top. With n = 5 the corners
// lie at -90, -54, -18 and so on. For n = 0 the loop is skipped and the list is empty.
std::string starPoints(float cx, float cy, float ro, float ri, int n, float rot) {
    std::string p;
    for (int i = 0; i < n * 2; ++i) {
        const float a = (rot + i * 180.0f / n) * float(M_PI) / 180.0f;
        const float r = (i % 2 == 0) ? ro : ri;
        p += fmt("%.2f,%.2f ", cx + r * std::cos(a), cy + r * std::sin(a));
    }
    return p;
}

// Glyphs on a 64 x 64 grid; "S" marks stroke style, filled parts use fill.
static const char* kStroke =
    "fill=\"none\" stroke=\"currentColor\" stroke-width=\"7\" stroke-linecap=\"round\" "
    "stroke-linejoin=\"round\"";

// Traces the wheel as 32 points, four to a tooth: two at radius 27 for the tip, then two at 20 for
// the gap.
static std::string gear() {
    std::string d;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // Points are 11.25 degrees apart. The last term turns the wheel by half a step, so the
        // first point lies at -84.375 degrees.
        const float a = (i * 360.0f / (teeth * 4) - 90 + 360.0f / (teeth * 8)) * float(M_PI) / 180.0f;
        const float r = (i % 4 < 2) ? 27.0f : 20.0f;
        d += fmt("%s%.2f %.2f ", i == 0 ? "M" : "L", 32 + r * std::cos(a), 32 + r * std::sin(a));
    }
    // The hole is one long arc that ends 0.01 beside its start, because an arc with equal end
    // points draws nothing. The even-odd fill rule then leaves it open.
    d += "Z M32 22 A10 10 0 1 0 32.01 22 Z";
    return fmt("<path d=\"%s\" fill=\"currentColor\" fill-rule=\"evenodd\"/>", d.c_str());
}

// Gives markup with no placement and no main colour of its own: currentColor takes the colour of
// the group around it, as icon() sets. Details in translucent #000 stay dark in any colour and
// must come after the part they mark.
std::string glyph(const std::string& n) {
    // A std::string, since + cannot join kStroke directly to a literal.
    const std::string S = kStroke;
    if (n == "home")
        return "<path d=\"M9 33 L32 12 L55 33\" " + S + "/><path d=\"M16 30 V53 H48 V30\" " + S +
               "/><rect x=\"27\" y=\"38\" width=\"10\" height=\"15\" rx=\"2\" fill=\"currentColor\"/>";
    if (n == "replay")
        return "<path d=\"M50 34 A18 18 0 1 1 40 17\" " + S +
               "/><path d=\"M33 7 L46 16 L34 26 Z\" fill=\"currentColor\" stroke=\"currentColor\" "
               "stroke-width=\"3\" "
               "stroke-linejoin=\"round\"/>";
    if (n == "share")
        return "<path d=\"M20 32 L44 18 M20 32 L44 46\" " + S +
               "/><circle cx=\"18\" cy=\"32\" r=\"8\" fill=\"currentColor\"/><circle cx=\"46\" cy=\"17\" "
               "r=\"8\" "
               "fill=\"currentColor\"/><circle cx=\"46\" cy=\"47\" r=\"8\" fill=\"currentColor\"/>";
    if (n == "rank")
        return "<rect x=\"24\" y=\"16\" width=\"16\" height=\"38\" rx=\"3\" fill=\"currentColor\"/><rect "
               "x=\"6\" "
               "y=\"30\" width=\"16\" height=\"24\" rx=\"3\" fill=\"currentColor\" opacity=\"0.85\"/><rect "
               "x=\"42\" "
               "y=\"36\" width=\"16\" height=\"18\" rx=\"3\" fill=\"currentColor\" opacity=\"0.85\"/>"
               "<polygon points=\"" +
               starPoints(32, 7, 6, 2.6f) + "\" fill=\"currentColor\"/>";
    if (n == "leaderboard")
        return "<path d=\"M8 55 H56\" " + S +
               "/><rect x=\"11\" y=\"34\" width=\"11\" height=\"16\" rx=\"2\" fill=\"currentColor\"/><rect "
               "x=\"27\" "
               "y=\"22\" width=\"11\" height=\"28\" rx=\"2\" fill=\"currentColor\"/><rect x=\"43\" y=\"9\" "
               "width=\"11\" height=\"41\" rx=\"2\" fill=\"currentColor\"/>";
    if (n == "hint")
        return "<path d=\"M32 6 C20 6 13 15 13 24 C13 32 19 36 22 42 H42 C45 36 51 32 51 24 C51 15 44 6 32 6 "
               "Z\" "
               "fill=\"currentColor\"/><rect x=\"22\" y=\"45\" width=\"20\" height=\"5\" rx=\"2\" "
               "fill=\"currentColor\"/><rect x=\"25\" y=\"53\" width=\"14\" height=\"5\" rx=\"2.5\" "
               "fill=\"currentColor\"/><path d=\"M25 22 Q27 15 33 14\" fill=\"none\" stroke=\"#000\" "
               "stroke-opacity=\"0.18\" stroke-width=\"4\" stroke-linecap=\"round\"/>";
    if (n == "music")
        return "<path d=\"M24 46 V14 L52 8 V40\" " + S +
               "/><ellipse cx=\"18\" cy=\"47\" rx=\"9\" ry=\"7\" fill=\"currentColor\"/><ellipse cx=\"46\" "
               "cy=\"41\" rx=\"9\" ry=\"7\" fill=\"currentColor\"/>";
    if (n == "sound")
        return "<path d=\"M8 24 H18 L32 11 V53 L18 40 H8 Z\" fill=\"currentColor\" stroke=\"currentColor\" "
               "stroke-width=\"3\" stroke-linejoin=\"round\"/><path d=\"M41 23 Q46 32 41 41 M48 15 Q58 32 48 "
               "49\" " +
               S + "/>";
    if (n == "setting") return gear();
    if (n == "locked")
        return "<path d=\"M20 28 V20 A12 12 0 0 1 44 20 V28\" " + S +
               "/><rect x=\"12\" y=\"27\" width=\"40\" height=\"30\" rx=\"6\" fill=\"currentColor\"/><circle "
               "cx=\"32\" cy=\"40\" r=\"4.5\" fill=\"#000\" fill-opacity=\"0.3\"/><rect x=\"30\" y=\"41\" "
               "width=\"4\" height=\"9\" rx=\"2\" fill=\"#000\" fill-opacity=\"0.3\"/>";
    if (n == "next")
        return "<path d=\"M16 12 L48 32 L16 52 Z\" fill=\"currentColor\" stroke=\"currentColor\" "
               "stroke-width=\"6\" "
               "stroke-linejoin=\"round\"/>";
    if (n == "more")
        return "<rect x=\"8\" y=\"8\" width=\"20\" height=\"20\" rx=\"5\" fill=\"currentColor\"/><rect "
               "x=\"36\" "
               "y=\"8\" width=\"20\" height=\"20\" rx=\"5\" fill=\"currentColor\"/><rect x=\"8\" y=\"36\" "
               "width=\"20\" height=\"20\" rx=\"5\" fill=\"currentColor\"/><rect x=\"36\" y=\"36\" "
               "width=\"20\" "
               "height=\"20\" rx=\"5\" fill=\"currentColor\"/>";
    // The centre is at 34, not 32, because an upright five-pointed star reaches 27 up but about
    // 21.8 down. This puts it from 7 to about 55.8, near the middle of the grid.
    if (n == "rate")
        return "<polygon points=\"" + starPoints(32, 34, 27, 12) +
               "\" fill=\"currentColor\" stroke=\"currentColor\" stroke-width=\"4\" "
               "stroke-linejoin=\"round\"/>";
    if (n == "shop")
        return "<path d=\"M5 10 H14 L21 40 H49 L55 19 H17\" " + S +
               "/><circle cx=\"24\" cy=\"51\" r=\"5\" fill=\"currentColor\"/><circle cx=\"46\" cy=\"51\" "
               "r=\"5\" "
               "fill=\"currentColor\"/>";
    if (n == "video")
        return "<rect x=\"5\" y=\"15\" width=\"40\" height=\"34\" rx=\"7\" fill=\"currentColor\"/><path "
               "d=\"M47 "
               "27 L59 19 V45 L47 37 Z\" fill=\"currentColor\" stroke=\"currentColor\" stroke-width=\"3\" "
               "stroke-linejoin=\"round\"/><path d=\"M20 24 L32 32 L20 40 Z\" fill=\"#000\" "
               "fill-opacity=\"0.3\"/>";
    if (n == "puzzle")
        return "<path d=\"M10 18 H24 A7 7 0 1 1 38 18 H52 V32 A7 7 0 1 0 52 46 V56 H10 V44 A7 7 0 1 0 10 30 "
               "Z\" "
               "fill=\"currentColor\" stroke=\"currentColor\" stroke-width=\"2\" stroke-linejoin=\"round\"/>";
    if (n == "online")
        return "<circle cx=\"22\" cy=\"20\" r=\"9\" fill=\"currentColor\"/><path d=\"M6 52 C6 38 13 32 22 32 "
               "C31 "
               "32 38 38 38 52 Z\" fill=\"currentColor\"/><circle cx=\"44\" cy=\"22\" r=\"8\" "
               "fill=\"currentColor\" "
               "opacity=\"0.8\"/><path d=\"M40 33 C50 32 58 38 58 52 H42 C42 44 41 38 37 34 Z\" "
               "fill=\"currentColor\" opacity=\"0.8\"/>";
    if (n == "gamepad")
        return "<path d=\"M18 18 H46 C56 18 60 30 60 42 C60 52 52 54 46 46 L42 41 H22 L18 46 C12 54 4 52 4 "
               "42 C4 "
               "30 8 18 18 18 Z\" fill=\"currentColor\"/><path d=\"M18 25 V37 M12 31 H24\" fill=\"none\" "
               "stroke=\"#000\" stroke-opacity=\"0.3\" stroke-width=\"4\" stroke-linecap=\"round\"/><circle "
               "cx=\"44\" cy=\"27\" r=\"3.5\" fill=\"#000\" fill-opacity=\"0.3\"/><circle cx=\"50\" "
               "cy=\"34\" "
               "r=\"3.5\" fill=\"#000\" fill-opacity=\"0.3\"/>";
    if (n == "pause")
        return "<rect x=\"16\" y=\"12\" width=\"11\" height=\"40\" rx=\"4\" fill=\"currentColor\"/><rect "
               "x=\"37\" "
               "y=\"12\" width=\"11\" height=\"40\" rx=\"4\" fill=\"currentColor\"/>";
    // This glyph, "check" and "back" write their own stroke width of 9, and "slash" its own 7, so
    // a change to kStroke does not reach them.
    if (n == "close")
        return "<path d=\"M18 18 L46 46 M46 18 L18 46\" fill=\"none\" stroke=\"currentColor\" "
               "stroke-width=\"9\" "
               "stroke-linecap=\"round\"/>";
    if (n == "check")
        return "<path d=\"M13 33 L27 47 L52 18\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"9\" "
               "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
    if (n == "back")
        return "<path d=\"M40 12 L20 32 L40 52\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"9\" "
               "stroke-linecap=\"round\" stroke-linejoin=\"round\"/>";
    if (n == "chat")
        return "<path d=\"M10 12 H54 A6 6 0 0 1 60 18 V40 A6 6 0 0 1 54 46 H28 L16 56 V46 H10 A6 6 0 0 1 4 "
               "40 V18 "
               "A6 6 0 0 1 10 12 Z\" fill=\"currentColor\"/><circle cx=\"20\" cy=\"29\" r=\"4\" "
               "fill=\"#000\" "
               "fill-opacity=\"0.3\"/><circle cx=\"32\" cy=\"29\" r=\"4\" fill=\"#000\" "
               "fill-opacity=\"0.3\"/><circle "
               "cx=\"44\" cy=\"29\" r=\"4\" fill=\"#000\" fill-opacity=\"0.3\"/>";
    if (n == "slash")
        return "<path d=\"M10 54 L54 10\" fill=\"none\" stroke=\"currentColor\" stroke-width=\"7\" "
               "stroke-linecap=\"round\"/>";
    if (n == "dot") return "<circle cx=\"32\" cy=\"32\" r=\"26\" fill=\"currentColor\"/>";
    // An unknown name gives an empty fragment, and icon() then adds empty groups without an error.
    return "";
}

void icon(Svg& s, const std::string& name, float x, float y, float size, const char* colour, bool shadow) {
    // Size is the edge of the whole 64 grid, so 48 gives a scale of 0.75. It must not be 0, as the
    // blur below divides by k.
    const float k = size / 64.0f;
    const std::string g = glyph(name);
    if (shadow) {
        // The blur is measured inside the scaled group, so dividing by k keeps it at 1.2 picture
        // units for any size: at size 32, k is 0.5 and 2.4 * 0.5 = 1.2. The 2.5 drop below is in
        // grid units and does scale.
        const std::string f = s.blurFilter(1.2f / k);
        s.add(fmt("<g transform=\"translate(%g %g) scale(%g)\" color=\"#000000\" opacity=\"0.35\" "
                  "filter=\"%s\">"
                  "<g transform=\"translate(0 2.5)\">",
                  x, y, k, f.c_str()) +
              g + "</g></g>\n");
    }
    // Comes after the shadow so that it paints over it.
    s.add(fmt("<g transform=\"translate(%g %g) scale(%g)\" color=\"%s\">", x, y, k, colour) + g + "</g>\n");
}

void headline(Svg& s, const FontOutline& font, const std::string& text, float cx, float baseline,
              const TextStyle& st) {
    // Size and spacing must match those given to layout, or the text would sit off centre.
    const float w = font.measure(text, st.size, st.letterSpacing);
    std::vector<PathCmd> cmds;
    font.layout(text, st.size, cx - w / 2, baseline, cmds, st.letterSpacing);
    // The layers below share this one outline, which keeps shadow, outline and fill in register.
    const std::string d = toSvgPath(cmds);
    // Turns the text round a point above the baseline, since y grows downwards: baseline 100 and
    // ascent 50 give 80. Turning round the baseline would swing the letters sideways.
    const float midY = baseline - font.ascent(st.size) * 0.4f;
    std::string g = fmt("<g transform=\"rotate(%g %g %g)\">", st.tiltDeg, cx, midY);
    if (st.shadow) {
        // The filter goes into the definitions at once, while g is still being put together; g
        // carries just the reference.
        const std::string f = s.blurFilter(st.size * 0.04f);
        g +=
            fmt("<path d=\"%s\" transform=\"translate(0 %g)\" fill=\"#000\" fill-opacity=\"0.45\" "
                "stroke=\"#000\" "
                "stroke-opacity=\"0.45\" stroke-width=\"%g\" stroke-linejoin=\"round\" filter=\"%s\"/>",
                d.c_str(), st.size * 0.07f, st.strokeWidth * 2, f.c_str());
    }
    // Half of a stroke falls inside the letter and is covered by the fill drawn next. Doubling the
    // width leaves strokeWidth showing outside: 8 is written as 16. The shadow uses the same
    // doubling to match the outline's reach.
    if (st.strokeWidth > 0)
        g += fmt("<path d=\"%s\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%g\" stroke-linejoin=\"round\"/>",
                 d.c_str(), st.stroke.c_str(), st.stroke.c_str(), st.strokeWidth * 2);
    // The fill is copied in as it stands, so a url(#id) has to come from a gradient of this same
    // Svg.
    g += fmt("<path d=\"%s\" fill=\"%s\"/>", d.c_str(), st.fill.c_str());
    // a light inner line at the top of the letters adds the glossy pop
    g +=
        fmt("<path d=\"%s\" fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.35\" stroke-width=\"%g\" "
            "transform=\"translate(0 %g)\" clip-path=\"none\"/>",
            d.c_str(), std::max(1.0f, st.size * 0.015f), -st.size * 0.0f);
    g += "</g>\n";
    s.add(g);
}

}  // namespace art
