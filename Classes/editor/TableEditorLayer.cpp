/*
 * Turns touches and panel commands into edits of one puzzle level held by a table component. A
 * touch is mapped to a grid cell, and the coordinator's editor action then decides whether it
 * changes the board shape, the pre-filled tiles or the selected piece. The first cell of a stroke
 * fixes whether the whole stroke adds or removes, and later moves repeat that choice. Piece
 * commands go on to the table, with the editor action translated into a drag mode where needed.
 * Loading and saving use the coordinator's package and level ids, so the coordinator must be set
 * before either can succeed.
 */
#include "editor/TableEditorLayer.h"

#include <memory>
#include <vector>

#include "editor/ActionsEditorLayer.h"
#include "editor/LayerGameEditor.h"
#include "engine/core/director.h"
#include "services/PuzzleStoringManager.h"

// Only the hint and position actions let a piece be dragged. The paint actions and editNone give
// dragOff, which keeps painting a piece's cells apart from moving it.
EditBlockActions dragModeForEditorAction(EditorActions action) {
    switch (action) {
        case editBlockHint:
            return dragSetsHint;
        case editBlockPosition:
            return dragMovesStart;
        default:
            return dragOff;
    }
}

eng::RefPtr<TableEditorLayer> TableEditorLayer::create() {
    return eng::makeRef<TableEditorLayer>();
}

TableEditorLayer::~TableEditorLayer() {
    // The listener's callbacks capture this layer as a raw pointer, so it must be unregistered
    // before the layer goes. It is null when init returned early.
    if (touchListener) eng::Director::getInstance()->getEventDispatcher()->removeEventListener(touchListener);
}

bool TableEditorLayer::init() {
    bool ok = eng::Layer::init();
    if (!ok) return false;
    auto table = TableEditorCom::create(TableMatrix::createFilled());
    if (!table) return false;
    addComponent(table);
    // This pointer holds no reference of its own and relies on the component staying attached to
    // the layer. The methods below use it without a null check, so they need an init that
    // succeeded.
    tableEditorCom = table;
    tableEditorCom->drawLines();
    touchListener = eng::EventListenerTouchOneByOne::create();
    touchListener->setSwallowTouches(false);
    touchListener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    touchListener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    touchListener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    touchListener->onTouchCancelled = [this](eng::Touch* t, eng::Event* e) { onTouchCancelled(t, e); };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener,
                                                                                               this);
    return ok;
}

// Without a coordinator the action is editNone, so touches paint nothing and the drag mode becomes
// dragOff.
EditorActions TableEditorLayer::currentAction() const {
    return layerGameEditor ? layerGameEditor->getEditorAction() : editNone;
}

// The x of the table coordinate is the column and y is the row: (3, 7) gives col 3, row 7. Both
// outputs are written even when the result is false, so use them only after true.
bool TableEditorLayer::cellUnder(eng::Touch* touch, int& row, int& col) const {
    eng::Vec2 cell = tableEditorCom->calculateCoordinateBaseOnPos(convertToNodeSpace(touch->getLocation()));
    col = int(cell.x);
    row = int(cell.y);
    return row >= 0 && row < tableEditorCom->getRowCount() && col >= 0 && col < tableEditorCom->getColCount();
}

// ---- touches ----

bool TableEditorLayer::onTouchBegan(eng::Touch* touch, eng::Event*) {
    int row = 0, col = 0;
    if (!cellUnder(touch, row, col)) return false;
    BoardCom* board = tableEditorCom->getBoard();
    switch (currentAction()) {
        case editBoardMatrix:
            if (!board) return false;
            // The starting cell sets the direction of the stroke: beginning on a playable cell
            // (above 0) makes it erase, beginning on a void makes it fill. Moves reuse this flag
            // instead of toggling each cell they cross.
            removeMode = board->cellAt(row, col) > 0;
            addOrRemoveCellInBoard(row, col);
            return true;
        case editBoardCells:
            if (!board) return false;
            removeMode = board->existCellAt(row, col);
            addOrRemoveCellInBoard(row, col);
            return true;
        case editBlockCells: {
            BlockCom* piece = tableEditorCom->getCurrentEditBlock();
            if (!piece) return false;
            removeMode = piece->cellAt(row, col) != 0;
            paintPieceCell(row, col);
            return true;
        }
        default:
            // The piece modes leave the touch to the selected piece's drag.
            return false;
    }
}

void TableEditorLayer::onTouchMoved(eng::Touch* touch, eng::Event*) {
    int row = 0, col = 0;
    // Leaving the table only skips that move; the stroke goes on with the same removeMode when the
    // finger returns.
    if (!cellUnder(touch, row, col)) return;
    switch (currentAction()) {
        case editBoardMatrix:
        case editBoardCells:
            addOrRemoveCellInBoard(row, col);
            break;
        case editBlockCells:
            paintPieceCell(row, col);
            break;
        default:
            break;
    }
}

// Repeating a stroke over the same cell changes nothing, because each direction first checks
// whether the cell is there. With two cells left, an erasing stroke clears one, and the count of 1
// then protects the other.
void TableEditorLayer::paintPieceCell(int row, int col) {
    BlockCom* piece = tableEditorCom->getCurrentEditBlock();
    if (!piece) return;
    bool has = piece->cellAt(row, col) != 0;
    if (removeMode) {
        // A piece never loses its last cell.
        if (has && piece->getNumberAvailableCell() > 1) piece->addOrRemoveCell(row, col, 0);
    } else if (!has) {
        piece->addOrRemoveCell(row, col, piece->getRepresentCellType());
    }
}

void TableEditorLayer::addOrRemoveCellInBoard(int row, int col) {
    BoardCom* board = tableEditorCom->getBoard();
    if (!board || row < 0 || row >= tableEditorCom->getRowCount() || col < 0 ||
        col >= tableEditorCom->getColCount())
        return;
    TableMatrix* grid = board->getTableMatrix();
    // The grid can be smaller than the table, and the row's own length is checked, so both tests
    // are needed. Negative indices were turned away above, before the casts to size_t could wrap
    // them.
    if (!grid || row >= int(grid->size()) || col >= int((*grid)[size_t(row)].size())) return;
    switch (currentAction()) {
        case editBoardMatrix:
            // Erasing takes away the tile as well as the playable cell, so no tile stays on a
            // void. Filling writes 1 only over 0, so a cell with another value keeps it.
            if (removeMode) {
                board->removeCellAt(row, col, false, 0);
                (*grid)[size_t(row)][size_t(col)] = 0;
            } else if ((*grid)[size_t(row)][size_t(col)] == 0) {
                (*grid)[size_t(row)][size_t(col)] = 1;
            }
            // The limits depend on which cells are playable, so they are worked out again before
            // the redraw.
            board->calculateLimitCordinates();
            board->drawBoard(true);
            break;
        case editBoardCells:
            if (removeMode) {
                board->removeCellAt(row, col, false, 0);
            } else {
                ActionsEditorLayer* panel =
                    layerGameEditor ? layerGameEditor->getActionsEditorLayer() : nullptr;
                CellColorType color = panel ? panel->getNewCellBoardColor() : 8;
                // The board takes the tile only on a playable cell without one.
                board->addCellAt(CellCom::create(color), row, col);
            }
            break;
        default:
            break;
    }
}

// ---- piece operations ----

void TableEditorLayer::setCurrentEditBlock(int index) {
    tableEditorCom->setCurrentEditBlock(index, dragModeForEditorAction(currentAction()));
}

void TableEditorLayer::changeEditBlockAction() {
    // The action is read at call time, so the coordinator must already hold the new one. With
    // editBlockHint the selected piece gets dragSetsHint.
    tableEditorCom->setEditBlockAction(dragModeForEditorAction(currentAction()));
}

void TableEditorLayer::nextCurrentEditBlock() {
    tableEditorCom->nextCurrentEditBlock();
}

void TableEditorLayer::previousCurrentEditBlock() {
    tableEditorCom->previousCurrentEditBlock();
}

void TableEditorLayer::removeCurrentEditBlock() {
    tableEditorCom->removeCurrentEditBlock();
}

void TableEditorLayer::addNewBlock() {
    ActionsEditorLayer* panel = layerGameEditor ? layerGameEditor->getActionsEditorLayer() : nullptr;
    CellColorType color = panel ? panel->getNewBlockColor() : 8;
    TableMatrix* grid = BlockCom::createTableMatrixForBlock(BLOCK_SINGLE, color, 0, 0, -1);
    BlockCom* piece = tableEditorCom->addBlock(grid);
    if (piece) piece->reloadBlocksUIAndCalculateBlockScore();
    tableEditorCom->nextCurrentEditBlock();
}

void TableEditorLayer::showHint() {
    BlockCom* piece = tableEditorCom->getCurrentEditBlock();
    BoardCom* board = tableEditorCom->getBoard();
    if (!piece || !board || !board->getOwner()) return;
    piece->createHint(board->getOwner());
    piece->showHint(false);
}

void TableEditorLayer::blurBoard(bool blur) {
    tableEditorCom->blurBoard(blur);
}

// ---- the level store ----

bool TableEditorLayer::loadLevel() {
    // The table is emptied before the lookup, so a failed load leaves it without the previous
    // level.
    tableEditorCom->reset();
    if (!layerGameEditor) return false;
    SLevel* level = PuzzleStoringManager::getInstance()->loadLevel(layerGameEditor->getCurrentEditPackageId(),
                                                                   layerGameEditor->getCurrentEditLevelId());
    if (!level) return false;
    // The board and each piece matrix are copied, so edits do not reach the stored level until it
    // is saved.
    tableEditorCom->addBoard(new TableMatrix(level->boardMatrix));
    for (const auto& record : level->blocks) {
        if (!record) continue;
        BlockCom* piece = tableEditorCom->addBlock(new TableMatrix(record->matrix));
        if (!piece) continue;
        piece->setId(record->id);
        piece->setHintAddtion(eng::Vec2(record->hintAddtionCoordinateX, record->hintAddtionCoordinateY));
        piece->reloadBlocksUIAndCalculateBlockScore();
    }
    return true;
}

bool TableEditorLayer::saveCurrentEditLevel() {
    BoardCom* board = tableEditorCom->getBoard();
    if (!layerGameEditor || !board || !board->getTableMatrix()) return false;
    // Each record gets its own copy of the piece's matrix, and the list is then moved into the
    // store.
    std::vector<std::unique_ptr<SBlock>> records;
    for (BlockCom* piece : tableEditorCom->getBlocks()) {
        if (!piece || !piece->getTableMatrix()) continue;
        auto record = std::make_unique<SBlock>();
        record->id = piece->getId();
        record->matrix = *piece->getTableMatrix();
        record->hintAddtionCoordinateX = piece->getHintAddtion().x;
        record->hintAddtionCoordinateY = piece->getHintAddtion().y;
        records.push_back(std::move(record));
    }
    auto* store = PuzzleStoringManager::getInstance();
    const int package = layerGameEditor->getCurrentEditPackageId();
    const int levelId = layerGameEditor->getCurrentEditLevelId();
    // Both texts are copied out of the old level before the save below may replace it. A level
    // that is new to the store gets them empty.
    std::string name, description;
    if (SLevel* old = store->loadLevel(package, levelId)) {
        name = old->name;
        description = old->description;
    }
    SLevel* saved = store->saveOrAddLevel(package, levelId, *board->getTableMatrix(), std::move(records),
                                          name, description);
    return saved && store->lastChangeWritten();
}
