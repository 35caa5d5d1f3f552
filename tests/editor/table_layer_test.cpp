// The editor table layer in the editor scene: strokes that paint the board
// shape, the pre-filled cells and the selected piece's cells; the piece
// buttons; loading and saving a level through the level store.
#include "editor_fixture.h"

namespace editor_test {
namespace {

class TableLayer : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        if (IsSkipped()) return;
        std::vector<std::vector<std::unique_ptr<SLevel>>> packages(1);
        // Level 0: the default board with two pre-filled cells and three pieces.
        auto level = std::make_unique<SLevel>();
        level->id = 0;
        level->name = "Corner";
        level->description = "Three pieces";
        level->boardMatrix = defaultBoard();
        level->boardMatrix[5][0] = 3;
        level->boardMatrix[7][2] = 6;
        level->blocks.push_back(piece(0, {{0, 0}}, 2, 4, 8));
        level->blocks.push_back(piece(1, {{0, 2}, {0, 3}, {1, 2}}, 5, 1, 9));
        level->blocks.push_back(piece(2, {{2, 7}}, 7, -3, 6));
        packages[0].push_back(std::move(level));
        writePackages(std::move(packages));
        openEditor();
        editorScene->loadLevel(0, 0);
        frames(2);
    }
    int gridAt(int r, int c) const { return (*board()->getTableMatrix())[size_t(r)][size_t(c)]; }
    void useAction(EditorActions a) { coordinator()->changeEditorAction(a); }
};

TEST_F(TableLayer, ABoardShapeStrokeFromAVoidCellMakesPlayableAndKeepsTiles) {
    useAction(editBoardMatrix);
    // Row 4 is void; the stroke runs up through rows 4 to 7 of column 2,
    // where (7, 2) is filled.
    stroke({{4, 2}, {5, 2}, {6, 2}, {7, 2}, {3, 2}});
    EXPECT_FALSE(tableLayer()->getRemoveMode());
    EXPECT_EQ(gridAt(4, 2), 1);
    EXPECT_EQ(gridAt(3, 2), 1);
    EXPECT_EQ(gridAt(5, 2), 1);
    EXPECT_EQ(gridAt(7, 2), 6);
    EXPECT_TRUE(board()->existCellAt(7, 2));
    // The board's box grew down to row 3.
    EXPECT_EQ(board()->getBotCoordinate().y, 3);
}

TEST_F(TableLayer, ABoardShapeStrokeFromAFilledCellVoidsEveryCellAndTakesItsTiles) {
    useAction(editBoardMatrix);
    stroke({{7, 2}, {6, 2}, {5, 2}, {5, 1}, {5, 0}, {4, 0}});
    EXPECT_TRUE(tableLayer()->getRemoveMode());
    for (auto [r, c] : std::vector<std::pair<int, int>>{{7, 2}, {6, 2}, {5, 2}, {5, 1}, {5, 0}, {4, 0}})
        EXPECT_EQ(gridAt(r, c), 0) << r << "," << c;
    EXPECT_FALSE(board()->existCellAt(7, 2));
    EXPECT_FALSE(board()->existCellAt(5, 0));
    EXPECT_TRUE(board()->isVoidBoard());
}

TEST_F(TableLayer, ABoardCellsStrokeFillsOnlyEmptyPlayableCellsInThePanelsColour) {
    panel()->setNewCellBoardColor(4);
    useAction(editBoardCells);
    // (4, 3) is void, (7, 2) holds colour 6.
    stroke({{6, 3}, {5, 3}, {4, 3}, {5, 2}, {6, 2}, {7, 2}, {8, 2}});
    EXPECT_FALSE(tableLayer()->getRemoveMode());
    for (auto [r, c] : std::vector<std::pair<int, int>>{{6, 3}, {5, 3}, {5, 2}, {6, 2}, {8, 2}}) {
        EXPECT_EQ(gridAt(r, c), 5) << r << "," << c;
        EXPECT_TRUE(board()->existCellAt(r, c));
    }
    EXPECT_EQ(gridAt(4, 3), 0);
    EXPECT_FALSE(board()->existCellAt(4, 3));
    EXPECT_EQ(gridAt(7, 2), 6);

    // A stroke that starts on a tile takes tiles away, leaving empty cells.
    stroke({{7, 2}, {6, 2}, {6, 4}});
    EXPECT_TRUE(tableLayer()->getRemoveMode());
    EXPECT_EQ(gridAt(7, 2), 1);
    EXPECT_EQ(gridAt(6, 2), 1);
    EXPECT_EQ(gridAt(6, 4), 1);
    EXPECT_FALSE(board()->existCellAt(7, 2));
}

TEST_F(TableLayer, APieceNeverLosesItsLastCell) {
    useAction(editBlockCells);
    // The single-cell piece.
    tableLayer()->setCurrentEditBlock(0);
    stroke({{0, 0}});
    EXPECT_TRUE(tableLayer()->getRemoveMode());
    EXPECT_EQ(table()->getCurrentEditBlock()->getNumberAvailableCell(), 1);
    // The three-cell piece: a removing stroke over all three stops at one.
    tableLayer()->setCurrentEditBlock(1);
    stroke({{0, 2}, {0, 3}, {1, 2}});
    BlockCom* p = table()->getCurrentEditBlock();
    EXPECT_EQ(p->getNumberAvailableCell(), 1);
    EXPECT_NE(p->cellAt(1, 2), 0);
    // An adding stroke paints empty cells in the piece's colour, over the board too.
    stroke({{2, 2}, {3, 2}, {8, 4}, {1, 2}});
    EXPECT_FALSE(tableLayer()->getRemoveMode());
    EXPECT_EQ(p->getNumberAvailableCell(), 4);
    EXPECT_EQ(p->cellAt(8, 4), 5);
    EXPECT_TRUE(board()->existCellAt(7, 2));  // the board is not touched
}

TEST_F(TableLayer, OnlyThePaintingActionsClaimTouchesOnTheTable) {
    struct Case {
        EditorActions action;
        bool claimed;
    };
    const Case cases[] = {{editNone, false},      {editBoardMatrix, true}, {editBoardCells, true},
                          {editBlockCells, true}, {editBlockHint, false},  {editBlockPosition, false}};
    tableLayer()->setCurrentEditBlock(0);
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.action));
        useAction(k.action);
        eng::Touch touch;
        touch.location = cell(10, 5);
        EXPECT_EQ(tableLayer()->onTouchBegan(&touch, nullptr), k.claimed);
        // Outside the table nothing is claimed.
        touch.location = cell(10, 12);
        EXPECT_FALSE(tableLayer()->onTouchBegan(&touch, nullptr));
        touch.location = cell(-1, 3);
        EXPECT_FALSE(tableLayer()->onTouchBegan(&touch, nullptr));
    }
    // The two piece modes leave the touch to the selected piece's drag.
    useAction(editBlockPosition);
    EXPECT_EQ(table()->getEditBlockAction(), dragMovesStart);
}

TEST_F(TableLayer, AddBlockSelectsThePieceAfterTheSelectedOne) {
    panel()->setNewBlockColor(3);
    tableLayer()->setCurrentEditBlock(1);
    tableLayer()->addNewBlock();
    ASSERT_EQ(table()->getBlocks().size(), 4u);
    EXPECT_EQ(table()->getCurrentEditBlockIndex(), 2);
    BlockCom* added = table()->getBlocks()[3];
    EXPECT_EQ(added->getId(), 3);
    EXPECT_EQ(added->getHintAddtion(), eng::Vec2(0, 0));
    EXPECT_EQ(added->cellAt(0, 0), 3);
    EXPECT_EQ(added->getNumberAvailableCell(), 1);
    // With the last piece selected the new one becomes selected.
    tableLayer()->addNewBlock();
    EXPECT_EQ(table()->getCurrentEditBlockIndex(), 3);
    tableLayer()->setCurrentEditBlock(4);
    tableLayer()->addNewBlock();
    EXPECT_EQ(table()->getCurrentEditBlockIndex(), 5);
}

TEST_F(TableLayer, TheHintBlinksAtTheSolutionPlaceAndGoes) {
    tableLayer()->setCurrentEditBlock(1);
    tableLayer()->showHint();
    BlockCom* p = table()->getCurrentEditBlock();
    eng::Node* hint = p->getHintNode();
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->getParent(), board()->getOwner());
    // Three cells at start + hint (1, 9): (9, 3), (9, 4), (10, 3).
    ASSERT_EQ(hint->getChildrenCount(), 3u);
    std::vector<eng::Vec2> want = {cell(9, 3), cell(9, 4), cell(10, 3)};
    for (eng::Node* tile : hint->getChildren())
        EXPECT_NE(std::find(want.begin(), want.end(), tile->getPosition()), want.end());
    EXPECT_TRUE(hint->isVisible());
    // Three blinks of 0.6 s.
    seconds(1.7);
    EXPECT_TRUE(hint->isVisible());
    seconds(0.2);
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(TableLayer, LoadingLeavesNothingSelectedAndSavingWritesWhatWasLoaded) {
    EXPECT_EQ(table()->getCurrentEditBlock(), nullptr);
    EXPECT_EQ(table()->getEditBlockAction(), dragOff);
    ASSERT_EQ(table()->getBlocks().size(), 3u);
    EXPECT_EQ(table()->getBlocks()[2]->getHintAddtion(), eng::Vec2(-3, 6));

    std::unique_ptr<SPackage> before = packageOnDisk(0);
    ASSERT_TRUE(tableLayer()->saveCurrentEditLevel());
    std::unique_ptr<SPackage> after = packageOnDisk(0);
    const SLevel& a = *before->levels.at(0);
    const SLevel& b = *after->levels.at(0);
    EXPECT_EQ(b.boardMatrix, a.boardMatrix);
    ASSERT_EQ(b.blocks.size(), a.blocks.size());
    for (size_t i = 0; i < a.blocks.size(); ++i) {
        EXPECT_EQ(b.blocks[i]->id, a.blocks[i]->id);
        EXPECT_EQ(b.blocks[i]->matrix, a.blocks[i]->matrix);
        EXPECT_EQ(b.blocks[i]->hintAddtionCoordinateX, a.blocks[i]->hintAddtionCoordinateX);
        EXPECT_EQ(b.blocks[i]->hintAddtionCoordinateY, a.blocks[i]->hintAddtionCoordinateY);
    }
    // The level keeps its name and description through the save.
    EXPECT_EQ(b.name, "Corner");
    EXPECT_EQ(b.description, "Three pieces");
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{1}));
}

TEST_F(TableLayer, EditsReachTheLevelFileOnlyWhenSaved) {
    useAction(editBoardMatrix);
    stroke({{14, 9}});
    tableLayer()->setCurrentEditBlock(2);
    tableLayer()->removeCurrentEditBlock();
    EXPECT_EQ(packageOnDisk(0)->levels.at(0)->boardMatrix[14][9], 1);
    ASSERT_TRUE(tableLayer()->saveCurrentEditLevel());
    std::unique_ptr<SPackage> saved = packageOnDisk(0);
    EXPECT_EQ(saved->levels.at(0)->boardMatrix[14][9], 0);
    EXPECT_EQ(saved->levels.at(0)->blocks.size(), 2u);
    // Loading again shows the saved level.
    editorScene->loadLevel(0, 0);
    EXPECT_EQ(table()->getBlocks().size(), 2u);
    EXPECT_EQ(gridAt(14, 9), 0);
}

TEST_F(TableLayer, AMissingLevelIsShownInRedAndNeverWritten) {
    std::string before = test_support::readFile(pac(0));
    editorScene->loadLevel(0, 4);
    EXPECT_EQ(table()->getBlocks().size(), 0u);
    eng::Label* notice = coordinator()->getMessageLabel();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->getString(), "NO LEVEL 4 IN PACKAGE 0");
    EXPECT_EQ(notice->getTextColor(), eng::Color4B(255, 0, 0, 255));
    // "CONFIRM" on it writes nothing: no level 4 appears behind level 0.
    press("EDIT BOARD");
    press("EDIT BOARD MATRIX");
    press("CONFIRM");
    EXPECT_EQ(test_support::readFile(pac(0)), before);
    EXPECT_EQ(store()->getTotalLevelsOfPackage(0), 1);
    EXPECT_EQ(store()->loadLevel(0, 4), nullptr);
}

}  // namespace
}  // namespace editor_test
