// The gameplay screens drawn off-screen at the design size, in English and in
// Russian, and saved to be looked at (build/gameplay_png/<language>/): the
// classic board mid-game with a piece dragged, praise, the new-best text, the
// game-over, rate and pause popups, levels of three packages with a hint and
// the spent coins, the level-complete popup with gifts, won and lost, and the
// tutorial's two guided steps with the hand, its pause and its free play.
#include <filesystem>

#include "gameplay/LayerTutorial.h"
#include "gameplay/SceneTutorial.h"
#include "scene_fixture.h"

using namespace scenetest;
using boardlayer::boardWith;
using boardlayer::join;
using boardlayer::rowExcept;
using boardlayer::saveGame;
using boardlayer::shape;

namespace {

class SceneScreens : public SceneTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        if (IsSkipped()) return;
        renderer = eng::OffscreenRenderer::create(640, 1136);
        ASSERT_TRUE(renderer);
        eng::Director::getInstance()->setRenderer(renderer.get());
        useLanguage(GetParam());
        folder = std::string(TARVOLIN_BIN_DIR) + "/../gameplay_png/" + GetParam() + "/";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        SceneTest::TearDown();
        renderer.reset();
    }
    void save(const std::string& name) {
        eng::Director::getInstance()->drawScene(true);
        EXPECT_TRUE(renderer->saveToPNG(folder + name));
    }
    // Every label on screen fits the visible width.
    void expectLabelsInside() {
        const float width = eng::Director::getInstance()->getVisibleSize().width;
        for (eng::Label* label : find<eng::Label>(running())) {
            if (!label->isVisible() || label->getString().empty()) continue;
            eng::Rect box = label->getBoundingBox();
            eng::Vec2 left = label->getParent()->convertToWorldSpace(box.origin);
            eng::Vec2 right =
                label->getParent()->convertToWorldSpace(box.origin + eng::Vec2(box.size.width, 0));
            EXPECT_GE(left.x, -1) << label->getString();
            EXPECT_LE(right.x, width + 1) << label->getString();
        }
    }

    std::unique_ptr<eng::OffscreenRenderer> renderer;
    std::string folder;
};

}  // namespace

TEST_P(SceneScreens, TheClassicGame) {
    record().hsClassic = 12;
    saveGame(boardWith(join(join(rowExcept(5, {8, 9}), rowExcept(10, {9})),
                            join(rowExcept(12, {0, 1}), rowExcept(13, {0, 1})))),
             {shape(BLOCK_BAR_2, 5), shape(BLOCK_SINGLE, 7), shape(BLOCK_SQUARE_2, 6)});
    UserDefaultEnc::getInstance()->setStringForKey("key_current_score", "5");
    startClassic();
    // A piece held over the board, its landing cells previewed.
    BlockCom* bar = piece(0);
    eng::Vec2 finger = boardlayer::grabPoint(table(), bar);
    input()->touchBegan(0, finger);
    frames(12);
    finger = finger + (eng::Vec2(8 * 56.f, 5 * 56.f) - bar->getOwner()->getPosition());
    input()->touchMoved(0, finger);
    frames(2);
    save("classic_drag.png");
    input()->touchEnded(0, finger);
    frames(20);
    save("classic_new_best.png");
    expectLabelsInside();
    frames(130);
    drop(1, 9, 10, 60);
    // Two runs at once: praise.
    drop(2, 0, 12, 20);
    save("classic_praise.png");
    frames(70);
    playFoundMoves(7);
    save("classic_mid_game.png");

    scene->showPopupPause();
    frames(30);
    save("classic_pause.png");
    expectLabelsInside();
    backKey();
    frames(30);

    scene->eventGameOver(nullptr);
    // The preview hint blinks; 0.7 s in, it shows.
    frames(42);
    save("classic_game_over.png");
    expectLabelsInside();
    input()->touchBegan(0, eng::Vec2(320, 1100));
    frames(1);
    save("classic_game_over_preview.png");
    input()->touchEnded(0, eng::Vec2(320, 1100));
}

TEST_P(SceneScreens, TheRateRequest) {
    startClassic();
    hud()->increaseCurrentScore(812);
    scene->eventGameOver(nullptr);
    frames(42);
    ASSERT_TRUE(scene->getPopupRateNow()->isVisible());
    save("classic_rate.png");
    expectLabelsInside();
}

TEST_P(SceneScreens, LevelsOfThreePackages) {
    record().gold = 480;
    record().freeHint = 0;
    struct Shot {
        int package, level;
        const char* name;
    };
    for (const Shot& s : {Shot{0, 2, "puzzle_p1_l03.png"}, Shot{2, 6, "puzzle_p3_l07.png"},
                          Shot{5, 11, "puzzle_p6_l12.png"}}) {
        startPuzzle(s.package, s.level);
        seconds(0.5);
        if (s.package == 2) {
            // A bought hint: the first piece's place shows, the coins rise off.
            tap(hud()->getHintButton());
            frames(8);
            save("puzzle_hint_bought.png");
            // Past its blinking the hint stays, faint.
            seconds(2);
        }
        save(s.name);
        expectLabelsInside();
        eng::Director::getInstance()->reset();
        scene = nullptr;
    }
}

TEST_P(SceneScreens, TheLevelCompletePopup) {
    // The first clear of a gift level: the gifts come out, then the star.
    record().chapters[0].numberStar = 4;
    startPuzzle(0, 4);
    winByHints();
    seconds(0.7 + 2.2);
    save("puzzle_complete_gifts.png");
    seconds(3.0);
    save("puzzle_complete_won.png");
    expectLabelsInside();
    eng::Director::getInstance()->reset();
    scene = nullptr;

    startPuzzle(0, 6);
    scene->eventGameOver(nullptr);
    seconds(0.7 + 1.2);
    save("puzzle_complete_lost.png");
    expectLabelsInside();
}

TEST_P(SceneScreens, TheTutorial) {
    record().hsClassic = 120;
    auto tutorial = SceneTutorial::create();
    ASSERT_TRUE(tutorial);
    scene = tutorial;
    eng::Director::getInstance()->runWithScene(tutorial);
    // The hand's cycle: up to the piece in 0.6 s, 0.8 s still, then 0.8 s
    // on its way to the gap.
    frames(108);
    save("tutorial_step1_carry.png");
    frames(24);
    save("tutorial_step1_target.png");
    expectLabelsInside();
    scene->showPopupPause();
    frames(30);
    save("tutorial_pause.png");
    expectLabelsInside();
    tap(scene->getPopupPause()->getResumeButton());
    frames(30);

    drop(1, 3, 9, 20);
    save("tutorial_step1_praise.png");
    seconds(3.6 - 20 / 60.0);
    save("tutorial_step2_target.png");
    expectLabelsInside();
    drop(0, 4, 8, 1);
    seconds(3.6);
    save("tutorial_free_play.png");
    expectLabelsInside();
}

INSTANTIATE_TEST_SUITE_P(Languages, SceneScreens, ::testing::Values("en", "ru"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });
