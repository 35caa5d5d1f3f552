// The game's art generator: every picture of the game is drawn here from a few
// parameters (palette, sizes, glyph names) and written as one SVG file per
// picture into assets/svg/. The asset builder rasterises those files.
// Usage: tarvolin_artgen <headline.ttf> <out dir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "font_outline.h"
#include "svg_kit.h"

using namespace art;

namespace {

// Headline font behind the VS badge and the title and praise pictures. The painters reach it
// through this global while they draw, not when they are registered, so main has to load it before
// its drawing loop.
FontOutline gHead;

// One tile look. The position in kTiles is the number in the tile's file name, and mark must be
// one of the names markShape compares against, otherwise the tile comes out without a mark.
struct TileColour {
    const char* hexv;
    const char* mark;
};
// Colour-blind-safe palette, each colour with its own inner mark.
const TileColour kTiles[8] = {{"#E69F00", "dot"},    {"#56B4E9", "ring"},    {"#009E73", "triangle"},
                              {"#F0E442", "square"}, {"#0072B2", "diamond"}, {"#D55E00", "plus"},
                              {"#CC79A7", "bar"},    {"#9A9A9A", "star"}};

// Base colours shared by several painters. Pressed looks are derived from them with darken, so
// changing kBlue, for example, recolours the normal and the pressed pause button together.
const Rgb kGreen = hex("#2FBF4A"), kOrange = hex("#FF9A1F"), kBlue = hex("#2F86F0"), kRed = hex("#E8423B"),
          kViolet = hex("#6A4FE0"), kGold = hex("#FFC928"), kGrey = hex("#8A8FA8"), kBrown = hex("#A0662E");

// Builds the SVG text of one mark around (cx, cy). r is a nominal half size that each shape scales
// by its own factors, so that thin and full shapes carry similar weight. In a tile of 52 units r
// is 10.4 and the dot gets a radius of about 6.4. SVG's y axis points down, so cy minus something
// is the upper side.
std::string markShape(const std::string& m, float cx, float cy, float r, const std::string& fill) {
    if (m == "dot")
        return fmt("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"/>", cx, cy, r * 0.62f, fill.c_str());
    // The stroke is centred on the radius: 0.66 r plus and minus 0.18 r gives a ring from 0.48 r
    // to 0.84 r.
    if (m == "ring")
        return fmt("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"none\" stroke=\"%s\" stroke-width=\"%g\"/>",
                   cx, cy, r * 0.66f, fill.c_str(), r * 0.36f);
    // The tip is 0.85 r above the centre and the base 0.6 r below it, which balances a shape whose
    // mass sits low. Stroking in the fill colour rounds the corners and adds 0.075 r all round.
    if (m == "triangle")
        return fmt(
            "<polygon points=\"%g,%g %g,%g %g,%g\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%g\" "
            "stroke-linejoin=\"round\"/>",
            cx, cy - r * 0.85f, cx + r * 0.85f, cy + r * 0.6f, cx - r * 0.85f, cy + r * 0.6f, fill.c_str(),
            fill.c_str(), r * 0.15f);
    if (m == "square")
        return fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>",
                   cx - r * 0.62f, cy - r * 0.62f, r * 1.24f, r * 1.24f, r * 0.2f, fill.c_str());
    if (m == "diamond")
        return fmt(
            "<polygon points=\"%g,%g %g,%g %g,%g %g,%g\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%g\" "
            "stroke-linejoin=\"round\"/>",
            cx, cy - r * 0.9f, cx + r * 0.75f, cy, cx, cy + r * 0.9f, cx - r * 0.75f, cy, fill.c_str(),
            fill.c_str(), r * 0.12f);
    // Two open lines in one path, drawn by their stroke alone. They enclose no area, so SVG's
    // default black fill has nothing to paint. The round caps add 0.2 r, so each arm reaches 0.95
    // r.
    if (m == "plus")
        return fmt(
            "<path d=\"M%g %g H%g M%g %g V%g\" stroke=\"%s\" stroke-width=\"%g\" stroke-linecap=\"round\"/>",
            cx - r * 0.75f, cy, cx + r * 0.75f, cx, cy - r * 0.75f, cy + r * 0.75f, fill.c_str(), r * 0.4f);
    // A corner radius of half the height turns both ends into half circles.
    if (m == "bar")
        return fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>",
                   cx - r * 0.85f, cy - r * 0.24f, r * 1.7f, r * 0.48f, r * 0.24f, fill.c_str());
    if (m == "star")
        return fmt(
            "<polygon points=\"%s\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%g\" "
            "stroke-linejoin=\"round\"/>",
            starPoints(cx, cy + r * 0.08f, r * 0.95f, r * 0.42f).c_str(), fill.c_str(), fill.c_str(),
            r * 0.1f);
    // An unknown name is no error: block then wraps an empty string in its groups and the tile
    // shows just its colour.
    return "";
}

// A glossy block: the board tile look, reused by the mode icon and effects.
void block(Svg& s, float x, float y, float size, int colour, bool withMark = true) {
    // colour indexes kTiles without a check, so callers must stay within 0 to 7.
    const Rgb base = hex(kTiles[colour].hexv);
    glossyRect(s, x, y, size, size, size * 0.18f, base, 0.1f);
    if (!withMark) return;
    // The mark sits a little above the middle of the block. For tile_0.png, drawn at (1, 1) with
    // size 52, the centre is (27, 25.44) and r is 10.4.
    const float cx = x + size / 2, cy = y + size * 0.47f, r = size * 0.2f;
    // engraved mark: light lip below a dark recess, readable on every colour
    s.add(fmt("<g transform=\"translate(0 %g)\" opacity=\"0.55\">", size * 0.035f) +
          markShape(kTiles[colour].mark, cx, cy, r, "#ffffff") + "</g>");
    // Painted after the white copy, which then shows mainly as a sliver below, 1.82 units high at
    // size 52. The opacity is set on the group and not on the shape, because fill and stroke
    // overlap in some marks and would otherwise look darker where they do.
    s.add("<g opacity=\"0.5\">" + markShape(kTiles[colour].mark, cx, cy, r, "#1a1030") + "</g>\n");
}

// Painters by file name. Being a sorted map, it makes main write the pictures in name order,
// whatever the order of registration.
std::map<std::string, std::function<void(Svg&)>> gArt;
// Width and height under the same keys as gArt. def fills both maps together; a name present in
// gArt alone would be drawn as 0 x 0, since main looks sizes up with operator[].
std::map<std::string, std::pair<int, int>> gSize;

// Registers a picture without drawing it. The painter runs later, from main, when the locals of
// the registering function are gone, so lambdas must capture by value. A second call with the same
// name replaces the first, which the hint icon relies on.
void def(const std::string& name, int w, int h, std::function<void(Svg&)> f) {
    gArt[name] = std::move(f);
    gSize[name] = {w, h};
}

// Buttons -------------------------------------------------------------------
void pill(Svg& s, float w, float h, Rgb c) {
    // A corner radius of half the height gives round ends. At 280 x 110 the body is 272 x 100 with
    // radius 50; the glossy face runs from y 3 to 103, and the 7 units left below it are room for
    // the shadow.
    softShadow(
        s, fmt("<rect x=\"4\" y=\"4\" width=\"%g\" height=\"%g\" rx=\"%g\"/>", w - 8, h - 10, (h - 10) / 2),
        3, 2.5f, 0.45f);
    glossyRect(s, 4, 3, w - 8, h - 10, (h - 10) / 2, c, 0.12f);
}
// The disc is centred 2 units above the middle of a d x d picture to leave room for the shadow.
// For d = 104 the centre is (52, 50) and the radius 47, so 3 units stay free above, 7 below and 5
// at each side.
void roundButton(Svg& s, float d, Rgb c) {
    softShadow(s, fmt("<circle cx=\"%g\" cy=\"%g\" r=\"%g\"/>", d / 2, d / 2 - 2, d / 2 - 5), 3, 2.5f, 0.45f);
    glossyCircle(s, d / 2, d / 2 - 2, d / 2 - 5, c);
}

void defButtons() {
    // The size is given twice, to def for the canvas and to the painter for the shape. Both must
    // change together, or the button is cut off or no longer fills its picture.
    def("btn_empty_v1.png", 104, 104, [](Svg& s) { roundButton(s, 104, kBlue); });
    def("btn_empty_v2.png", 124, 124, [](Svg& s) { roundButton(s, 124, kOrange); });
    def("btn_empty_v3.png", 280, 110, [](Svg& s) { pill(s, 280, 110, kGreen); });
    def("btn_empty_v4.png", 280, 110, [](Svg& s) { pill(s, 280, 110, kOrange); });
    def("btn_empty_v5.png", 184, 128, [](Svg& s) {
        softShadow(s, "<rect x=\"5\" y=\"5\" width=\"174\" height=\"114\" rx=\"28\"/>", 3, 2.5f, 0.45f);
        glossyRect(s, 5, 4, 174, 114, 28, kViolet, 0.1f);
    });
    def("btn_empty_v6.png", 200, 200, [](Svg& s) {
        // A faint halo around the disc: roundButton(200) draws radius 95 around the same centre
        // (100, 98), so 2 units of this circle remain visible. It has to come first to lie behind
        // the button.
        s.add("<circle cx=\"100\" cy=\"98\" r=\"97\" fill=\"#ffffff\" fill-opacity=\"0.12\"/>");
        roundButton(s, 200, kGreen);
    });
    // 0 is the normal look and 1 the pressed one, matching the digit in the file names. Both share
    // one geometry, so swapping the pictures does not make the button jump.
    for (int pressed = 0; pressed < 2; ++pressed) {
        def(fmt("btn_close_%d.png", pressed), 68, 68, [pressed](Svg& s) {
            roundButton(s, 68, pressed ? darken(kRed, 0.2f) : kRed);
            // The icon box is centred on the disc: 16 + 36 / 2 = 34 and 14 + 36 / 2 = 32, the same
            // centre roundButton uses for a diameter of 68.
            icon(s, "close", 16, 14, 36);
        });
        // Ten points of clear margin on the right: the HUD places the
        // button ten points past the screen's edge.
        def(fmt("btn_pause_%d.png", pressed), 94, 84, [pressed](Svg& s) {
            softShadow(s, "<rect x=\"6\" y=\"6\" width=\"72\" height=\"70\" rx=\"20\"/>", 3, 2.5f, 0.45f);
            // The face covers x 6 to 78 of a 94 wide picture. The 16 units to its right are the
            // same 6 as on the left plus the ten of clear margin.
            glossyRect(s, 6, 5, 72, 70, 20, pressed ? darken(kBlue, 0.2f) : kBlue, 0.1f);
            icon(s, "pause", 20, 17, 44);
        });
    }
    def("btn_back.png", 112, 84, [](Svg& s) {
        softShadow(s, "<path d=\"M0 6 H78 A34 34 0 0 1 78 74 H0 Z\"/>", 3, 2.5f, 0.45f);
        // The rectangle starts 40 units left of the picture, so its rounded left end is cut away
        // and the button looks attached to the edge of the screen. The shadow path above is flat
        // at x = 0 for the same reason.
        glossyRect(s, -40, 6, 148, 68, 34, kBlue, 0.1f);
        icon(s, "back", 44, 18, 42);
    });
    def("btn_back_click.png", 112, 84, [](Svg& s) {
        // Same face and icon position as btn_back.png, darkened and without the shadow, so the
        // button seems pressed down in place.
        glossyRect(s, -40, 6, 148, 68, 34, darken(kBlue, 0.2f), 0.1f);
        icon(s, "back", 44, 18, 42);
    });
    // music (note) and sound-effect (speaker) switches: _0 on, _1 off
    for (int off = 0; off < 2; ++off) {
        def(fmt("btn_music_%d.png", off), 104, 104, [off](Svg& s) {
            roundButton(s, 104, off ? kGrey : kBlue);
            icon(s, "music", 24, 20, 56);
            // The slash is added last so that it crosses over the note instead of vanishing behind
            // it.
            if (off) icon(s, "slash", 20, 16, 64, "#ff5a4e");
        });
        def(fmt("btn_soundeff_%d.png", off), 104, 104, [off](Svg& s) {
            roundButton(s, 104, off ? kGrey : kOrange);
            icon(s, "sound", 24, 20, 56);
            if (off) icon(s, "slash", 20, 16, 64, "#ff5a4e");
        });
    }
    def("toggle_on.png", 120, 64, [](Svg& s) {
        // This darker base is 48 high and the glossy track over it 46, both starting at y 8, so a
        // lip of 2 units stays visible at the bottom.
        s.add("<rect x=\"4\" y=\"8\" width=\"112\" height=\"48\" rx=\"24\" fill=\"#1c8a36\"/>");
        glossyRect(s, 4, 8, 112, 46, 23, kGreen, 0.0f);
        softShadow(s, "<circle cx=\"90\" cy=\"32\" r=\"24\"/>", 2, 2, 0.4f);
        glossyCircle(s, 90, 31, 24, hex("#F4F4FF"));
    });
    def("toggle_off.png", 120, 64, [](Svg& s) {
        s.add("<rect x=\"4\" y=\"8\" width=\"112\" height=\"48\" rx=\"24\" fill=\"#3b3f57\"/>");
        s.add("<rect x=\"6\" y=\"10\" width=\"108\" height=\"44\" rx=\"22\" fill=\"#565c7a\"/>");
        // The knob is centred at x 30 here and at 90 in toggle_on.png, mirrored about the middle
        // of the 120 wide picture. Both pictures share one size and can replace each other in
        // place.
        softShadow(s, "<circle cx=\"30\" cy=\"32\" r=\"24\"/>", 2, 2, 0.4f);
        glossyCircle(s, 30, 31, 24, hex("#D8D8E6"));
    });
    def("btn_chat_box.png", 88, 88, [](Svg& s) {
        roundButton(s, 88, kViolet);
        icon(s, "chat", 20, 18, 48);
    });
    def("btn_notify_accept.png", 84, 84, [](Svg& s) {
        roundButton(s, 84, kGreen);
        icon(s, "check", 20, 17, 44);
    });
    def("btn_notify_cancel.png", 84, 84, [](Svg& s) {
        roundButton(s, 84, kRed);
        icon(s, "close", 20, 17, 44);
    });
    def("btnbrown.png", 240, 84, [](Svg& s) { pill(s, 240, 84, kBrown); });
    def("btngreen.png", 240, 84, [](Svg& s) { pill(s, 240, 84, kGreen); });
    def("boardTest.png", 190, 64, [](Svg& s) {
        softShadow(s, "<rect x=\"4\" y=\"4\" width=\"182\" height=\"54\" rx=\"18\"/>", 2, 2, 0.35f);
        glossyRect(s, 4, 4, 182, 54, 18, hex("#F2F0FF"), 0.08f);
    });
    def("box_coin.png", 220, 230, [](Svg& s) {
        softShadow(s, "<rect x=\"8\" y=\"8\" width=\"204\" height=\"210\" rx=\"28\"/>", 4, 3, 0.45f);
        glossyRect(s, 8, 6, 204, 212, 28, hex("#3FA7F5"), 0.06f);
        // Dark strip from y 150 to 200. The badge of pak_coin_06.png is laid out to fall inside
        // it, so moving the strip means moving that badge as well.
        s.add(
            "<rect x=\"20\" y=\"150\" width=\"180\" height=\"50\" rx=\"20\" fill=\"#0b2a5c\" "
            "fill-opacity=\"0.35\"/>");
    });
}

// Icons -----------------------------------------------------------------------
void defIcons() {
    const std::vector<std::pair<const char*, const char*>> white = {{"ic_home.png", "home"},
                                                                    {"ic_replay.png", "replay"},
                                                                    {"ic_share.png", "share"},
                                                                    {"ic_rank.png", "rank"},
                                                                    {"ic_leaderboard.png", "leaderboard"},
                                                                    {"ic_hint.png", "hint"},
                                                                    {"ic_music.png", "music"},
                                                                    {"ic_sound.png", "sound"},
                                                                    {"ic_setting.png", "setting"},
                                                                    {"ic_locked.png", "locked"},
                                                                    {"ic_next.png", "next"},
                                                                    {"ic_more.png", "more"},
                                                                    {"ic_rate.png", "rate"},
                                                                    {"ic_shop.png", "shop"},
                                                                    {"ic_video_rewarded.png", "video"},
                                                                    {"ic_puzzle_mode.png", "puzzle"},
                                                                    {"ic_online_mode.png", "online"},
                                                                    {"ic_playservice.png", "gamepad"}};
    for (const auto& [name, g] : white) {
        // A named copy for the capture: a structured binding cannot be captured by a lambda before
        // C++20.
        const std::string gn = g;
        def(name, 72, 72, [gn](Svg& s) { icon(s, gn, 4, 3, 64); });
    }
    // the hint bulb reads better with a warm glow behind it; the picture is
    // only as wide as the bulb, since a "+N" label stands 20 points right of
    // its centre in the reward effects
    def("ic_hint.png", 48, 72, [](Svg& s) {
        // This entry replaces the 72 x 72 hint icon registered by the loop above, so it must stay
        // after that loop. The glow fades to nothing at radius 24, half the picture's width, and
        // therefore shows no cut at the sides.
        s.add(fmt("<ellipse cx=\"24\" cy=\"30\" rx=\"24\" ry=\"30\" fill=\"%s\"/>",
                  s.radial(24, 30, 24, {stop(0, hex("#FFE680"), 0.7f), stop(1, hex("#FFE680"), 0)}).c_str()));
        // The icon box runs from x -5 to 53, wider than the picture but centred on its middle at
        // 24. Its outer margins fall outside the canvas.
        icon(s, "hint", -5, 6, 58, "#FFF6C8");
    });
    def("ic_page.png", 28, 28,
        [](Svg& s) { s.add("<circle cx=\"14\" cy=\"14\" r=\"10\" fill=\"#ffffff\"/>"); });
    def("ic_classic_mode.png", 120, 120, [](Svg& s) {
        softShadow(s, "<rect x=\"8\" y=\"8\" width=\"104\" height=\"104\" rx=\"14\"/>", 3, 3, 0.4f);
        // Four blocks of 50 with a gap of 4 fill the square from 8 to 112 that the shadow
        // outlines. They go without marks, so colours 0 to 3 tell them apart.
        block(s, 8, 8, 50, 0, false);
        block(s, 62, 8, 50, 1, false);
        block(s, 8, 62, 50, 2, false);
        block(s, 62, 62, 50, 3, false);
    });
    def("ic_coin.png", 72, 72, [](Svg& s) {
        // The same disc as the gold one but 3 units lower and darker; the part that peeks out
        // below reads as the coin's thickness. The star is doubled in the same way with a shift of
        // 2.
        s.add("<circle cx=\"36\" cy=\"38\" r=\"32\" fill=\"#B8790B\"/>");
        s.add(fmt("<circle cx=\"36\" cy=\"35\" r=\"32\" fill=\"%s\"/>",
                  s.linear(0, 0, 0, 1, {stop(0, hex("#FFE27A")), stop(1, hex("#F5A81C"))}).c_str()));
        s.add("<circle cx=\"36\" cy=\"35\" r=\"23\" fill=\"none\" stroke=\"#C98A0F\" stroke-width=\"3\"/>");
        s.add(fmt("<polygon points=\"%s\" fill=\"#E0950E\"/>", starPoints(36, 36, 14, 6).c_str()));
        s.add(fmt("<polygon points=\"%s\" fill=\"#FFF3B0\"/>", starPoints(36, 34, 14, 6).c_str()));
        s.add("<ellipse cx=\"27\" cy=\"17\" rx=\"12\" ry=\"5\" fill=\"#ffffff\" fill-opacity=\"0.5\"/>");
    });
    // Draws a coin lying flat, seen at an angle: (cx, cy) is the centre of its upper face and the
    // height is 0.45 of the width. The brown ellipse, 0.18 r lower, forms the edge. The painters
    // below capture this helper by value, since it ends with defIcons.
    auto coin = [](Svg& s, float cx, float cy, float r) {
        s.add(fmt("<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"#B8790B\"/>", cx, cy + r * 0.18f,
                  r, r * 0.45f));
        s.add(
            fmt("<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"#FFD23F\" stroke=\"#D08E10\" "
                "stroke-width=\"2\"/>",
                cx, cy, r, r * 0.45f));
        s.add(
            fmt("<ellipse cx=\"%g\" cy=\"%g\" rx=\"%g\" ry=\"%g\" fill=\"none\" stroke=\"#FFF1A8\" "
                "stroke-width=\"2\"/>",
                cx, cy - 1, r * 0.65f, r * 0.28f));
    };
    def("pak_coin_01.png", 100, 84, [coin](Svg& s) {
        // Stacked from the bottom up, because each coin has to cover part of the one below. The
        // centres go 66, 57, 48, 39.
        for (int i = 0; i < 4; ++i) coin(s, 50, 66 - i * 9.0f, 34);
        s.add(fmt("<polygon points=\"%s\" fill=\"#ffffff\"/>", starPoints(78, 18, 9, 2.5f, 4).c_str()));
    });
    // The shop's video tile: coin stacks over the badge of the HUD's video
    // button (an orange glossy disc with the white camera), so the tile
    // says that a tap plays a video for the coins.
    // Centred on the tile (220 x 230), the stacks stand on its dark strip and
    // the badge sits in the strip.
    def("pak_coin_06.png", 150, 170, [coin](Svg& s) {
        const float xs[] = {38, 75, 112};
        const int hs[] = {5, 8, 4};
        // Three stacks of 5, 8 and 4 coins on a common ground line at y 100. Centred on the 220 x
        // 230 tile the picture is shifted by (35, 30): the lowest edge, 100 + 5.4 + 13.5 = 118.9,
        // lands at 148.9, just above the strip that starts at 150.
        for (int k = 0; k < 3; ++k)
            for (int i = 0; i < hs[k]; ++i) coin(s, xs[k], 100 - i * 9.0f, 30);
        s.add(fmt("<polygon points=\"%s\" fill=\"#ffffff\"/>", starPoints(118, 30, 11, 3, 4).c_str()));
        s.add(fmt("<polygon points=\"%s\" fill=\"#ffffff\"/>", starPoints(28, 44, 7, 2, 4).c_str()));
        softShadow(s, "<circle cx=\"75\" cy=\"144\" r=\"23\"/>", 2.5f, 2, 0.5f);
        // On the tile the badge centre becomes (110, 174) and its disc covers y 151 to 197, inside
        // the strip from 150 to 200.
        glossyCircle(s, 75, 144, 23, kOrange);
        // Centred on the disc: 59 + 32 / 2 = 75 and 128 + 32 / 2 = 144.
        icon(s, "video", 59, 128, 32);
    });
    def("ic_gift_box.png", 80, 80, [](Svg& s) {
        glossyRect(s, 10, 30, 60, 44, 8, hex("#E8423B"), 0.1f);
        glossyRect(s, 6, 20, 68, 16, 6, hex("#FF5C55"), 0.1f);
        s.add("<rect x=\"34\" y=\"20\" width=\"12\" height=\"54\" fill=\"#FFC928\"/>");
        s.add(
            "<path d=\"M40 20 C30 4 14 8 22 18 Z M40 20 C50 4 66 8 58 18 Z\" fill=\"#FFC928\" "
            "stroke=\"#D89A0E\" "
            "stroke-width=\"2\"/>");
    });
    // Draws a star in layers from back to front: shadow, a rim widened by its stroke, a gradient
    // face at 0.9 of the size and a small pale star shifted to the upper left as the highlight.
    // All measures scale with r, so the 84 and the 240 unit pictures share it.
    auto goldStar = [](Svg& s, float cx, float cy, float r, Rgb top, Rgb bot, Rgb rim) {
        softShadow(s, fmt("<polygon points=\"%s\"/>", starPoints(cx, cy, r, r * 0.5f).c_str()), r * 0.06f,
                   r * 0.04f, 0.4f);
        s.add(
            fmt("<polygon points=\"%s\" fill=\"%s\" stroke=\"%s\" stroke-width=\"%g\" "
                "stroke-linejoin=\"round\"/>",
                starPoints(cx, cy, r, r * 0.5f).c_str(), css(rim).c_str(), css(rim).c_str(), r * 0.12f));
        s.add(fmt("<polygon points=\"%s\" fill=\"%s\" stroke-linejoin=\"round\"/>",
                  starPoints(cx, cy, r * 0.9f, r * 0.45f).c_str(),
                  s.linear(0, 0, 0, 1, {stop(0, top), stop(1, bot)}).c_str()));
        s.add(fmt("<polygon points=\"%s\" fill=\"#ffffff\" fill-opacity=\"0.35\"/>",
                  starPoints(cx - r * 0.08f, cy - r * 0.12f, r * 0.45f, r * 0.2f).c_str()));
    };
    def("ic_pk_star.png", 84, 84,
        [goldStar](Svg& s) { goldStar(s, 42, 44, 38, hex("#FFEA70"), hex("#FFB000"), hex("#C77A00")); });
    def("ic_puzzle_star.png", 240, 240, [goldStar](Svg& s) {
        s.add(fmt(
            "<circle cx=\"120\" cy=\"124\" r=\"116\" fill=\"%s\"/>",
            s.radial(120, 124, 116, {stop(0, hex("#FFF2A0"), 0.55f), stop(1, hex("#FFF2A0"), 0)}).c_str()));
        goldStar(s, 120, 126, 104, hex("#FFEA70"), hex("#FFA800"), hex("#C77A00"));
    });
    def("ic_puzzle_star_fail.png", 240, 240, [goldStar](Svg& s) {
        // Same centre and radius as ic_puzzle_star.png, so the failed star can take the place of
        // the gold one without a shift; greys and a crack make the difference.
        goldStar(s, 120, 126, 104, hex("#A9AEC4"), hex("#6B7090"), hex("#40445E"));
        s.add(
            "<path d=\"M112 40 L128 96 L104 132 L130 170 L118 214\" fill=\"none\" stroke=\"#2C2F45\" "
            "stroke-width=\"7\" stroke-linejoin=\"round\" stroke-linecap=\"round\"/>");
    });
    def("icon_cup.png", 200, 200, [](Svg& s) {
        const std::string gold = s.linear(
            0, 0, 1, 0, {stop(0, hex("#F7A900")), stop(0.45f, hex("#FFE67A")), stop(1, hex("#E59200"))});
        // Both handles are drawn before the bowl, which then hides the ends where they join it.
        s.add(
            "<path d=\"M52 40 C14 40 14 92 62 104\" fill=\"none\" stroke=\"#E59E08\" stroke-width=\"12\"/>");
        s.add(
            "<path d=\"M148 40 C186 40 186 92 138 104\" fill=\"none\" stroke=\"#E59E08\" "
            "stroke-width=\"12\"/>");
        s.add(
            fmt("<path d=\"M44 24 H156 C156 92 136 126 100 130 C64 126 44 92 44 24 Z\" fill=\"%s\" "
                "stroke=\"#B87400\" "
                "stroke-width=\"4\"/>",
                gold.c_str()));
        s.add(fmt("<rect x=\"88\" y=\"126\" width=\"24\" height=\"28\" fill=\"%s\"/>", gold.c_str()));
        glossyRect(s, 56, 150, 88, 34, 8, hex("#7A4AD8"), 0.15f);
        s.add("<rect x=\"74\" y=\"158\" width=\"52\" height=\"10\" rx=\"4\" fill=\"#FFD84A\"/>");
        s.add(fmt("<polygon points=\"%s\" fill=\"#FFF6C0\"/>", starPoints(100, 70, 24, 10).c_str()));
        s.add(
            "<path d=\"M62 34 C62 70 72 96 86 112\" fill=\"none\" stroke=\"#ffffff\" stroke-opacity=\"0.5\" "
            "stroke-width=\"8\" stroke-linecap=\"round\"/>");
    });
    def("ic_hand.png", 96, 110, [](Svg& s) {
        const std::string d =
            "M20 8 C26 8 30 12 30 18 V52 C32 46 44 46 46 54 C48 48 60 48 62 56 C64 51 76 52 76 62 V82 C76 98 "
            "64 "
            "106 48 106 C32 106 22 98 16 86 L6 64 C2 56 12 50 18 58 L20 62 V18 C20 12 14 8 20 8 Z";
        softShadow(s, "<path d=\"" + d + "\"/>", 3, 2.5f, 0.5f);
        s.add("<path d=\"" + d +
              "\" fill=\"#FFFFFF\" stroke=\"#2A2466\" stroke-width=\"5\" stroke-linejoin=\"round\" "
              "transform=\"translate(4 0)\"/>");
        s.add(
            "<path d=\"M50 58 V70 M66 62 V72\" stroke=\"#2A2466\" stroke-opacity=\"0.5\" stroke-width=\"3\" "
            "stroke-linecap=\"round\" transform=\"translate(4 0)\"/>");
    });
    // Small enough to sit between the two HUD boxes' round counts.
    def("ic_versus.png", 130, 91, [](Svg& s) {
        // The badge is laid out on a 200 x 140 sheet and scaled down: 200 * 0.65 = 130 and 140 *
        // 0.65 = 91, the size given to def. Coordinates up to the closing tag are in the larger
        // units.
        s.add("<g transform=\"scale(0.65)\">");
        s.add(
            "<polygon points=\"112,4 60,76 96,76 80,136 144,56 106,56 128,4\" fill=\"#FFE14A\" "
            "stroke=\"#D07A00\" "
            "stroke-width=\"4\" stroke-linejoin=\"round\"/>");
        TextStyle st;
        st.size = 104;
        st.fill = s.linear(0, 0, 0, 1, {stop(0, hex("#FF8A3D")), stop(1, hex("#E8253B"))});
        st.stroke = "#3A0F4A";
        st.strokeWidth = 7;
        st.tiltDeg = -8;
        // The lettering comes after the lightning bolt and so lies over it.
        headline(s, gHead, "VS", 100, 106, st);
        s.add("</g>");
    });
    def("eff_sparter.png", 300, 300, [](Svg& s) {
        // The colour reaches zero opacity at radius 150, exactly the edge of the picture, so the
        // rays fade out instead of ending in a cut.
        const std::string g = s.radial(
            150, 150, 150,
            {stop(0, hex("#FFF6B0"), 0.9f), stop(0.5f, hex("#FFE066"), 0.35f), stop(1, hex("#FFE066"), 0)});
        std::string rays;
        // Twelve wedges, 30 degrees apart and 12 wide: the first spans -6 to 6 degrees, the next
        // 24 to 36. All go into one path and share one gradient.
        for (int i = 0; i < 12; ++i) {
            const float a0 = (i * 30 - 6) * float(M_PI) / 180, a1 = (i * 30 + 6) * float(M_PI) / 180;
            rays += fmt("M150 150 L%.1f %.1f L%.1f %.1f Z ", 150 + 150 * std::cos(a0),
                        150 + 150 * std::sin(a0), 150 + 150 * std::cos(a1), 150 + 150 * std::sin(a1));
        }
        s.add(fmt("<path d=\"%s\" fill=\"%s\"/>", rays.c_str(), g.c_str()));
        s.add(
            fmt("<circle cx=\"150\" cy=\"150\" r=\"70\" fill=\"%s\"/>",
                s.radial(150, 150, 70, {stop(0, hex("#FFFFFF"), 0.8f), stop(1, hex("#FFF2A0"), 0)}).c_str()));
    });
    def("bg_checkbox.png", 128, 128, [](Svg& s) {
        s.add(
            "<rect x=\"8\" y=\"8\" width=\"112\" height=\"112\" rx=\"22\" fill=\"#ffffff\" "
            "stroke=\"#4A3AA8\" "
            "stroke-width=\"10\"/>");
    });
    def("Check-icon.png", 128, 128, [](Svg& s) { icon(s, "check", 4, 4, 120, "#2FBF4A", false); });
    def("yC0rv.png", 120, 44, [](Svg& s) {
        s.add(
            "<rect x=\"2\" y=\"2\" width=\"116\" height=\"40\" rx=\"10\" fill=\"#ffffff\" stroke=\"#8C86C8\" "
            "stroke-width=\"3\"/>");
    });
}

// Board -------------------------------------------------------------------------
const Rgb kPlate = hex("#1D1950"), kWell = hex("#120F38"), kRimOut = hex("#5A52C8"), kRimIn = hex("#2A2570");

void defBoard() {
    // The number in the file name is the index into kTiles. A block of 52 leaves one clear unit on
    // each side of the 54 wide picture.
    for (int i = 0; i < 8; ++i) def(fmt("tile_%d.png", i), 54, 54, [i](Svg& s) { block(s, 1, 1, 52, i); });
    def("tile_board.png", 56, 56, [](Svg& s) {
        // The plate fills the whole cell up to its edges so that neighbouring cells join without a
        // seam. The well is inset by 3, which leaves 6 units of plate between two wells.
        s.add(fmt("<rect width=\"56\" height=\"56\" fill=\"%s\"/>", css(kPlate).c_str()));
        s.add(fmt("<rect x=\"3\" y=\"3\" width=\"50\" height=\"50\" rx=\"9\" fill=\"%s\"/>",
                  css(kWell).c_str()));
        s.add(fmt(
            "<rect x=\"3\" y=\"3\" width=\"50\" height=\"50\" rx=\"9\" fill=\"%s\"/>",
            s.linear(0, 0, 0, 1,
                     {stop(0, {0, 0, 0}, 0.35f), stop(0.3f, {0, 0, 0}, 0), stop(1, {255, 255, 255}, 0.06f)})
                .c_str()));
    });
    // frame strip, outer side on the left: 16 wide, one cell tall
    def("board_body.png", 16, 56, [](Svg& s) {
        // From the bright rim at the outer side to kPlate at the inner one, the colour with which
        // tile_board.png begins, so strip and cell meet without a visible line.
        s.add(
            fmt("<rect width=\"16\" height=\"56\" fill=\"%s\"/>",
                s.linear(0, 0, 1, 0, {stop(0, kRimOut), stop(0.25f, lighten(kRimIn, 0.15f)), stop(1, kPlate)})
                    .c_str()));
        s.add("<rect x=\"0\" width=\"2\" height=\"56\" fill=\"#8E87F0\"/>");
    });
    // outer corner, rounded towards the upper left; the cell corner is at (16, 16)
    def("board_coner.png", 16, 16, [](Svg& s) {
        // The strip's gradient bent around the corner. It runs outwards from the inner point (16,
        // 16), so the stops are reversed: 0.25 from the outside becomes 0.75 from the inside.
        // Change the strip and both corners together, or the frame shows steps.
        const std::string g =
            s.radial(16, 16, 16, {stop(0, kPlate), stop(0.75f, lighten(kRimIn, 0.15f)), stop(1, kRimOut)});
        s.add(fmt("<path d=\"M16 16 V0 A16 16 0 0 0 0 16 Z\" fill=\"%s\"/>", g.c_str()));
        // Radius 15 with a stroke of 2 covers 14 to 16, so the light line ends on the outer edge
        // and meets the 2 unit line of the strip.
        s.add("<path d=\"M16 1 A15 15 0 0 0 1 16\" fill=\"none\" stroke=\"#8E87F0\" stroke-width=\"2\"/>");
    });
    // inner corner, where the outline turns inwards: rims along the top and left edges
    def("board_coner_in.png", 16, 16, [](Svg& s) {
        // Runs from bottom to top, the vertical counterpart of the horizontal gradient that
        // follows, with the same colours at the same distance from the outer edge.
        const std::string v =
            s.linear(0, 1, 0, 0, {stop(0, kPlate), stop(0.75f, lighten(kRimIn, 0.15f)), stop(1, kRimOut)});
        const std::string h =
            s.linear(0, 0, 1, 0, {stop(0, kRimOut), stop(0.25f, lighten(kRimIn, 0.15f)), stop(1, kPlate)});
        // The square is split along the diagonal, the upper right half with the vertical gradient
        // and the lower left with the horizontal one. On the diagonal both distances are equal,
        // hence the colours too, and the joint does not show.
        s.add(fmt("<path d=\"M0 0 H16 V16 Z\" fill=\"%s\"/>", v.c_str()));
        s.add(fmt("<path d=\"M0 0 L16 16 H0 Z\" fill=\"%s\"/>", h.c_str()));
        // This line runs along the picture's border, where half of its width is cut off. A stroke
        // of 4 therefore leaves 2 visible units, the width of the strip's own line.
        s.add("<path d=\"M0 16 V0 H16\" fill=\"none\" stroke=\"#8E87F0\" stroke-width=\"4\"/>");
    });
}

// Panels, boxes, bars ------------------------------------------------------------
void card(Svg& s, float x, float y, float w, float h, float r) {
    // A panel is built from back to front: shadow, pale frame, violet inner plate, a light sheen
    // and a thin outline. The caller leaves room around it; box_popup.png keeps 12 units below the
    // card and 4 above.
    softShadow(s, fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\"/>", x, y, w, h, r), 8, 6,
               0.5f);
    s.add(fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>", x, y, w, h, r,
              s.linear(0, 0, 0, 1, {stop(0, hex("#FFFFFF")), stop(1, hex("#DCD6FA"))}).c_str()));
    // Width of the pale frame on each side. The inner corner radius is reduced by half of it, so
    // 44 outside gives 38 inside.
    const float b = 12;
    s.add(fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>", x + b, y + b,
              w - 2 * b, h - 2 * b, r - b / 2,
              s.linear(0, 0, 0, 1, {stop(0, hex("#6C5AE0")), stop(1, hex("#3E2F9E"))}).c_str()));
    // The sheen has a fixed height of 70 and starts 18 below the card's top, so a card needs a
    // height of at least 100 to keep it on the inner plate; box_notify.png, at 104, leaves 4. The
    // literal is 70.0 because %g expects a double, and an int there would be undefined.
    s.add(fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>", x + b + 8,
              y + b + 6, w - 2 * b - 16, 70.0, r - b,
              s.linear(0, 0, 0, 1, {stop(0, {255, 255, 255}, 0.22f), stop(1, {255, 255, 255}, 0)}).c_str()));
    s.add(
        fmt("<rect x=\"%g\" y=\"%g\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"none\" stroke=\"#ffffff\" "
            "stroke-opacity=\"0.8\" stroke-width=\"2\"/>",
            x + 1, y + 1, w - 2, h - 2, r));
}
void band(Svg& s, float w, float h, float r) {
    s.add(fmt(
        "<rect x=\"2\" y=\"2\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"#0A0826\" fill-opacity=\"0.45\"/>",
        w - 4, h - 4, r));
    // Dark at the top and slightly light at the bottom, the reverse of a raised surface, so the
    // band looks sunk into what lies behind it.
    s.add(fmt("<rect x=\"2\" y=\"2\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"%s\"/>", w - 4, h - 4, r,
              s.linear(0, 0, 0, 1,
                       {stop(0, {0, 0, 0}, 0.3f), stop(0.25f, {0, 0, 0}, 0), stop(1, {255, 255, 255}, 0.08f)})
                  .c_str()));
    // An offset of 2.5 puts the 1 unit stroke between 2 and 3, just inside the edge of the fill.
    s.add(
        fmt("<rect x=\"2.5\" y=\"2.5\" width=\"%g\" height=\"%g\" rx=\"%g\" fill=\"none\" stroke=\"#ffffff\" "
            "stroke-opacity=\"0.15\" stroke-width=\"1\"/>",
            w - 5, h - 5, r));
}

void defPanels() {
    def("box_popup.png", 580, 540, [](Svg& s) { card(s, 6, 4, 568, 524, 44); });
    def("box_notify.png", 580, 120, [](Svg& s) { card(s, 6, 4, 568, 104, 30); });
    def("mask_layer.png", 500, 160, [](Svg& s) { band(s, 500, 160, 28); });
    def("mask_layer2.png", 520, 300, [](Svg& s) { band(s, 520, 300, 36); });
    def("box_hint.png", 80, 56, [](Svg& s) {
        glossyRect(s, 2, 2, 76, 50, 25, kRed, 0.1f);
        s.add(
            "<rect x=\"3\" y=\"3\" width=\"74\" height=\"48\" rx=\"24\" fill=\"none\" stroke=\"#ffffff\" "
            "stroke-width=\"3\"/>");
    });
    // A speech bubble below its speaker's box: the tail points up at it.
    // Scaled 1.3 wide by the chat, it stays within the avatar box's width.
    def("box_message.png", 206, 104, [](Svg& s) {
        // One outline for body and tail, shared by shadow and fill so that they cannot drift
        // apart. The body spans 6 to 200 by 18 to 98 and the tail's tip is at (26, 2). At 1.3
        // times its width the picture takes 267.8 units, less than the 280 of box_avatar.png.
        const std::string d =
            "M24 18 H34 L26 2 L56 18 H182 A18 18 0 0 1 200 36 V80 A18 18 0 0 1 182 98 H24 A18 18 0 0 1 6 80 "
            "V36 A18 18 0 0 1 24 18 Z";
        softShadow(s, "<path d=\"" + d + "\"/>", 3, 2.5f, 0.4f);
        s.add("<path d=\"" + d + "\" fill=\"#FFFFFF\" stroke=\"#00B3E6\" stroke-width=\"3\"/>");
    });
    def("box_avatar.png", 280, 130, [](Svg& s) {
        s.add(
            "<rect x=\"4\" y=\"6\" width=\"272\" height=\"118\" rx=\"26\" fill=\"#0A0826\" "
            "fill-opacity=\"0.5\"/>");
        s.add(
            "<rect x=\"5\" y=\"7\" width=\"270\" height=\"116\" rx=\"25\" fill=\"none\" stroke=\"#7E74F0\" "
            "stroke-width=\"3\"/>");
    });
    def("box_avatar_holder.png", 150, 150, [](Svg& s) {
        // The rings overlap slightly: white covers radius 59 to 69 and violet 68 to 72, so no gap
        // appears between them. The outer edge stays 3 units inside the picture.
        s.add("<circle cx=\"75\" cy=\"75\" r=\"64\" fill=\"none\" stroke=\"#ffffff\" stroke-width=\"10\"/>");
        s.add("<circle cx=\"75\" cy=\"75\" r=\"70\" fill=\"none\" stroke=\"#6A4FE0\" stroke-width=\"4\"/>");
    });
    def("box_avatar_winner.png", 180, 180, [](Svg& s) {
        s.add("<circle cx=\"90\" cy=\"90\" r=\"78\" fill=\"none\" stroke=\"#FFC928\" stroke-width=\"12\"/>");
        for (int i = 0; i < 8; ++i) {
            // Eight stars, 45 degrees apart, on radius 80. With tips of 10 they reach at most
            // radius 90, exactly half of the 180 unit picture, so neither value can grow without
            // cutting them.
            const float a = (i * 45) * float(M_PI) / 180;
            s.add(fmt("<polygon points=\"%s\" fill=\"#FFE680\"/>",
                      starPoints(90 + 80 * std::cos(a), 90 + 80 * std::sin(a), 10, 4).c_str()));
        }
    });
    // The default player picture: a friendly glossy block with a face, in
    // the tiles' look, on a sky disc with a faint pattern of the board.
    def("user.png", 120, 120, [](Svg& s) {
        // The clip path is referred to by its id, so the definition and the group must use the
        // same string. The group cuts the background, shoulders and face to a disc of radius 58.
        const std::string clip = s.id("clip");
        s.def(fmt("<clipPath id=\"%s\"><circle cx=\"60\" cy=\"60\" r=\"58\"/></clipPath>", clip.c_str()));
        s.add(fmt("<g clip-path=\"url(#%s)\">", clip.c_str()));
        s.add(fmt("<rect width=\"120\" height=\"120\" fill=\"%s\"/>",
                  s.radial(60, 40, 80, {stop(0, hex("#9EE8FF")), stop(0.55f, hex("#3FA7F5")),
                                        stop(1, hex("#2A4FC8"))})
                      .c_str()));
        // Odd rows start 12 units further right, half the spacing of 24, which gives a brick
        // pattern. Starting at -12 in even rows keeps the left side covered.
        for (int y = 0; y < 120; y += 24)
            for (int x = (y / 24) % 2 * 12 - 12; x < 120; x += 24)
                s.add(fmt("<rect x=\"%d\" y=\"%d\" width=\"18\" height=\"18\" rx=\"4\" fill=\"none\" "
                          "stroke=\"#ffffff\" stroke-opacity=\"0.12\" stroke-width=\"1.5\"/>",
                          x + 3, y + 3));
        // shoulders under the head
        const std::string shoulders = "M6 126 C8 100 28 86 60 86 C92 86 112 100 114 126 Z";
        // The shoulders reach down to y 126, below the picture, so no lower edge shows inside the
        // disc. They precede the head, which overlaps them.
        s.add(fmt("<path d=\"%s\" fill=\"%s\"/>", shoulders.c_str(),
                  s.linear(0, 0, 0, 1, {stop(0, hex("#8C7BFF")), stop(1, hex("#4A36B8"))}).c_str()));
        s.add("<path d=\"M22 100 C32 92 44 89 60 89 C76 89 88 92 98 100\" fill=\"none\" stroke=\"#ffffff\" "
              "stroke-opacity=\"0.35\" stroke-width=\"3\" stroke-linecap=\"round\"/>");
        // the head: an orange tile, corner 18 % of its side
        softShadow(s, "<rect x=\"28\" y=\"20\" width=\"64\" height=\"64\" rx=\"11.5\"/>", 3, 2.5f, 0.45f);
        glossyRect(s, 28, 20, 64, 64, 11.5f, hex("#E69F00"), 0.12f);
        for (float ex : {48.0f, 72.0f}) {
            s.add(fmt("<ellipse cx=\"%g\" cy=\"48\" rx=\"7\" ry=\"8\" fill=\"#ffffff\"/>", ex));
            s.add(fmt("<circle cx=\"%g\" cy=\"50\" r=\"4.5\" fill=\"#1a1030\"/>", ex + 0.5f));
            s.add(fmt("<circle cx=\"%g\" cy=\"48.3\" r=\"1.6\" fill=\"#ffffff\"/>", ex + 2));
        }
        for (float cx : {39.0f, 81.0f})
            s.add(fmt("<ellipse cx=\"%g\" cy=\"61\" rx=\"5.5\" ry=\"3.2\" fill=\"#FF6B8A\" "
                      "fill-opacity=\"0.55\"/>",
                      cx));
        s.add("<path d=\"M50 62 Q60 71 70 62\" fill=\"none\" stroke=\"#5A2A00\" stroke-width=\"3.5\" "
              "stroke-linecap=\"round\"/>");
        // Ends the clipped part. The ring that follows is outside the group and covers radius 56
        // to 58, lying right along the cut edge.
        s.add("</g>");
        s.add("<circle cx=\"60\" cy=\"60\" r=\"57\" fill=\"none\" stroke=\"#ffffff\" "
              "stroke-opacity=\"0.35\" stroke-width=\"2\"/>");
    });
    // The HUD's bar sits right of the avatar, under the two count lines.
    def("bar_HP_back.png", 150, 18, [](Svg& s) {
        s.add(
            "<rect x=\"1\" y=\"1\" width=\"148\" height=\"16\" rx=\"8\" fill=\"#0A0826\" "
            "fill-opacity=\"0.7\" "
            "stroke=\"#7E74F0\" stroke-width=\"2\"/>");
    });
    def("bar_HP_top.png", 150, 18, [](Svg& s) {
        // Meant to lie over bar_HP_back.png, so it has the same picture size. The fill spans 3 to
        // 147 by 3 to 15, while the inner side of the trough's outline is at 2, which leaves a gap
        // of 1 all round.
        s.add(fmt("<rect x=\"3\" y=\"3\" width=\"144\" height=\"12\" rx=\"6\" fill=\"%s\"/>",
                  s.linear(0, 0, 0, 1,
                           {stop(0, hex("#FF8A7A")), stop(0.5f, hex("#F03A2E")), stop(1, hex("#B8201A"))})
                      .c_str()));
        s.add(
            "<rect x=\"7\" y=\"4\" width=\"136\" height=\"4\" rx=\"2\" fill=\"#ffffff\" "
            "fill-opacity=\"0.45\"/>");
    });
    def("pk_hud_star.png", 120, 48, [](Svg& s) {
        s.add(
            "<rect x=\"2\" y=\"2\" width=\"116\" height=\"44\" rx=\"22\" fill=\"#0A0826\" "
            "fill-opacity=\"0.55\" "
            "stroke=\"#7E74F0\" stroke-width=\"2\"/>");
    });
    def("bg_overlay.png", 640, 240, [](Svg& s) {
        // Starts fully transparent at the top, so no border line appears where the overlay begins,
        // and darkens to 0.8 at the bottom.
        s.add(fmt("<rect width=\"640\" height=\"240\" fill=\"%s\"/>",
                  s.linear(0, 0, 0, 1,
                           {stop(0, hex("#070A24"), 0), stop(0.6f, hex("#070A24"), 0.45f),
                            stop(1, hex("#070A24"), 0.8f)})
                      .c_str()));
        // a skyline of faint blocks
        const int hs[] = {3, 5, 2, 4, 6, 3, 5, 2, 4, 3, 6, 2};
        // Columns of blocks grow up from the lower edge. The 12 columns are 53 apart, the last
        // covering x 586 to 634. The lowest block starts at y 212 and the sixth of the tallest
        // columns at y 72.
        for (int i = 0; i < 12; ++i)
            for (int k = 0; k < hs[i]; ++k)
                s.add(
                    fmt("<rect x=\"%d\" y=\"%d\" width=\"48\" height=\"24\" rx=\"6\" fill=\"#8E87F0\" "
                        "fill-opacity=\"0.06\"/>",
                        i * 53 + 3, 240 - (k + 1) * 28));
    });
    // puzzle chooser: package rows and level boxes
    const std::vector<std::tuple<const char*, Rgb>> packs = {{"package_normal.png", kViolet},
                                                             {"package_done.png", hex("#1FA66A")},
                                                             {"package_locked.png", hex("#5B607A")}};
    for (const auto& [name, c] : packs) {
        const Rgb col = c;
        // As wide as the chooser's list; the dark plate holds the star and
        // the progress box, centred 95 points left of the right edge.
        def(name, 600, 140, [col](Svg& s) {
            softShadow(s, "<rect x=\"6\" y=\"6\" width=\"588\" height=\"124\" rx=\"30\"/>", 4, 3, 0.45f);
            glossyRect(s, 6, 5, 588, 126, 30, col, 0.06f);
            // The plate spans x 437 to 573, so its centre is 505, which is the 95 units from the
            // right edge of the 600 wide row.
            s.add(
                "<rect x=\"437\" y=\"20\" width=\"136\" height=\"96\" rx=\"22\" fill=\"#000000\" "
                "fill-opacity=\"0.18\"/>");
        });
    }
    def("pk_box_star_normal.png", 130, 48, [](Svg& s) {
        s.add(
            "<rect x=\"2\" y=\"2\" width=\"126\" height=\"44\" rx=\"22\" fill=\"#0A0826\" "
            "fill-opacity=\"0.5\"/>");
    });
    def("pk_box_star_done.png", 130, 48, [](Svg& s) { glossyRect(s, 2, 2, 126, 44, 22, kGold, 0.1f); });
    const std::vector<std::tuple<const char*, Rgb, bool>> levels = {
        {"lv_box_normal.png", kBlue, false},
        {"lv_box_normal_click.png", darken(kBlue, 0.2f), false},
        {"lv_box_star.png", hex("#1FA66A"), false},
        {"lv_box_star_click.png", darken(hex("#1FA66A"), 0.2f), false},
        {"lv_box_gift.png", hex("#D6479B"), false},
        {"lv_box_gift_click.png", darken(hex("#D6479B"), 0.25f), false},
        {"lv_box_locked.png", hex("#5B607A"), true}};
    // The flag adds the padlock. Colour and flag are copied into plain variables first, as with
    // the icon list, so that the lambda can capture them.
    for (const auto& [name, c, lock] : levels) {
        const Rgb col = c;
        const bool l = lock;
        def(name, 120, 120, [col, l](Svg& s) {
            softShadow(s, "<rect x=\"6\" y=\"6\" width=\"108\" height=\"106\" rx=\"24\"/>", 3, 2.5f, 0.45f);
            glossyRect(s, 6, 5, 108, 108, 24, col, 0.1f);
            if (l) icon(s, "locked", 32, 28, 56, "#C9CCE0");
        });
    }
}

// Titles and praise texts ----------------------------------------------------
void praise(const char* name, const char* text, int w, int h, float size, Rgb top, Rgb bottom,
            const char* outline, float tilt) {
    // Captures everything by value, but text and outline are plain pointers and just the pointers
    // are copied. They must still be valid when main draws, which holds for the string literals
    // passed below; a temporary string's c_str() would not do.
    def(name, w, h, [=](Svg& s) {
        TextStyle st;
        st.size = size;
        st.fill = s.linear(0, 0, 0, 1, {stop(0, top), stop(1, bottom)});
        st.stroke = outline;
        // The outline grows with the lettering: size 84 gets 7.56 units, size 50 gets 4.5.
        st.strokeWidth = size * 0.09f;
        st.tiltDeg = tilt;
        // Estimates the height of capitals as 0.72 of the ascent. Placing the baseline half of
        // that below the middle centres the word vertically: an estimate of 60 in a picture 120
        // high puts the baseline at 90.
        float cap = gHead.ascent(size) * 0.72f;
        headline(s, gHead, text, w / 2.0f, h / 2.0f + cap / 2, st);
    });
}

void defTexts() {
    praise("txt_good.png", "Good!", 300, 120, 84, hex("#B6FF6A"), hex("#2FBF4A"), "#0E4A22", -6);
    praise("txt_cool.png", "Cool!", 300, 120, 84, hex("#9EF0FF"), hex("#1E9BF0"), "#0B2F6B", -6);
    praise("txt_excellent.png", "Excellent!", 480, 120, 80, hex("#FFE27A"), hex("#FF9A1F"), "#6B2A00", -6);
    praise("txt_perfect.png", "Perfect!", 420, 130, 90, hex("#FFB0E6"), hex("#E8339B"), "#4A0A36", -6);
    praise("txt_fight.png", "FIGHT!", 420, 140, 104, hex("#FFE27A"), hex("#FF5A1F"), "#4A0F0A", -5);
    praise("txt_winner.png", "WINNER!", 300, 96, 62, hex("#FFF3A0"), hex("#FFB000"), "#5A2E00", -4);
    praise("txt_draw.png", "DRAW", 180, 84, 50, hex("#E6E9FF"), hex("#8A8FC8"), "#222655", -4);
    praise("txt_result.png", "RESULT", 420, 130, 96, hex("#9EF0FF"), hex("#2F86F0"), "#0B1F5B", 0);
    praise("title_txt_tarvolin.png", "Tarvolin", 580, 150, 124, hex("#FFF0A0"), hex("#FF9A1F"), "#3A1670",
           -3);
    praise("title_txt_classic.png", "CLASSIC", 380, 110, 84, hex("#FFFFFF"), hex("#9EE8FF"), "#2A1B7A", 0);
    praise("title_txt_number.png", "10x10", 210, 110, 70, hex("#FFE27A"), hex("#FF5A8A"), "#3A1670", -8);
}

// Online: rockets and the bomber; all drawn pointing up (rotation 0) --------------
void rocket(Svg& s, float w, float h, Rgb body, Rgb fin, float flame) {
    // Everything except the flame is a fraction of w and h, so the three rockets share one shape.
    // The body ends at 0.74 h and flame is an absolute length added there, so it must not exceed
    // 0.26 h: rocket_03.png ends at 177.6 + 60 = 237.6 of 240.
    const float cx = w / 2;
    // flame
    const std::string fl = s.linear(
        0, 0, 0, 1, {stop(0, hex("#FFF6A0")), stop(0.5f, hex("#FFB020")), stop(1, hex("#FF4A1A"), 0)});
    s.add(fmt("<path d=\"M%g %g Q%g %g %g %g Q%g %g %g %g Z\" fill=\"%s\"/>", cx - w * 0.16f, h * 0.74f,
              cx - w * 0.1f, h * 0.74f + flame * 0.6f, cx, h * 0.74f + flame, cx + w * 0.1f,
              h * 0.74f + flame * 0.6f, cx + w * 0.16f, h * 0.74f, fl.c_str()));
    // fins
    s.add(
        fmt("<path d=\"M%g %g L%g %g L%g %g Z M%g %g L%g %g L%g %g Z\" fill=\"%s\" stroke=\"%s\" "
            "stroke-width=\"2\" "
            "stroke-linejoin=\"round\"/>",
            cx - w * 0.2f, h * 0.5f, cx - w * 0.46f, h * 0.76f, cx - w * 0.2f, h * 0.72f, cx + w * 0.2f,
            h * 0.5f, cx + w * 0.46f, h * 0.76f, cx + w * 0.2f, h * 0.72f, css(fin).c_str(),
            css(darken(fin, 0.4f)).c_str()));
    // body
    const std::string bg = s.linear(
        0, 0, 1, 0,
        {stop(0, darken(body, 0.25f)), stop(0.4f, lighten(body, 0.35f)), stop(1, darken(body, 0.3f))});
    // The right side curves from the nose down to the base and the left side mirrors it around cx
    // on the way back. The values fill the placeholders strictly in order, so a point added to the
    // path needs its two numbers at the same place in the list.
    s.add(fmt(
        "<path d=\"M%g %g C%g %g %g %g %g %g L%g %g L%g %g C%g %g %g %g %g %g Z\" fill=\"%s\" stroke=\"%s\" "
        "stroke-width=\"2\"/>",
        cx, h * 0.02f, cx + w * 0.26f, h * 0.14f, cx + w * 0.24f, h * 0.4f, cx + w * 0.2f, h * 0.74f,
        cx - w * 0.2f, h * 0.74f, cx - w * 0.2f, h * 0.74f, cx - w * 0.24f, h * 0.4f, cx - w * 0.26f,
        h * 0.14f, cx, h * 0.02f, bg.c_str(), css(darken(body, 0.5f)).c_str()));
    // window
    s.add(fmt("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"#BFF0FF\" stroke=\"%s\" stroke-width=\"3\"/>", cx,
              h * 0.32f, w * 0.1f, css(darken(fin, 0.3f)).c_str()));
    s.add(fmt("<path d=\"M%g %g H%g\" stroke=\"%s\" stroke-width=\"%g\"/>", cx - w * 0.2f, h * 0.6f,
              cx + w * 0.2f, css(fin).c_str(), h * 0.03f));
}

void defOnline() {
    def("rocket_01.png", 100, 200, [](Svg& s) { rocket(s, 100, 200, hex("#E6E9FF"), kBlue, 40); });
    def("rocket_02.png", 110, 220, [](Svg& s) { rocket(s, 110, 220, hex("#FFE6C0"), kOrange, 50); });
    def("rocket_03.png", 120, 240, [](Svg& s) { rocket(s, 120, 240, hex("#FFD6D6"), kRed, 60); });
    // the bomber flies right to left: nose on the left
    def("booming_plane.png", 480, 220, [](Svg& s) {
        const Rgb body = hex("#7A86A8");
        const std::string bg = s.linear(
            0, 0, 0, 1, {stop(0, lighten(body, 0.4f)), stop(0.6f, body), stop(1, darken(body, 0.35f))});
        // This rear surface comes before the fuselage, which covers its lower end. The wing drawn
        // after the fuselage lies in front of it.
        s.add(
            "<path d=\"M300 96 L380 20 H420 L392 100 Z\" fill=\"#5A6688\" stroke=\"#2F3650\" "
            "stroke-width=\"3\"/>");
        s.add(fmt(
            "<path d=\"M30 120 C40 84 90 76 160 76 H400 L460 40 H474 L456 120 C430 150 380 156 300 156 H120 "
            "C70 156 34 146 30 120 Z\" fill=\"%s\" stroke=\"#2F3650\" stroke-width=\"4\"/>",
            bg.c_str()));
        s.add(
            "<path d=\"M170 118 L300 118 L250 208 H214 Z\" fill=\"#5A6688\" stroke=\"#2F3650\" "
            "stroke-width=\"3\"/>");
        s.add(
            "<path d=\"M60 104 C72 92 92 88 112 88 V112 H56 Z\" fill=\"#BFF0FF\" stroke=\"#2F3650\" "
            "stroke-width=\"3\"/>");
        s.add("<rect x=\"150\" y=\"100\" width=\"260\" height=\"10\" rx=\"5\" fill=\"#E8423B\"/>");
        for (int i = 0; i < 5; ++i)
            s.add(
                fmt("<circle cx=\"%d\" cy=\"96\" r=\"6\" fill=\"#BFF0FF\" stroke=\"#2F3650\" "
                    "stroke-width=\"2\"/>",
                    170 + i * 40));
        s.add(
            "<path d=\"M50 132 C120 146 300 148 440 128\" fill=\"none\" stroke=\"#ffffff\" "
            "stroke-opacity=\"0.0\"/>");
        s.add(
            "<path d=\"M80 84 C130 80 250 80 380 82\" fill=\"none\" stroke=\"#ffffff\" "
            "stroke-opacity=\"0.45\" "
            "stroke-width=\"5\" stroke-linecap=\"round\"/>");
    });
}

// Frame animations ----------------------------------------------------------------
float ease(float t) {
    // Fast at the start and slow at the end: 0 gives 0, 0.5 gives 0.75 and 1 gives 1. Beyond 1 the
    // curve turns back down, so callers keep t between 0 and 1.
    return 1 - (1 - t) * (1 - t);
}

// Draws a single moment of a blast, with t running from 0 to 1. Nothing is kept between calls; the
// frames fit together because every position is computed from t and a fixed table. Lengths scale
// with size.
void explosionFrame(Svg& s, float size, float t, bool nuclear) {
    const float c = size / 2;
    // The radius reaches its maximum at t = 1 / 1.7, about 0.59, and then stays. For size 200 and
    // t = 0.05 the eased factor is 0.163, which makes r about 10.4 of the final 64.
    const float r = size * (nuclear ? 0.30f : 0.32f) * ease(std::min(1.0f, t * 1.7f));
    // Full strength for the first half, then a straight fall to 0 at t = 1; t = 0.95 leaves 0.1.
    const float fade = t < 0.5f ? 1.0f : std::max(0.0f, 1 - (t - 0.5f) / 0.5f);
    // shock ring, quick and thin
    if (t > 0.05f && t < 0.6f)
        s.add(
            fmt("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"none\" stroke=\"#FFF6D0\" stroke-opacity=\"%g\" "
                "stroke-width=\"%g\"/>",
                c, c, std::min(size * 0.48f, size * 0.2f + t * size * 0.5f), 0.7f * (1 - t / 0.6f),
                size * 0.015f));
    // billowing puffs: hot orange early, sooty violet-grey as the blast cools
    const Rgb hot = hex("#FF9A2A"), cool = hex("#5A4E78");
    const Rgb smoke = mix(hot, cool, std::min(1.0f, t * 1.3f));
    // Subtracted from y further down, so the cloud climbs. A nuclear blast rises by up to 8
    // percent of the size, a plain one by 2.
    const float rise = nuclear ? t * size * 0.08f : t * size * 0.02f;
    // A fixed table instead of random numbers: each puff and spark keeps its direction from frame
    // to frame, and every run gives the same pictures.
    static const float jit[12] = {0.1f, 0.35f, 0.2f,  0.5f,  0.15f, 0.4f,
                                  0.3f, 0.05f, 0.45f, 0.25f, 0.38f, 0.12f};
    for (int i = 0; i < 12; ++i) {
        const float a = (i * 30.0f + jit[i] * 40) * float(M_PI) / 180;
        // The shifted indexes reuse the table so that distance and size do not follow the angle's
        // jitter. d stays within 0.475 r to 0.7 r and pr within 0.47 r to 0.65 r, so a puff
        // reaches less than 1.35 r. For the nuclear blast that is 103.7 plus 20.5 of rise, below
        // the 128 available.
        const float d = r * (0.45f + 0.5f * jit[(i + 3) % 12]), pr = r * (0.45f + 0.4f * jit[(i + 5) % 12]);
        const float px = c + d * std::cos(a), py = c + d * std::sin(a) - rise;
        const std::string g =
            s.radial(px - pr * 0.3f, py - pr * 0.3f, pr * 1.2f,
                     {stop(0, lighten(smoke, 0.35f)), stop(0.7f, smoke), stop(1, darken(smoke, 0.3f))});
        s.add(fmt("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\" opacity=\"%g\"/>", px, py, pr, g.c_str(),
                  0.9f * fade));
    }
    // fire core
    const float core = r * (0.8f - 0.6f * t);
    if (core > 1) {
        const std::string g = s.radial(c, c - rise, core,
                                       {stop(0, hex("#FFFFFF")), stop(0.3f, hex("#FFF27A")),
                                        stop(0.7f, hex("#FF9A1F")), stop(1, hex("#FF4A1A"), 0)});
        // Multiplying by 1.2 before the cap lets the core keep full opacity a little longer than
        // the puffs, until t is about 0.58.
        s.add(fmt("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\" opacity=\"%g\"/>", c, c - rise, core,
                  g.c_str(), std::min(1.0f, fade * 1.2f)));
    }
    // flying sparks
    if (t < 0.75f)
        for (int i = 0; i < 10; ++i) {
            // Ten sparks, 36 degrees apart, starting at 18 degrees plus jitter. They fly just
            // outside the blast radius, between 1.0 r and 1.15 r, and have faded out when the
            // condition stops drawing them.
            const float a = (i * 36 + 18 + jit[i] * 20) * float(M_PI) / 180, d = r * (1.0f + 0.3f * jit[i]);
            s.add(fmt(
                "<polygon points=\"%s\" fill=\"#FFF6C0\" opacity=\"%g\"/>",
                starPoints(c + d * std::cos(a), c + d * std::sin(a), size * 0.035f, size * 0.01f, 4).c_str(),
                1 - t / 0.75f));
        }
    // k grows from 0 to 1 while t goes from 0.25 to 0.65 and stretches the stem downwards. Fully
    // grown, its foot lies 0.46 of the size below the centre, at 245.8 in a picture of 256.
    if (nuclear && t > 0.25f) {
        // the stem of the mushroom cloud rising under it
        const float k = std::min(1.0f, (t - 0.25f) / 0.4f);
        const std::string g = s.linear(
            0, 0, 1, 0,
            {stop(0, darken(smoke, 0.2f)), stop(0.5f, lighten(smoke, 0.2f)), stop(1, darken(smoke, 0.2f))});
        s.add(fmt("<path d=\"M%g %g Q%g %g %g %g H%g Q%g %g %g %g Z\" fill=\"%s\" opacity=\"%g\"/>",
                  c - size * 0.06f, c - rise + size * 0.1f, c - size * 0.05f, c + size * 0.3f * k,
                  c - size * 0.14f, c + size * 0.46f * k, c + size * 0.14f, c + size * 0.05f,
                  c + size * 0.3f * k, c + size * 0.06f, c - rise + size * 0.1f, g.c_str(), 0.85f * fade));
    }
}

void giftFrame(Svg& s, int i, int n) {
    // Runs from exactly 0 in the first frame to exactly 1 in the last. n must be at least 2, since
    // a single frame would divide by zero.
    const float t = float(i) / (n - 1);
    // The lid stays shut until t passes 0.4. With 8 frames, frames 0 to 2 are closed, frame 3
    // gives about 0.09 and frame 7 gives 1.
    const float lid = t < 0.4f ? 0 : ease((t - 0.4f) / 0.6f);
    // A short wobble before the box opens: frame 1 is pressed flat, 116.6 x 75.2, and frame 2
    // stretched, 103.4 x 84.8. The bottom stays at the same height in both.
    const float squash = (i == 1 || i == 2) ? 0.06f * (i == 1 ? 1 : -1) : 0;
    // The frame leaves room above the box for the lid's whole flight.
    const float cx = 120, by = 250;
    // The glow comes before the box so that it shines from behind, and it grows and brightens with
    // the lid's flight.
    if (lid > 0) {
        s.add(fmt("<circle cx=\"%g\" cy=\"%g\" r=\"%g\" fill=\"%s\"/>", cx, by - 70, 40 + 50 * lid,
                  s.radial(cx, by - 70, 40 + 50 * lid,
                           {stop(0, hex("#FFF6B0"), 0.9f * lid), stop(1, hex("#FFF6B0"), 0)})
                      .c_str()));
    }
    const float bw = 110 * (1 + squash), bh = 80 * (1 - squash);
    glossyRect(s, cx - bw / 2, by - bh, bw, bh, 12, hex("#E8423B"), 0.1f);
    s.add(fmt("<rect x=\"%g\" y=\"%g\" width=\"18\" height=\"%g\" fill=\"#FFC928\"/>", cx - 9, by - bh, bh));
    // lid flies up and tilts
    const float ly = by - bh - 4 - lid * 100, rot = -lid * 20;
    s.add(fmt("<g transform=\"rotate(%g %g %g)\">", rot, cx - 40, ly + 12));
    glossyRect(s, cx - bw / 2 - 8, ly - 10, bw + 16, 26, 8, hex("#FF5C55"), 0.1f);
    s.add(fmt("<rect x=\"%g\" y=\"%g\" width=\"18\" height=\"26\" fill=\"#FFC928\"/>", cx - 9, ly - 10));
    s.add(
        fmt("<path d=\"M%g %g C%g %g %g %g %g %g Z M%g %g C%g %g %g %g %g %g Z\" fill=\"#FFC928\" "
            "stroke=\"#D89A0E\" "
            "stroke-width=\"3\"/>",
            cx, ly - 10, cx - 16, ly - 36, cx - 40, ly - 30, cx - 28, ly - 12, cx, ly - 10, cx + 16, ly - 36,
            cx + 40, ly - 30, cx + 28, ly - 12));
    // Closes the rotated group; the sparkles after it are placed in picture coordinates and do not
    // tilt with the lid.
    s.add("</g>");
    // Sparkles appear from the fifth frame, where lid is about 0.49. Their angles run from -150 to
    // -30 degrees, which is upwards because y points down, and they drift from the box as the lid
    // rises.
    if (lid > 0.3f)
        for (int k = 0; k < 6; ++k) {
            const float a = (-150 + k * 24) * float(M_PI) / 180, d = 50 + 40 * lid;
            s.add(fmt("<polygon points=\"%s\" fill=\"#FFFFFF\" opacity=\"%g\"/>",
                      starPoints(cx + d * std::cos(a), by - 90 + d * std::sin(a), 8, 3, 4).c_str(), lid));
        }
}

void defEffects() {
    // Takes the middle of each tenth, t = 0.05 to 0.95, because t = 0 would be an empty picture
    // and t = 1 a fully faded one. File numbers start at 01 while i starts at 0.
    for (int i = 0; i < 10; ++i)
        def(fmt("eff_bomb_%02d.png", i + 1), 200, 200,
            [i](Svg& s) { explosionFrame(s, 200, (i + 0.5f) / 10, false); });
    for (int i = 0; i < 12; ++i)
        def(fmt("eff_nuclear_%02d.png", i + 1), 256, 256,
            [i](Svg& s) { explosionFrame(s, 256, (i + 0.5f) / 12, true); });
    // The loop's limit and the last argument must be the same count, or the lid would not be fully
    // open in the last frame.
    for (int i = 0; i < 8; ++i)
        def(fmt("eff_gift_box_%02d.png", i + 1), 240, 360, [i](Svg& s) { giftFrame(s, i, 8); });
    // particle textures: white so the emitters can tint them
    def("ptx_star.png", 32, 32, [](Svg& s) {
        s.add(fmt("<polygon points=\"%s\" fill=\"#FFFFFF\"/>", starPoints(16, 17, 15, 6.5f).c_str()));
    });
    def("ptx_confetti.png", 16, 24, [](Svg& s) {
        s.add("<rect x=\"1\" y=\"1\" width=\"14\" height=\"22\" rx=\"3\" fill=\"#FFFFFF\"/>");
    });
}

// The shared background (written as JPEG by the builder) -----------------------
void defBackground() {
    def("background.jpg", 640, 1136, [](Svg& s) {
        // An opaque rectangle over the whole canvas comes first: JPEG stores no transparency, so
        // the translucent glows and squares need something solid beneath them.
        s.add(fmt("<rect width=\"640\" height=\"1136\" fill=\"%s\"/>",
                  s.linear(0, 0, 0, 1,
                           {stop(0, hex("#34207A")), stop(0.55f, hex("#1A1A5C")), stop(1, hex("#0A1236"))})
                      .c_str()));
        s.add(fmt(
            "<circle cx=\"120\" cy=\"180\" r=\"360\" fill=\"%s\"/>",
            s.radial(120, 180, 360, {stop(0, hex("#7A4FE0"), 0.28f), stop(1, hex("#7A4FE0"), 0)}).c_str()));
        s.add(fmt(
            "<circle cx=\"560\" cy=\"860\" r=\"380\" fill=\"%s\"/>",
            s.radial(560, 860, 380, {stop(0, hex("#1E6BD6"), 0.22f), stop(1, hex("#1E6BD6"), 0)}).c_str()));
        // faint pattern of rounded squares on a grid, a few missing: a quiet nod to the board
        unsigned seed = 12345;
        // A small generator with a fixed seed, so the pattern is identical on every run. Unsigned
        // overflow wraps by definition. The result uses higher bits, from 0 to 32767, because the
        // low bits of such a generator repeat quickly.
        auto rnd = [&seed]() {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) & 0x7fff;
        };
        // Every other row is shifted by 32, half the spacing. Even rows begin at -32, so the
        // pattern runs past the left edge.
        for (int y = 0; y < 1136; y += 64)
            for (int x = ((y / 64) % 2) * 32 - 32; x < 640; x += 64) {
                // Leaves out about a third of the squares. A skipped square uses one number and a
                // drawn one two, so changing this test alters all squares after it.
                if (rnd() % 3 == 0) continue;
                // The opacity varies between 0.018 and 0.036, from 0.018 plus 0 to 99 divided by
                // 5500.
                s.add(
                    fmt("<rect x=\"%d\" y=\"%d\" width=\"44\" height=\"44\" rx=\"9\" fill=\"none\" "
                        "stroke=\"#FFFFFF\" "
                        "stroke-opacity=\"%.3f\" stroke-width=\"2\"/>",
                        x + 10, y + 10, 0.018 + (rnd() % 100) / 5500.0));
            }
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong usage returns 2 and a failed read or write returns 1, so a calling script can tell
    // them apart.
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <headline.ttf> <out dir>\n", argv[0]);
        return 2;
    }
    // Checked before anything is registered or written, so an unreadable font leaves the output
    // folder untouched.
    if (!gHead.load(argv[1])) {
        std::fprintf(stderr, "artgen: cannot read the headline font %s\n", argv[1]);
        return 1;
    }
    // These calls only fill the two maps. No file name is shared between the groups, so their
    // order does not affect the result.
    defButtons();
    defIcons();
    defBoard();
    defPanels();
    defTexts();
    defOnline();
    defEffects();
    defBackground();
    const std::string out = argv[2];
    int n = 0;
    for (const auto& [name, draw] : gArt) {
        const auto [w, h] = gSize[name];
        // Each picture gets its own document, so ids and gradients of one cannot mix with those of
        // another.
        Svg s(w, h);
        draw(s);
        // Drops the extension, so background.jpg becomes background.svg. Two names that differ in
        // the extension alone would overwrite each other's file.
        const std::string base = name.substr(0, name.rfind('.'));
        const std::string path = out + "/" + base + ".svg";
        // fopen creates no folders, so the output folder must exist. Binary mode keeps line ends
        // the same on every platform. When opening fails the run stops, and the files written
        // before stay in place.
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            std::fprintf(stderr, "artgen: cannot write %s\n", path.c_str());
            return 1;
        }
        const std::string text = s.str();
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        ++n;
    }
    std::printf("artgen: wrote %d pictures to %s\n", n, out.c_str());
    return 0;
}
