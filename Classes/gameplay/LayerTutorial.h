// The tutorial's board layer: two guided placements (a gap across four
// columns, then a gap down four rows, each closed by the one usable piece,
// with a looping hand that shows where it goes), then a prepared board that
// continues as an ordinary classic game. Before the last step nothing is
// stored and no tray is refilled: the classic operations stay idle.
#pragma once

#include <cstdint>
#include <vector>

#include "gameplay/LayerGameplay.h"

enum TutorialStep : int32_t {
    TUTORIAL_STEP_COLUMNS = 1,
    TUTORIAL_STEP_ROWS = 2,
    TUTORIAL_STEP_CLASSIC = 3,
};

class LayerTutorial : public LayerGameplay {
public:
    // The settings key holding the last step entered; "3" means done.
    static constexpr const char* kKeyTutorialStep = "key_tutorialstep";
    // Tags of the hand node's children.
    static constexpr int kHandPictureTag = 1;
    static constexpr int kGhostTag = 2;
    static constexpr int kHandZ = 5;
    static constexpr uint8_t kGhostOpacity = 160;
    // The hand rises from this far below the piece.
    static constexpr float kHandRise = 150.f;
    // A step change: the board waits, then slides out upwards.
    static constexpr float kChangeDelay = 0.8f;
    static constexpr float kBoardSlideTime = 0.6f;

    static eng::RefPtr<LayerTutorial> create();
    LayerTutorial();
    ~LayerTutorial() override;
    bool init() override;
    // The base layer's bindings, then the table's touched-piece and
    // touch-ended function objects (they hide and restart the hand).
    void onEnter() override;
    const char* getTypeName() const override { return "LayerTutorial"; }

    // ---- the classic operations: idle until the last step ----
    void push3BlockToTable(const std::vector<TableMatrix*>& grids) override;
    void onOutOfMove() override;
    void onPutedAllBlocksInTable(bool boardEmpty) override;
    // In every step a placement leads to the next step.
    void onPlaceBlockInBoard(TableCom* table) override;
    void saveBoardAndBlocksToUserDefaultClassicMode(TableCom* table) override;
    void checkOutOfMoveGameAndStoreToLocal() override;

    virtual TutorialStep getCurrentTutorialStep() const { return currentStep; }
    virtual void setCurrentTutorialStep(TutorialStep step) { currentStep = step; }

    // ---- steps ----
    void gotoStep(TutorialStep step);
    void gotoNextStep();
    // Replay in a guided step: the step starts over on a fresh board. While
    // the change into free play runs, nothing happens (it ends there soon).
    void restartCurrentStep();
    void setupBoard();
    void setupBlocks();
    void setupHand();
    // Stores the cross-shaped board, three squares and a score of 0 as the
    // saved classic game that the last step continues.
    void createNewBoardInFinishStep();
    void onTouchOnBlock(BlockCom* piece);
    void onEndTouchOnBlock(BlockCom* piece);

    eng::Node* getHand() const { return hand; }
    bool isTransitioning() const { return transitioning; }
    // The slot of the one piece that may be dropped in a guided step.
    static int usableSlot(TutorialStep step) { return step == TUTORIAL_STEP_COLUMNS ? 1 : 0; }
    // Drop offset (column, row) of that piece.
    static eng::Vec2 hintOffset(TutorialStep step);

protected:
    bool storesClassicGame() const override;

    eng::Node* hand = nullptr;  // child of this layer, z kHandZ
    bool transitioning = false;
    TutorialStep currentStep = TUTORIAL_STEP_COLUMNS;

private:
    // The value of the settings key, read as a decimal number.
    static int storedStep();
    // A classic game that a resumed start would continue (not ended).
    static bool hasUnfinishedClassicGame();
    // Slides the board out upwards after the change delay and the tray out to
    // the right, then runs next.
    void slideOut(float trayTime, std::function<void()> next);
    // The board node comes down from one screen above.
    void slideBoardIn();
    void slideInStepBoard();
    void onFinalStepArrived();
    void restartHandCycle(const eng::Vec2& from);
    void showGhostBlock();

    // The change into free play is under way.
    bool enteringClassic = false;
};
