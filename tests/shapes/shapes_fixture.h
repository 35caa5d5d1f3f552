// Screens in windows of every shape the game is played in: the gameplay,
// menu and online fixtures' world under the game's own resolution policy, an
// off-screen target of the window's size, and a check of what a player sees
// read from the node-tree dump: every board cell, tray piece, button and text
// wholly inside the visible area, and no two buttons of one screen on top of
// each other, also after the window changed to the other orientation, and
// everything back in its place when it changes back. Screenshots go to build/shapes/<W>x<H>/, one contact sheet a
// size beside them.
#pragma once

#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/sdl_renderer.h"
#include "online/online_scene_fixture.h"
#include "platform/desktop/app/tree_dump.h"

namespace shapes_test {

struct Window {
    int width, height;
};

// The shapes the game is played in: phones of today and of before, the
// design shape, a tablet, landscape laptops and a desktop.
inline const Window kWindows[] = {{360, 800},  {400, 900},  {540, 960},  {640, 1136},
                                  {768, 1024}, {1136, 640}, {1280, 720}, {1920, 1080}};

inline std::string sizeName(const Window& w) {
    return std::to_string(w.width) + "x" + std::to_string(w.height);
}
inline void PrintTo(const Window& w, std::ostream* os) {
    *os << sizeName(w);
}

inline std::string shapesFolder() {
    return std::string(TARVOLIN_BIN_DIR) + "/../shapes/";
}

// A box in world points.
struct Box {
    float x0, y0, x1, y1;
    bool inside(const Box& o, float slack) const {
        return x0 >= o.x0 - slack && y0 >= o.y0 - slack && x1 <= o.x1 + slack && y1 <= o.y1 + slack;
    }
    bool overlaps(const Box& o) const {
        const float w = std::min(x1, o.x1) - std::max(x0, o.x0), h = std::min(y1, o.y1) - std::max(y0, o.y0);
        return w > 0.5f && h > 0.5f;
    }
};

// One node of the dump a player can see, with what the check needs of it.
struct Seen {
    std::string what;    // type, and text or picture
    std::string screen;  // the popup it belongs to, or the scene
    Box box;
    bool button = false;
};

// Reads the dump of the running scene: the visible area at its root and the
// nodes that show (visible with all their ancestors, not fully transparent,
// not scrolled out of a list or page view) that a player must see whole.
class SeenScreen {
public:
    explicit SeenScreen(const std::string& json) {
        doc.Parse(json.c_str());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("visibleArea")) return;
        const auto& a = doc["visibleArea"];
        area = Box{a["x"].GetFloat(), a["y"].GetFloat(), a["x"].GetFloat() + a["w"].GetFloat(),
                   a["y"].GetFloat() + a["h"].GetFloat()};
        window = {doc["window"]["w"].GetInt(), doc["window"]["h"].GetInt()};
        walk(doc, doc["type"].GetString(), nullptr);
        parsed = true;
    }

    bool parsed = false;
    Box area{};
    Window window{};
    std::vector<Seen> seen;

private:
    static Box boxOf(const rapidjson::Value& n) {
        const auto& b = n["box"];
        return Box{b[0].GetFloat(), b[1].GetFloat(), b[2].GetFloat(), b[3].GetFloat()};
    }
    static bool hasComponent(const rapidjson::Value& n, const char* name) {
        for (const auto& c : n["components"].GetArray())
            if (std::string(c.GetString()) == name) return true;
        return false;
    }
    void walk(const rapidjson::Value& n, std::string screen, const Box* clip) {
        if (!n["visible"].GetBool() || n["opacity"].GetInt() == 0) return;
        const std::string type = n["type"].GetString();
        const Box box = boxOf(n);
        // What a list or page view scrolls out of its frame is not shown.
        if (clip && !box.overlaps(*clip) && box.x1 > box.x0) return;
        if (type.rfind("Popup", 0) == 0) screen = type;
        const bool button = type.find("Button") != std::string::npos;
        const bool text = type == "Label" && n.HasMember("text") && *n["text"].GetString();
        const bool tile = hasComponent(n, "CellCom");
        const bool boardCell = n.HasMember("frame") && std::string(n["frame"].GetString()) == "tile_board.png";
        if (button || text || tile || boardCell) {
            std::string what = type;
            if (n.HasMember("text")) what += std::string(" '") + n["text"].GetString() + "'";
            if (n.HasMember("frame")) what += std::string(" ") + n["frame"].GetString();
            seen.push_back(Seen{what, screen, box, button});
        }
        Box inner;
        const Box* childClip = clip;
        if (type == "ScrollView" || type == "PageView" || type == "ListView") {
            inner = box;
            childClip = &inner;
        }
        for (const auto& child : n["children"].GetArray()) walk(child, screen, childClip);
    }

    rapidjson::Document doc;
};

// The world of the gameplay, menu and online tests in a window of its own.
class WindowTest : public online_scene_test::OnlineSceneTest {
protected:
    void TearDown() override {
        if (!IsSkipped()) eng::Director::getInstance()->setFrameSize(640, 1136);
        OnlineSceneTest::TearDown();
        renderer.reset();
    }

    // The window as the game sets it up: its own resolution policy on a
    // window of this many pixels.
    void useWindow(const Window& w) {
        window = w;
        auto* director = eng::Director::getInstance();
        // Frames are not drawn on the way (a window this big drawn every
        // frame of a game takes long); look() draws the picture it saves.
        renderer = eng::OffscreenRenderer::create(w.width, w.height);
        ASSERT_TRUE(renderer);
        director->setRenderer(nullptr);
        director->setFrameSize(float(w.width), float(w.height));
        director->setDesignResolutionSize(640, 1136, eng::ResolutionPolicy::EXPAND);
    }

    // Checks what the running scene shows now, and saves its picture as
    // <screen>.png of this window's folder. Then the window changes to the
    // other orientation and back, as a user dragging its corner: the screen
    // fits the other shape too, and comes back to where it was.
    void look(const std::string& screen) {
        SCOPED_TRACE(screen + " in " + sizeName(window));
        eng::Director::getInstance()->setRenderer(renderer.get());
        eng::Director::getInstance()->drawScene(true);
        eng::Director::getInstance()->setRenderer(nullptr);
        const std::string folder = shapesFolder() + sizeName(window) + "/";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(renderer->saveToPNG(folder + screen + ".png"));
        const SeenScreen first = seenNow();
        expectFits(first, window);

        auto* director = eng::Director::getInstance();
        const bool portrait = window.width * 1136 < window.height * 640;
        const Window other = portrait ? Window{1920, 1080} : Window{400, 900};
        director->setFrameSize(float(other.width), float(other.height));
        {
            SCOPED_TRACE("after the window became " + sizeName(other));
            expectFits(seenNow(), other);
        }
        director->setFrameSize(float(window.width), float(window.height));
        // In place order: a screen may make its parts again (the chooser
        // does) in another order.
        const std::vector<Seen> before = inPlaceOrder(first.seen), after = inPlaceOrder(seenNow().seen);
        SCOPED_TRACE("back in " + sizeName(window));
        ASSERT_EQ(after.size(), before.size());
        for (size_t k = 0; k < before.size(); ++k) {
            const Box &a = before[k].box, &b = after[k].box;
            EXPECT_EQ(after[k].what, before[k].what);
            EXPECT_TRUE(std::fabs(a.x0 - b.x0) < 0.05f && std::fabs(a.y0 - b.y0) < 0.05f &&
                        std::fabs(a.x1 - b.x1) < 0.05f && std::fabs(a.y1 - b.y1) < 0.05f)
                << before[k].what << " from " << a.x0 << ", " << a.y0 << " to " << b.x0 << ", " << b.y0;
        }
    }

    static std::vector<Seen> inPlaceOrder(std::vector<Seen> seen) {
        auto key = [](const Seen& s) {
            return std::make_tuple(s.screen, s.what, std::lround(s.box.x0), std::lround(s.box.y0));
        };
        std::sort(seen.begin(), seen.end(), [&](const Seen& a, const Seen& b) { return key(a) < key(b); });
        return seen;
    }

    SeenScreen seenNow() const { return SeenScreen(desktop::treeToJson(running())); }

    // Every cell, piece tile, button and text inside the visible area, and no
    // two buttons of one screen on each other.
    static void expectFits(const SeenScreen& shown, const Window& w) {
        ASSERT_TRUE(shown.parsed);
        EXPECT_EQ(shown.window.width, w.width);
        EXPECT_EQ(shown.window.height, w.height);
        // The whole design area always shows.
        EXPECT_GE(shown.area.x1 - shown.area.x0, 640 - 0.01f);
        EXPECT_GE(shown.area.y1 - shown.area.y0, 1136 - 0.01f);
        int buttons = 0;
        for (const Seen& s : shown.seen) {
            EXPECT_TRUE(s.box.inside(shown.area, 0.5f))
                << s.what << " at [" << s.box.x0 << ", " << s.box.y0 << " .. " << s.box.x1 << ", " << s.box.y1
                << "] of a visible area " << shown.area.x1 - shown.area.x0 << " x "
                << shown.area.y1 - shown.area.y0;
            buttons += s.button;
        }
        EXPECT_GT(buttons, 0) << "a screen a player can leave";
        // Nothing is left behind at one side: what shows stands about the
        // middle of the area (a button on one edge of the play column alone,
        // as pause beside the board, moves the middle of it all by 52).
        float lo = 1e9f, hi = -1e9f;
        for (const Seen& s : shown.seen) lo = std::min(lo, s.box.x0), hi = std::max(hi, s.box.x1);
        EXPECT_NEAR((lo + hi) / 2, (shown.area.x0 + shown.area.x1) / 2, 60.f)
            << "what shows spans " << lo << " .. " << hi;
        for (size_t i = 0; i < shown.seen.size(); ++i) {
            for (size_t j = i + 1; j < shown.seen.size(); ++j) {
                const Seen &a = shown.seen[i], &b = shown.seen[j];
                if (!a.button || !b.button || a.screen != b.screen) continue;
                EXPECT_FALSE(a.box.overlaps(b.box)) << a.what << " and " << b.what << " on " << a.screen;
            }
        }
    }

    Window window{};
    std::unique_ptr<eng::OffscreenRenderer> renderer;
};

// The same, once for each window shape.
class ShapesTest : public WindowTest, public ::testing::WithParamInterface<Window> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        useWindow(GetParam());
    }
};

}  // namespace shapes_test
