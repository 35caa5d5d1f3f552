// The nine piece shapes, their turns, and the piece component's view.
#include <functional>
#include <memory>
#include <set>

#include "board/test_support.h"

namespace {

using Cells = std::set<std::pair<int, int>>;  // (row, column)

// Collects the non-zero cells, so a set comparison checks position and count together. The
// optional colour is that of the last filled cell in row order, and it keeps its old value when
// the grid is empty.
Cells cellsOf(const TableMatrix& m, int* color = nullptr) {
    Cells out;
    for (int r = 0; r < int(m.size()); ++r)
        for (int c = 0; c < int(m[r].size()); ++c)
            if (m[r][c]) {
                out.insert({r, c});
                if (color) *color = m[r][c];
            }
    return out;
}

// Builds the shape at offset (0, 0) in colour 4 and frees the grid again. A null grid becomes an
// empty set, and a turn count of -1 asks for a random turn.
Cells shape(int type, int turns) {
    std::unique_ptr<TableMatrix> m(BlockCom::createTableMatrixForBlock(type, 4, 0, 0, turns));
    return m ? cellsOf(*m) : Cells{};
}

TEST(PieceShapesTest, UnturnedShapesStartAtTheBottomLeft) {
    EXPECT_EQ(shape(BLOCK_SINGLE, 0), (Cells{{0, 0}}));
    EXPECT_EQ(shape(BLOCK_BAR_2, 0), (Cells{{0, 0}, {0, 1}}));
    EXPECT_EQ(shape(BLOCK_BAR_4, 0), (Cells{{0, 0}, {0, 1}, {0, 2}, {0, 3}}));
    EXPECT_EQ(shape(BLOCK_BAR_5, 0), (Cells{{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}));
    // Row 0 is the bottom row, so this corner has its bend at the upper left: one cell below the
    // bend and one to its right.
    EXPECT_EQ(shape(BLOCK_CORNER_3, 0), (Cells{{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_EQ(shape(BLOCK_CORNER_5, 0), (Cells{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(shape(BLOCK_SQUARE_2, 0), (Cells{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(shape(BLOCK_SQUARE_3, 0).size(), 9u);
}

// Any turn count from 1 to 3 gives the same upright bar. Two turns do not lay it flat again, which
// is what makes upright bars more common under random turns.
TEST(PieceShapesTest, BarsTurnUprightOnceAndStayThere) {
    EXPECT_EQ(shape(BLOCK_BAR_3, 0), (Cells{{0, 0}, {0, 1}, {0, 2}}));
    for (int t : {1, 2, 3}) EXPECT_EQ(shape(BLOCK_BAR_3, t), (Cells{{0, 0}, {1, 0}, {2, 0}})) << t;
}

// With rows counted upwards, one clockwise turn in a box of n cells takes (row, column) to (n - 1
// - column, row). For the three-cell corner, n is 2 and (0, 0) goes to (1, 0), (1, 0) to (1, 1)
// and (1, 1) to (0, 1). Turns repeat after four, so 7 equals 3.
TEST(PieceShapesTest, CornersTakeFourOrientationsClockwise) {
    EXPECT_EQ(shape(BLOCK_CORNER_3, 1), (Cells{{0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(shape(BLOCK_CORNER_5, 1), (Cells{{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}}));
    EXPECT_EQ(shape(BLOCK_CORNER_5, 2), (Cells{{0, 0}, {0, 1}, {0, 2}, {1, 2}, {2, 2}}));
    EXPECT_EQ(shape(BLOCK_CORNER_5, 3), (Cells{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}}));
    EXPECT_EQ(shape(BLOCK_CORNER_3, 7), shape(BLOCK_CORNER_3, 3));
}

TEST(PieceShapesTest, SymmetricShapesNeverTurnAndUnknownShapesGiveNothing) {
    for (int t : {0, 1, 2, 3, 9}) {
        EXPECT_EQ(shape(BLOCK_SQUARE_3, t), shape(BLOCK_SQUARE_3, 0));
        EXPECT_EQ(shape(BLOCK_SINGLE, t), shape(BLOCK_SINGLE, 0));
    }
    // Codes just outside the known shapes give null. The factory is called directly here because
    // shape() would hide the null behind an empty set.
    EXPECT_EQ(BlockCom::createTableMatrixForBlock(1, 2, 0, 0, 0), nullptr);
    EXPECT_EQ(BlockCom::createTableMatrixForBlock(11, 2, 0, 0, 0), nullptr);
}

// Four equally likely turns leave a bar flat in one case and upright in three, and give each
// corner orientation a quarter. Over 4000 draws the standard error is about 0.007, so a tolerance
// of 0.03 leaves room for chance, and the fixed seed makes the draws repeatable.
TEST(PieceShapesTest, RandomTurnsMakeBarsUprightThreeTimesInFour) {
    eng::setRandomSeed(7);
    const int n = 4000;
    int upright = 0;
    std::map<Cells, int> corners;
    for (int i = 0; i < n; ++i) {
        // A flat bar stays in row 0, so cell (1, 0) is filled just when the bar is upright.
        upright += shape(BLOCK_BAR_4, -1).count({1, 0});
        corners[shape(BLOCK_CORNER_3, -1)]++;
    }
    EXPECT_NEAR(double(upright) / n, 0.75, 0.03);
    ASSERT_EQ(corners.size(), 4u);
    for (auto& [cells, count] : corners) EXPECT_NEAR(double(count) / n, 0.25, 0.03);
}

TEST(PieceShapesTest, OffsetPlacesTheShapeAndClipsAtTheGridEdge) {
    // Five cells from column 7 would reach column 11. Columns 10 and 11 lie off the grid and are
    // dropped without failing the call.
    std::unique_ptr<TableMatrix> m(BlockCom::createTableMatrixForBlock(BLOCK_BAR_5, 2, 18, 7, 0));
    int color = 0;
    EXPECT_EQ(cellsOf(*m, &color), (Cells{{18, 7}, {18, 8}, {18, 9}}));
    EXPECT_EQ(color, 2);
}

class PieceViewTest : public testsupport::TableTest {};

TEST_F(PieceViewTest, ScoreCountsTilesAndColourIsTheLeftPointsValue) {
    EXPECT_EQ(setTrayShape(0, BLOCK_BAR_5, 2)->getBlockScore(), 5);
    EXPECT_EQ(setTrayShape(1, BLOCK_SQUARE_3, 2)->getBlockScore(), 9);
    // After one turn the cell at (0, 0) is empty, so a colour read from the grid's first cell
    // would be wrong. The leftmost filled cell has the colour in each orientation.
    for (int t = 0; t < 4; ++t) {
        BlockCom* p = setTrayShape(2, BLOCK_CORNER_5, 6, t);
        EXPECT_EQ(p->getRepresentCellType(), 6);
        EXPECT_EQ(p->getNumberAvailableCell(), 5);
    }
}

TEST_F(PieceViewTest, TilesStandOnTheirTableCellsAtScaleOneFromTheOrigin) {
    BlockCom* p = setTrayShape(0, BLOCK_CORNER_3, 4);
    eng::Node* node = p->getOwner();
    // With the node at the origin and the tray's smaller scale undone, the piece's own cells
    // coincide with the table's cells of the same row and column. The corner spans rows 0 to 1 and
    // columns 0 to 1, so its middle is (0.5, 0.5).
    node->setPosition(eng::Vec2::ZERO);
    p->getRenderer()->setScale(1.0f);
    // The renderer sits on the middle of the piece's box.
    EXPECT_EQ(p->getRenderer()->getPosition(), p->calculateNodePosition(0.5f, 0.5f));
    // Keys are (column, row) while calculateNodePosition takes the row first, hence the swap
    // below. A key can be present with a null tile.
    for (auto& [pt, tile] : p->getCells()) {
        if (!tile) continue;
        eng::Node* t = tile->getOwner();
        eng::Vec2 world = t->getParent()->convertToWorldSpace(t->getPosition());
        EXPECT_TRUE(world.fuzzyEquals(p->calculateNodePosition(pt.y, pt.x), 1e-3f)) << pt.x << "," << pt.y;
    }
    EXPECT_EQ(p->getRenderer()->getChildrenCount(), 3u);
}

TEST_F(PieceViewTest, RebuildingTheViewLeavesOneTilePerCellAndClearsTheHintOnlyFlag) {
    BlockCom* p = setTrayShape(0, BLOCK_SQUARE_2, 3);
    p->setIsOnlyAvailableInHintAddition(true);
    // Rebuilding twice would leave eight children if the old tiles were kept. It also clears the
    // hint-only flag, so a caller has to set that flag after the rebuild.
    p->reloadBlocksUIAndCalculateBlockScore();
    p->reloadBlocksUIAndCalculateBlockScore();
    EXPECT_EQ(p->getRenderer()->getChildrenCount(), 4u);
    EXPECT_EQ(p->getShadowRender()->getChildrenCount(), 4u);
    EXPECT_EQ(p->getBlockScore(), 4);
    EXPECT_FALSE(p->getIsOnlyAvailableInHintAddition());
    EXPECT_EQ(p->getShadowRender()->getOpacity(), 150);
    EXPECT_FALSE(p->getShadowRender()->isVisible());
}

TEST_F(PieceViewTest, PreviewStandsOnTheCellsOfTheDropOffset) {
    BlockCom* p = setTrayShape(0, BLOCK_BAR_2, 3);
    p->showShadowRenderAtPos(7, 3);
    eng::Node* shadow = p->getShadowRender();
    EXPECT_TRUE(shadow->isVisible());
    std::set<std::pair<float, float>> got,
        want{{p->calculateNodePosition(7, 3).x, p->calculateNodePosition(7, 3).y},
             {p->calculateNodePosition(7, 4).x, p->calculateNodePosition(7, 4).y}};
    for (eng::Node* copy : shadow->getChildren()) {
        eng::Vec2 w = shadow->convertToWorldSpace(copy->getPosition());
        // The set compares floats exactly, so the converted positions are rounded before they are
        // matched with the cell centres.
        got.insert({std::round(w.x), std::round(w.y)});
    }
    EXPECT_EQ(got, want);
    p->hideShadow();
    EXPECT_FALSE(shadow->isVisible());
}

TEST_F(PieceViewTest, HintBlinksThenStaysAtOpacity120OrHides) {
    BlockCom* p = setTrayShape(0, BLOCK_BAR_3, 5);
    // The hint is (column, row), here row 9, column 2. It is set before createHint so that the
    // copies are built on those cells.
    p->setHintAddtion(eng::Vec2(2, 9));
    p->createHint(layer);
    ASSERT_TRUE(p->getHintNode());
    EXPECT_EQ(p->getHintNode()->getChildrenCount(), 3u);
    EXPECT_EQ(p->getHintNode()->getChildren()[0]->getPosition(), p->calculateNodePosition(9, 2));
    p->showHint(true);
    // The wait outlasts the blinking, so the checks see the final state: visible at 120 for true,
    // hidden for false.
    stepSeconds(1.85);
    EXPECT_TRUE(p->getHintNode()->isVisible());
    EXPECT_EQ(p->getHintNode()->getOpacity(), 120);
    p->showHint(false);
    stepSeconds(1.85);
    EXPECT_FALSE(p->getHintNode()->isVisible());
}

TEST_F(PieceViewTest, DimmingSetsTheTileOpacity) {
    BlockCom* p = setTrayShape(0, BLOCK_BAR_3, 5);
    p->blurRenderer(true);
    EXPECT_EQ(p->getRenderer()->getOpacity(), 100);
    p->blurRenderer(false);
    EXPECT_EQ(p->getRenderer()->getOpacity(), 255);
}

}  // namespace

// A damaged tray slot or level file may hold piece values past the tile
// colours: the piece drops those cells wherever it takes its grid, so no
// stray value is placed on the board.
TEST_F(PieceViewTest, CellsThatNameNoColourAreDroppedWhereThePieceTakesItsGrid) {
    // Makes a four-cell bar holding 15, 3, -1 and 9, of which only the 3 at column 1 is a tile
    // colour.
    auto damaged = [] {
        TableMatrix* m = BlockCom::createTableMatrixForBlock(BLOCK_BAR_4, 3, 0, 0, 0);
        (*m)[0][0] = 15;
        (*m)[0][2] = -1;
        (*m)[0][3] = 9;
        return m;
    };
    struct Case {
        const char* how;
        std::function<BlockCom*()> make;
    };
    // A grid reaches a piece either when the piece is created or when an existing slot is given a
    // new one, and both ways have to filter it.
    const Case cases[] = {
        {"created", [&] {
             BlockCom* p = table->addBlock(damaged());
             p->reloadBlocksUIAndCalculateBlockScore();
             return p;
         }},
        {"changed", [&] { return setTray(0, damaged()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        BlockCom* p = c.make();
        EXPECT_EQ(cellsOf(*p->getTableMatrix()), (Cells{{0, 1}}));
        EXPECT_EQ(p->getBlockScore(), 1);
        EXPECT_EQ(p->getRepresentCellType(), 3);
    }
    BlockCom* p = setTrayShape(1, BLOCK_SINGLE, 8);
    // The value 11 is past the colours, so the call changes nothing. The same call with 1 then
    // fills the cell, which shows that the value was refused and not the position.
    p->addOrRemoveCell(0, 1, 11);
    EXPECT_EQ(cellsOf(*p->getTableMatrix()), (Cells{{0, 0}}));
    p->addOrRemoveCell(0, 1, 1);
    EXPECT_EQ(cellsOf(*p->getTableMatrix()), (Cells{{0, 0}, {0, 1}}));
}
