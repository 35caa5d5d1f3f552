// The board: its grid says which cells exist (0 void, 1 empty, n >= 2 a tile
// of colour n - 1); it draws the background following the board's outline,
// shows the tiles of a loaded board, takes over the tiles of placed pieces,
// removes tiles with an animation when runs clear and recolours tiles for the
// clear preview.
#pragma once

#include <map>
#include <vector>

#include "board/CellCom.h"
#include "board/GridCom.h"
#include "engine/core/node.h"

class BoardCom : public GridCom {
public:
    static constexpr const char* COMPONENT_NAME = "BoardCom";
    // Highest board value that names a tile (colour 8).
    static constexpr int kMaxTileValue = kMaxTileColor + 1;

    static eng::RefPtr<BoardCom> create(TableMatrix* matrix);
    // Rows 5 to 14, all ten columns, set to 1: the classic 10 x 10 board.
    static TableMatrix* createBoardMatrixForDefaultBoard();

    BoardCom();
    // Values that name no tile colour (a damaged save or level file) are
    // taken as empty cells.
    bool init(TableMatrix* matrix) override;

    void drawBoard(bool unused = true);
    void drawSolid();
    bool haveCorner(int row, int col, int rowStep, int colStep) const;
    // Shows a tile on every occupied cell that has none yet.
    void loadCells();
    bool existCellAt(int row, int col) const;
    void addCellAt(CellCom* tile, int row, int col);
    void removeCellAt(int row, int col, bool animated, float delay);
    void highlightCellsClear(const std::vector<eng::Vec2>& points, CellColorType color);
    void removeHighlightClearRowsCols();
    bool isVoidBoard() const;

    void onEnter() override;

    // A cell that exists and holds no tile.
    bool isFreeCell(int row, int col) const { return cellAt(row, col) == 1; }
    bool isVoidCell(int row, int col) const { return cellAt(row, col) == 0; }
    eng::Node* getBoardNode() const { return boardNode; }
    using CellMap = std::map<eng::Vec2, CellCom*, PointLess>;
    const CellMap& getCells() const { return cells; }
    // Board-space scale of a tile node (54 points on a 56-point cell).
    float tileScale() const;

private:
    eng::RefPtr<eng::Node> boardNode;
    CellMap cells;
    mutable float tileScale_ = 0;
};
