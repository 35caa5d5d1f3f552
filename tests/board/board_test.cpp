// The board component: drawn background, tiles of a loaded board, taking over
// and removing tiles, the clear preview's recolouring, damaged values.
#include <cmath>
#include <functional>

#include "board/test_support.h"

namespace {

using testsupport::TableTest;

// Checks the board through three views of it: the nodes it draws, the matrix of cell values and
// the map of tiles. The matrix is read as [row][column], while the tile map is keyed by
// Vec2(column, row). A matrix value of 0 is no playable cell, 1 an empty one, and a tile is stored
// as its colour plus one, with a picture numbered one below the colour: colour 2 gives value 3 and
// tile_1.png. Tests use the fixture's default board or load a matrix through addBoard, then step
// time where an animation has to run.
struct DrawCounts {
    int plates = 0, strips = 0, corners = 0, innerCorners = 0;
};

// Plates and strips are sprites directly under the board node; corners are looked for one level
// deeper, in the children that are not sprites themselves.
DrawCounts countDrawing(BoardCom* b) {
    DrawCounts n;
    for (eng::Node* child : b->getBoardNode()->getChildren()) {
        auto* s = dynamic_cast<eng::Sprite*>(child);
        if (s && s->getFrameName() == "tile_board.png") ++n.plates;
        if (s && s->getFrameName() == "board_body.png") ++n.strips;
        if (!s) {
            for (eng::Node* c : child->getChildren()) {
                auto* cs = dynamic_cast<eng::Sprite*>(c);
                if (cs && cs->getFrameName() == "board_coner.png") ++n.corners;
                if (cs && cs->getFrameName() == "board_coner_in.png") ++n.innerCorners;
            }
        }
    }
    return n;
}

// Every node below the root, and whether any child slot holds null.
bool anyNullChild(eng::Node* n) {
    for (eng::Node* c : n->getChildren())
        if (!c || anyNullChild(c)) return true;
    return false;
}

// Counts tile nodes and not filled matrix cells, so two tiles stacked on one cell count as two.
int countTiles(eng::Node* boardNode) {
    int n = 0;
    for (eng::Node* c : boardNode->getChildren()) n += c->getComponent<CellCom>() != nullptr;
    return n;
}

class BoardTest : public TableTest {};

TEST_F(BoardTest, DefaultBoardDrawsPlatesStripsAndFourOuterCorners) {
    DrawCounts n = countDrawing(board);
    EXPECT_EQ(n.plates, 100);
    EXPECT_EQ(n.strips, 40);
    EXPECT_EQ(n.corners, 4);
    EXPECT_EQ(n.innerCorners, 0);
    EXPECT_EQ(board->getBoardNode()->getLocalZOrder(), 1);
}

TEST_F(BoardTest, LShapedBoardGetsAnInnerCornerAtItsMissingCell) {
    TableMatrix* m = TableMatrix::createFilled();
    // A three by three square less its cell (7,4): 8 plates, five outer corners and one inner
    // corner in the notch.
    for (int r = 5; r < 8; ++r)
        for (int c = 2; c < 5; ++c) (*m)[r][c] = 1;
    (*m)[7][4] = 0;
    BoardCom* b = table->addBoard(m);
    DrawCounts n = countDrawing(b);
    EXPECT_EQ(n.plates, 8);
    EXPECT_EQ(n.innerCorners, 1);
    EXPECT_EQ(n.corners, 5);
    // The step (-1,-1) points from the missing cell into the L at (6,3); (1,1) points away from it
    // to (8,5).
    EXPECT_TRUE(b->haveCorner(7, 4, -1, -1));
    EXPECT_FALSE(b->haveCorner(7, 4, 1, 1));
}

TEST_F(BoardTest, CellsOutsideTheGridHoldNoTile) {
    for (auto [r, c] : std::vector<std::pair<int, int>>{{-1, 0}, {0, 10}, {19, 0}, {5, -1}})
        EXPECT_FALSE(board->existCellAt(r, c)) << r << "," << c;
}

TEST_F(BoardTest, AddingATileToAnOccupiedOrVoidCellChangesNothing) {
    fill({{5, 0}}, 4);
    ASSERT_TRUE(board->existCellAt(5, 0));
    auto extra = eng::Node::create();
    auto tile = CellCom::create(6);
    extra->addComponent(tile);
    // The tile's node gets a parent first, so that the refused add can be seen to take it out of
    // the layer.
    layer->addChild(extra);
    board->addCellAt(tile, 5, 0);
    EXPECT_EQ((*board->getTableMatrix())[5][0], 5);
    EXPECT_EQ(extra->getParent(), nullptr);
    board->addCellAt(tile, 2, 0);
    EXPECT_FALSE(board->existCellAt(2, 0));
    EXPECT_EQ((*board->getTableMatrix())[2][0], 0);
}

TEST_F(BoardTest, TakenOverTileStandsOnItsCellAndShrinksToFiftyFourPoints) {
    fill({{9, 4}}, 2);
    CellCom* tile = board->getCells().at(eng::Vec2(4, 9));
    eng::Node* node = tile->getOwner();
    EXPECT_EQ(node->getPosition(), board->calculateNodePosition(9, 4));
    EXPECT_EQ((*board->getTableMatrix())[9][4], 3);
    stepSeconds(0.12);
    EXPECT_NEAR(node->getScale(), 54.f / 56.f, 1e-4);
}

TEST_F(BoardTest, RemovedTileLeavesTheGridAtOnceAndItsNodeAfterTheAnimation) {
    fill({{6, 6}});
    // Lets the take-over shrink finish, so a change of scale or rotation later comes from the
    // removal.
    stepSeconds(0.2);
    eng::Node* node = board->getCells().at(eng::Vec2(6, 6))->getOwner();
    // Keeps the node alive after the board lets go of it, since it is still read at the end.
    eng::RefPtr<eng::Node> watch = node;
    // The last argument is a delay: at 0.25 s nothing moves, at 0.65 s the tile has turned, and by
    // 1.0 s its node is gone.
    board->removeCellAt(6, 6, true, 0.3f);
    EXPECT_FALSE(board->existCellAt(6, 6));
    EXPECT_EQ((*board->getTableMatrix())[6][6], 1);
    stepSeconds(0.25);
    EXPECT_NEAR(watch->getScale(), 54.f / 56.f, 1e-4);  // still waiting
    EXPECT_EQ(watch->getRotation(), 0.f);
    stepSeconds(0.4);
    EXPECT_GT(watch->getRotation(), 0.f);
    EXPECT_TRUE(watch->getParent());
    stepSeconds(0.35);
    EXPECT_EQ(watch->getParent(), nullptr);
}

TEST_F(BoardTest, VoidBoardUntilTheFirstTile) {
    EXPECT_TRUE(board->isVoidBoard());
    fill({{10, 3}});
    EXPECT_FALSE(board->isVoidBoard());
}

TEST_F(BoardTest, RecolouredTileKeepsThePreviewColourUntilRestored) {
    fill({{5, 0}}, 2);
    CellCom* tile = board->getCells().at(eng::Vec2(0, 5));
    board->highlightCellsClear({eng::Vec2(0, 5)}, 6);
    EXPECT_TRUE(tile->getIsWrongSpr());
    EXPECT_EQ(tile->getTileSprite()->getFrameName(), "tile_5.png");
    // A tile that is already recoloured is left alone, so colour 7 does not bring tile_6.png.
    board->highlightCellsClear({eng::Vec2(0, 5)}, 7);
    EXPECT_EQ(tile->getTileSprite()->getFrameName(), "tile_5.png");
    board->removeHighlightClearRowsCols();
    EXPECT_FALSE(tile->getIsWrongSpr());
    EXPECT_EQ(tile->getTileSprite()->getFrameName(), "tile_1.png");
    EXPECT_EQ((*board->getTableMatrix())[5][0], 3);
}

TEST_F(BoardTest, LoadedBoardShowsItsTilesWhenItEntersTheScene) {
    TableMatrix* m = BoardCom::createBoardMatrixForDefaultBoard();
    (*m)[5][0] = 3;
    (*m)[14][9] = 9;
    BoardCom* b = table->addBoard(m);
    eng::Node* node = b->getOwner();
    EXPECT_EQ(countTiles(node), 2);
    EXPECT_TRUE(b->existCellAt(14, 9));
    CellCom* t = b->getCells().at(eng::Vec2(9, 14));
    EXPECT_EQ(t->getCellColorType(), 8);
    EXPECT_EQ(t->getTileSprite()->getFrameName(), "tile_7.png");
    // No time was stepped: a loaded tile has its final scale at once, unlike one taken over.
    EXPECT_NEAR(t->getOwner()->getScale(), 54.f / 56.f, 1e-5);
}

// A board node that leaves and re-enters the scene keeps one tile per cell.
TEST_F(BoardTest, EnteringTheSceneTwiceDoesNotStackTiles) {
    TableMatrix* m = BoardCom::createBoardMatrixForDefaultBoard();
    (*m)[7][7] = 4;
    BoardCom* b = table->addBoard(m);
    eng::RefPtr<eng::Node> node = b->getOwner();
    eng::Node* parent = node->getParent();
    node->removeFromParentAndCleanup(false);
    parent->addChild(node, 0);
    EXPECT_EQ(countTiles(node), 1);
    // With no effect and no delay the tile goes at once; a stacked second one would still be
    // counted.
    b->removeCellAt(7, 7, false, 0);
    EXPECT_EQ(countTiles(node), 0);
    EXPECT_TRUE(b->isVoidBoard());
}

// A damaged save may hold board values past the tile colours: those cells
// count as empty playable cells.
TEST_F(BoardTest, ValuesBeyondTheTileColoursAreEmptyCells) {
    TableMatrix* m = BoardCom::createBoardMatrixForDefaultBoard();
    (*m)[5][0] = 12;
    (*m)[5][1] = 15;
    (*m)[6][0] = -3;
    BoardCom* b = table->addBoard(m);
    EXPECT_FALSE(b->existCellAt(5, 0));
    EXPECT_EQ((*b->getTableMatrix())[5][0], 1);
    EXPECT_EQ((*b->getTableMatrix())[5][1], 1);
    EXPECT_EQ((*b->getTableMatrix())[6][0], 1);
    EXPECT_EQ(countTiles(b->getOwner()), 0);
    // The drop check sees the corrected values, so a piece fits where the damaged one was.
    BlockCom* p = setTrayShape(0, BLOCK_BAR_2, 2);
    EXPECT_TRUE(table->checkDropBlockAvailable(p, 5, 0));
}

// Without the tile pictures nothing may add an empty child or a broken scale.
TEST_F(BoardTest, MissingPicturesLeaveNoNullChildAndAFiniteTileScale) {
    // The frames must go before addBoard, which builds the sprites.
    testsupport::removeAllFrames();
    TableMatrix* m = BoardCom::createBoardMatrixForDefaultBoard();
    (*m)[5][0] = 3;
    BoardCom* b = table->addBoard(m);
    BlockCom* p = setTrayShape(0, BLOCK_SQUARE_2, 3);
    p->createHint(layer);
    dragTo(0, 3, 8);
    EXPECT_FALSE(anyNullChild(scene));
    EXPECT_EQ(b->getBoardNode()->getChildrenCount(), 0u);
    // The tile exists for the rules without a sprite; a scale worked out from a missing picture's
    // zero width would not be finite.
    CellCom* t = b->getCells().at(eng::Vec2(0, 5));
    EXPECT_EQ(t->getTileSprite(), nullptr);
    EXPECT_TRUE(std::isfinite(t->getOwner()->getScale()));
    EXPECT_TRUE(b->existCellAt(8, 3));
    stepSeconds(0.2);
    EXPECT_TRUE(std::isfinite(b->getCells().at(eng::Vec2(3, 8))->getOwner()->getScale()));
}

}  // namespace
