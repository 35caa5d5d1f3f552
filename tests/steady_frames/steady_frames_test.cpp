// The game program's steady frames allocate nothing on the heap: the real
// program plays a script under the allocation counter preloaded into it
// (counted at malloc, SDL's and the C++ runtime's allocations included: all
// threads in headless runs but the rooms' NATS client's, the frame thread in
// a window), and each script
// brackets the frames of one scene with "allocations begin" and
// "allocations none", which end the run with status 1 and the count when
// anything was allocated in between. Each script is noted while the same
// game is played here first (see scripted_game_fixture.h). The rooms connect
// to the fixture's nats-server, so that no connection attempt runs during
// the counted frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "board/BoardCom.h"
#include "gameplay/EffectOpenGift.h"
#include "steady_frames/steady_fixture.h"

namespace {

class SteadyFrames : public steady_frames::SteadyFramesTest {
protected:
    void SetUp() override {
        SteadyFramesTest::SetUp();
        if (IsSkipped()) return;
        // On a loaded machine the connection may take longer than the first
        // frames: the program waits for it, on frames the first scene only
        // idles in, so that it never lands in the counted ones.
        script << "await 20 cpp DesktopHost rooms: connected\n";
    }
    // The program plays the script under the counter; the counted frames
    // allocated nothing.
    // The run's starting settings stay beside its script, for replaying it.
    void expectSteady(const std::string& name, const std::string& args) {
        if (std::filesystem::exists(work / "run" / "settings.json"))
            std::filesystem::copy_file(work / "run" / "settings.json", out / (name + ".settings.json"),
                                       std::filesystem::copy_options::overwrite_existing);
        const int status = runProgram(name, "--nats-url " + url + " " + args,
                                      std::string("LD_PRELOAD=") + TARVOLIN_ALLOCATION_COUNTER);
        EXPECT_EQ(status, 0) << last.err.substr(last.err.size() > 4000 ? last.err.size() - 4000 : 0);
        EXPECT_EQ(last.err.find("heap allocations in"), std::string::npos);
    }
    // From the main menu into the classic game of the saved board: row 5 full
    // but for columns 8 and 9, and a bar of two, a single tile and a square
    // in the tray.
    void classicGameOneMoveFromAClear(uint32_t seed) {
        tutorialDone(work / "rehearsal");
        using namespace boardlayer;
        saveGame(boardWith(rowExcept(5, {8, 9})),
                 {shape(BLOCK_BAR_2, 5), shape(BLOCK_SINGLE, 7), shape(BLOCK_SQUARE_2, 6)});
        ASSERT_TRUE(UserDefaultEnc::getInstance()->storingAllStringMap());
        std::filesystem::copy_file(work / "rehearsal" / "settings.json", work / "run" / "settings.json",
                      std::filesystem::copy_options::overwrite_existing);
        forgetEverything();
        launch(seed);
        frames(1);
        playClassicFromTheMenu();
        ASSERT_NE(table()->getBoard()->cellAt(5, 0), 0) << "the saved game was not continued";
        // The HUD asks the program's host for a rewarded video; its answer
        // comes by the wall clock, so it is awaited before anything counts.
        script << "await 10 onRewardedVideoAdLoaded\n";
    }
    // A finger takes the tray piece up and holds it still.
    eng::Vec2 pickUp(int slot) {
        const eng::Vec2 finger = boardlayer::grabPoint(table(), table()->getBlocks()[size_t(slot)]);
        eng::Director::getInstance()->getEventDispatcher()->touchBegan(0, finger);
        script << "down " << point(finger) << "\n";
        frames(12);
        return finger;
    }
    void moveTo(eng::Vec2 p) {
        eng::Director::getInstance()->getEventDispatcher()->touchMoved(0, p);
        script << "move " << point(p) << "\n";
    }
};

}  // namespace

TEST_F(SteadyFrames, TheMainMenuAnimatesItsTitleWithoutAllocatingHeadlessAndInAWindow) {
    tutorialDone(work / "rehearsal");
    tutorialDone(work / "run");
    launch(3);
    frames(60);
    ASSERT_NE(dynamic_cast<SceneMainMenu*>(running()), nullptr);
    // The title's wobble, squash and rest come round every 1.6 s.
    countFrom();
    frames(200);
    countTo();
    expectSteady("steady_main_menu.txt", "--seed 3");
    windowed = true;
    expectSteady("steady_main_menu.txt", "--seed 3");
}

TEST_F(SteadyFrames, AClassicPieceDraggedOverTheBoardEveryFrameAllocatesNothing) {
    classicGameOneMoveFromAClear(11);
    const eng::Vec2 finger = pickUp(0);
    // Round the board and across the gap of row 5, where the row to clear
    // lights up: a new position every frame.
    const eng::Vec2 gap = finger + (eng::Vec2(8 * 56.f, 5 * 56.f) - table()->getBlocks()[0]->getOwner()->getPosition());
    moveTo(gap);
    frames(2);
    countFrom();
    for (int k = 0; k < 120; ++k) {
        const float a = static_cast<float>(k) * 6.2831853f / 60.0f;
        moveTo(gap + eng::Vec2(std::sin(a) * 180.0f, (1.0f - std::cos(a)) * 120.0f));
        frames(1);
    }
    countTo();
    expectSteady("steady_classic_drag.txt", "--seed 11");
}

TEST_F(SteadyFrames, ARowClearedWithItsEffectRunningAllocatesNothingOnceTheEffectIsUnderWay) {
    classicGameOneMoveFromAClear(12);
    const eng::Vec2 finger = pickUp(0);
    const eng::Vec2 gap = finger + (eng::Vec2(8 * 56.f, 5 * 56.f) - table()->getBlocks()[0]->getOwner()->getPosition());
    moveTo(gap);
    eng::Director::getInstance()->getEventDispatcher()->touchEnded(0, gap);
    script << "up " << point(gap) << "\n";
    frames(3);
    // The row is clearing: its score (10 for the line, 2 for the piece) counts.
    ASSERT_EQ(game()->getLayerGameplayUI()->getCurrentScore(), 12);
    countFrom();
    frames(30);
    countTo();
    expectSteady("steady_row_clear.txt", "--seed 12");
}

TEST_F(SteadyFrames, APuzzleLevelsGiftBoxOpeningAndItsGiftsOnTheirWayOutAllocateNothing) {
    // The fifth level of the first package pays a gift.
    startInPuzzleLevel(0, 4);
    launch(5);
    frames(30);
    ASSERT_EQ(game()->getGameMode(), GAME_MODE_PUZZLE);
    // The program's host loads a rewarded video for the level 0.3 s after it
    // starts, by the wall clock: its news comes before the moves, on frames
    // the board only waits in.
    script << "await 10 onRewardedVideoAdLoaded\n";
    const int count = int(table()->getBlocks().size());
    for (int i = 0; i < count; ++i) {
        BlockCom* piece = table()->getBlocks()[size_t(i)];
        drop(piece, int(piece->getHintAddtion().x), int(piece->getHintAddtion().y));
        frames(30);
    }
    int waited = 0;
    while (!game()->getPopupCompleteLevel()->getGiftEffect() && waited < 300) {
        frames(1);
        ++waited;
    }
    ASSERT_NE(game()->getPopupCompleteLevel()->getGiftEffect(), nullptr) << "no gift shown";
    // The box opens (its animation's frames set one by one) until the gifts
    // come out on the 48th frame (0.8 s): new nodes, their labels and a
    // sound. From there the effect only moves until it ends at 3 s.
    countFrom();
    frames(47);
    countTo();
    frames(1);
    countFrom();
    frames(108);
    countTo();
    expectSteady("steady_puzzle_gift.txt", "--seed 5 --level 1:5");
}
