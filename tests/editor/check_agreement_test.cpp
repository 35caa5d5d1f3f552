// The editor's automatic check against the game's own puzzle play on every
// shipped level (build/assets/lvs, made by tools/levelgen): the check's
// verdict and what happens when a player drops each piece at its hint in the
// gameplay board layer must agree. Each level is also tried with its last
// piece's hint one column off, so the two failure verdicts are compared too.
#include "editor_fixture.h"

#include "gameplay/LayerGameplay.h"
#include "gameplay/board_layer_fixture.h"

namespace editor_test {
namespace {

enum class Outcome { Solved, RefusedAtHint, LeftTiles };

const char* nameOf(Outcome o) {
    switch (o) {
        case Outcome::Solved:
            return "solved";
        case Outcome::RefusedAtHint:
            return "a piece refused at its hint";
        default:
            return "tiles left on the board";
    }
}

class CheckAgreement : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (IsSkipped()) return;
        if (!fs::exists(std::string(TARVOLIN_TEST_ASSET_DIR) + "/lvs/tarvolin.puzzle.info.plist"))
            GTEST_SKIP() << "the shipped levels were not built";
        scene = eng::Scene::create();
        eng::Director::getInstance()->runWithScene(scene);
        frames(1);
    }

    // The check's verdict, run on the frame clock until it is given.
    Outcome checkVerdict(int package, int level) {
        auto popup = LayerAutoPlay::create();
        scene->addChild(popup, 3);
        popup->loadLevel(package, level);
        popup->autoPlay();
        const int pieces = int(popup->getTableCom()->getBlocks().size());
        std::string text;
        for (int f = 0; f < 48 * (pieces + 2) && text.empty(); ++f) {
            frames(1);
            eng::Label* label = popup->getWarningLabel();
            if (label && label->isVisible()) text = label->getString();
        }
        popup->removeFromParent();
        EXPECT_FALSE(text.empty()) << "no verdict";
        if (text == LayerAutoPlay::kSuccess) return Outcome::Solved;
        if (text == LayerAutoPlay::kCannotPlace) return Outcome::RefusedAtHint;
        EXPECT_EQ(text, LayerAutoPlay::kCannotComplete);
        return Outcome::LeftTiles;
    }

    // A player's game of the level on the gameplay board layer: each piece
    // dragged to its hint place in the level's order.
    Outcome play(int package, int level) {
        auto* selection = GameManager::getInstance();
        selection->setCurrentGameMode(GAME_MODE_PUZZLE);
        selection->setCurrentPackage(package);
        selection->setCurrentLevel(level);
        auto layer = LayerGameplay::create();
        int wins = 0, losses = 0;
        layer->setOnGameWin([&](eng::Ref*) { ++wins; });
        layer->setonGameLose([&](eng::Ref*) { ++losses; });
        scene->addChild(layer, 2);
        layer->reloadPuzzleGame(package, level);
        frames(2);
        TableCom* table = layer->getTable();
        Outcome outcome = Outcome::Solved;
        std::vector<BlockCom*> pieces(table->getBlocks().begin(), table->getBlocks().end());
        for (BlockCom* p : pieces) {
            eng::Vec2 hint = p->getHintAddtion();
            boardlayer::drop(table, p, int(hint.x), int(hint.y));
            frames(15);
            if (!p->getIsReadyToRelease()) {
                outcome = Outcome::RefusedAtHint;
                break;
            }
        }
        frames(60);
        if (outcome == Outcome::Solved && wins != 1) outcome = Outcome::LeftTiles;
        if (outcome == Outcome::Solved) {
            EXPECT_EQ(losses, 0);
        }
        layer->removeFromParent();
        return outcome;
    }

    eng::RefPtr<eng::Scene> scene;
};

TEST_F(CheckAgreement, TheCheckAndThePuzzlePlayAgreeOnEveryShippedLevel) {
    auto* levels = store();
    ASSERT_GE(levels->getTotalPackages(), 3);
    int compared = 0, solved = 0, refused = 0, leftTiles = 0;
    for (int p = 0; p < levels->getTotalPackages(); ++p) {
        for (int l = 0; l < levels->getTotalLevelsOfPackage(p); ++l) {
            SLevel* level = levels->loadLevel(p, l);
            ASSERT_NE(level, nullptr);
            ASSERT_FALSE(level->blocks.empty());
            for (int variant = 0; variant < 2; ++variant) {
                SCOPED_TRACE("package " + std::to_string(p) + " level " + std::to_string(l) +
                             (variant ? ", last hint one column right" : ""));
                SBlock& last = *level->blocks.back();
                if (variant == 1) last.hintAddtionCoordinateX += 1;
                Outcome checked = checkVerdict(p, l);
                Outcome played = play(p, l);
                EXPECT_EQ(nameOf(checked), std::string(nameOf(played)));
                if (variant == 0) {
                    EXPECT_EQ(checked, Outcome::Solved);
                }
                if (variant == 1) {
                    EXPECT_NE(checked, Outcome::Solved);
                    last.hintAddtionCoordinateX -= 1;
                }
                solved += checked == Outcome::Solved;
                refused += checked == Outcome::RefusedAtHint;
                leftTiles += checked == Outcome::LeftTiles;
                ++compared;
            }
        }
    }
    // Both failure verdicts came up among the altered levels.
    EXPECT_GT(refused, 0);
    EXPECT_GT(leftTiles, 0);
    std::printf("compared %d plays: %d solved, %d refused at a hint, %d left tiles\n", compared, solved,
                refused, leftTiles);
}

}  // namespace
}  // namespace editor_test
