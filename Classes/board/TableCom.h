// The play table: one component on the board layer's node that owns the board
// and the tray pieces, runs the whole touch flow (pick up, drag with a live
// preview of the landing cells and of the runs that would clear, drop), places
// pieces, clears full runs with a ripple, reports the score and detects that
// no piece fits any more. Events go out through seven callbacks.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "board/BlockCom.h"
#include "board/BoardCom.h"
#include "board/DraggableCom.h"
#include "board/GridCom.h"

class TableCom : public GridCom {
public:
    static constexpr const char* COMPONENT_NAME = "TableCom";
    // Action tag of a piece flying back to its tray place.
    static constexpr int kMoveBackTag = 2;
    static constexpr const char* kOutOfMoveSchedule = "schedule_out_of_move";
    static constexpr float kOutOfMoveDelay = 0.7f;
    static constexpr float kRippleDelayPerCell = 0.015f;

    using AllBlocksInBoardCallback = std::function<void(bool boardEmpty)>;
    using OutOfMoveCallback = std::function<void()>;
    using IncreaseScoreCallback = std::function<void(int points)>;
    using IncreaseScoreV2Callback = std::function<void(int runPoints, int piecePoints, eng::Vec2 position)>;
    using PlaceBlockCallback = std::function<void(TableCom* table)>;
    using BlockCallback = std::function<void(BlockCom* piece)>;

    static eng::RefPtr<TableCom> create(TableMatrix* matrix);
    TableCom();
    ~TableCom() override;

    // ---- drag handlers and the flow a derived table may change ----
    virtual void onTouchedBlocks(eng::Node* node, const eng::Vec2& p);
    virtual void onDragBlocks(eng::Node* node, const eng::Vec2& delta);
    virtual bool onDropBlocks(eng::Node* node, const eng::Vec2& p);
    virtual void onTouchCancelledBlocks(eng::Node* node, const eng::Vec2& p);
    virtual bool onCheckBoundingBoxBlocks(eng::Node* node, const eng::Vec2& p);
    // Appends the cells of every run the piece completes at the offset (x
    // column, y row) and counts the runs along rows and along columns.
    virtual void checkForClearRowsAndCols(BlockCom* piece, const eng::Vec2& offset,
                                          std::vector<eng::Vec2>& cells, int& rows, int& cols);
    virtual void checkClearAndRunFuctions(BlockCom* piece, const eng::Vec2& offset, const eng::Vec2& last);
    virtual void moveBackBlock(eng::Node* node, bool sound);
    virtual GameMode getCurrentGameMode() const { return currentGameMode; }
    virtual void setCurrentGameMode(GameMode mode) { currentGameMode = mode; }
    virtual void reset();
    virtual bool checkDropBlockAvailable(BlockCom* piece, int row, int col);
    virtual bool checkAllBlocksAlreadyRelease();
    virtual AllBlocksInBoardCallback getOnAllBlocksInBoard() const { return onAllBlocksInBoard; }
    virtual void setOnAllBlocksInBoard(AllBlocksInBoardCallback cb) { onAllBlocksInBoard = std::move(cb); }
    virtual OutOfMoveCallback getOnOutOfMove() const { return onOutOfMove; }
    virtual void setOnOutOfMove(OutOfMoveCallback cb) { onOutOfMove = std::move(cb); }
    virtual IncreaseScoreCallback getOnIncreaseScore() const { return onIncreaseScore; }
    virtual void setOnIncreaseScore(IncreaseScoreCallback cb) { onIncreaseScore = std::move(cb); }
    virtual IncreaseScoreV2Callback getOnIncreaseScoreV2() const { return onIncreaseScoreV2; }
    virtual void setOnIncreaseScoreV2(IncreaseScoreV2Callback cb) { onIncreaseScoreV2 = std::move(cb); }
    virtual PlaceBlockCallback getOnPlaceBlockInBoard() const { return onPlaceBlockInBoard; }
    virtual void setOnPlaceBlockInBoard(PlaceBlockCallback cb) { onPlaceBlockInBoard = std::move(cb); }
    virtual BlockCallback getOnTouchedBlock() const { return onTouchedBlock; }
    virtual void setOnTouchedBlock(BlockCallback cb) { onTouchedBlock = std::move(cb); }
    virtual BlockCallback getOnTouchEndedBlock() const { return onTouchEndedBlock; }
    virtual void setOnTouchEndedBlock(BlockCallback cb) { onTouchEndedBlock = std::move(cb); }

    // ---- building the table ----
    BoardCom* addBoard(TableMatrix* boardMatrix);
    BlockCom* addBlock(TableMatrix* pieceMatrix);
    void removeAllOldBlocks();
    void setEnableTouchEventBlocks(bool enabled);
    void cancelDragBlock();

    // ---- fit tests ----
    bool checkBlockCanPlaceInBoard(BlockCom* piece, bool force);
    // True when the tray is empty or no tray piece fits anywhere.
    bool checkOutOfMove();

    // ---- placing ----
    // Returns the board cell (x column, y row) of the last tile placed.
    eng::Vec2 placeBlockToBoard(BlockCom* piece, const eng::Vec2& offset);
    void drawLines();

    BoardCom* getBoard() const { return board; }
    const std::vector<BlockCom*>& getBlocks() const { return blocks; }
    eng::Node* getDraggingNode() const { return draggingNode; }
    eng::Vec2 getLastDragCoordinate() const { return lastDragCoordinate; }
    // Drop offset (x column, y row) of a piece node at this position.
    eng::Vec2 dropOffsetForPosition(const eng::Vec2& p) const;
    // How far above the finger a picked-up piece floats: three cells, so
    // the finger does not hide it; in a table that keeps every row in reach
    // no more than lets a piece be put down in row 0 with the finger half
    // a cell inside the window.
    float liftAboveFinger() const;
    void setKeepEveryRowInReach(bool keep) { keepEveryRowInReach = keep; }

    void onRemove() override;

protected:
    BlockCom* pieceOf(eng::Node* node) const;
    void runOutOfMoveCheck();
    // Free cells of each board row as bit masks (bit c: column c is playable
    // and holds no tile); false when the board cannot be masked.
    bool buildFreeRowMasks(uint64_t* rows, int& count) const;
    bool pieceFitsOnMasks(BlockCom* piece, const uint64_t* rows, int count) const;
    void cancelOutOfMoveTimer();

    BoardCom* board = nullptr;      // component of a child node of the owner
    std::vector<BlockCom*> blocks;  // components of child nodes of the owner
    eng::Node* draggingNode = nullptr;
    eng::Vec2 lastDragCoordinate;
    // The cells a drag's preview would clear, kept from move to move so a
    // drag does not allocate.
    std::vector<eng::Vec2> dragClearCells;
    GameMode currentGameMode = GAME_MODE_CLASSIC;
    bool keepEveryRowInReach = false;
    AllBlocksInBoardCallback onAllBlocksInBoard;
    OutOfMoveCallback onOutOfMove;
    IncreaseScoreCallback onIncreaseScore;
    IncreaseScoreV2Callback onIncreaseScoreV2;
    PlaceBlockCallback onPlaceBlockInBoard;
    BlockCallback onTouchedBlock;
    BlockCallback onTouchEndedBlock;

private:
    eng::RefPtr<eng::Node> boardNode;
    // False once the table is gone: the drag components of its pieces may
    // outlive it and must not call into it then.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};
