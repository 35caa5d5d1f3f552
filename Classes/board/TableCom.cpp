/*
 * Runs the playing table: it owns the board node and the tray pieces, turns drag gestures into
 * placements, and then clears full runs, reports scores and looks for remaining moves. A touch
 * passes through the hit test, the lift above the finger, the preview during the drag and the
 * drop, which hands the piece's tiles to the board and starts the clearing. Positions become
 * whole-cell offsets in one place, and preview and drop share the same fit and line tests, so what
 * is shown matches what happens. One node at most is recorded as dragged, and while it is set
 * other pieces refuse touches. A board has to be added before any piece can fit, and game rules
 * beyond this are left to the callbacks.
 */
#include "board/TableCom.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/engine.h"
#include "engine/render/layer_color.h"
#include "services/SoundManager.h"

namespace {
// A piece's non-zero cells over its bounding box, rows bottom to top, each
// row left to right, as (row, column) of the piece grid.
template <class Fn>
void forEachPieceCell(BlockCom* piece, Fn&& fn) {
    const TableMatrix* m = piece->getTableMatrix();
    if (!m) return;
    // The box is stored as points: y of the bottom and top points gives the rows, x of the left
    // and right points the columns. Because rows run upward, the last cell visited is the
    // rightmost one of the top row, which placeBlockToBoard relies on for its return value.
    int r0 = int(piece->getBotCoordinate().y), r1 = int(piece->getTopCoordinate().y);
    int c0 = int(piece->getLeftCoordinate().x), c1 = int(piece->getRightCoordinate().x);
    for (int r = r0; r <= r1; ++r) {
        if (r < 0 || r >= int(m->size())) continue;
        const auto& row = (*m)[r];
        for (int c = c0; c <= c1; ++c) {
            if (c < 0 || c >= int(row.size()) || row[c] == 0) continue;
            fn(r, c);
        }
    }
}

// Row and column count in the piece's own grid, so callers holding a board cell subtract the drop
// offset first: board cell (6, 3) with offset row 5, column 3 asks for piece cell (1, 0). Outside
// the grid the answer is false.
bool pieceCovers(BlockCom* piece, int row, int col) {
    const TableMatrix* m = piece->getTableMatrix();
    if (!m || row < 0 || row >= int(m->size())) return false;
    const auto& r = (*m)[row];
    return col >= 0 && col < int(r.size()) && r[col] != 0;
}
}  // namespace

eng::RefPtr<TableCom> TableCom::create(TableMatrix* matrix) {
    auto t = eng::RefPtr<TableCom>::adopt(new TableCom());
    if (!t->init(matrix)) return nullptr;
    return t;
}

TableCom::TableCom() {
    setName(COMPONENT_NAME);
}

// The drag callbacks made in addBlock share this flag, and a piece node may be kept by others
// after the table is gone. Clearing it turns those callbacks into no-ops instead of calls on a
// destroyed table.
TableCom::~TableCom() {
    *alive = false;
}

// The timer is scheduled on the owner node, not on this component, and its callback uses a bare
// pointer to the table. It has to be withdrawn here, while the owner can still be reached.
void TableCom::onRemove() {
    cancelOutOfMoveTimer();
}

BlockCom* TableCom::pieceOf(eng::Node* node) const {
    return node ? node->getComponent<BlockCom>() : nullptr;
}

// A piece's grid starts at row 0, column 0 of table space, so the node's distance from its
// parent's origin is the shift of the whole piece. With 56-point cells, (112, 280) gives x = 2, y
// = 5, and piece cell (1, 0) then lands on board cell (6, 2). A position of 84 is 1.5 cells and
// becomes 2, while -84 becomes -2.
eng::Vec2 TableCom::dropOffsetForPosition(const eng::Vec2& p) const {
    // std::round takes exact halves away from zero.
    return eng::Vec2(std::round(p.x / cellSize.width), std::round(p.y / cellSize.height));
}

// ---- building the table ----

BoardCom* TableCom::addBoard(TableMatrix* boardMatrix) {
    // The grid belongs to this method from the call on, so it is freed even when there is no node
    // to hang a board on.
    eng::Node* owner = getOwner();
    if (!owner) {
        delete boardMatrix;
        return nullptr;
    }
    // A new board is a new game: a pending out-of-moves report belongs to the
    // old one.
    cancelOutOfMoveTimer();
    if (boardNode) boardNode->removeFromParent();
    // Cleared before the new board is made: if creation fails, the table has no board and the fit
    // tests answer that nothing fits, instead of using the removed one.
    board = nullptr;
    boardNode = eng::Node::create();
    auto com = BoardCom::create(boardMatrix);
    if (!com) {
        boardNode = nullptr;
        return nullptr;
    }
    // The centre has to be set before drawBoard, so the background is laid out in the same table
    // space as the pieces.
    com->setCenterPos(centerPos);
    boardNode->addComponent(com);
    // Drawing order among the table's children: the board at 0, resting pieces at 1, the dragged
    // piece at 2.
    owner->addChild(boardNode, 0);
    board = com;
    board->drawBoard(true);
    return board;
}

BlockCom* TableCom::addBlock(TableMatrix* pieceMatrix) {
    eng::Node* owner = getOwner();
    if (!owner) {
        delete pieceMatrix;
        return nullptr;
    }
    auto node = eng::Node::create();
    auto drag = DraggableCom::create();
    // Each callback keeps its own share of the flag and tests it before touching the table.
    std::shared_ptr<bool> live = alive;
    drag->onCheckBoundingBox = [this, live](eng::Node* n, const eng::Vec2& p) {
        return *live && onCheckBoundingBoxBlocks(n, p);
    };
    drag->onTouched = [this, live](eng::Node* n, const eng::Vec2& p) {
        if (*live) onTouchedBlocks(n, p);
    };
    drag->onDrag = [this, live](eng::Node* n, const eng::Vec2& d) {
        if (*live) onDragBlocks(n, d);
    };
    drag->onDrop = [this, live](eng::Node* n, const eng::Vec2& p) { return *live && onDropBlocks(n, p); };
    drag->onTouchCancelled = [this, live](eng::Node* n, const eng::Vec2& p) {
        if (*live) onTouchCancelledBlocks(n, p);
    };
    node->addComponent(drag);
    auto piece = BlockCom::create(pieceMatrix);
    if (!piece) return nullptr;
    piece->setCenterPos(centerPos);
    // The id is the piece's index in the tray list, starting at 0 after removeAllOldBlocks has
    // emptied it.
    piece->setId(int(blocks.size()));
    node->addComponent(piece);
    // Rebuilding the piece's tiles with reloadBlocksUIAndCalculateBlockScore needs the node to be
    // under the table's node, so that call can only come after this.
    owner->addChild(node, 1);
    blocks.push_back(piece);
    return piece;
}

void TableCom::removeAllOldBlocks() {
    // The tray is going away: end a drag first so nothing points at a
    // removed piece, and drop a pending report about the old tray.
    cancelDragBlock();
    cancelOutOfMoveTimer();
    std::vector<BlockCom*> old;
    // The list is emptied before any node is removed, so code that runs during the removal sees an
    // empty tray rather than half-removed pieces.
    old.swap(blocks);
    for (BlockCom* piece : old) {
        if (!piece) continue;
        eng::RefPtr<eng::Node> node = piece->getOwner();
        // The preview lives beside the piece node; it goes with its piece.
        piece->removeShadow();
        if (node) node->removeFromParent();
    }
}

// Takes away the pieces' views and previews but leaves the pieces in the tray list and their nodes
// under the table, unlike removeAllOldBlocks.
void TableCom::reset() {
    cancelDragBlock();
    cancelOutOfMoveTimer();
    for (BlockCom* piece : blocks) {
        if (!piece) continue;
        piece->removeRenderer();
        piece->removeShadow();
    }
}

void TableCom::setEnableTouchEventBlocks(bool enabled) {
    for (BlockCom* piece : blocks) {
        if (!piece || !piece->getOwner()) continue;
        if (auto* drag = piece->getOwner()->getComponent<DraggableCom>()) drag->setEnabled(enabled);
    }
}

void TableCom::cancelDragBlock() {
    if (!draggingNode) return;
    // Ending the gesture comes back through onTouchCancelledBlocks, which clears draggingNode, so
    // a reference of its own keeps the node alive until this method is done.
    eng::RefPtr<eng::Node> node = draggingNode;
    if (auto* drag = node->getComponent<DraggableCom>()) drag->stopDragging();
    draggingNode = nullptr;
}

void TableCom::cancelOutOfMoveTimer() {
    if (eng::Node* owner = getOwner()) owner->unschedule(kOutOfMoveSchedule);
}

// ---- touch flow ----

bool TableCom::onCheckBoundingBoxBlocks(eng::Node* node, const eng::Vec2& p) {
    // A piece refuses the touch while another is being dragged, while it is still gliding back to
    // the tray, or once it has been placed. The glide is recognised by the tag that moveBackBlock
    // gives its action.
    BlockCom* piece = pieceOf(node);
    if (!piece || draggingNode || node->getActionByTag(kMoveBackTag) || piece->getIsReadyToRelease())
        return false;
    eng::Node* renderer = piece->getRenderer();
    if (!renderer) return false;
    if (currentGameMode == GAME_MODE_CLASSIC) {
        // In classic mode the whole area around the middle of the resting piece counts, not its
        // tiles, so small pieces are easy to grab: with 56-point cells, 84 points to each side and
        // 112 up and down.
        eng::Vec2 mid = renderer->getPosition() + piece->getStartPosOwner();
        return std::fabs(p.x - mid.x) <= 1.5f * cellSize.width &&
               std::fabs(p.y - mid.y) <= 2.0f * cellSize.height;
    }
    for (const auto& entry : piece->getCells()) {
        CellCom* tile = entry.second;
        // Entries become null once their tile has moved to the board, so they are skipped.
        if (!tile || !tile->getOwner() || !tile->getOwner()->getParent()) continue;
        eng::Node* tileNode = tile->getOwner();
        // Compared in the table's space, as the point is.
        eng::Vec2 pos = tileNode->getParent()->convertToWorldSpace(tileNode->getPosition());
        if (eng::Node* owner = getOwner()) pos = owner->convertToNodeSpace(pos);
        if (std::fabs(p.x - pos.x) <= cellSize.width / 2 && std::fabs(p.y - pos.y) <= cellSize.height / 2)
            return true;
    }
    return false;
}

// Height of the piece's middle above the finger: three cells, or less when every row must stay
// reachable. The limit lets the middle come down to row 0 while the finger is still half a cell
// above the window's bottom edge. With 56-point cells and row 0 centred 128 points above that
// edge, the lift is 128 - 28 = 100 instead of 168; it never goes below 0.
float TableCom::liftAboveFinger() const {
    const float lift = 3 * cellSize.height;
    if (!keepEveryRowInReach) return lift;
    const float lowestRow = calculateNodePosition(0, 0).y;
    const float windowBottom = eng::Director::getInstance()->getVisibleOrigin().y;
    return std::clamp(lowestRow - windowBottom - cellSize.height / 2, 0.0f, lift);
}

void TableCom::onTouchedBlocks(eng::Node* node, const eng::Vec2& p) {
    BlockCom* piece = pieceOf(node);
    if (!piece) return;
    SoundManager::getInstance()->playSoundEffectTouchedBlock(false, 1.0f);
    draggingNode = node;
    lastDragCoordinate = eng::Vec2(0, 0);
    eng::Node* renderer = piece->getRenderer();
    eng::Vec2 r = renderer ? renderer->getPosition() : eng::Vec2();
    if (renderer) renderer->setScale(1.0f);
    if (node->getParent()) node->getParent()->reorderChild(node, 2);
    // A glide still running would compete with the move to the finger. That move takes the
    // renderer's place inside the node into account: finger (300, 100), renderer at (40, 20) and
    // lift 168 send the node to (260, 248), so the middle ends at (300, 268).
    node->stopAllActions();
    // The middle of the piece floats above the finger.
    node->runAction(eng::MoveTo::create(0.15f, eng::Vec2(p.x - r.x, p.y - r.y + liftAboveFinger())));
    if (onTouchedBlock) onTouchedBlock(piece);
}

void TableCom::onDragBlocks(eng::Node* node, const eng::Vec2&) {
    BlockCom* piece = pieceOf(node);
    if (!piece) return;
    eng::Vec2 offset = dropOffsetForPosition(node->getPosition());
    // The preview is rebuilt only when the drop offset changes.
    if (offset == lastDragCoordinate) return;
    // The old preview and highlight go before the new offset is tested, so a spot where the piece
    // does not fit shows neither.
    piece->hideShadow();
    if (board) board->removeHighlightClearRowsCols();
    lastDragCoordinate = offset;
    int col = int(offset.x), row = int(offset.y);
    if (!checkDropBlockAvailable(piece, row, col)) return;
    piece->showShadowRenderAtPos(row, col);
    CellColorType color = piece->getRepresentCellType();
    dragClearCells.clear();
    int rows = 0, cols = 0;
    // The tiles are not on the board yet; the line test counts the cells the piece would cover as
    // filled.
    checkForClearRowsAndCols(piece, offset, dragClearCells, rows, cols);
    if (board) board->highlightCellsClear(dragClearCells, color);
}

bool TableCom::onDropBlocks(eng::Node* node, const eng::Vec2& p) {
    // Callbacks may rebuild the tray or the table: keep what this drop uses.
    eng::RefPtr<TableCom> keepTable(this);
    eng::RefPtr<eng::Node> keepNode(node);
    eng::RefPtr<BlockCom> piece = pieceOf(node);
    if (!piece) {
        draggingNode = nullptr;
        return true;
    }
    // The gesture is over: a callback below that rebuilds the tray must not
    // cancel it a second time.
    draggingNode = nullptr;
    eng::Vec2 offset = dropOffsetForPosition(p);
    int col = int(offset.x), row = int(offset.y);
    bool ok = checkDropBlockAvailable(piece, row, col);
    // Runs for a successful drop too: it hides the preview and undoes the highlight before the
    // real tiles arrive and lines clear. The return sound plays only when the piece did not fit.
    moveBackBlock(node, !ok);
    if (ok) {
        placeBlockToBoard(piece, offset);
        // Marked before the callbacks and checks below, so this piece already counts as placed in
        // checkAllBlocksAlreadyRelease and no longer counts as a possible move.
        piece->setIsReadyToRelease(true);
        piece->hideHint();
        if (onPlaceBlockInBoard) onPlaceBlockInBoard(this);
        if (onAllBlocksInBoard && checkAllBlocksAlreadyRelease()) {
            onAllBlocksInBoard(board ? board->isVoidBoard() : true);
        } else {
            // Comes after onPlaceBlockInBoard, so it judges the tray as that callback left it.
            runOutOfMoveCheck();
        }
        SoundManager::getInstance()->playSoundEffectPlaceBlock(false, 1.0f);
    }
    draggingNode = nullptr;
    if (onTouchEndedBlock) onTouchEndedBlock(piece);
    return true;
}

void TableCom::onTouchCancelledBlocks(eng::Node* node, const eng::Vec2&) {
    eng::RefPtr<eng::Node> keepNode(node);
    moveBackBlock(node, true);
    draggingNode = nullptr;
    if (onTouchEndedBlock) onTouchEndedBlock(pieceOf(node));
}

void TableCom::moveBackBlock(eng::Node* node, bool sound) {
    BlockCom* piece = pieceOf(node);
    if (!piece) return;
    piece->moveBackBlock(kMoveBackTag);
    piece->hideShadow();
    if (board) board->removeHighlightClearRowsCols();
    if (eng::Node* renderer = piece->getRenderer()) renderer->setScale(0.5f);
    if (node->getParent()) node->getParent()->reorderChild(node, 1);
    if (sound) SoundManager::getInstance()->playSoundEffectReturnBlock(false, 1.0f);
}

// ---- fit tests ----

bool TableCom::checkDropBlockAvailable(BlockCom* piece, int row, int col) {
    if (!piece || !board) return false;
    // A piece tied to its hint fits only at the hint's offset, which is stored with the column as
    // x and the row as y.
    if (piece->getIsOnlyAvailableInHintAddition() &&
        piece->getHintAddtion() != eng::Vec2(float(col), float(row)))
        return false;
    bool legal = true;
    forEachPieceCell(piece, [&](int r, int c) {
        // Inside the grid, not void and without a tile: exactly the value 1.
        if (legal && !board->isFreeCell(r + row, c + col)) legal = false;
    });
    return legal;
}

bool TableCom::checkAllBlocksAlreadyRelease() {
    for (BlockCom* piece : blocks)
        if (piece && !piece->getIsReadyToRelease()) return false;
    return true;
}

// Packs each board row into one number, bit c set when column c is free, so a row of the piece is
// tested in one step. A row 1, 1, 2, 0, 1 sets bits 0, 1 and 4, giving 19. The caller's array
// needs 64 entries; higher rows are left out, and a board wider than 64 columns or without cells
// gives false.
bool TableCom::buildFreeRowMasks(uint64_t* rows, int& count) const {
    count = 0;
    if (!board || !board->getTableMatrix()) return false;
    const TableMatrix& bm = *board->getTableMatrix();
    const int nRows = board->getRowCount(), nCols = board->getColCount();
    if (nRows == 0 || nCols == 0 || nCols > 64) return false;
    count = nRows < 64 ? nRows : 64;
    for (int r = 0; r < count; ++r) {
        uint64_t m = 0;
        const auto& row = bm[r];
        const int n = std::min(nCols, int(row.size()));
        for (int c = 0; c < n; ++c) m |= uint64_t(row[c] == 1) << c;
        rows[r] = m;
    }
    return true;
}

// Tells whether an unplaced piece fits anywhere, without moving it. Only the shape counts; the
// limit to the hint's offset is tested in checkDropBlockAvailable.
bool TableCom::pieceFitsOnMasks(BlockCom* piece, const uint64_t* freeRows, int maskRows) const {
    if (!piece || piece->getIsReadyToRelease() || !piece->getTableMatrix()) return false;
    const TableMatrix& pm = *piece->getTableMatrix();
    const int pb = int(piece->getBotCoordinate().y), pt = int(piece->getTopCoordinate().y);
    const int pl = int(piece->getLeftCoordinate().x), pr = int(piece->getRightCoordinate().x);
    // The row array and the mask width both end at 64, so larger or empty boxes are turned down
    // before anything is written.
    if (pt - pb + 1 > 64 || pr - pl + 1 > 64 || pt < pb || pr < pl) return false;
    uint64_t pieceRows[64];
    int height = 0;
    for (int r = pb; r <= pt; ++r, ++height) {
        uint64_t m = 0;
        if (r >= 0 && r < int(pm.size())) {
            const auto& row = pm[r];
            for (int c = pl; c <= pr; ++c)
                if (c >= 0 && c < int(row.size()) && row[c] != 0) m |= uint64_t(1) << (c - pl);
        }
        // Bits count from the left edge of the box, not from column 0, so shifting by the anchor
        // column puts the row in place.
        pieceRows[height] = m;
    }
    // Anchors over the board's box, bottom row first, each row from the left:
    // the piece's box corner lands on the anchor.
    const int br0 = int(board->getBotCoordinate().y), br1 = int(board->getTopCoordinate().y);
    const int bc0 = int(board->getLeftCoordinate().x), bc1 = int(board->getRightCoordinate().x);
    for (int ar = br0; ar <= br1; ++ar) {
        for (int ac = bc0; ac <= bc1; ++ac) {
            if (ac < 0 || ac >= 64) continue;
            bool ok = true;
            for (int i = 0; i < height && ok; ++i) {
                const uint64_t need = pieceRows[i];
                // An empty row inside the box asks for nothing and may even lie beyond the board.
                if (!need) continue;
                const int r = ar + i;
                if (r < 0 || r >= maskRows) {
                    ok = false;
                    break;
                }
                // Cells shifted past the last column find no free bit.
                const uint64_t shifted = need << ac;
                // Shifting back must return the same bits, or some fell off the top of the 64. On
                // a ten-column board, three cells (binary 111) at anchor 8 need bits 8, 9 and 10;
                // bit 10 is never free, so the anchor fails.
                ok = (shifted >> ac) == need && (shifted & ~freeRows[r]) == 0;
            }
            if (ok) return true;
        }
    }
    return false;
}

bool TableCom::checkBlockCanPlaceInBoard(BlockCom* piece, bool force) {
    uint64_t rows[64];
    int count = 0;
    if (!piece || !buildFreeRowMasks(rows, count)) return false;
    bool fits = pieceFitsOnMasks(piece, rows, count);
    // Forcing never finds a place.
    return force ? false : fits;
}

// Without a usable board, or with a tray that is empty or fully placed, this counts as out of
// moves.
bool TableCom::checkOutOfMove() {
    uint64_t rows[64];
    int count = 0;
    if (!buildFreeRowMasks(rows, count)) return true;
    for (BlockCom* piece : blocks)
        if (pieceFitsOnMasks(piece, rows, count)) return false;
    return true;
}

// Dims each piece that has no place left and, when none fits, schedules the out-of-moves report.
// Placed pieces count as not fitting.
void TableCom::runOutOfMoveCheck() {
    bool anyFits = false;
    uint64_t rows[64];
    int count = 0;
    bool masked = buildFreeRowMasks(rows, count);
    for (BlockCom* piece : blocks) {
        if (!piece) continue;
        bool fits = masked && pieceFitsOnMasks(piece, rows, count);
        piece->blurRenderer(!fits);
        anyFits = anyFits || fits;
    }
    if (anyFits || !onOutOfMove) return;
    // Touches go off at once, so no piece can be picked up during the delay; this method does not
    // turn them on again. The named schedule lets cancelOutOfMoveTimer withdraw the report.
    setEnableTouchEventBlocks(false);
    if (eng::Node* owner = getOwner()) {
        owner->scheduleOnce(
            [this](float) {
                if (onOutOfMove) onOutOfMove();
            },
            kOutOfMoveDelay, kOutOfMoveSchedule);
    }
}

// ---- placing and clearing ----

eng::Vec2 TableCom::placeBlockToBoard(BlockCom* piece, const eng::Vec2& offset) {
    eng::Vec2 last(0, 0);
    if (!piece || !board) return last;
    const int ox = int(offset.x), oy = int(offset.y);
    auto& cells = piece->getCells();
    forEachPieceCell(piece, [&](int r, int c) {
        // Piece cell (1, 0) with offset x = 3, y = 5 goes to board row 6, column 3. After the walk
        // this holds the top row's rightmost cell, from which the clearing spreads.
        last = eng::Vec2(float(c + ox), float(r + oy));
        eng::Vec2 key{float(c), float(r)};
        auto it = cells.find(key);
        if (it == cells.end()) return;
        if (it->second) board->addCellAt(it->second, r + oy, c + ox);
        // The board holds the tile now, so the piece must let go of it. The piece's grid stays
        // unchanged, which the line test and the score position still need.
        it->second = nullptr;
    });
    checkClearAndRunFuctions(piece, offset, last);
    return last;
}

// Lists the cells of every full run in the rows and columns the piece touches and adds the number
// of runs to the two counts, which the caller sets to 0. It works before and after placement,
// because a cell is filled when either the board or the shifted piece has a tile there. A cell
// where a full row and column cross is listed twice.
void TableCom::checkForClearRowsAndCols(BlockCom* piece, const eng::Vec2& offset,
                                        std::vector<eng::Vec2>& list, int& rows, int& cols) {
    if (!piece || !board) return;
    const int ox = int(offset.x), oy = int(offset.y);
    const int br0 = int(board->getBotCoordinate().y), br1 = int(board->getTopCoordinate().y);
    const int bc0 = int(board->getLeftCoordinate().x), bc1 = int(board->getRightCoordinate().x);
    auto filled = [&](int row, int col) {
        return board->existCellAt(row, col) || pieceCovers(piece, row - oy, col - ox);
    };
    // Lines already scanned, on the stack for boards of the usual sizes.
    const size_t colCount = size_t(board->getColCount()) + 1, rowCount = size_t(board->getRowCount()) + 1;
    std::array<char, 128> onStack{};
    std::vector<char> onHeap;
    char* colDone = onStack.data();
    if (colCount + rowCount > onStack.size()) {
        onHeap.assign(colCount + rowCount, 0);
        colDone = onHeap.data();
    }
    // Both sets of marks share one block, columns first. A 19 x 10 grid uses 11 + 20 = 31 entries,
    // with the row marks starting at 11.
    char* rowDone = colDone + colCount;

    // Walks cells [from, to] of one line; each maximal stretch of non-void
    // cells is a run, and a run whose cells are all filled clears.
    auto scanLine = [&](int from, int to, auto cellOf, int& count) {
        // A void cell splits a line into runs that clear and count separately. In 2, 2, 0, 3, 1
        // the first two cells form a full run and are listed, while the last two do not because of
        // the empty cell. Each run has at least one cell, so the scan always moves forward.
        int start = from;
        while (start <= to) {
            auto [r, c] = cellOf(start);
            if (board->isVoidCell(r, c)) {
                ++start;
                continue;
            }
            int end = start;
            bool full = true;
            while (end <= to) {
                auto [rr, cc] = cellOf(end);
                if (board->isVoidCell(rr, cc)) break;
                if (!filled(rr, cc)) full = false;
                ++end;
            }
            if (full) {
                ++count;
                for (int i = start; i < end; ++i) {
                    auto [rr, cc] = cellOf(i);
                    list.emplace_back(float(cc), float(rr));
                }
            }
            start = end;
        }
    };

    forEachPieceCell(piece, [&](int r, int c) {
        int br = r + oy, bc = c + ox;
        if (bc >= 0 && bc < int(colCount) - 1 && !colDone[bc]) {
            colDone[bc] = 1;
            scanLine(
                br0, br1, [bc](int i) { return std::pair<int, int>(i, bc); }, cols);
        }
        if (br >= 0 && br < int(rowCount) - 1 && !rowDone[br]) {
            rowDone[br] = 1;
            scanLine(
                bc0, bc1, [br](int i) { return std::pair<int, int>(br, i); }, rows);
        }
    });
}

void TableCom::checkClearAndRunFuctions(BlockCom* piece, const eng::Vec2& offset, const eng::Vec2& last) {
    if (!piece || !board) return;
    std::vector<eng::Vec2> list;
    int rows = 0, cols = 0;
    checkForClearRowsAndCols(piece, offset, list, rows, cols);
    const int n = rows + cols;
    const int ox = int(offset.x), oy = int(offset.y);

    // Ten points for each cleared run plus the piece's own score: one row and one column with a
    // block score of 4 give 24 here, and 20 and 4 separately to the second callback. Both are told
    // before any tile of the runs is removed.
    if (onIncreaseScore) onIncreaseScore(10 * n + piece->getBlockScore());
    if (onIncreaseScoreV2) {
        std::vector<eng::Vec2> own;
        for (const auto& pt : list)
            if (pieceCovers(piece, int(pt.y) - oy, int(pt.x) - ox)) own.push_back(pt);
        eng::Vec2 pos = calculateNodePosition(0, 0);
        // The score appears at a random cleared cell that the piece itself covers, or at cell (0,
        // 0) when there is none. The test also keeps the random range from being empty.
        if (!own.empty()) {
            const eng::Vec2& pick = own[size_t(eng::randomInt(0, int(own.size()) - 1))];
            pos = calculateNodePosition(pick.y, pick.x);
        }
        onIncreaseScoreV2(10 * n, piece->getBlockScore(), pos);
    }
    if (n > 0) SoundManager::getInstance()->playSoundEffectClearRows(false, 1.0f);

    for (const auto& pt : list) {
        int row = int(pt.y), col = int(pt.x);
        if (board->isVoidCell(row, col) || !board->existCellAt(row, col)) continue;
        // The delay grows with the straight distance from the last placed cell, so the clearing
        // spreads outward like a ripple: a tile 3 rows and 4 columns away waits 5 times the delay
        // per cell.
        float dr = float(row) - last.y, dc = float(col) - last.x;
        float d = std::sqrt(dr * dr + dc * dc);
        board->removeCellAt(row, col, true, kRippleDelayPerCell * d);
    }
}

void TableCom::drawLines() {
    eng::Node* owner = getOwner();
    if (!owner) return;
    const int nRows = getRowCount(), nCols = getColCount();
    // Cell positions are centres, so taking off half a cell moves a line onto the edge between
    // cells.
    const eng::Vec2 h(cellSize.width / 2, cellSize.height / 2);
    const float radius = 3;
    const eng::Color4F white(1, 1, 1, 0.7f), grey(0.7f, 0.7f, 0.7f, 0.5f);
    // Each grid line is one axis-aligned segment of radius 3: a thin solid
    // rectangle from one end to the other.
    auto segment = [&](const eng::Vec2& from, const eng::Vec2& to, const eng::Color4F& color) {
        float x0 = std::min(from.x, to.x) - radius, y0 = std::min(from.y, to.y) - radius;
        // The radius is added at both ends: a horizontal line over ten 56-point columns is 566
        // wide and 6 high.
        float w = std::fabs(to.x - from.x) + 2 * radius, hgt = std::fabs(to.y - from.y) + 2 * radius;
        auto line = eng::LayerColor::create(color.toColor4B(), w, hgt);
        if (!line) return;
        line->setPosition(eng::Vec2(x0, y0));
        owner->addChild(line);
    };
    // There is one line more than there are rows, as the last one closes the far edge; the columns
    // below work the same way.
    for (int i = 0; i <= nRows; ++i)
        segment(calculateNodePosition(float(i), 0) - h, calculateNodePosition(float(i), float(nCols)) - h,
                (i >= 6 && i <= 16) ? white : grey);
    for (int j = 0; j <= nCols; ++j)
        segment(calculateNodePosition(0, float(j)) - h, calculateNodePosition(float(nRows), float(j)) - h,
                grey);
}
