/*
 * Draws the board and keeps its grid, tile map and tile nodes in step. Grid values lie one above
 * tile colours, because 1 stands for an empty cell: loading subtracts one and placing adds one.
 * loadCells fills the map when the scene is entered; after that addCellAt and removeCellAt change
 * node, map entry and grid value together. The background is separate: drawSolid derives it from
 * the void cells alone and leaves the tiles untouched.
 */
#include "board/BoardCom.h"

#include "engine/engine.h"
#include "services/Util.h"

eng::RefPtr<BoardCom> BoardCom::create(TableMatrix* matrix) {
    auto b = eng::RefPtr<BoardCom>::adopt(new BoardCom());
    if (!b->init(matrix)) return nullptr;
    return b;
}

TableMatrix* BoardCom::createBoardMatrixForDefaultBoard() {
    TableMatrix* m = TableMatrix::createFilled();
    for (int r = 5; r <= 14; ++r)
        for (int c = 0; c < TableMatrix::kCols; ++c) (*m)[r][c] = 1;
    return m;
}

BoardCom::BoardCom() {
    setName(COMPONENT_NAME);
}

bool BoardCom::init(TableMatrix* matrix) {
    // Unknown values become 1 and not 0, since a 0 would cut a hole in the board's outline.
    replaceCellsOutside(matrix, 0, kMaxTileValue, 1);
    return GridCom::init(matrix);
}

void BoardCom::onEnter() {
    loadCells();
}

float BoardCom::tileScale() const {
    // The tile picture's width is looked up once per board; every tile of a
    // sheet has the same size.
    if (tileScale_ > 0) return tileScale_;
    auto probe = Util::createSprite(tileFrameName(0));
    float w = probe ? probe->getContentSize().width : 0.f;
    // A picture 108 wide gives 54 / 108 = 0.5. Only a real width is remembered, so a failed lookup
    // is tried again on the next call.
    if (w > 0) tileScale_ = 54.f / w;
    // Without the tile picture the tile node keeps its own size.
    return w > 0 ? tileScale_ : 1.f;
}

void BoardCom::drawBoard(bool) {
    eng::Node* owner = getOwner();
    if (!owner) return;
    if (boardNode) {
        // Emptying the node first keeps a second drawing from piling up on the first.
        boardNode->removeAllChildrenWithCleanup(true);
    } else {
        // Holds the plate, strip and corner sprites of the drawn board.
        boardNode = eng::Node::create();
        boardNode->setCascadeOpacityEnabled(true);
        boardNode->setPosition(eng::Vec2::ZERO);
        owner->addChild(boardNode, 1);
    }
    drawSolid();
}

void BoardCom::drawSolid() {
    if (!boardNode || !tableMatrix) return;
    // Both probes serve only for measuring and are never added to the board.
    auto plateProbe = Util::createSprite("tile_board.png");
    auto bodyProbe = Util::createSprite("board_body.png");
    eng::Size T = plateProbe ? plateProbe->getContentSize() : cellSize;
    float bodyH = bodyProbe ? bodyProbe->getContentSize().height : 0.f;
    // Strips and corners share this scale, which brings the strip picture to a height of 56: one
    // 112 high gets 0.5.
    float s = bodyH > 0 ? 56.f / bodyH : 1.f;
    int nRows = getRowCount(), nCols = getColCount();

    auto addStrip = [&](const eng::Vec2& pos, float angle) {
        if (auto strip = Util::createSprite("board_body.png", pos)) {
            strip->setRotation(angle);
            strip->setScale(s);
            boardNode->addChild(strip, 1);
        }
    };

    int r0 = int(botCoordinate.y), r1 = int(topCoordinate.y);
    int c0 = int(leftCoordinate.x), c1 = int(rightCoordinate.x);
    for (int row = r0; row <= r1; ++row) {
        for (int col = c0; col <= c1; ++col) {
            bool isVoid = isVoidCell(row, col);
            eng::Vec2 plate = calculateNodePosition(float(row), float(col));
            if (!isVoid) {
                if (auto sprite = Util::createSprite("tile_board.png", plate)) boardNode->addChild(sprite, 0);
                // A strip is drawn on each side where the neighbour is void or the grid ends. The
                // unturned picture fits the left side; clockwise turns of 90, 180 and 270 give
                // top, right and bottom. Its centre lies 8 points beyond the plate's edge, so at
                // -36 for a plate 56 wide.
                if (col == 0 || isVoidCell(row, col - 1))
                    addStrip(plate + eng::Vec2(-(T.width / 2) - 8, 0), 0);
                if (col == nCols - 1 || isVoidCell(row, col + 1))
                    addStrip(plate + eng::Vec2(T.width / 2 + 8, 0), 180);
                if (row == nRows - 1 || isVoidCell(row + 1, col))
                    addStrip(plate + eng::Vec2(0, T.height / 2 + 8), 90);
                if (row == 0 || isVoidCell(row - 1, col))
                    addStrip(plate + eng::Vec2(0, -(T.height / 2) - 8), 270);
            }
            // An existing cell gets outer corners, 8 points outside its plate. A void cell gets
            // inner corners, turned by half a circle and moved 8 points inwards, where the strips
            // of its neighbours run.
            const char* picture = isVoid ? "board_coner_in.png" : "board_coner.png";
            float a = isVoid ? 180.f : 0.f;
            float g = isVoid ? -8.f : 8.f;
            auto corner = eng::Node::create();
            auto addCorner = [&](float angle, const eng::Vec2& pos) {
                if (auto sprite = Util::createSprite(picture, pos)) {
                    sprite->setRotation(angle);
                    sprite->setScale(s);
                    corner->addChild(sprite);
                }
            };
            // Positions count from the plate's lower left corner, and a row step of +1 means up.
            // With a plate of 56 x 56, the lower left picture sits at (-8, -8) for an outer corner
            // and at (8, 8) for an inner one.
            if (haveCorner(row, col, -1, -1)) addCorner(a + 270, eng::Vec2(-g, -g));
            if (haveCorner(row, col, +1, -1)) addCorner(a, eng::Vec2(-g, T.height + g));
            if (haveCorner(row, col, -1, +1)) addCorner(a + 180, eng::Vec2(T.width + g, -g));
            if (haveCorner(row, col, +1, +1)) addCorner(a + 90, eng::Vec2(T.width + g, T.height + g));
            if (corner->getChildrenCount() > 0) {
                // The shift by half a plate puts the node's origin on the plate's lower left
                // corner, as the offsets above expect.
                corner->setPosition(plate - eng::Vec2(T.width / 2, T.height / 2));
                // The layers are plates 0, strips 1, outer corners 2 and inner corners 3, so
                // corners cover the ends of the strips.
                boardNode->addChild(corner, isVoid ? 3 : 2);
            }
        }
    }
}

bool BoardCom::haveCorner(int row, int col, int dr, int dc) const {
    // Cells outside the grid count as void.
    if (!isVoidCell(row, col)) {
        // An outer corner needs both sides and the diagonal to be void; where two cells touch only
        // at a corner, none is drawn there.
        return isVoidCell(row + dr, col) && isVoidCell(row, col + dc) && isVoidCell(row + dr, col + dc);
    }
    // For an inner corner the two side neighbours are enough; the diagonal cell is not looked at.
    return !isVoidCell(row + dr, col) && !isVoidCell(row, col + dc);
}

void BoardCom::loadCells() {
    eng::Node* owner = getOwner();
    if (!owner || !tableMatrix) return;
    float scale = tileScale();
    for (size_t r = 0; r < tableMatrix->size(); ++r) {
        const auto& row = (*tableMatrix)[r];
        for (size_t c = 0; c < row.size(); ++c) {
            eng::Vec2 key{float(c), float(r)};
            auto it = cells.find(key);
            // A tile already shown stays: entering the scene again must not
            // stack a second tile on the cell.
            if (it != cells.end() && it->second) continue;
            cells[key] = nullptr;
            int v = row[c];
            // Void (0) and empty (1) cells keep their null entry; a value of 5 shows a tile of
            // colour 4.
            if (v <= 1) continue;
            auto tileNode = eng::Node::create();
            auto tile = CellCom::create(v - 1);
            tileNode->addComponent(tile);
            tileNode->setScale(scale);
            tileNode->setPosition(calculateNodePosition(float(r), float(c)));
            tileNode->setCascadeOpacityEnabled(true);
            owner->addChild(tileNode, 2);
            cells[key] = tile;
        }
    }
}

// True means that a tile is there, not merely that the board has this cell; isFreeCell and
// isVoidCell answer from the grid instead.
bool BoardCom::existCellAt(int row, int col) const {
    if (row < 0 || row >= getRowCount() || col < 0 || col >= getColCount()) return false;
    auto it = cells.find(eng::Vec2(float(col), float(row)));
    return it != cells.end() && it->second != nullptr;
}

void BoardCom::addCellAt(CellCom* tile, int row, int col) {
    eng::Node* owner = getOwner();
    if (!tile || !owner) return;
    // Both references keep node and tile alive between leaving the old parent and joining the
    // board; the old parent may have held the last one.
    eng::RefPtr<eng::Node> node = tile->getOwner();
    eng::RefPtr<CellCom> keepTile = tile;
    // Detaching comes before the check below, so a refused tile has already left its piece. The
    // cleanup also ends actions still running on the node.
    if (node && node->getParent()) node->removeFromParentAndCleanup(true);
    // Positions outside the grid count as void and are refused here too, which keeps the grid
    // write at the end within range.
    if (existCellAt(row, col) || isVoidCell(row, col)) return;
    if (!node) {
        node = eng::Node::create();
        node->addComponent(tile);
    }
    owner->addChild(node, 1);
    node->setCascadeOpacityEnabled(true);
    node->setPosition(calculateNodePosition(float(row), float(col)));
    // The tile glides from the scale it had in the piece to the board's scale.
    node->runAction(eng::ScaleTo::create(0.1f, tileScale()));
    // Map and grid change at once, without waiting for the scaling, so the next placement test
    // already sees the cell as taken. Colour 3 is stored as 4.
    cells[eng::Vec2(float(col), float(row))] = tile;
    (*tableMatrix)[row][col] = int16_t(tile->getCellColorType() + 1);
}

void BoardCom::removeCellAt(int row, int col, bool animated, float delay) {
    if (!existCellAt(row, col)) return;
    eng::Vec2 key{float(col), float(row)};
    CellCom* tile = cells[key];
    // The cell is given up before the animation starts: it can take a new tile while the old node
    // is still fading, and the delay holds back only the picture.
    cells[key] = nullptr;
    (*tableMatrix)[row][col] = 1;
    eng::Node* node = tile->getOwner();
    if (!node) return;
    if (!animated) {
        node->removeFromParent();
        return;
    }
    auto pulse = eng::Sequence::create(eng::ScaleTo::create(0.15f, 1.3f), eng::ScaleTo::create(0.2f, 0.f));
    // Spawn lasts as long as its longer part. The tile has shrunk to nothing after 0.15 + 0.2 =
    // 0.35 s, but the node is removed only when the 0.65 s turn ends.
    auto vanish = eng::Spawn::create(pulse, eng::RotateBy::create(0.65f, 270.f));
    node->runAction(eng::Sequence::create(eng::DelayTime::create(delay), vanish, eng::RemoveSelf::create()));
}

void BoardCom::highlightCellsClear(const std::vector<eng::Vec2>& points, CellColorType color) {
    for (const auto& p : points) {
        auto it = cells.find(p);
        if (it == cells.end() || !it->second) continue;
        // A tile already marked is passed over, so a second call does not recolour it.
        // removeHighlightClearRowsCols goes by the same mark to find the tiles to restore.
        if (!it->second->getIsWrongSpr()) it->second->changeSprWithCustomCellColorType(color);
    }
}

void BoardCom::removeHighlightClearRowsCols() {
    for (auto& entry : cells)
        if (entry.second && entry.second->getIsWrongSpr()) entry.second->changeSprWithCurrentCellColorType();
}

// Looks for tiles, not for void cells: a board whose cells are all empty gives true, and so does
// one whose tiles have not been loaded yet.
bool BoardCom::isVoidBoard() const {
    for (const auto& entry : cells)
        if (entry.second) return false;
    return true;
}
