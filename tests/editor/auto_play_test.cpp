// The automatic level check: one piece every 0.8 s at its hint offset, the
// three verdicts with their colours and timings, and the run's states
// (reset, back, a new run over an old message, a level the store lacks).
#include "editor_fixture.h"

namespace editor_test {
namespace {

class AutoPlay : public EditorTest {
protected:
    enum Level {
        kSolves,         // three pieces complete row 5
        kEmpty,          // no pieces, no tiles
        kPrefilledOnly,  // no pieces, one tile
        kOverlap,        // the second piece's hint place is the first's
        kLeavesTiles,    // both fit, the row stays incomplete
        kOntoVoid,       // the first hint lands on a void cell
        kLevelCount
    };
    void SetUp() override {
        EditorTest::SetUp();
        if (IsSkipped()) return;
        std::vector<std::vector<std::unique_ptr<SLevel>>> packages(1);
        packages[0].push_back(rowLevel(kSolves, 3));
        auto bare = [](int id) {
            auto l = std::make_unique<SLevel>();
            l->id = id;
            l->boardMatrix = defaultBoard();
            return l;
        };
        packages[0].push_back(bare(kEmpty));
        auto prefilled = bare(kPrefilledOnly);
        prefilled->boardMatrix[9][4] = 3;
        packages[0].push_back(std::move(prefilled));
        auto overlap = bare(kOverlap);
        overlap->blocks.push_back(piece(0, {{0, 0}}, 2, 4, 8));
        overlap->blocks.push_back(piece(1, {{0, 2}}, 3, 2, 8));
        packages[0].push_back(std::move(overlap));
        auto leaves = bare(kLeavesTiles);
        leaves->blocks.push_back(piece(0, {{0, 0}}, 2, 4, 8));
        leaves->blocks.push_back(piece(1, {{0, 2}}, 3, 3, 8));
        packages[0].push_back(std::move(leaves));
        auto onVoid = bare(kOntoVoid);
        onVoid->boardMatrix[8][4] = 0;
        onVoid->blocks.push_back(piece(0, {{0, 0}}, 2, 4, 8));
        packages[0].push_back(std::move(onVoid));
        writePackages(std::move(packages));
        openEditor();
    }

    // Opens the check on a level, as the panel's "AUTO PLAY" does, and
    // waits for the popup to finish its show.
    void openCheck(int level) {
        editorScene->loadLevel(0, level);
        press("AUTO PLAY");
        frames(40);
        ASSERT_TRUE(check()->isVisible());
    }
    // Presses the popup's "AUTO PLAY": the click lands at the end of the tap.
    void startRun() {
        eng::ui::Button* b = findButton(check(), "AUTO PLAY");
        ASSERT_NE(b, nullptr);
        input()->touchBegan(0, centreOf(b));
        frames(1);
        input()->touchEnded(0, centreOf(b));
    }
    static bool landed(BlockCom* p) {
        for (const auto& entry : p->getCells())
            if (entry.second) return false;
        return true;
    }
    eng::Label* verdict() const { return check()->getWarningLabel(); }
    bool showing(const std::string& text) const {
        return verdict() && verdict()->isVisible() && verdict()->getString() == text;
    }
};

TEST_F(AutoPlay, ThreePiecesLandEveryEightTenthsAndTheVerdictComesOneTickAfterTheLast) {
    openCheck(kSolves);
    startRun();
    // The run starts from a fresh load of the level.
    TableCom* t = check()->getTableCom();
    ASSERT_EQ(t->getBlocks().size(), 3u);
    std::vector<BlockCom*> pieces(t->getBlocks().begin(), t->getBlocks().end());
    std::vector<int> landedAt(3, -1);
    int verdictAt = -1, clearedAt = -1;
    for (int f = 1; f <= 250; ++f) {
        frames(1);
        if (clearedAt < 0 && verdictAt >= 0 && !verdict()->isVisible()) clearedAt = f;
        for (int i = 0; i < 3; ++i)
            if (landedAt[size_t(i)] < 0 &&
                std::find(t->getBlocks().begin(), t->getBlocks().end(), pieces[size_t(i)]) !=
                    t->getBlocks().end() &&
                landed(pieces[size_t(i)]))
                landedAt[size_t(i)] = f;
        if (verdictAt < 0 && showing(LayerAutoPlay::kSuccess)) verdictAt = f;
    }
    // 60 frames a second: 1.0 s, 1.8 s, 2.6 s; the verdict at 3.2 s and the
    // rest at 4.0 s.
    EXPECT_EQ(landedAt, (std::vector<int>{60, 108, 156}));
    EXPECT_EQ(verdictAt, 192);
    EXPECT_EQ(clearedAt, 240);
    EXPECT_EQ(verdict()->getTextColor(), eng::Color4B(0, 255, 0, 255));
    // Back at rest: the level reloaded, no tick, the count back to 0.
    EXPECT_FALSE(check()->isRunning());
    EXPECT_EQ(check()->getPlacedBlockCount(), 0);
    ASSERT_EQ(check()->getTableCom()->getBlocks().size(), 3u);
    EXPECT_FALSE(check()->getTableCom()->getBlocks()[0]->getIsReadyToRelease());
    EXPECT_TRUE(check()->getTableCom()->getBoard()->existCellAt(5, 0));
}

TEST_F(AutoPlay, EachLevelGetsItsVerdictAtItsTick) {
    struct Case {
        Level level;
        const char* text;
        bool red;
        int tick;        // the tick that shows it
        bool keepsTick;  // judged runs keep ticking once more; a refused piece ends the run
    };
    const Case cases[] = {
        {kSolves, LayerAutoPlay::kSuccess, false, 4, true},
        {kEmpty, LayerAutoPlay::kSuccess, false, 1, true},
        {kPrefilledOnly, LayerAutoPlay::kCannotComplete, true, 1, true},
        {kOverlap, LayerAutoPlay::kCannotPlace, true, 2, false},
        {kLeavesTiles, LayerAutoPlay::kCannotComplete, true, 3, true},
        {kOntoVoid, LayerAutoPlay::kCannotPlace, true, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string("level ") + std::to_string(int(k.level)) + ": " + k.text);
        openCheck(k.level);
        startRun();
        frames(48 * k.tick - 1);
        EXPECT_FALSE(verdict() && verdict()->isVisible());
        frames(1);
        EXPECT_TRUE(showing(k.text));
        EXPECT_EQ(verdict()->getTextColor(),
                  k.red ? eng::Color4B(255, 0, 0, 255) : eng::Color4B(0, 255, 0, 255));
        EXPECT_EQ(check()->isRunning(), k.keepsTick);
        frames(48);
        if (k.keepsTick) {
            // One tick later the run is back at rest.
            EXPECT_FALSE(verdict()->isVisible());
            EXPECT_FALSE(check()->isRunning());
        } else {
            // A refused piece ends the run: the message stays, the pieces
            // placed before it stay on the board.
            EXPECT_TRUE(showing(k.text));
            EXPECT_EQ(check()->getPlacedBlockCount(), k.tick - 1);
        }
        press("BACK", check());
        frames(40);
        EXPECT_FALSE(check()->isVisible());
    }
}

TEST_F(AutoPlay, ARefusedPieceLeavesTheEarlierOnesUntilReset) {
    openCheck(kOverlap);
    startRun();
    frames(48 * 2 + 20);
    BoardCom* b = check()->getTableCom()->getBoard();
    EXPECT_TRUE(b->existCellAt(8, 4));
    EXPECT_EQ(check()->getPlacedBlockCount(), 1);
    press("RESET", check());
    EXPECT_FALSE(verdict()->isVisible());
    EXPECT_EQ(check()->getPlacedBlockCount(), 0);
    BoardCom* reloaded = check()->getTableCom()->getBoard();
    EXPECT_FALSE(reloaded->existCellAt(8, 4));
    EXPECT_EQ(check()->getTableCom()->getBlocks().size(), 2u);
}

TEST_F(AutoPlay, ResetAndBackStopARunAtOnce) {
    openCheck(kSolves);
    startRun();
    frames(50);  // the first piece is on its way
    press("RESET", check());
    EXPECT_FALSE(check()->isRunning());
    EXPECT_EQ(check()->getPlacedBlockCount(), 0);
    frames(200);
    for (BlockCom* p : check()->getTableCom()->getBlocks()) EXPECT_FALSE(landed(p));

    startRun();
    frames(100);
    EXPECT_EQ(check()->getPlacedBlockCount(), 2);
    press("BACK", check());
    EXPECT_FALSE(check()->isRunning());
    frames(200);
    EXPECT_EQ(check()->getPlacedBlockCount(), 2);
    EXPECT_FALSE(check()->isVisible());
    // Opened again from the editor: the level at rest, the count as it was
    // until the next run.
    press("AUTO PLAY");
    frames(40);
    EXPECT_TRUE(check()->isVisible());
    EXPECT_EQ(check()->getTableCom()->getBlocks().size(), 3u);
    for (BlockCom* p : check()->getTableCom()->getBlocks()) EXPECT_FALSE(landed(p));
}

TEST_F(AutoPlay, MessagesOfTwoRunsBlinkWithOneRhythm) {
    openCheck(kOverlap);
    startRun();
    frames(48 * 2);
    ASSERT_TRUE(showing(LayerAutoPlay::kCannotPlace));
    startRun();
    frames(48 * 2);
    ASSERT_TRUE(showing(LayerAutoPlay::kCannotPlace));
    // One blink: fade in 0.2 s, hold 0.2 s, fade out 0.2 s, wait 0.2 s.
    EXPECT_EQ(verdict()->getNumberOfRunningActions(), 1u);
    std::vector<int> opacity;
    for (int f = 0; f < 48; f += 6) {
        opacity.push_back(verdict()->getOpacity());
        frames(6);
    }
    EXPECT_EQ(opacity.front(), 0);
    EXPECT_EQ(opacity[2], 255);  // 0.2 s in
    EXPECT_EQ(opacity[4], 255);  // 0.4 s in
    EXPECT_EQ(opacity[6], 0);    // 0.6 s in
}

TEST_F(AutoPlay, AMissingLevelIsRefusedWithoutOpeningTheCheck) {
    editorScene->loadLevel(0, 9);
    press("AUTO PLAY");
    frames(40);
    EXPECT_FALSE(check()->isVisible());
    EXPECT_TRUE(coordinator()->getMessageLabel()->isVisible());
    EXPECT_EQ(coordinator()->getMessageLabel()->getString(), "NO LEVEL 9 IN PACKAGE 0");
    // Inside the popup a level that is gone gives a red message and no run.
    check()->loadLevel(0, 9);
    check()->autoPlay();
    EXPECT_TRUE(showing(LayerAutoPlay::kNoLevel));
    EXPECT_FALSE(check()->isRunning());
}

}  // namespace
}  // namespace editor_test
