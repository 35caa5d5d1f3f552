#include "gameplay/LayerGameplay.h"

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "services/GameManager.h"
#include "services/PuzzleStoringManager.h"
#include "services/UserDefaultEnc.h"

namespace {
// Horizontal offsets of the three tray places from the middle of the screen.
constexpr float kTrayOffsets[LayerGameplay::kTraySize] = {-190.f, 0.f, 190.f};
// The tray stands 200 points above the bottom of the design area centred on
// the table, so in a taller window it stays under the board.
constexpr float kTrayHeight = 200.f;
constexpr float kDesignHalfHeight = 568.f;
}  // namespace

std::string LayerGameplay::blockKey(int slot) {
    char buf[32];
    snprintf(buf, sizeof buf, kKeyBlockFormat, slot);
    return buf;
}

eng::RefPtr<LayerGameplay> LayerGameplay::create() {
    return eng::makeRef<LayerGameplay>();
}

LayerGameplay::LayerGameplay() = default;

LayerGameplay::~LayerGameplay() = default;

bool LayerGameplay::init() {
    if (!eng::Layer::init()) return false;
    auto* director = eng::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    auto com = TableCom::create(TableMatrix::createFilled());
    if (!com || !addComponent(com)) return false;
    table = com;
    areaLayout.follow([this](const VisibleArea& area, const VisibleArea&) {
        setPosition(area.centre() - areaLayout.builtOn().centre());
    });
    return true;
}

void LayerGameplay::onEnter() {
    eng::Layer::onEnter();
    if (!table) return;
    table->setOnAllBlocksInBoard([this](bool boardEmpty) { onPutedAllBlocksInTable(boardEmpty); });
    table->setOnOutOfMove([this] { onOutOfMove(); });
    table->setOnPlaceBlockInBoard([this](TableCom* t) { onPlaceBlockInBoard(t); });
    table->setOnIncreaseScore(onIncreaseScore);
    table->setOnIncreaseScoreV2(onIncreaseScoreV2);
}

bool LayerGameplay::storesClassicGame() const {
    return gameMode == GAME_MODE_CLASSIC && !GameManager::getInstance()->getIsMultiPlayerGame();
}

void LayerGameplay::startStoredGame(bool resetScore) {
    auto* store = UserDefaultEnc::getInstance();
    if (resetScore) store->setStringForKey(kKeyCurrentScore, "0");
    store->setBoolForKey(kKeyFinished, false);
}

// ---- classic game ----

void LayerGameplay::reloadClassicGame(bool resume) {
    // Read before the mode is overwritten on the next line, as the clean-up below depends on the
    // game that is being left.
    const bool fromPuzzle = gameMode == GAME_MODE_PUZZLE;
    gameMode = GAME_MODE_CLASSIC;
    ++round;
    if (!table) return;
    table->reset();
    // A level's pieces (with their hints) make no classic tray.
    if (fromPuzzle) table->removeAllOldBlocks();
    table->setCurrentGameMode(GAME_MODE_CLASSIC);

    auto* store = UserDefaultEnc::getInstance();
    const bool finished = store->getBoolForKey(kKeyFinished, false);
    std::vector<TableMatrix*> grids;
    TableMatrix* board = nullptr;
    // A finished game is not resumed: it gets the default board, a random tray and a score of 0.
    // An unfinished one reads board and pieces separately, so a missing board is replaced by the
    // default while the saved pieces are kept.
    if (resume && finished) {
        store->setStringForKey(kKeyCurrentScore, "0");
    } else if (resume) {
        board = TableMatrix::getTableMatrixFromUserDefault(kKeyBoard);
        TableMatrix* pieces[kTraySize];
        bool any = false;
        for (int i = 0; i < kTraySize; ++i) {
            pieces[i] = TableMatrix::getTableMatrixFromUserDefault(blockKey(i));
            any = any || pieces[i];
        }
        // One saved piece is enough to restore the whole tray, with null marking the used slots:
        // {piece, null, null} comes back as one piece and two used slots. With none saved, `grids`
        // stays empty and the tray is drawn at random.
        if (any) grids.assign(pieces, pieces + kTraySize);
    }
    if (!board) board = BoardCom::createBoardMatrixForDefaultBoard();
    table->addBoard(board);
    // The flag of the previous game goes before the new tray is checked: a
    // tray that fits nowhere must leave it set.
    if (resume)
        store->setBoolForKey(kKeyFinished, false);
    else if (storesClassicGame())
        startStoredGame(true);
    push3BlockToTable(grids);
}

void LayerGameplay::push3BlockToTable(const std::vector<TableMatrix*>& grids) {
    if (gameMode != GAME_MODE_CLASSIC || !table) {
        for (TableMatrix* g : grids) delete g;
        return;
    }
    for (size_t i = kTraySize; i < grids.size(); ++i) delete grids[i];
    while (table->getBlocks().size() < size_t(kTraySize)) {
        if (!table->addBlock(BlockCom::createTableMatrixForBlock(BLOCK_SINGLE, 2, 0, 0, -1))) return;
    }

    bool anyFits = false;
    const auto& blocks = table->getBlocks();
    for (int i = 0; i < kTraySize; ++i) {
        BlockCom* piece = blocks[i];
        TableMatrix* grid = nullptr;
        if (size_t(i) < grids.size()) {
            grid = grids[i];
        } else {
            int shape = eng::randomInt(BLOCK_SINGLE, BLOCK_SQUARE_3);
            int color = eng::randomInt(2, kMaxTileColor);
            grid = BlockCom::createTableMatrixForBlock(shape, color, 0, 0, -1);
        }
        bool used = grid == nullptr;
        if (!grid) grid = TableMatrix::createFilled();
        eng::Node* node = piece->getOwner();
        node->stopAllActions();
        node->setPosition(eng::Vec2::ZERO);
        piece->changeMatrix(grid);
        // A slot whose every cell was dropped as damaged holds no piece.
        used = used || piece->getNumberAvailableCell() == 0;
        piece->setId(i);
        piece->setIsReadyToRelease(used);
        eng::Node* renderer = piece->getRenderer();
        if (renderer) renderer->setScale(0.5f);

        bool fits = table->checkBlockCanPlaceInBoard(piece, false);
        piece->blurRenderer(!fits);
        anyFits = anyFits || fits;

        eng::Vec2 r = renderer ? renderer->getPosition() : eng::Vec2::ZERO;
        eng::Vec2 place(visibleSize.width / 2 + kTrayOffsets[i] - r.x,
                        visibleOrigin.y + visibleSize.height / 2 - kDesignHalfHeight + kTrayHeight - r.y);
        piece->setStartPosOwner(place);
        node->setPosition(place + eng::Vec2(visibleSize.width, 0));
        auto slide = eng::EaseExponentialOut::create(eng::MoveTo::create(kTraySlideTime, place));
        if (i == kTraySize - 1) {
            const uint32_t thisRound = round;
            node->runAction(eng::Sequence::create(slide, eng::CallFunc::create([this, thisRound, anyFits] {
                                                      onTrayArrived(thisRound, anyFits);
                                                  })));
        } else {
            node->runAction(slide);
        }
    }
    // A saved tray whose pieces were all damaged leaves nothing to play:
    // it is drawn anew.
    if (table->checkAllBlocksAlreadyRelease()) {
        push3BlockToTable({});
        return;
    }
    saveBoardAndBlocksToUserDefaultClassicMode(table);
    checkOutOfMoveGameAndStoreToLocal();
    table->setEnableTouchEventBlocks(anyFits);
}

void LayerGameplay::onTrayArrived(uint32_t trayRound, bool anyFits) {
    // The loss waits until the player has seen the tray arrive, and is dropped if another game has
    // started meanwhile.
    if (trayRound != round || anyFits) return;
    onOutOfMove();
}

void LayerGameplay::onPlaceBlockInBoard(TableCom* t) {
    // After the last piece there is nothing to check or save here: in a classic game the next tray
    // does both when it is dealt.
    if (!t || t->checkAllBlocksAlreadyRelease()) return;
    checkOutOfMoveGameAndStoreToLocal();
    saveBoardAndBlocksToUserDefaultClassicMode(t);
}

void LayerGameplay::checkOutOfMoveGameAndStoreToLocal() {
    if (!table || !storesClassicGame()) return;
    // An empty tray is not a loss, so it is ruled out first. This only sets the flag; clearing it
    // is left to the start of a game. Storing it at once means that leaving before the loss is
    // reported does not bring the lost board back.
    if (!table->checkAllBlocksAlreadyRelease() && table->checkOutOfMove())
        UserDefaultEnc::getInstance()->setBoolForKey(kKeyFinished, true);
}

void LayerGameplay::saveBoardAndBlocksToUserDefaultClassicMode(TableCom* t) {
    if (!t || !storesClassicGame()) return;
    auto* store = UserDefaultEnc::getInstance();
    if (BoardCom* board = t->getBoard())
        store->setStringForKey(kKeyBoard, TableMatrix::toMatrixString(board->getTableMatrix()));
    for (BlockCom* piece : t->getBlocks()) {
        if (!piece) continue;
        // Used slots are written too, or a piece already placed would come back on resume.
        store->setStringForKey(
            blockKey(piece->getId()),
            piece->getIsReadyToRelease() ? "" : TableMatrix::toMatrixString(piece->getTableMatrix()));
    }
}

void LayerGameplay::onPutedAllBlocksInTable(bool boardEmpty) {
    if (gameMode == GAME_MODE_CLASSIC) {
        // A classic game goes on whether or not the board is empty; only a puzzle looks at
        // `boardEmpty`.
        push3BlockToTable({});
    } else if (gameMode == GAME_MODE_PUZZLE) {
        if (boardEmpty) {
            if (onGameWin) onGameWin(nullptr);
        } else {
            reportLoss();
        }
    }
}

void LayerGameplay::onOutOfMove() {
    reportLoss();
}

void LayerGameplay::reportLoss() {
    if (onGameLose) onGameLose(nullptr);
}

void LayerGameplay::cancelTouchDraggingBlock() {
    if (auto* t = getComponent<TableCom>()) t->cancelDragBlock();
}

// ---- puzzle levels ----

void LayerGameplay::reloadPuzzleGame(int, int) {
    gameMode = GAME_MODE_PUZZLE;
    hintShownCount = 0;
    // Every level starts again at 50. `hint` does not change the price; each call of
    // `increaseHintPrice` adds 20, giving 70, then 90.
    hintPrice = kFirstHintPrice;
    ++round;
    if (!table) return;
    table->reset();
    table->removeAllOldBlocks();
    table->setCurrentGameMode(GAME_MODE_PUZZLE);
    // The board has to come before the pieces, because their hints are created on the board's
    // node.
    loadBoard();
    loadBlocks();
}

namespace {
SLevel* currentLevel() {
    auto* gm = GameManager::getInstance();
    return PuzzleStoringManager::getInstance()->loadLevel(gm->getCurrentPackage(), gm->getCurrentLevel());
}
}  // namespace

void LayerGameplay::loadBoard() {
    if (!table) return;
    SLevel* level = currentLevel();
    if (!level) {
        auto* gm = GameManager::getInstance();
        eng::log("cpp ##### LayerGameplay no puzzle level %d of package %d", gm->getCurrentLevel(),
                 gm->getCurrentPackage());
        // An empty board and no pieces: the player can only leave the level.
        table->addBoard(TableMatrix::createFilled());
        return;
    }
    // The store keeps its own grid; the table owns the copy.
    table->addBoard(new TableMatrix(level->boardMatrix));
}

void LayerGameplay::loadBlocks() {
    if (!table) return;
    SLevel* level = currentLevel();
    if (!level) return;
    BoardCom* board = table->getBoard();
    for (const auto& block : level->blocks) {
        // Null entries are skipped, so the table may hold fewer pieces than the level lists.
        if (!block) continue;
        BlockCom* piece = table->addBlock(new TableMatrix(block->matrix));
        if (!piece) continue;
        piece->reloadBlocksUIAndCalculateBlockScore();
        if (eng::Node* renderer = piece->getRenderer()) renderer->setScale(0.5f);
        piece->setId(block->id);
        piece->setHintAddtion(eng::Vec2(block->hintAddtionCoordinateX, block->hintAddtionCoordinateY));
        piece->createHint(board ? board->getOwner() : nullptr);
    }
}

void LayerGameplay::hint() {
    if (!table || isShowedAllHint()) return;
    // The count of hints shown doubles as the index of the next piece. It rises even when that
    // entry is null, so one gap cannot block the hints after it.
    if (BlockCom* piece = table->getBlocks()[size_t(hintShownCount)]) piece->showHint(true);
    ++hintShownCount;
}

bool LayerGameplay::isShowedAllHint() const {
    // Without a table this answers true, which also keeps `hint` from indexing anything. With five
    // pieces it turns true at a count of 5, and at once for a level without pieces.
    return !table || size_t(hintShownCount) >= table->getBlocks().size();
}
