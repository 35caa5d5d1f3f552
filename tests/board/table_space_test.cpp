// Table space: cell centres, nearest cells and the bounding boxes of grids.
#include "board/test_support.h"

namespace {

using testsupport::EngineTest;

class TableSpaceTest : public EngineTest {
protected:
    // The check is EXPECT because gtest's ASSERT macros need a function that returns void.
    eng::RefPtr<GridCom> grid(TableMatrix* m) {
        auto g = eng::RefPtr<GridCom>::adopt(new GridCom());
        EXPECT_TRUE(g->init(m));
        return g;
    }
};

// The expected centres fit (index - size / 2 + 0.5) * 56 with the size halved to a whole number:
// row 0 gives (0 - 9 + 0.5) * 56 = -476 and column 0 gives (0 - 5 + 0.5) * 56 = -252. The screen's
// middle is therefore at row 8.5, not row 9.
TEST_F(TableSpaceTest, CellCentresSpanTheScreenAroundItsMiddle) {
    auto g = grid(TableMatrix::createFilled());
    eng::Vec2 c = g->getCenterPos();
    EXPECT_EQ(c, eng::Vec2(320, 568));
    EXPECT_EQ(g->getCellSize(), eng::Size(56, 56));
    EXPECT_EQ(g->calculateNodePosition(0, 0), c + eng::Vec2(-252, -476));
    EXPECT_EQ(g->calculateNodePosition(18, 9), c + eng::Vec2(252, 532));
    EXPECT_EQ(g->calculateNodePosition(8.5f, 4.5f), c);
}

TEST_F(TableSpaceTest, NearestCellTakesExactHalvesAwayFromZero) {
    auto g = grid(TableMatrix::createFilled());
    eng::Vec2 origin = g->calculateNodePosition(0, 0);
    // Half a cell is 28 units. An offset of -28 is -0.5 cells and must give -1, where floor(x +
    // 0.5) would give 0. Results are not clamped: twelve cells to the right gives column 12 of a
    // ten-column grid.
    struct Case {
        eng::Vec2 delta, cell;  // cell is (column, row)
    } cases[] = {
        {{28, 0}, {1, 0}},   {{-28, 0}, {-1, 0}}, {{27.9f, 0}, {0, 0}}, {{0, 28}, {0, 1}},
        {{0, -28}, {0, -1}}, {{84, 84}, {2, 2}},  {{-84, 0}, {-2, 0}},  {{56 * 12, 0}, {12, 0}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(g->calculateCoordinateBaseOnPos(origin + k.delta), k.cell) << k.delta.x << "," << k.delta.y;
}

TEST_F(TableSpaceTest, ClassicBoardBoxAndMiddle) {
    auto g = grid(BoardCom::createBoardMatrixForDefaultBoard());
    EXPECT_EQ(g->getLeftCoordinate(), eng::Vec2(0, 5));
    EXPECT_EQ(g->getRightCoordinate(), eng::Vec2(9, 5));
    EXPECT_EQ(g->getTopCoordinate(), eng::Vec2(0, 14));
    EXPECT_EQ(g->getBotCoordinate(), eng::Vec2(0, 5));
    // The board fills rows 5 to 14, so its middle row is 9.5, one cell of 56 above the table's
    // middle.
    EXPECT_EQ(g->calculateNodePosition(9.5f, 4.5f), g->getCenterPos() + eng::Vec2(0, 56));
}

TEST_F(TableSpaceTest, BoxPointsAreTheLowestOrLeftmostCellsOfTheirSide) {
    TableMatrix* m = TableMatrix::createFilled();
    (*m)[0][0] = 1;
    (*m)[1][0] = 1;
    (*m)[1][1] = 1;
    auto g = grid(m);
    EXPECT_EQ(g->getLeftCoordinate(), eng::Vec2(0, 0));
    // Points are (column, row). Column 1 is filled only at row 1, so the right point is (1, 1),
    // although the box itself starts at row 0.
    EXPECT_EQ(g->getRightCoordinate(), eng::Vec2(1, 1));
    EXPECT_EQ(g->getTopCoordinate(), eng::Vec2(0, 1));
    EXPECT_EQ(g->getBotCoordinate(), eng::Vec2(0, 0));

    // A diagonal: the right point is the lowest cell of the rightmost column.
    TableMatrix* d = TableMatrix::createFilled();
    (*d)[2][3] = 1;
    (*d)[4][1] = 1;
    (*d)[4][6] = 1;
    (*d)[7][6] = 1;
    auto h = grid(d);
    EXPECT_EQ(h->getLeftCoordinate(), eng::Vec2(1, 4));
    EXPECT_EQ(h->getRightCoordinate(), eng::Vec2(6, 4));
    EXPECT_EQ(h->getTopCoordinate(), eng::Vec2(6, 7));
    EXPECT_EQ(h->getBotCoordinate(), eng::Vec2(3, 2));
}

// An empty grid gives the same four points as one holding only cell (0, 0), so the box cannot tell
// them apart.
TEST_F(TableSpaceTest, EmptyGridKeepsTheBoxAtTheOrigin) {
    auto g = grid(TableMatrix::createFilled());
    for (auto p :
         {g->getLeftCoordinate(), g->getRightCoordinate(), g->getTopCoordinate(), g->getBotCoordinate()})
        EXPECT_EQ(p, eng::Vec2(0, 0));
    // With no rows or columns there is nothing to halve, and cell (0, 0) lies half a cell from the
    // middle on both axes.
    auto none = grid(new TableMatrix());
    EXPECT_EQ(none->calculateNodePosition(0, 0), none->getCenterPos() + eng::Vec2(28, 28));
}

}  // namespace
