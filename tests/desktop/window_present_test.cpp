// A window drawn by the CPU draws and shows only what changed: the game
// played in a window of SDL's dummy video driver (a software window, like
// one on llvmpipe) looks after every frame exactly as the same frame drawn
// whole into a surface of its own, through the main menu's title animation,
// a popup opening and closing, a resize of the window and a classic game
// with a piece dragged every frame and a row cleared; most of those frames
// are drawn in part, and a game waiting for a touch draws nothing.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstring>

#include "desktop/scripted_game_fixture.h"
#include "engine/render/damage_renderer.h"
#include "platform/desktop/app/render_seam.h"
#include "platform/desktop/app/window_present.h"

namespace {

class WindowPresent : public scripted_game::ScriptedGame {
protected:
    void SetUp() override {
        ScriptedGame::SetUp();
        if (IsSkipped()) return;
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window = SDL_CreateWindow("window present", 0, 0, 640, 1136, SDL_WINDOW_RESIZABLE);
        ASSERT_NE(window, nullptr) << SDL_GetError();
        target = desktop::createWindowTarget(window);
        ASSERT_TRUE(target);
        shown = dynamic_cast<eng::DamageRenderer*>(target->renderer());
        ASSERT_NE(shown, nullptr) << "a window of SDL's software renderer draws only what changed";
        eng::Director::getInstance()->setRenderer(shown);
        followWindow();
    }
    void TearDown() override {
        ScriptedGame::TearDown();
        eng::Director::getInstance()->setRenderer(nullptr);
        reference.reset();
        target.reset();
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // The frame follows the window's size, as the program's runner does,
    // and the whole frames are drawn at that size.
    void followWindow() {
        int w = 0, h = 0;
        target->drawableSize(w, h);
        eng::Director::getInstance()->setFrameSize(static_cast<float>(w), static_cast<float>(h));
        reference = eng::DamageRenderer::createOffscreen(w, h, false);
        ASSERT_TRUE(reference);
    }
    // Frames in the window, each compared with itself drawn whole.
    void step(int n) {
        auto* d = eng::Director::getInstance();
        for (int i = 0; i < n; ++i) {
            const uint64_t drawn = d->getDrawnFrames();
            d->mainLoop();
            if (d->getDrawnFrames() > drawn && !shown->wasLastFrameWhole() && !shown->getLastDrawnRects().empty())
                ++inPart;
            reference->invalidate();
            d->setRenderer(reference.get());
            d->drawScene(true);
            d->setRenderer(shown);
            expectSame();
            if (HasFatalFailure()) return;
        }
    }
    void expectSame() {
        SDL_Surface* a = SDL_GetWindowSurface(window);
        SDL_Surface* b = reference->getSurface();
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->w, b->w);
        ASSERT_EQ(a->h, b->h);
        ASSERT_EQ(a->format->format, b->format->format);
        for (int y = 0; y < a->h; ++y) {
            const auto* pa = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(a->pixels) + y * a->pitch);
            const auto* pb = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(b->pixels) + y * b->pitch);
            for (int x = 0; x < a->w; ++x)
                ASSERT_EQ(pa[x] & 0xFFFFFFu, pb[x] & 0xFFFFFFu)
                    << "pixel " << x << "," << y << " of frame " << eng::Director::getInstance()->getTotalFrames();
        }
    }

    SDL_Window* window = nullptr;
    std::unique_ptr<desktop::RenderTarget> target;
    eng::DamageRenderer* shown = nullptr;
    std::unique_ptr<eng::DamageRenderer> reference;
    int inPart = 0;
};

}  // namespace

TEST(WindowPresentChoice, SoftwareRasterisersAreToldFromGPUsByTheirRendererNames) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Mesa X11 swrast", true},
        {"Software Rasterizer", true},
        {"Google SwiftShader", true},
        {"D3D12 (Microsoft Basic Render Driver)", true},
        {"Apple Software Renderer", true},
        {"D3D12 (NVIDIA GeForce RTX 3060)", false},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
        {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49)", false},
        {"virgl", false},
        {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(desktop::isSoftwareRasteriser(c.name), c.software) << (c.name ? c.name : "null");
}

TEST_F(WindowPresent, TheMainMenuAPopupAndAResizeLookAsDrawnWholeFrameByFrame) {
    tutorialDone(work / "rehearsal");
    launch(3);
    step(60);
    ASSERT_NE(dynamic_cast<SceneMainMenu*>(running()), nullptr);
    // Two rounds of the title's squash, bounce and wobble.
    inPart = 0;
    step(200);
    EXPECT_GT(inPart, 40) << "the title's frames are drawn in part";
    auto* menu = dynamic_cast<SceneMainMenu*>(running());
    ASSERT_NE(menu, nullptr);
    tap(menu->getMenuLayer()->getSettingButton());
    step(60);
    backKey();
    step(60);
    // Narrower and shorter: every screen lays itself out again.
    SDL_SetWindowSize(window, 500, 900);
    SDL_PumpEvents();
    followWindow();
    step(1);
    EXPECT_TRUE(shown->wasLastFrameWhole()) << "a resized window is drawn whole";
    inPart = 0;
    step(120);
    EXPECT_GT(inPart, 20);
    // Wider than the design shape.
    SDL_SetWindowSize(window, 900, 1000);
    SDL_PumpEvents();
    followWindow();
    step(100);
}

TEST_F(WindowPresent, AClassicGameWithADraggedPieceAndARowClearLooksAsDrawnWholeAndRestsWhenWaiting) {
    tutorialDone(work / "rehearsal");
    using namespace boardlayer;
    saveGame(boardWith(rowExcept(5, {8, 9})),
             {shape(BLOCK_BAR_2, 5), shape(BLOCK_SINGLE, 7), shape(BLOCK_SQUARE_2, 6)});
    ASSERT_TRUE(UserDefaultEnc::getInstance()->storingAllStringMap());
    forgetEverything();
    launch(11);
    step(1);
    playClassicFromTheMenu();
    step(30);
    // A finger takes the bar up and drags it round the board, a new place
    // every frame, then drops it into the gap of row 5, which clears.
    auto* input = eng::Director::getInstance()->getEventDispatcher();
    const eng::Vec2 finger = grabPoint(table(), table()->getBlocks()[0]);
    input->touchBegan(0, finger);
    step(12);
    const eng::Vec2 gap =
        finger + (eng::Vec2(8 * 56.f, 5 * 56.f) - table()->getBlocks()[0]->getOwner()->getPosition());
    inPart = 0;
    for (int k = 0; k < 90; ++k) {
        const float a = static_cast<float>(k) * 6.2831853f / 90.0f;
        input->touchMoved(0, gap + eng::Vec2(std::sin(a) * 180.0f, (1.0f - std::cos(a)) * 120.0f));
        step(1);
    }
    EXPECT_GT(inPart, 45) << "the dragged piece's frames are drawn in part";
    input->touchMoved(0, gap);
    input->touchEnded(0, gap);
    step(90);
    ASSERT_EQ(game()->getLayerGameplayUI()->getCurrentScore(), 12) << "the row was cleared";
    // Waiting for a touch: nothing is drawn again.
    auto* d = eng::Director::getInstance();
    for (int i = 0; i < 120; ++i) {
        const uint64_t drawn = d->getDrawnFrames();
        d->mainLoop();
        if (d->getDrawnFrames() > drawn) {
            EXPECT_TRUE(shown->getLastDrawnRects().empty()) << "frame " << d->getTotalFrames() << " drew";
        }
    }
}
