// The editor's actions panel: its four views and the editor action that
// follows them, the colour buttons, "CONFIRM" saving and returning to the
// editor the action came from, and the board's dimming.
#include "editor_fixture.h"

namespace editor_test {
namespace {

// Fixture with one package of two levels: level 0 has two pieces and a name, level 1 has the
// default board and no pieces. Each test starts with level 0 loaded, and a test that needs an
// empty piece list loads level 1 itself.
class ActionsPanel : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked again
        // before the editor is used.
        if (IsSkipped()) return;
        std::vector<std::vector<std::unique_ptr<SLevel>>> packages(1);
        packages[0].push_back(rowLevel(0, 2, "Two steps"));
        auto bare = std::make_unique<SLevel>();
        bare->id = 1;
        bare->boardMatrix = defaultBoard();
        packages[0].push_back(std::move(bare));
        writePackages(std::move(packages));
        // The packages are written before the editor opens, and the level is loaded last because
        // that goes through the opened editor's scene.
        openEditor();
        editorScene->loadLevel(0, 0);
    }
    // Which view shows: the one visible container's name.
    std::string view() const {
        // Names of visible containers are joined with "+", so two showing at once give a string
        // that matches no single name, and none gives an empty one. One equality check therefore
        // also proves that the other three are hidden.
        std::string shown;
        for (eng::Node* n :
             {panel()->getMenuContainer(), panel()->getBoardEditorContainer(),
              panel()->getBlockEditorContainer(), static_cast<eng::Node*>(panel()->getConfirmContainer())})
            if (n->isVisible()) shown += (shown.empty() ? "" : "+") + n->getName();
        return shown;
    }
    EditorActions action() const { return coordinator()->getEditorAction(); }
    int boardOpacity() const { return board()->getOwner()->getOpacity(); }
    eng::ui::Button* colourButton(const char* name) const {
        // Any name but "newBlockColor" is looked up in the board editor. The result is null if the
        // child is missing or isn't a button, so callers check it.
        return dynamic_cast<eng::ui::Button*>((std::string(name) == "newBlockColor"
                                                   ? panel()->getBlockEditorContainer()
                                                   : panel()->getBoardEditorContainer())
                                                  ->getChildByName(name));
    }
};

// Colours run from 1 to 8 and the picture's number is one less: colour 8 shows tile_7.png, colour
// 1 shows tile_0.png. The first tap wraps 8 to 1 and seven more lead back to 8.
TEST_F(ActionsPanel, TheColourButtonsCycleFromEightThroughOneToEight) {
    for (const char* name : {"newCellBoardColor", "newBlockColor"}) {
        SCOPED_TRACE(name);
        press(std::string(name) == "newBlockColor" ? "EDIT BLOCKS" : "EDIT BOARD");
        eng::ui::Button* b = colourButton(name);
        ASSERT_NE(b, nullptr);
        auto colour = [&] {
            return std::string(name) == "newBlockColor" ? panel()->getNewBlockColor()
                                                        : panel()->getNewCellBoardColor();
        };
        EXPECT_EQ(b->getNormalFile(), "tile_7.png");
        EXPECT_EQ(colour(), 8);
        tap(centreOf(b));
        EXPECT_EQ(colour(), 1);
        EXPECT_EQ(b->getNormalFile(), "tile_0.png");
        for (int i = 0; i < 7; ++i) tap(centreOf(b));
        EXPECT_EQ(colour(), 8);
        EXPECT_EQ(b->getNormalFile(), "tile_7.png");
        // Back to the menu, where the next round's "EDIT BLOCKS" is pressed.
        press("BACK");
    }
}

TEST_F(ActionsPanel, EachViewCarriesItsEditAction) {
    EXPECT_EQ(view(), ActionsEditorLayer::kMenuName);
    press("EDIT BOARD");
    EXPECT_EQ(view(), ActionsEditorLayer::kBoardEditorName);
    press("EDIT BOARD CELLS");
    EXPECT_EQ(view(), ActionsEditorLayer::kConfirmName);
    EXPECT_EQ(panel()->getConfirmContainer()->getActionLabel()->getString(), "EDIT BOARD CELLS");
    EXPECT_EQ(action(), editBoardCells);
    press("CONFIRM");
    EXPECT_EQ(view(), ActionsEditorLayer::kBoardEditorName);
    EXPECT_EQ(action(), editNone);

    // One row per action: the menu button that opens its editor, the button that starts it, the
    // editor action and piece drag mode expected meanwhile, and the view that "CONFIRM" must bring
    // back. Only the hint and position rows expect a drag mode other than dragOff.
    struct Step {
        const char* editor;
        const char* button;
        EditorActions action;
        EditBlockActions drag;
        const char* returnsTo;
    };
    const Step steps[] = {
        {"EDIT BOARD", "EDIT BOARD MATRIX", editBoardMatrix, dragOff, ActionsEditorLayer::kBoardEditorName},
        {"EDIT BLOCKS", "EDIT BLOCK CELLS", editBlockCells, dragOff, ActionsEditorLayer::kBlockEditorName},
        {"EDIT BLOCKS", "EDIT BLOCK HINT", editBlockHint, dragSetsHint, ActionsEditorLayer::kBlockEditorName},
        {"EDIT BLOCKS", "EDIT BLOCK POS", editBlockPosition, dragMovesStart,
         ActionsEditorLayer::kBlockEditorName},
    };
    // The steps above end in the board editor, while each round of the loop starts from the menu
    // and leaves it showing again.
    press("BACK");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.button);
        press(s.editor);
        press(s.button);
        EXPECT_EQ(view(), ActionsEditorLayer::kConfirmName);
        EXPECT_EQ(action(), s.action);
        EXPECT_EQ(table()->getEditBlockAction(), s.drag);
        press("CONFIRM");
        EXPECT_EQ(view(), s.returnsTo);
        EXPECT_EQ(action(), editNone);
        EXPECT_EQ(table()->getEditBlockAction(), dragOff);
        press("BACK");
        EXPECT_EQ(view(), ActionsEditorLayer::kMenuName);
    }
}

// The board action goes first so that a return view left over from it would show up as the board
// editor after the second "CONFIRM".
TEST_F(ActionsPanel, APieceActionConfirmedReturnsToTheBlockEditorAfterABoardAction) {
    press("EDIT BOARD");
    press("EDIT BOARD MATRIX");
    press("CONFIRM");
    press("BACK");
    press("EDIT BLOCKS");
    // Selecting the second piece makes the last check meaningful: a selection reset to 0 would
    // differ from the expected 1.
    press("NEXT");
    EXPECT_EQ(table()->getCurrentEditBlockIndex(), 1);
    press("EDIT BLOCK POS");
    press("CONFIRM");
    EXPECT_EQ(view(), ActionsEditorLayer::kBlockEditorName);
    // The selected piece stays.
    EXPECT_EQ(table()->getCurrentEditBlockIndex(), 1);
}

TEST_F(ActionsPanel, ConfirmSavesTheLevelKeepingItsNameAndDescription) {
    press("EDIT BOARD");
    press("EDIT BOARD MATRIX");
    // The stroke's pairs are row and column. Crossing columns 9 and 8 of row 14 must leave both
    // cells 0 in the saved matrix.
    stroke({{14, 9}, {14, 8}});
    press("CONFIRM");
    std::unique_ptr<SPackage> onDisk = packageOnDisk(0);
    // The reference points into the package held by onDisk, which has to stay alive for the checks
    // below.
    const SLevel& saved = *onDisk->levels.at(0);
    EXPECT_EQ(saved.boardMatrix[14][9], 0);
    EXPECT_EQ(saved.boardMatrix[14][8], 0);
    EXPECT_EQ(saved.name, "Two steps");
    EXPECT_EQ(saved.description, "about level 0");
    // The store is asked as well as the disk, so a save that updated just one of them would be
    // noticed.
    EXPECT_EQ(store()->loadLevel(0, 0)->name, "Two steps");
    EXPECT_FALSE(coordinator()->getMessageLabel()->isVisible());
}

TEST_F(ActionsPanel, TheBoardIsDimmedInTheMenuAndShownInTheBoardEditor) {
    // After loading: the menu, no action, the board dimmed, no piece selected.
    EXPECT_EQ(view(), ActionsEditorLayer::kMenuName);
    EXPECT_EQ(action(), editNone);
    EXPECT_EQ(boardOpacity(), 150);
    EXPECT_EQ(table()->getCurrentEditBlock(), nullptr);
    press("EDIT BLOCKS");
    EXPECT_EQ(boardOpacity(), 150);  // the block editor keeps the dimming
    EXPECT_EQ(table()->getCurrentEditBlockIndex(), 0);
    press("BACK");
    EXPECT_EQ(table()->getCurrentEditBlock(), nullptr);
    press("EDIT BOARD");
    EXPECT_EQ(boardOpacity(), 255);
    press("BACK");
    EXPECT_EQ(boardOpacity(), 150);
    // Passing through the board editor and leaving with "BACK" must not leave the board at 255
    // when the block editor opens next.
    press("EDIT BOARD");
    press("BACK");
    press("EDIT BLOCKS");
    EXPECT_EQ(boardOpacity(), 150);
    // From the board editor straight to the pieces the board stays shown.
    press("BACK");
    press("EDIT BOARD");
    press("EDIT BOARD CELLS");
    // "CONFIRM" returns to the board editor rather than the menu, so the opacity stays at 255 and
    // doesn't drop to 150.
    press("CONFIRM");
    EXPECT_EQ(boardOpacity(), 255);
}

TEST_F(ActionsPanel, WithoutPiecesTheStepButtonsChangeNothing) {
    editorScene->loadLevel(0, 1);
    press("EDIT BLOCKS");
    EXPECT_EQ(table()->getCurrentEditBlock(), nullptr);
    // With no piece selected, each of these must leave both the selection null and the piece list
    // empty.
    for (const char* b : {"NEXT", "PREV", "REMOVE BLOCK", "HINT"}) press(b);
    EXPECT_EQ(table()->getCurrentEditBlock(), nullptr);
    EXPECT_TRUE(table()->getBlocks().empty());
    press("ADD BLOCK");
    EXPECT_EQ(table()->getCurrentEditBlockIndex(), 0);
    // The new piece becomes the selected one, and its first cell has colour 8, the value the
    // new-block colour button starts with.
    EXPECT_EQ(table()->getBlocks()[0]->cellAt(0, 0), 8);
}

// The level is changed while a hint edit still waits for "CONFIRM". Loading must undo all of it
// without a further press: the view, the editor action, the drag mode and the board's opacity.
TEST_F(ActionsPanel, LoadingALevelBringsThePanelBackToItsMenu) {
    press("EDIT BLOCKS");
    press("EDIT BLOCK HINT");
    EXPECT_EQ(view(), ActionsEditorLayer::kConfirmName);
    editorScene->loadLevel(0, 1);
    EXPECT_EQ(view(), ActionsEditorLayer::kMenuName);
    EXPECT_EQ(action(), editNone);
    EXPECT_EQ(table()->getEditBlockAction(), dragOff);
    EXPECT_EQ(boardOpacity(), 150);
}

}  // namespace
}  // namespace editor_test
