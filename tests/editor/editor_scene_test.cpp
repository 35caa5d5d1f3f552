// The editor scene and its coordinator: the three layers and their order,
// the ids the check and the test play use, the editor action passed to the
// table, and test play of the saved level in the gameplay scene.
#include "editor_fixture.h"

#include "gameplay/LayerGameplay.h"
#include "gameplay/SceneGameplay.h"

namespace editor_test {
namespace {

// Each test starts with the editor open on three packages of its own and no level loaded, so a
// test that needs a level calls loadLevel itself.
class EditorScene : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // A skip in the base set-up only returns from that function. Without this check the lines
        // below would go on to open the editor without the built assets.
        if (IsSkipped()) return;
        eng::Director::getInstance()->createView("TarvolinBattle");
        // Package 2 holds levels 0 to 5, while packages 0 and 1 hold level 0 only. A level has 1 +
        // index % 3 pieces.
        writeCounts({1, 1, 6});
        openEditor();
    }
    // Runs the frames of a scene change and returns the scene on screen.
    eng::Scene* afterFade() {
        // When no scene change was started this returns the scene that was already running, which
        // the missing level test relies on.
        frames(40);
        return eng::Director::getInstance()->getRunningScene();
    }
};

TEST_F(EditorScene, TheSceneHoldsTheListTheEditorAndTheCheckInThatOrder) {
    ASSERT_NE(list(), nullptr);
    ASSERT_NE(coordinator(), nullptr);
    ASSERT_NE(check(), nullptr);
    EXPECT_EQ(list()->getLocalZOrder(), 2);
    EXPECT_EQ(coordinator()->getLocalZOrder(), 1);
    EXPECT_EQ(check()->getLocalZOrder(), 3);
    EXPECT_FALSE(list()->isVisible());
    EXPECT_FALSE(check()->isVisible());
    EXPECT_EQ(panel()->getPosition(), eng::Vec2(300, 0));
    EXPECT_EQ(panel()->getLayerGameEditor(), coordinator());
    EXPECT_EQ(tableLayer()->getLayerGameEditor(), coordinator());
    EXPECT_EQ(coordinator()->getSceneEditor(), editorScene.get());
    // Before any level is loaded: the menu, grid lines and no board.
    EXPECT_EQ(board(), nullptr);
    EXPECT_TRUE(panel()->getMenuContainer()->isVisible());
    // Zero is a usable id here, not a mark for "nothing loaded": the check and test play take it
    // as it stands.
    EXPECT_EQ(coordinator()->getCurrentEditPackageId(), 0);
    EXPECT_EQ(coordinator()->getCurrentEditLevelId(), 0);
}

TEST_F(EditorScene, BeforeAnyLoadTheCheckAndTestPlayUseLevelZeroOfPackageZero) {
    press("AUTO PLAY");
    frames(40);
    EXPECT_TRUE(check()->isVisible());
    EXPECT_EQ(check()->getCurrentEditPackageId(), 0);
    EXPECT_EQ(check()->getCurrentEditLevelId(), 0);
    // The search starts at the check layer because findButton returns the first visible match in
    // tree order, and the same title can occur in another layer.
    press("BACK", check());
    frames(40);
    press("TEST ON DEVICE");
    eng::Scene* next = afterFade();
    EXPECT_NE(dynamic_cast<SceneGameplay*>(next), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), 0);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 0);
}

TEST_F(EditorScene, ALoadedLevelIsWhatTheCheckAndTestPlayUse) {
    // Ids that are neither zero nor equal, so default or swapped ids would fail below. Level 5 has
    // 1 + 5 % 3 = 3 pieces.
    editorScene->loadLevel(2, 5);
    EXPECT_EQ(table()->getBlocks().size(), 3u);
    coordinator()->autoPlayCurrentEditLevel();
    frames(40);
    EXPECT_TRUE(check()->isVisible());
    EXPECT_EQ(check()->getCurrentEditPackageId(), 2);
    EXPECT_EQ(check()->getCurrentEditLevelId(), 5);
    EXPECT_EQ(check()->getTableCom()->getBlocks().size(), 3u);
    press("BACK", check());
    frames(40);

    // The game mode was classic: test play switches it to puzzle.
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    coordinator()->testOnDeviceScreen(nullptr);
    // The mode and the selection are already set when the call returns, before any frame of the
    // scene change has run.
    EXPECT_EQ(GameManager::getInstance()->getCurrentGameMode(), GAME_MODE_PUZZLE);
    EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), 2);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 5);
    auto* game = dynamic_cast<SceneGameplay*>(afterFade());
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->getGameMode(), GAME_MODE_PUZZLE);
    TableCom* played = game->getLayerGameplay()->getTable();
    ASSERT_NE(played->getBoard(), nullptr);
    EXPECT_EQ(*played->getBoard()->getTableMatrix(), store()->loadLevel(2, 5)->boardMatrix);
    EXPECT_EQ(played->getBlocks().size(), 3u);
}

TEST_F(EditorScene, TestPlayShowsTheLevelAsLastSaved) {
    editorScene->loadLevel(0, 0);
    press("EDIT BOARD");
    press("EDIT BOARD MATRIX");
    stroke({{14, 0}, {14, 1}});
    press("CONFIRM");
    stroke({{13, 0}});  // not confirmed: not played
    press("TEST ON DEVICE");
    auto* game = dynamic_cast<SceneGameplay*>(afterFade());
    ASSERT_NE(game, nullptr);
    const TableMatrix& played = *game->getLayerGameplay()->getTable()->getBoard()->getTableMatrix();
    // The confirmed stroke turned these two cells from 1 to 0, and the game shows them so.
    EXPECT_EQ(played[14][0], 0);
    EXPECT_EQ(played[14][1], 0);
    // Still the default board's 1: the stroke after CONFIRM changed nothing that the game loads.
    EXPECT_EQ(played[13][0], 1);
}

TEST_F(EditorScene, AMissingLevelKeepsTheEditorAndSaysSoInRed) {
    // Package 1 has only level 0. The failed load still leaves 1 and 3 as the current ids, as the
    // message below shows.
    editorScene->loadLevel(1, 3);
    // Hidden first, so that the label seen later must come from the press and not from the load.
    coordinator()->getMessageLabel()->setVisible(false);
    // No package has this id, so finding it unchanged afterwards proves that the refused test play
    // left the selection alone.
    GameManager::getInstance()->setCurrentPackage(-1);
    press("TEST ON DEVICE");
    EXPECT_EQ(afterFade(), editorScene.get());
    EXPECT_TRUE(coordinator()->getMessageLabel()->isVisible());
    EXPECT_EQ(coordinator()->getMessageLabel()->getString(), "NO LEVEL 3 IN PACKAGE 1");
    EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), -1);
    EXPECT_EQ(GameManager::getInstance()->getCurrentGameMode(), GAME_MODE_CLASSIC);
}

TEST_F(EditorScene, TheHintActionGivesTheTableItsDragModeAndKeepsTheSelection) {
    editorScene->loadLevel(2, 2);
    // Level 2 has 1 + 2 % 3 = 3 pieces, so index 1 is a valid piece and differs from the first.
    tableLayer()->setCurrentEditBlock(1);
    coordinator()->changeEditorAction(editBlockHint);
    EXPECT_EQ(table()->getEditBlockAction(), dragSetsHint);
    EXPECT_EQ(table()->getCurrentEditBlockIndex(), 1);
    // An action that is not about pieces turns dragging off but must not drop the selected piece.
    coordinator()->changeEditorAction(editBoardCells);
    EXPECT_EQ(table()->getEditBlockAction(), dragOff);
    EXPECT_EQ(table()->getCurrentEditBlockIndex(), 1);
    // A load always ends in the menu with no action.
    editorScene->loadLevel(2, 1);
    EXPECT_EQ(coordinator()->getEditorAction(), editNone);
    EXPECT_TRUE(panel()->getMenuContainer()->isVisible());
}

}  // namespace
}  // namespace editor_test
