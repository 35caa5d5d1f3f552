// Base of every component that owns a table-space grid (piece, board, table):
// owns the grid, knows the cell size and the screen centre, keeps the bounding
// box of the grid's non-zero cells and converts between cells and screen
// positions. Table space is 19 x 10 cells of 56 points centred on the screen.
#pragma once

#include "board/BoardTypes.h"
#include "board/TableMatrix.h"
#include "engine/core/component.h"

class GridCom : public eng::Component {
public:
    static constexpr const char* COMPONENT_NAME = "GridCom";

    GridCom();
    ~GridCom() override;

    using eng::Component::init;

    virtual void calculateCellSizeAndCenterPos();
    virtual eng::Vec2 getLeftCoordinate() const { return leftCoordinate; }
    virtual void setLeftCoordinate(const eng::Vec2& p) { leftCoordinate = p; }
    virtual eng::Vec2 getRightCoordinate() const { return rightCoordinate; }
    virtual void setRightCoordinate(const eng::Vec2& p) { rightCoordinate = p; }
    virtual eng::Vec2 getTopCoordinate() const { return topCoordinate; }
    virtual void setTopCoordinate(const eng::Vec2& p) { topCoordinate = p; }
    virtual eng::Vec2 getBotCoordinate() const { return botCoordinate; }
    virtual void setBotCoordinate(const eng::Vec2& p) { botCoordinate = p; }
    // Takes the grid (also on failure), then sets cell size, centre and box.
    virtual bool init(TableMatrix* matrix);
    virtual void calculateLimitCordinates();

    // Screen centre of the cell (row first); fractions give box middles.
    eng::Vec2 calculateNodePosition(float row, float col) const;
    // Nearest cell (x column, y row) to a screen position; exact halves go
    // away from zero; not clamped to the grid.
    eng::Vec2 calculateCoordinateBaseOnPos(const eng::Vec2& p) const;

    TableMatrix* getTableMatrix() const { return tableMatrix; }
    const eng::Size& getCellSize() const { return cellSize; }
    const eng::Vec2& getCenterPos() const { return centerPos; }
    // Puts the grid in another table space: the board and pieces of a table
    // share its centre, wherever the visible area is when they are made.
    void setCenterPos(const eng::Vec2& p) { centerPos = p; }
    int getRowCount() const { return tableMatrix ? int(tableMatrix->size()) : 0; }
    int getColCount() const {
        return tableMatrix && !tableMatrix->empty() ? int((*tableMatrix)[0].size()) : 0;
    }
    // The cell value, or 0 outside the grid.
    int16_t cellAt(int row, int col) const;

protected:
    // Sets every cell of the grid outside [lo, hi] to the replacement (a
    // damaged save or level file must not reach the board as a stray value).
    static void replaceCellsOutside(TableMatrix* matrix, int16_t lo, int16_t hi, int16_t replacement);
    // Replaces (and frees) the owned grid.
    void adoptMatrix(TableMatrix* matrix);

    TableMatrix* tableMatrix = nullptr;
    eng::Size cellSize;
    eng::Vec2 centerPos;
    eng::Vec2 leftCoordinate, rightCoordinate, topCoordinate, botCoordinate;
};
