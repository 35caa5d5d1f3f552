// The board layer of a gameplay scene: carries the play table and runs one
// game on it, a classic game (random trays of three, saved after every move,
// resumed on the next start) or a puzzle level (the level's board and pieces,
// hints in the level's order, win on an empty board). It knows nothing of the
// HUD, the popups or the player record: it reports the score of each
// placement, the win and the loss through function objects its scene sets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/TableCom.h"
#include "engine/core/scene.h"
#include "ui/VisibleArea.h"

class LayerGameplay : public eng::Layer {
public:
    using IncreaseScoreCallback = std::function<void(int points)>;
    using IncreaseScoreV2Callback = std::function<void(int lineScore, int blockScore, eng::Vec2 position)>;
    // The event object is always null.
    using GameEventCallback = std::function<void(eng::Ref* event)>;

    // Keys of the saved classic game in the settings store.
    static constexpr const char* kKeyBoard = "key_board_game";
    static constexpr const char* kKeyBlockFormat = "key_board_block_%d";
    static constexpr const char* kKeyCurrentScore = "key_current_score";
    static constexpr const char* kKeyFinished = "key_finish_classic_game";
    // The settings key of a tray slot's saved piece.
    static std::string blockKey(int slot);
    static constexpr int kTraySize = 3;
    static constexpr float kTraySlideTime = 1.0f;
    static constexpr int kFirstHintPrice = 50;
    static constexpr int kHintPriceStep = 20;

    static eng::RefPtr<LayerGameplay> create();
    LayerGameplay();
    ~LayerGameplay() override;
    bool init() override;
    // Binds the table's function objects to this layer; the two score
    // function objects are copied now, so the scene sets them before.
    void onEnter() override;
    const char* getTypeName() const override { return "LayerGameplay"; }

    // The table is laid out in table space on the area the layer was made
    // on; when the visible area changes the whole layer moves so that table
    // space stays centred on it (a held piece has gone back to its tray
    // place by then, its touch cancelled). Positions the table gives are the
    // layer's: this turns one into a world position.
    eng::Vec2 toWorld(const eng::Vec2& tablePosition) const { return convertToWorldSpace(tablePosition); }

    // ---- puzzle levels ----
    virtual void loadBlocks();
    virtual void loadBoard();
    // ---- classic game ----
    // Fills the three tray slots: grids[i] when given (null: a used slot),
    // else a random piece. The layer takes the grids over.
    virtual void push3BlockToTable(const std::vector<TableMatrix*>& grids);
    virtual void onOutOfMove();
    virtual void onPutedAllBlocksInTable(bool boardEmpty);
    virtual void onPlaceBlockInBoard(TableCom* table);
    virtual void saveBoardAndBlocksToUserDefaultClassicMode(TableCom* table);
    virtual void checkOutOfMoveGameAndStoreToLocal();

    virtual IncreaseScoreCallback getOnIncreaseScore() const { return onIncreaseScore; }
    virtual void setOnIncreaseScore(IncreaseScoreCallback cb) { onIncreaseScore = std::move(cb); }
    virtual IncreaseScoreV2Callback getOnIncreaseScoreV2() const { return onIncreaseScoreV2; }
    virtual void setOnIncreaseScoreV2(IncreaseScoreV2Callback cb) { onIncreaseScoreV2 = std::move(cb); }
    virtual GameEventCallback getOnGameWin() const { return onGameWin; }
    virtual void setOnGameWin(GameEventCallback cb) { onGameWin = std::move(cb); }
    virtual GameEventCallback getonGameLose() const { return onGameLose; }
    virtual void setonGameLose(GameEventCallback cb) { onGameLose = std::move(cb); }

    // Starts a classic game: the saved one when resuming and it has not
    // ended, else a fresh default board.
    void reloadClassicGame(bool resume);
    // Starts the current puzzle level of GameManager (every caller passes
    // that selection).
    void reloadPuzzleGame(int package, int level);
    // Shows the hint of the next piece in the level's order, if any.
    void hint();
    void increaseHintPrice() { hintPrice += kHintPriceStep; }
    int32_t getHintPrice() const { return hintPrice; }
    bool isShowedAllHint() const;
    // The dragged piece, if any, flies back to its tray place.
    void cancelTouchDraggingBlock();

    TableCom* getTable() const { return table; }
    GameMode getGameMode() const { return gameMode; }
    int32_t getHintShownCount() const { return hintShownCount; }

protected:
    // Whether this layer writes the classic game to the settings store: a
    // classic game that is not an online match. The tutorial's layer stores
    // only in its last step.
    virtual bool storesClassicGame() const;
    // Clears the finish flag and the running score where a new stored game
    // starts.
    void startStoredGame(bool resetScore);

    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;
    AreaLayout areaLayout;
    int32_t hintShownCount = 0;
    int32_t hintPrice = 0;
    TableCom* table = nullptr;  // component of this layer
    GameMode gameMode = GAME_MODE_CLASSIC;
    IncreaseScoreCallback onIncreaseScore;
    IncreaseScoreV2Callback onIncreaseScoreV2;
    GameEventCallback onGameWin;
    GameEventCallback onGameLose;

private:
    void onTrayArrived(uint32_t round, bool anyFits);
    void reportLoss();

    // Counts the games started on this layer: a delayed report of an earlier
    // game (a tray that arrives after Replay) finds the round changed.
    uint32_t round = 0;
};
