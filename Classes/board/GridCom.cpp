/*
 * Holds one grid of cell values and converts between its cells and screen positions. init takes
 * the grid first, then reads the cell size and screen centre that both conversions need, then
 * finds the box of the non-zero cells. The box does not follow later changes of cell values until
 * calculateLimitCordinates runs again.
 */
#include "board/GridCom.h"

#include <cmath>

#include "engine/core/director.h"
#include "services/Util.h"

GridCom::GridCom() {
    setName(COMPONENT_NAME);
}

GridCom::~GridCom() {
    delete tableMatrix;
}

void GridCom::adoptMatrix(TableMatrix* matrix) {
    // Passing the grid already held must not free it.
    if (matrix == tableMatrix) return;
    delete tableMatrix;
    tableMatrix = matrix;
}

void GridCom::replaceCellsOutside(TableMatrix* matrix, int16_t lo, int16_t hi, int16_t replacement) {
    if (!matrix) return;
    for (auto& row : *matrix)
        for (auto& v : row)
            if (v < lo || v > hi) v = replacement;
}

bool GridCom::init(TableMatrix* matrix) {
    // Taken before the base init, so that after a failure the destructor still frees the grid.
    adoptMatrix(matrix);
    if (!eng::Component::init()) return false;
    calculateCellSizeAndCenterPos();
    calculateLimitCordinates();
    return true;
}

void GridCom::calculateCellSizeAndCenterPos() {
    auto* d = eng::Director::getInstance();
    eng::Size vs = d->getVisibleSize();
    centerPos = d->getVisibleOrigin() + eng::Vec2(vs.width / 2, vs.height / 2);
    cellSize = Util::getCellSize();
}

void GridCom::calculateLimitCordinates() {
    if (!tableMatrix) return;
    bool found = false;
    for (size_t r = 0; r < tableMatrix->size(); ++r) {
        const auto& row = (*tableMatrix)[r];
        for (size_t c = 0; c < row.size(); ++c) {
            if (row[c] == 0) continue;
            eng::Vec2 p{float(c), float(r)};
            if (!found) {
                // Rows are scanned upwards, so the first non-zero cell already has the lowest row
                // and botCoordinate needs no later update. A grid of zeros leaves the four points
                // as they were.
                leftCoordinate = rightCoordinate = topCoordinate = botCoordinate = p;
                found = true;
                continue;
            }
            if (p.x < leftCoordinate.x) leftCoordinate = p;
            if (p.x > rightCoordinate.x) rightCoordinate = p;
            if (p.y > topCoordinate.y) topCoordinate = p;
        }
    }
}

eng::Vec2 GridCom::calculateNodePosition(float row, float col) const {
    int nRows = getRowCount();
    int nCols = getColCount();
    // The half count is a whole number: of 10 columns 56 wide, column 4 is centred 28 left of
    // centerPos and column 5 is 28 right of it.
    float x = centerPos.x + (col - float(nCols / 2) + 0.5f) * cellSize.width;
    float y = centerPos.y + (row - float(nRows / 2) + 0.5f) * cellSize.height;
    return eng::Vec2(x, y);
}

eng::Vec2 GridCom::calculateCoordinateBaseOnPos(const eng::Vec2& p) const {
    // Measured from the centre of cell (0, 0): 84 points to its right is 1.5 cells and gives
    // column 2.
    eng::Vec2 q = calculateNodePosition(0, 0);
    if (cellSize.width == 0 || cellSize.height == 0) return eng::Vec2();
    // std::round takes exact halves away from zero.
    double col = std::round((double(p.x) - q.x) / cellSize.width);
    double row = std::round((double(p.y) - q.y) / cellSize.height);
    return eng::Vec2(float(col), float(row));
}

int16_t GridCom::cellAt(int row, int col) const {
    if (!tableMatrix || row < 0 || row >= int(tableMatrix->size())) return 0;
    const auto& r = (*tableMatrix)[row];
    if (col < 0 || col >= int(r.size())) return 0;
    return r[col];
}
