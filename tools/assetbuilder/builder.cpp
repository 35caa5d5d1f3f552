// The asset builder: rasterises the SVG pictures of assets/svg at the design
// resolution, packs them into the six sprite sheets (sheet plists in our own
// format), writes the loose pictures, copies fonts, language, particle,
// animation and level files into the built tree, and draws two review
// pictures: a contact sheet of every frame and a mock game screen.
// Usage: tarvolin_assetbuilder <assets dir> <out dir> <review dir> <body font for labels>
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb/stb_rect_pack.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "font_outline.h"
#include "table_file.h"

namespace fs = std::filesystem;

namespace {

// Data runs one way through the program: main turns manifest rows into Picture objects, worker
// threads fill in their pixels, and the later steps only read them, apart from the sheet positions
// that packSheet stores. Each picture is kept twice, as straight-alpha bytes that go into the
// shipped sheets and loose files, and as a cairo surface that the review drawings paint from.
// composeSheet and sheetPlist rely on packSheet having run first. Helpers report failure by their
// return value, and main turns that into a message and exit code 1, leaving files already written
// in place.
constexpr int kMaxSheet = 2048;
// Gap between frames in a sheet. Each frame's edge pixels are repeated over
// its half of the gap (kBleed pixels on every side, corners included), so
// that linear filtering at a frame's edge, which reaches up to one texel past
// the frame's rectangle, blends the edge with itself and never with a
// neighbour or the empty sheet. The rectangles in the plists stay the frames'
// own.
constexpr int kPad = 2;
constexpr int kBleed = kPad / 2;
static_assert(kPad % 2 == 0 && kBleed >= 1, "every frame needs at least one pixel of its own edge around it");

// A picture may name both a sheet and a loose path, in which case it is written to both. The
// struct has no destructor, so whoever holds the pictures must destroy the surface by hand, once
// nothing draws from it any more.
struct Picture {
    std::string name;   // frame or file name as the game uses it
    std::string sheet;  // sheet base name, or empty
    std::string loose;  // path below the out dir, or empty
    int w = 0, h = 0;
    // Four bytes per pixel in the order R, G, B, A, rows from the top without padding, so pixel
    // (x, y) starts at (y * w + x) * 4.
    std::vector<unsigned char> rgba;     // straight alpha
    cairo_surface_t* surface = nullptr;  // premultiplied, for the review pictures
    // The corner of the frame itself, not of its padded slot: the repeated edge pixels lie outside
    // it.
    int x = 0, y = 0;                    // place in its sheet
};

// Returns 1 so that main can print the message and leave in a single return statement.
int fail(const std::string& msg) {
    std::fprintf(stderr, "assetbuilder: %s\n", msg.c_str());
    return 1;
}

using asset_tables::readTable;

// Fills in the size, bytes and surface of p. On failure it returns false with a text in err and
// leaves p.surface null. It runs on several threads at once, so it must touch nothing shared
// beyond the p and err it is given.
bool rasterise(const fs::path& svg, Picture& p, std::string& err) {
    GError* gerr = nullptr;
    RsvgHandle* h = rsvg_handle_new_from_file(svg.c_str(), &gerr);
    if (!h) {
        err = svg.string() + ": " + (gerr ? gerr->message : "unreadable");
        if (gerr) g_error_free(gerr);
        return false;
    }
    gdouble w = 0, hh = 0;
    // A size in percent cannot be resolved without a viewport, so the SVG has to state a real one.
    // Refusing anything below 1 also ensures that the rounded size is at least one pixel each way.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(h, &w, &hh) || w < 1 || hh < 1) {
        err = svg.string() + ": no pixel size";
        g_object_unref(h);
        return false;
    }
    // The document is rendered into a viewport of the rounded size, so a width of 12.5 becomes 13
    // and the drawing is fitted to those whole pixels.
    p.w = int(std::lround(w));
    p.h = int(std::lround(hh));
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p.w, p.h);
    cairo_t* cr = cairo_create(surf);
    RsvgRectangle vp{0, 0, double(p.w), double(p.h)};
    const bool ok = rsvg_handle_render_document(h, cr, &vp, &gerr);
    cairo_destroy(cr);
    // The handle can go before ok is examined, because the error text lives in gerr and not in the
    // handle.
    g_object_unref(h);
    if (!ok) {
        err = svg.string() + ": " + (gerr ? gerr->message : "render failed");
        if (gerr) g_error_free(gerr);
        cairo_surface_destroy(surf);
        return false;
    }
    // Cairo may still hold pending drawing; it has to be flushed before the pixel memory is read
    // directly.
    cairo_surface_flush(surf);
    const unsigned char* src = cairo_image_surface_get_data(surf);
    // Cairo chooses the row length and may pad rows, so the source is stepped by stride while the
    // destination is packed tightly.
    const int stride = cairo_image_surface_get_stride(surf);
    p.rgba.resize(size_t(p.w) * p.h * 4);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            // ARGB32 is a 32-bit word in the machine's own byte order with alpha on top, so taking
            // it apart with shifts works on either endianness, where reading single bytes would
            // not.
            uint32_t px;
            std::memcpy(&px, src + y * stride + x * 4, 4);
            const unsigned a = px >> 24, r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
            unsigned char* d = &p.rgba[(size_t(y) * p.w + x) * 4];
            // Nothing can be recovered from a fully transparent pixel, and the division below
            // would be by zero. bleedColour gives such pixels a colour later.
            if (a == 0) {
                d[0] = d[1] = d[2] = d[3] = 0;
            } else {
                // Undoes the premultiplication, with a / 2 added to round to nearest: r = 64 at a
                // = 128 gives (16320 + 64) / 128 = 128. The clamp keeps a colour value larger than
                // its alpha from overflowing the byte.
                d[0] = (unsigned char)std::min(255u, (r * 255 + a / 2) / a);
                d[1] = (unsigned char)std::min(255u, (g * 255 + a / 2) / a);
                d[2] = (unsigned char)std::min(255u, (b * 255 + a / 2) / a);
                d[3] = (unsigned char)a;
            }
        }
    // The surface passes to p here and is not destroyed in this function.
    p.surface = surf;
    return true;
}

// Fully transparent pixels take the colour of a visible neighbour, so that
// linear filtering at the frame's edges does not pull in dark fringes.
void bleedColour(Picture& p) {
    // Neighbours are read from the untouched p.rgba while results go to the copy. Working in place
    // would let a freshly coloured pixel serve as a source for the next one and smear colour
    // across the picture; this way it reaches exactly one pixel out.
    std::vector<unsigned char> out = p.rgba;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
            unsigned char* d = &out[(size_t(y) * p.w + x) * 4];
            if (d[3] != 0) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= p.w || ny >= p.h) continue;
                    const unsigned char* s = &p.rgba[(size_t(ny) * p.w + nx) * 4];
                    if (s[3] != 0) {
                        // Only the colour is copied. Alpha stays 0, so the picture looks the same
                        // when drawn unfiltered.
                        d[0] = s[0], d[1] = s[1], d[2] = s[2];
                        // Setting both counters past their limit ends both loops, so the first
                        // visible neighbour in row order wins.
                        dy = dx = 2;
                    }
                }
        }
    p.rgba.swap(out);
}

// Creates the parent directories first and replaces an existing file. Binary mode keeps line ends
// as they are in text. A directory that cannot be created raises an exception instead of returning
// false.
bool writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return bool(out);
}

// The frames are borrowed pointers to pictures owned by main. The size is 0 until packSheet has
// chosen one.
struct Sheet {
    std::string name;
    std::vector<Picture*> frames;
    int w = 0, h = 0;
};

// Sets the size of the sheet and the position of every frame in it. It returns false, with the
// positions unchanged, when the frames fit at no width up to kMaxSheet.
bool packSheet(Sheet& sh) {
    // Try every width in steps of 64 with the full height, keep the placement
    // whose used height (rounded up to 64) gives the smallest sheet. The
    // renderer takes textures of any size, so sheets need not be powers of two.
    long best = -1;
    std::vector<std::pair<int, int>> bestPos;
    for (int w = 64; w <= kMaxSheet; w += 64) {
        // One node per pixel of width is what stb_rect_pack needs to place rectangles without
        // rounding their widths. The nodes and the context are used up by a packing run, so each
        // width starts with new ones.
        std::vector<stbrp_node> nodes(w);
        stbrp_context ctx;
        stbrp_init_target(&ctx, w, kMaxSheet, nodes.data(), int(nodes.size()));
        std::vector<stbrp_rect> rects(sh.frames.size());
        for (size_t i = 0; i < sh.frames.size(); ++i) {
            rects[i].id = int(i);
            // A 100 x 40 frame asks for a 102 x 42 slot, which leaves one pixel on every side for
            // its repeated edge.
            rects[i].w = sh.frames[i]->w + kPad;
            rects[i].h = sh.frames[i]->h + kPad;
        }
        // The result is nonzero only if every rectangle found a place, so widths that are too
        // narrow are passed over.
        if (!stbrp_pack_rects(&ctx, rects.data(), int(rects.size()))) continue;
        int used = 0;
        for (const stbrp_rect& r : rects) used = std::max(used, r.y + r.h);
        // Rounds up to a multiple of 64: 130 gives 193 / 64 = 3 and so 192, while 128 stays 128.
        const int h = (used + 63) / 64 * 64;
        // Widths are tried in rising order and a tie does not replace the earlier result, so of
        // two equal areas the narrower sheet is kept.
        if (best >= 0 && long(w) * h >= best) continue;
        best = long(w) * h;
        sh.w = w;
        sh.h = h;
        bestPos.assign(rects.size(), {0, 0});
        // Positions are stored by id, which is the index into sh.frames, so the order of the
        // rectangles after packing does not matter. Adding kBleed moves from the slot's corner to
        // the frame's own: a slot at (0, 0) puts its frame at (1, 1).
        for (const stbrp_rect& r : rects) bestPos[r.id] = {r.x + kBleed, r.y + kBleed};
    }
    if (best < 0) return false;
    for (size_t i = 0; i < sh.frames.size(); ++i) {
        sh.frames[i]->x = bestPos[i].first;
        sh.frames[i]->y = bestPos[i].second;
    }
    return true;
}

// Builds the sheet as tightly packed RGBA rows. Whatever no frame covers stays at zero, which is
// transparent black.
std::vector<unsigned char> composeSheet(const Sheet& sh) {
    std::vector<unsigned char> img(size_t(sh.w) * sh.h * 4, 0);
    auto put = [&](int x, int y, const unsigned char* px) {
        if (x < 0 || y < 0 || x >= sh.w || y >= sh.h) return;
        std::memcpy(&img[(size_t(y) * sh.w + x) * 4], px, 4);
    };
    for (const Picture* p : sh.frames) {
        // the frame and, around it, its nearest edge pixel repeated kBleed times
        for (int y = -kBleed; y < p->h + kBleed; ++y)
            for (int x = -kBleed; x < p->w + kBleed; ++x) {
                // Clamping maps positions outside the frame to the closest pixel inside: x = -1
                // reads column 0, x = w reads column w - 1, and a position beyond a corner reads
                // the corner pixel.
                const int sx = std::clamp(x, 0, p->w - 1), sy = std::clamp(y, 0, p->h - 1);
                put(p->x + x, p->y + y, &p->rgba[(size_t(sy) * p->w + sx) * 4]);
            }
    }
    return img;
}

// Makes text fit for use between tags. Quotes pass unchanged, so the result is not suited to
// attribute values.
std::string xmlEscape(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '&')
            o += "&amp;";
        else if (c == '<')
            o += "&lt;";
        else if (c == '>')
            o += "&gt;";
        else
            o += c;
    }
    return o;
}

// Describes a packed sheet as XML text. The positions and size come straight from packSheet, so
// calling this earlier would write zeros.
std::string sheetPlist(const Sheet& sh) {
    std::ostringstream o;
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
      << "<plist version=\"1.0\">\n<dict>\n"
      << "  <key>format</key><integer>1</integer>\n"
      << "  <key>texture</key><string>" << sh.name << ".png</string>\n"
      << "  <key>width</key><integer>" << sh.w << "</integer>\n"
      << "  <key>height</key><integer>" << sh.h << "</integer>\n"
      << "  <key>frames</key>\n  <dict>\n";
    // Sorts a copy of the pointers, so the entries come out by name whatever the manifest order,
    // and sh.frames keeps its own order.
    std::vector<const Picture*> sorted(sh.frames.begin(), sh.frames.end());
    std::sort(sorted.begin(), sorted.end(), [](auto a, auto b) { return a->name < b->name; });
    for (const Picture* p : sorted) {
        // Frames are neither trimmed nor turned when packed, so the offsets are 0, rotated is
        // false and the source size equals the frame size. Trimming or rotating in packSheet would
        // require real values here.
        o << "    <key>" << xmlEscape(p->name) << "</key>\n    <dict>\n"
          << "      <key>x</key><integer>" << p->x << "</integer><key>y</key><integer>" << p->y
          << "</integer>\n"
          << "      <key>w</key><integer>" << p->w << "</integer><key>h</key><integer>" << p->h
          << "</integer>\n"
          << "      <key>offsetX</key><real>0</real><key>offsetY</key><real>0</real>\n"
          << "      <key>rotated</key><false/>\n"
          << "      <key>sourceW</key><integer>" << p->w << "</integer><key>sourceH</key><integer>" << p->h
          << "</integer>\n    </dict>\n";
    }
    o << "  </dict>\n</dict>\n</plist>\n";
    return o.str();
}

// Merges the tree into the target: files of the same name are replaced and others already there
// stay. A source folder that does not exist counts as success, which makes each of these folders
// optional.
bool copyTree(const fs::path& from, const fs::path& to, std::string& err) {
    std::error_code ec;
    if (!fs::exists(from)) return true;
    fs::create_directories(to, ec);
    // This call overwrites ec, so the outcome of the copy alone decides the result.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) err = from.string() + ": " + ec.message();
    return !ec;
}

// ---- review pictures ---------------------------------------------------------

void textPath(cairo_t* cr, const art::FontOutline& font, const std::string& text, double x, double y,
              double size, bool centre) {
    std::vector<art::PathCmd> cmds;
    // The width is needed up front because centring moves the starting point left by half of it.
    const float w = font.measure(text, float(size));
    font.layout(text, float(size), float(centre ? x - w / 2 : x), float(y), cmds);
    double lx = 0, ly = 0;
    // Drops whatever path the context still holds, which would otherwise be filled or stroked
    // along with the text.
    cairo_new_path(cr);
    for (const art::PathCmd& c : cmds) {
        if (c.op == 'M')
            cairo_move_to(cr, c.x, c.y), lx = c.x, ly = c.y;
        else if (c.op == 'L')
            cairo_line_to(cr, c.x, c.y), lx = c.x, ly = c.y;
        else if (c.op == 'Q') {
            // Cairo has only cubic curves, so the quadratic one is raised: each new control point
            // lies two thirds of the way from an end point to the old control point. From (0, 0)
            // through (3, 6) to (6, 0) the controls become (2, 4) and (4, 4). This needs the
            // previous point, hence lx and ly.
            cairo_curve_to(cr, lx + 2.0 / 3 * (c.cx - lx), ly + 2.0 / 3 * (c.cy - ly),
                           c.x + 2.0 / 3 * (c.cx - c.x), c.y + 2.0 / 3 * (c.cy - c.y), c.x, c.y);
            lx = c.x, ly = c.y;
        } else
            cairo_close_path(cr);
    }
}

// Paints with the context's current source, so the caller sets the colour first. y is the baseline
// of the text, not its middle.
void cairoText(cairo_t* cr, const art::FontOutline& font, const std::string& text, double x, double y,
               double size, bool centre = false) {
    textPath(cr, font, text, x, y, size, centre);
    cairo_fill(cr);
}

// A label as the game draws it: centred text with an optional outline.
void label(cairo_t* cr, const art::FontOutline& font, const std::string& text, double cx, double cy,
           double size, double r, double g, double b, double outline = 0, double orr = 0, double og = 0,
           double ob = 0) {
    // Turns the wanted middle into a baseline. Rows grow downwards, so the baseline lies below cy:
    // an ascent of 40 moves it down by 14.4.
    const double baseline = cy + font.ascent(float(size)) * 0.36;
    if (outline > 0) {
        textPath(cr, font, text, cx, baseline, size, true);
        cairo_set_source_rgb(cr, orr, og, ob);
        // A stroke is centred on the edge of the glyph and the fill painted afterwards covers its
        // inner half. Doubling the width therefore leaves the full outline visible: 2 gives a
        // stroke of 4, with 2 showing outside.
        cairo_set_line_width(cr, outline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    cairo_set_source_rgb(cr, r, g, b);
    // The stroke used up the path, so the text is laid out again for the fill. Filling last is
    // what keeps the glyphs at their proper weight.
    cairoText(cr, font, text, cx, baseline, size, true);
}

// Draws p with its middle at (cx, cy), scaled first and then rotated about that middle. A null
// picture draws nothing, so callers can pass a failed lookup straight in. The context's state,
// including its source colour, is restored afterwards.
void drawSprite(cairo_t* cr, const Picture* p, double cx, double cy, double rotDeg = 0, double sx = 1,
                double sy = 1, double alpha = 1) {
    if (!p) return;
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotDeg * M_PI / 180.0);  // y down: positive is clockwise on screen
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, p->surface, -p->w / 2.0, -p->h / 2.0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

// Draws the pictures in a grid, grouped by sheet and sorted by name within each group. It only
// borrows the pictures and needs their surfaces to be alive.
bool contactSheet(const std::vector<Picture*>& pics, const art::FontOutline& font, const fs::path& out) {
    const int cols = 8, cellW = 180, cellH = 196, box = 150, headerH = 40;
    std::map<std::string, std::vector<Picture*>> groups;
    for (Picture* p : pics) groups[p->sheet.empty() ? std::string("(loose files)") : p->sheet].push_back(p);
    int rows = 0;
    // Rounds up to whole rows: 9 pictures in 8 columns give (9 + 7) / 8 = 2. The same formula
    // advances y below, and the two must agree or the last groups run off the picture.
    for (auto& [g, v] : groups) rows += int((v.size() + cols - 1) / cols);
    const int W = cols * cellW + 20, H = rows * cellH + int(groups.size()) * headerH + 20;
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(surf);
    cairo_set_source_rgb(cr, 0.14, 0.13, 0.22);
    cairo_paint(cr);
    int y = 10;
    for (auto& [g, v] : groups) {
        std::sort(v.begin(), v.end(), [](auto a, auto b) { return a->name < b->name; });
        cairo_set_source_rgb(cr, 1, 0.85, 0.4);
        cairoText(cr, font, g + (g[0] == '(' ? "" : ".plist"), 14, y + 28, 24);
        y += headerH;
        for (size_t i = 0; i < v.size(); ++i) {
            // The picture with index 10 lands in column 2 of the second row, so cx = 10 + 2 * 180
            // = 370 and cy = y + 196.
            const int cx = 10 + int(i % cols) * cellW, cy = y + int(i / cols) * cellH;
            // checker behind the frame shows its transparent parts
            for (int ty = 0; ty < box; ty += 10)
                for (int tx = 0; tx < box; tx += 10) {
                    const bool dark = ((tx + ty) / 10) % 2;
                    cairo_set_source_rgb(cr, dark ? 0.30 : 0.36, dark ? 0.30 : 0.36, dark ? 0.38 : 0.44);
                    cairo_rectangle(cr, cx + 15 + tx, cy + 6 + ty, 10, 10);
                    cairo_fill(cr);
                }
            Picture* p = v[i];
            // Shrinks large pictures to fit the box and never enlarges small ones: 300 x 75 gives
            // 0.5, while 40 x 40 stays at 1.
            const double k = std::min(1.0, std::min(double(box) / p->w, double(box) / p->h));
            cairo_save(cr);
            cairo_rectangle(cr, cx + 15, cy + 6, box, box);
            cairo_clip(cr);
            drawSprite(cr, p, cx + 15 + box / 2.0, cy + 6 + box / 2.0, 0, k, k);
            cairo_restore(cr);
            cairo_set_source_rgb(cr, 0.95, 0.95, 1);
            cairoText(cr, font, p->name, cx + cellW / 2.0, cy + 172, 13, true);
            cairo_set_source_rgb(cr, 0.6, 0.6, 0.75);
            char dim[32];
            std::snprintf(dim, sizeof dim, "%dx%d", p->w, p->h);
            cairoText(cr, font, dim, cx + cellW / 2.0, cy + 188, 11, true);
        }
        y += int((v.size() + cols - 1) / cols) * cellH;
    }
    cairo_destroy(cr);
    // A surface that cairo could not create carries an error status, so that failure also shows up
    // here as a failed write.
    const bool ok = cairo_surface_write_to_png(surf, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surf);
    return ok;
}

// A classic game screen at the design size, drawn with the game's own rules
// for the board background (plates, frame strips, outer corners).
bool mockScreen(const std::map<std::string, Picture*>& by, const art::FontOutline& head,
                const fs::path& out) {
    // Looks a picture up without adding an entry to the map. An unknown name gives null, which
    // leaves a hole in the mock screen instead of stopping the build.
    auto P = [&](const std::string& n) -> const Picture* {
        auto it = by.find(n);
        return it == by.end() ? nullptr : it->second;
    };
    const int W = 640, H = 1136;
    cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(surf);
    drawSprite(cr, P("background.jpg"), W / 2.0, H / 2.0);
    // The centre sits an eighth of the picture's height above the bottom edge, so the lower part
    // is cut off: one 400 high reaches 250 up the screen and loses 150 below.
    if (const Picture* o = P("bg_overlay.png")) drawSprite(cr, o, W / 2.0, H - o->h / 8.0);
    // table space: 19 x 10 cells of 56, centred; rows 5..14 are the board
    const double x0 = (W - 560) / 2.0, yBottom = (H + 19 * 56) / 2.0;
    // Row 0 is the lowest row and rows count upwards, while picture rows grow downwards. With x0 =
    // 40 and yBottom = 1100, row 5, column 0 is centred at (68, 792) and row 14 at y = 288.
    auto cellCentre = [&](int row, int col) {
        return std::pair<double, double>{x0 + col * 56 + 28, yBottom - row * 56 - 28};
    };
    const Picture* plate = P("tile_board.png");
    for (int r = 5; r <= 14; ++r)
        for (int c = 0; c < 10; ++c) {
            auto [x, y] = cellCentre(r, c);
            drawSprite(cr, plate, x, y);
        }
    const Picture* body = P("board_body.png");
    // Scales a strip so that its height matches one 56-pixel cell. The corners use the same factor
    // to stay in proportion with the strips.
    const double s = body ? 56.0 / body->h : 1;
    for (int r = 5; r <= 14; ++r)
        for (int c = 0; c < 10; ++c) {
            auto [x, y] = cellCentre(r, c);
            // The strip's centre lies 8 pixels outside the cell's edge. The picture is drawn for
            // the left side and turned clockwise for the others: 90 for the top, 180 for the right
            // and 270 for the bottom. A cell in a board corner gets two strips.
            if (c == 0) drawSprite(cr, body, x - 28 - 8, y, 0, s, s);
            if (c == 9) drawSprite(cr, body, x + 28 + 8, y, 180, s, s);
            if (r == 14) drawSprite(cr, body, x, y - 28 - 8, 90, s, s);
            if (r == 5) drawSprite(cr, body, x, y + 28 + 8, 270, s, s);
        }
    const Picture* corner = P("board_coner.png");
    {
        auto [xl, yt] = cellCentre(14, 0);
        // Unturned, the corner picture belongs at the top left. It goes 36 pixels out from the
        // cell's centre both ways, in line with the strips on either side.
        drawSprite(cr, corner, xl - 28 - 8, yt - 28 - 8, 0, s, s);
        auto [xr, yt2] = cellCentre(14, 9);
        drawSprite(cr, corner, xr + 28 + 8, yt2 - 28 - 8, 90, s, s);
        auto [xl2, yb] = cellCentre(5, 0);
        drawSprite(cr, corner, xl2 - 28 - 8, yb + 28 + 8, 270, s, s);
        auto [xr2, yb2] = cellCentre(5, 9);
        drawSprite(cr, corner, xr2 + 28 + 8, yb2 + 28 + 8, 180, s, s);
    }
    // a game in progress: every colour on the board
    static const char* rows[10] = {"..........", "..........", ".00.......", ".00...11..", "......11..",
                                   "22..3333..", "2...4.....", "2...4.5566", "77..4.5566", "7777.33...."};
    for (int i = 0; i < 10; ++i)
        for (int c = 0; c < 10; ++c) {
            const char ch = rows[i][c];
            if (ch < '0' || ch > '7') continue;
            // The first string is the top of the board, so i = 0 maps to row 14 and i = 9 to row
            // 5.
            auto [x, y] = cellCentre(14 - i, c);
            drawSprite(cr, P(std::string("tile_") + ch + ".png"), x, y);
        }
    // the tray: three pieces at tray scale
    struct Piece {
        int colour;
        // Column and row of each tile, with rows counting upwards as on the board.
        std::vector<std::pair<int, int>> cells;
        double cx;
    };
    const Piece tray[3] = {{1, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}, 125},
                           {5, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 320},
                           {7, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 510}};
    for (const Piece& pc : tray) {
        const double k = 0.62, step = 56 * k;
        int maxC = 0, maxR = 0;
        // Half of the largest index is the middle of the piece. With columns 0 to 3 the offsets
        // become -1.5, -0.5, 0.5 and 1.5 steps, which centres the piece on cx.
        for (auto [c, r] : pc.cells) maxC = std::max(maxC, c), maxR = std::max(maxR, r);
        for (auto [c, r] : pc.cells)
            drawSprite(cr, P("tile_" + std::to_string(pc.colour) + ".png"), pc.cx + (c - maxC / 2.0) * step,
                       yBottom - 2.5 * 56 - (r - maxR / 2.0) * step, 0, k, k);
    }
    // HUD
    if (const Picture* pb = P("btn_pause_0.png")) drawSprite(cr, pb, W - pb->w / 2.0 - 10, H / 2.0 - 450);
    drawSprite(cr, P("icon_cup.png"), 60, H / 2.0 - 450, 0, 0.35, 0.35);
    cairo_set_source_rgb(cr, 1, 0.86, 0.35);
    cairoText(cr, head, "3120", 100, H / 2.0 - 437, 38);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairoText(cr, head, "1280", W / 2.0, H / 2.0 - 360, 72, true);
    drawSprite(cr, P("txt_excellent.png"), W / 2.0, H / 2.0 - 40, 0, 0.9, 0.9, 0.95);
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surf, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surf);
    return ok;
}

// The main menu and the level-complete popup, laid out as the screens place them
// (design points, y up, converted to picture rows).
bool mockMenuAndPopup(const std::map<std::string, Picture*>& by, const art::FontOutline& head,
                      const art::FontOutline& body, const fs::path& menuOut, const fs::path& popupOut) {
    auto P = [&](const std::string& n) -> const Picture* {
        auto it = by.find(n);
        return it == by.end() ? nullptr : it->second;
    };
    const int W = 640, H = 1136;
    // Turns a height measured from the bottom into a picture row: 1058 becomes 78.
    auto Y = [&](double y) { return H - y; };
    // Takes y measured from the bottom and converts it itself, unlike drawSprite and label, whose
    // callers apply Y. The icon's scale ik is relative to the background, so both shrink together
    // with k.
    auto button = [&](cairo_t* cr, const char* bg, const char* ic, double x, double y, double k, double ik) {
        drawSprite(cr, P(bg), x, Y(y), 0, k, k);
        if (ic) drawSprite(cr, P(ic), x, Y(y), 0, k * ik, k * ik);
    };
    // Collects the result of both pictures, so the popup is still drawn and written when saving
    // the menu fails.
    bool ok = true;
    {
        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        cairo_t* cr = cairo_create(surf);
        drawSprite(cr, P("background.jpg"), W / 2.0, H / 2.0);
        if (const Picture* o = P("bg_overlay.png")) drawSprite(cr, o, W / 2.0, Y(o->h / 8.0));
        drawSprite(cr, P("title_txt_tarvolin.png"), 320, Y(1058));
        drawSprite(cr, P("title_txt_classic.png"), 270, Y(973), 0, 0.7, 0.7);
        drawSprite(cr, P("title_txt_number.png"), 520, Y(973));
        drawSprite(cr, P("mask_layer2.png"), 320, Y(798), 0, 1, 0.5);
        drawSprite(cr, P("icon_cup.png"), 320, Y(798), 0, 0.6, 0.6);
        label(cr, body, "Best Score", 190, Y(818), 24, 1, 1, 1, 2, 0, 227 / 255.0, 1);
        label(cr, head, "3120", 190, Y(768), 48, 1, 1, 1, 2, 0, 227 / 255.0, 1);
        label(cr, body, "Online Wins", 450, Y(818), 24, 1, 1, 1, 2, 0, 227 / 255.0, 1);
        label(cr, head, "17", 450, Y(768), 48, 1, 1, 1, 2, 0, 227 / 255.0, 1);
        button(cr, "btn_empty_v6.png", "ic_classic_mode.png", 320, 568, 1, 1);
        button(cr, "btn_empty_v5.png", "ic_puzzle_mode.png", 220, 403, 1, 1);
        button(cr, "btn_empty_v5.png", "ic_online_mode.png", 420, 403, 1, 1);
        label(cr, body, "Puzzle", 220, Y(318), 30, 0, 173 / 255.0, 1);
        label(cr, body, "Online", 420, Y(318), 30, 0, 173 / 255.0, 1);
        const char* icons[5] = {"ic_setting.png", "ic_leaderboard.png", "ic_rate.png", "ic_share.png",
                                "ic_shop.png"};
        for (int i = 0; i < 5; ++i) button(cr, "btn_empty_v1.png", icons[i], 80 + 120 * i, 188, 1, 1);
        cairo_destroy(cr);
        ok &= cairo_surface_write_to_png(surf, menuOut.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surf);
    }
    {
        cairo_surface_t* surf = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
        cairo_t* cr = cairo_create(surf);
        drawSprite(cr, P("background.jpg"), W / 2.0, H / 2.0);
        // Covers the whole backdrop with 55 percent black, so 45 percent of its brightness
        // remains. It has to come before the box, which would otherwise be darkened too.
        cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
        cairo_paint(cr);
        const Picture* box = P("box_popup.png");
        // by is measured from the bottom, so by + 220 lies above the middle of the box. Only the
        // box is scaled by k, to a width of 580; the contents are placed relative to its centre at
        // their own scales.
        const double bx = W / 2.0, by = H / 2.0 + 60, k = box ? 580.0 / box->w : 1;
        drawSprite(cr, box, bx, Y(by), 0, k, k);
        label(cr, body, "Level Complete!", bx, Y(by + 220), 56, 1, 1, 1, 4, 0, 173 / 255.0, 1);
        drawSprite(cr, P("mask_layer2.png"), bx, Y(by + 40));
        drawSprite(cr, P("eff_sparter.png"), bx, Y(by + 100), 15, 0.9, 0.9, 0.8);
        drawSprite(cr, P("ic_puzzle_star.png"), bx, Y(by + 100), 0, 0.7, 0.7);
        button(cr, "btn_empty_v4.png", "ic_next.png", bx, by - 40, 1, 0.8);
        button(cr, "btn_empty_v1.png", "ic_home.png", bx, by - 180, 1, 1);
        button(cr, "btn_empty_v1.png", "ic_replay.png", bx - 150, by - 180, 1, 1);
        button(cr, "btn_empty_v1.png", "ic_share.png", bx + 150, by - 180, 1, 1);
        cairo_destroy(cr);
        ok &= cairo_surface_write_to_png(surf, popupOut.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surf);
    }
    return ok;
}

}  // namespace

// Returns 0 on success, 1 when a step fails and 2 for missing arguments. The numbered steps depend
// on their order: sheets and loose files need the rasterised pixels, and the mock screens need the
// headline font that the font step loads.
int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s <assets dir> <out dir> <review dir> <label font.ttf>\n", argv[0]);
        return 2;
    }
    const fs::path src = argv[1], out = argv[2], review = argv[3];
    art::FontOutline labelFont, headFont;
    if (!labelFont.load(argv[4])) return fail(std::string("cannot read the label font ") + argv[4]);

    // 1. pictures of the manifest
    std::vector<std::unique_ptr<Picture>> pics;
    std::set<std::string> sheetNames;
    for (const auto& row : readTable(src / "manifest.txt")) {
        // A sheet has to be declared above the pictures that use it, because the check below only
        // knows the names read so far.
        if (row[0] == "sheet" && row.size() >= 2) sheetNames.insert(row[1]);
        if (row[0] != "picture") continue;
        if (row.size() < 4) return fail("manifest: picture needs a name, a sheet (or -) and a file (or -)");
        auto p = std::make_unique<Picture>();
        p->name = row[1];
        p->sheet = row[2] == "-" ? "" : row[2];
        p->loose = row[3] == "-" ? "" : row[3];
        if (p->sheet.empty() && p->loose.empty()) return fail("manifest: " + p->name + " goes nowhere");
        if (!p->sheet.empty() && !sheetNames.count(p->sheet))
            return fail("manifest: unknown sheet " + p->sheet);
        // Each picture has its own heap allocation, so its address stays fixed as the vector
        // grows. The name map, the sheets and the review lists all keep plain pointers to it.
        pics.push_back(std::move(p));
    }
    {
        // rasterise in parallel; librsvg handles are independent
        std::vector<std::string> errs(pics.size());
        // hardware_concurrency may return 0 when the count is unknown, so at least one worker is
        // forced; the upper limit is six.
        const unsigned nthreads = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < nthreads; ++t)
            workers.emplace_back([&, t] {
                // Each thread takes every nthreads-th picture: with 6 threads, thread 1 handles 1,
                // 7, 13 and so on. No index is shared and neither vector changes size meanwhile,
                // so pictures and error slots need no lock.
                for (size_t i = t; i < pics.size(); i += nthreads) {
                    Picture& p = *pics[i];
                    // The source is found by the name without its extension, so tile_3.png is
                    // drawn from svg/tile_3.svg. The extension does not have to match the kind of
                    // source.
                    const std::string base = p.name.substr(0, p.name.rfind('.'));
                    // The colour bleeding changes only the byte copy; the cairo surface keeps the
                    // picture as rendered.
                    if (rasterise(src / "svg" / (base + ".svg"), p, errs[i])) bleedColour(p);
                }
            });
        // All workers must be done before errs is read. The errors are then checked in manifest
        // order, so the one reported does not depend on thread timing.
        for (auto& w : workers) w.join();
        for (const std::string& e : errs)
            if (!e.empty()) return fail(e);
    }
    std::map<std::string, Picture*> byName;
    // If a name occurs twice, the later row wins in this map, though both pictures remain in pics.
    for (auto& p : pics) byName[p->name] = p.get();

    // 2. sheets
    long long textureBytes = 0;
    std::map<std::string, Sheet> sheets;
    for (const std::string& n : sheetNames) sheets[n].name = n;
    for (auto& p : pics)
        if (!p->sheet.empty()) sheets[p->sheet].frames.push_back(p.get());
    const fs::path plistDir = out / "packer_plists";
    fs::create_directories(plistDir);
    for (auto& [name, sh] : sheets) {
        if (!packSheet(sh)) return fail("sheet " + name + " does not fit into 2048 x 2048");
        const std::vector<unsigned char> img = composeSheet(sh);
        const fs::path png = plistDir / (name + ".png");
        if (!stbi_write_png(png.c_str(), sh.w, sh.h, 4, img.data(), sh.w * 4))
            return fail("cannot write " + png.string());
        if (!writeFile(plistDir / (name + ".plist"), sheetPlist(sh)))
            return fail("cannot write the plist of " + name);
        // Counts four bytes for every pixel of the sheet, empty space included: 1024 x 512 adds
        // 2097152.
        textureBytes += 4LL * sh.w * sh.h;
        std::printf("assetbuilder: %s.png %dx%d, %zu frames\n", name.c_str(), sh.w, sh.h, sh.frames.size());
    }

    // 3. loose pictures
    for (auto& p : pics) {
        if (p->loose.empty()) continue;
        const fs::path dst = out / p->loose;
        fs::create_directories(dst.parent_path());
        bool ok;
        if (dst.extension() == ".jpg") {
            std::vector<unsigned char> rgb(size_t(p->w) * p->h * 3);
            // JPEG has no alpha channel, so each colour is multiplied by its alpha, which amounts
            // to drawing on black: 200 at alpha 128 becomes 100.
            for (size_t i = 0; i < size_t(p->w) * p->h; ++i)
                for (int c = 0; c < 3; ++c)
                    rgb[i * 3 + c] = (unsigned char)(p->rgba[i * 4 + c] * p->rgba[i * 4 + 3] / 255);
            ok = stbi_write_jpg(dst.c_str(), p->w, p->h, 3, rgb.data(), 92);
        } else {
            ok = stbi_write_png(dst.c_str(), p->w, p->h, 4, p->rgba.data(), p->w * 4);
        }
        if (!ok) return fail("cannot write " + dst.string());
        // JPEG files count at four bytes per pixel too, and a picture that is also in a sheet is
        // counted in both places.
        textureBytes += 4LL * p->w * p->h;
    }

    // 4. fonts and licences, language, particle, animation and level files
    std::string err;
    for (const auto& row : readTable(src / "fonts.txt")) {
        if (row[0] != "copy" || row.size() < 3) continue;
        // The source path is used as written in the table, not below the assets folder; only the
        // destination is placed under the out dir.
        const fs::path from = row[1], to = out / row[2];
        if (!fs::exists(from))
            return fail("missing " + from.string() + " (install the Debian font packages: scripts/setup.sh)");
        fs::create_directories(to.parent_path());
        std::error_code ec;
        fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
        if (ec) return fail("cannot copy " + from.string() + ": " + ec.message());
        // This font is optional: if no row has this destination or loading fails, the mock screens
        // fall back to the label font by way of ok().
        if (row[2] == "fonts/headline.ttf") headFont.load(from.string());
    }
    // The chain stops at the first failure, so err describes that one. The animation files join
    // the generated sheets in packer_plists and would replace any of the same name, since they are
    // copied later.
    if (!copyTree(src / "languages", out / "languages", err) || !copyTree(src / "ptx", out / "ptx", err) ||
        !copyTree(src / "anim", out / "packer_plists", err) || !copyTree(src / "lvs", out / "lvs", err))
        return fail(err);

    // 5. review pictures
    fs::create_directories(review);
    std::vector<Picture*> all;
    for (auto& p : pics) all.push_back(p.get());
    if (!contactSheet(all, labelFont, review / "contact_sheet.png"))
        return fail("cannot write the contact sheet");
    // one page per sheet as well, easier to look at than the tall whole
    std::map<std::string, std::vector<Picture*>> pages;
    // The group name becomes part of a file name here, so it is a plain word instead of the
    // bracketed title that contactSheet shows.
    for (Picture* p : all) pages[p->sheet.empty() ? std::string("loose") : p->sheet].push_back(p);
    for (auto& [name, v] : pages)
        if (!contactSheet(v, labelFont, review / ("contact_" + name + ".png")))
            return fail("cannot write the contact sheet of " + name);
    if (!mockScreen(byName, headFont.ok() ? headFont : labelFont, review / "mock_screen.png"))
        return fail("cannot write the mock screen");
    if (!mockMenuAndPopup(byName, headFont.ok() ? headFont : labelFont, labelFont, review / "mock_menu.png",
                          review / "mock_popup.png"))
        return fail("cannot write the mock menu");

    std::printf("assetbuilder: %zu pictures, texture memory %.2f MiB (%lld bytes)\n", pics.size(),
                textureBytes / (1024.0 * 1024.0), textureBytes);
    writeFile(review / "texture_memory.txt", std::to_string(textureBytes) + "\n");
    // The surfaces have to live until this point because all the review pictures paint from them.
    for (auto& p : pics) cairo_surface_destroy(p->surface);
    return 0;
}
