/*
 * Runs a short guided introduction on top of the ordinary board layer as a chain of steps that
 * ends in free play. gotoStep slides the old board out and, once it has gone, a callback fills the
 * table for the next step and slides the new board in. A guided placement calls gotoNextStep,
 * while the overridden classic operations check currentStep and reach the base just in the last
 * step. Two flags guard the gaps between boards: transitioning keeps the hand away, and
 * enteringClassic prevents a second start of the final change. The step reached and the prepared
 * classic game go to UserDefaultEnc.
 */
#include "gameplay/LayerTutorial.h"

#include <string>

#include "board/CellCom.h"
#include "engine/engine.h"
#include "gameplay/GameplayWidgets.h"
#include "gameplay/SceneTutorial.h"
#include "services/UserDefaultEnc.h"
#include "services/Util.h"

namespace {

// Side of one cell in layer units. It turns the column and row of hintOffset into a position and
// spaces the ghost's tiles.
constexpr float kCell = 56.f;
// The usable piece is a bar of four in both guided steps.
constexpr int kGuideLength = 4;

eng::RefPtr<eng::ActionInterval> easeOut(eng::RefPtr<eng::ActionInterval> move) {
    return eng::EaseOut::create(move.get(), 0.5f);
}

}  // namespace

eng::RefPtr<LayerTutorial> LayerTutorial::create() {
    return eng::makeRef<LayerTutorial>();
}

LayerTutorial::LayerTutorial() = default;

LayerTutorial::~LayerTutorial() = default;

bool LayerTutorial::init() {
    return LayerGameplay::init();
}

void LayerTutorial::onEnter() {
    LayerGameplay::onEnter();
    if (!table) return;
    // Picking a piece up hides the hand, and letting it go runs setupHand, which starts the
    // demonstration from the beginning.
    table->setOnTouchedBlock([this](BlockCom* piece) { onTouchOnBlock(piece); });
    table->setOnTouchEndedBlock([this](BlockCom* piece) { onEndTouchOnBlock(piece); });
}

// Must match the gap left by setupBoard: the first is row 9, columns 3 to 6, and the second is
// column 4, rows 8 to 11. Each offset names the gap's lowest column and row.
eng::Vec2 LayerTutorial::hintOffset(TutorialStep step) {
    return step == TUTORIAL_STEP_COLUMNS ? eng::Vec2(3, 9) : eng::Vec2(4, 8);
}

bool LayerTutorial::storesClassicGame() const {
    return currentStep == TUTORIAL_STEP_CLASSIC && LayerGameplay::storesClassicGame();
}

// Reads 0 when nothing has been stored, which equals none of the steps.
int LayerTutorial::storedStep() {
    return int(gameplay::parseDecimal(UserDefaultEnc::getInstance()->getStringForKey(kKeyTutorialStep, "0")));
}

// The finished flag is tested first because a stored board may still be there after a game has
// ended. Otherwise a board or a single stored tray piece is enough to count as a game in progress.
bool LayerTutorial::hasUnfinishedClassicGame() {
    auto* store = UserDefaultEnc::getInstance();
    if (store->getBoolForKey(kKeyFinished, false)) return false;
    if (!store->getStringForKey(kKeyBoard, "").empty()) return true;
    for (int slot = 0; slot < kTraySize; ++slot)
        if (!store->getStringForKey(blockKey(slot), "").empty()) return true;
    return false;
}

// ---- the classic operations ----

void LayerTutorial::push3BlockToTable(const std::vector<TableMatrix*>& grids) {
    // setupBlocks has to call the base version by name, since its own pieces would be deleted by
    // this override during a guided step.
    if (currentStep == TUTORIAL_STEP_CLASSIC) return LayerGameplay::push3BlockToTable(grids);
    // The base takes the grids over; here they are dropped.
    for (TableMatrix* grid : grids) delete grid;
}

void LayerTutorial::onOutOfMove() {
    if (currentStep == TUTORIAL_STEP_CLASSIC) LayerGameplay::onOutOfMove();
}

void LayerTutorial::onPutedAllBlocksInTable(bool boardEmpty) {
    if (currentStep == TUTORIAL_STEP_CLASSIC) LayerGameplay::onPutedAllBlocksInTable(boardEmpty);
}

void LayerTutorial::onPlaceBlockInBoard(TableCom* t) {
    if (currentStep == TUTORIAL_STEP_CLASSIC) LayerGameplay::onPlaceBlockInBoard(t);
    // In free play gotoNextStep does nothing, so just the placements in guided steps move the
    // tutorial on.
    gotoNextStep();
}

void LayerTutorial::saveBoardAndBlocksToUserDefaultClassicMode(TableCom* t) {
    if (currentStep == TUTORIAL_STEP_CLASSIC) LayerGameplay::saveBoardAndBlocksToUserDefaultClassicMode(t);
}

void LayerTutorial::checkOutOfMoveGameAndStoreToLocal() {
    if (currentStep == TUTORIAL_STEP_CLASSIC) LayerGameplay::checkOutOfMoveGameAndStoreToLocal();
}

// ---- steps ----

void LayerTutorial::gotoStep(TutorialStep step) {
    // The classic step is entered only from step 2 and once at a time. currentStep changes at once
    // for a guided step, but for free play it waits for onFinalStepArrived. The step is stored
    // last, because the choice whether to prepare a board reads the stored value: with "3" already
    // written, the prepared board would never be made.
    if (hand) hand->setVisible(false);
    if (step == TUTORIAL_STEP_ROWS || step == TUTORIAL_STEP_CLASSIC) transitioning = true;
    if (step != TUTORIAL_STEP_CLASSIC) {
        currentStep = step;
        gameMode = GAME_MODE_CLASSIC;
        if (table) table->setCurrentGameMode(GAME_MODE_CLASSIC);
        if (step == TUTORIAL_STEP_COLUMNS) {
            transitioning = false;
            setupBoard();
            setupBlocks();
            setupHand();
        } else if (step == TUTORIAL_STEP_ROWS) {
            // The tray leaves at once and takes 0.8 s, just as long as the board waits. The board
            // then slides for 0.6 s, so the new one is set up after 1.4 s.
            slideOut(0.8f, [this] { slideInStepBoard(); });
        }
    } else if (currentStep == TUTORIAL_STEP_ROWS && !enteringClassic) {
        // The prepared board is for a first run through; a classic game the
        // player has going is continued instead of being replaced.
        if (storedStep() != TUTORIAL_STEP_CLASSIC && !hasUnfinishedClassicGame())
            createNewBoardInFinishStep();
        // While the board slides out currentStep is still 2, so this flag is what stops another
        // call from starting the change again. It also makes restartCurrentStep return.
        enteringClassic = true;
        // The step stays 2 until the board has gone, so the classic
        // operations stay idle meanwhile.
        slideOut(kBoardSlideTime, [this] { onFinalStepArrived(); });
    }
    // Once "3" is stored the tutorial counts as done for good.
    if (storedStep() != TUTORIAL_STEP_CLASSIC)
        UserDefaultEnc::getInstance()->setStringForKey(kKeyTutorialStep, std::to_string(int(step)));
}

void LayerTutorial::gotoNextStep() {
    if (currentStep != TUTORIAL_STEP_CLASSIC) gotoStep(TutorialStep(currentStep + 1));
}

// Skips the slide out: slideInStepBoard resets the table at once and brings the same step's board
// in from above.
void LayerTutorial::restartCurrentStep() {
    if (currentStep == TUTORIAL_STEP_CLASSIC || enteringClassic) return;
    if (hand) hand->setVisible(false);
    slideInStepBoard();
}

void LayerTutorial::slideOut(float trayTime, std::function<void()> next) {
    if (!table) return;
    if (BoardCom* board = table->getBoard()) {
        // The callback is the last part of the board's own action, so it runs when the board has
        // left the screen, and not at all if there is no board. The tray's moves run separately
        // and nothing waits for them.
        board->getOwner()->runAction(eng::Sequence::create(
            eng::DelayTime::create(kChangeDelay),
            easeOut(eng::MoveBy::create(kBoardSlideTime, eng::Vec2(0, visibleSize.height))),
            eng::CallFunc::create(std::move(next))));
    }
    for (BlockCom* piece : table->getBlocks())
        if (piece && piece->getOwner())
            piece->getOwner()->runAction(
                easeOut(eng::MoveBy::create(trayTime, eng::Vec2(visibleSize.width, 0))).get());
}

void LayerTutorial::slideBoardIn() {
    BoardCom* board = table ? table->getBoard() : nullptr;
    if (!board) return;
    eng::Node* node = board->getOwner();
    // Starts one screen height up and moves down by the same height, so the board comes to rest at
    // (0, 0).
    node->setPosition(eng::Vec2(0, visibleSize.height));
    node->runAction(eng::EaseIn::create(
                        eng::MoveBy::create(kBoardSlideTime, eng::Vec2(0, -visibleSize.height)).get(), 0.5f)
                        .get());
}

void LayerTutorial::slideInStepBoard() {
    // Must be cleared before setupHand, which returns while it is set. The pieces must also come
    // before the hand, because the hand reads its start, colour and target from the usable piece.
    transitioning = false;
    if (!table) return;
    table->reset();
    setupBoard();
    setupBlocks();
    setupHand();
    slideBoardIn();
}

void LayerTutorial::onFinalStepArrived() {
    // Set before the reload, because the overrides in this class hand work to the base, and
    // storesClassicGame can answer true, only in the classic step.
    currentStep = TUTORIAL_STEP_CLASSIC;
    enteringClassic = false;
    reloadClassicGame(true);
    // The score is read once the game is loaded: resuming an ended game
    // starts it again from 0.
    if (auto* scene = dynamic_cast<SceneTutorial*>(getParent())) scene->showLayerGameplayUIWithAnimation();
    slideBoardIn();
}

void LayerTutorial::setupBoard() {
    if (!table) return;
    if (currentStep != TUTORIAL_STEP_COLUMNS && currentStep != TUTORIAL_STEP_ROWS) return;
    TableMatrix* grid = BoardCom::createBoardMatrixForDefaultBoard();
    // Draws in row order, columns ascending.
    for (int row = 5; row <= 14; ++row) {
        // In the first step, columns 3 to 6 are filled in rows 5 to 14 except row 9, so one flat
        // bar of four completes four columns. In the second, rows 8 to 11 are filled except column
        // 4, so one upright bar completes four rows. The colour is added to the value the default
        // board already holds.
        for (int col = 0; col < TableMatrix::kCols; ++col) {
            const bool filled = currentStep == TUTORIAL_STEP_COLUMNS ? (col >= 3 && col <= 6 && row != 9)
                                                                     : (row >= 8 && row <= 11 && col != 4);
            if (filled) (*grid)[row][col] = int16_t((*grid)[row][col] + eng::randomInt(2, kMaxTileColor));
        }
    }
    table->addBoard(grid);
}

void LayerTutorial::setupBlocks() {
    if (!table) return;
    if (currentStep != TUTORIAL_STEP_COLUMNS && currentStep != TUTORIAL_STEP_ROWS) return;
    const bool columns = currentStep == TUTORIAL_STEP_COLUMNS;
    const int usable = usableSlot(currentStep);
    std::vector<TableMatrix*> grids;
    for (int slot = 0; slot < kTraySize; ++slot) {
        const int color = columns ? eng::randomInt(2, kMaxTileColor) : eng::randomInt(2, 3);
        // The usable slot, 1 in the first step and 0 in the second, gets the bar that fits the
        // gap; the others get random shapes. The last argument below changes from 0 to 1 as the
        // gap turns from across to down.
        const int shape = slot == usable ? BLOCK_BAR_4 : eng::randomInt(BLOCK_SINGLE, BLOCK_SQUARE_3);
        grids.push_back(BlockCom::createTableMatrixForBlock(shape, color, 0, 0, columns ? 0 : 1));
    }
    // The base's tray directly: the pieces slide in, nothing is stored.
    LayerGameplay::push3BlockToTable(grids);
    const auto& blocks = table->getBlocks();
    for (int slot = 0; slot < int(blocks.size()); ++slot) {
        BlockCom* piece = blocks[size_t(slot)];
        if (!piece) continue;
        // The usable piece is tied to the one offset that closes the gap. The rest are blurred so
        // that the player's eye goes to it.
        if (slot == usable) {
            piece->setIsOnlyAvailableInHintAddition(true);
            piece->setHintAddtion(hintOffset(currentStep));
        } else {
            piece->setIsReadyToRelease(true);
            piece->blurRenderer(true);
        }
    }
}

void LayerTutorial::setupHand() {
    if (transitioning || !table) return;
    // The hand node is built once and reused, while the ghost inside it is replaced on each call,
    // since its colour and direction depend on the current piece and step.
    if (!hand) {
        auto node = eng::Node::create();
        if (auto picture = Util::createSprite("ic_hand.png")) {
            // The fingertip is at the picture's top-left corner.
            picture->setAnchorPoint(eng::Vec2(0, 1));
            node->addChild(picture, 2, kHandPictureTag);
        }
        // Lets the fades that run on the hand node reach the picture and the ghost below it.
        node->setCascadeOpacityEnabled(true);
        addChild(node, kHandZ);
        hand = node.get();
    }
    hand->removeChildByTag(kGhostTag);
    hand->setVisible(true);
    auto ghost = eng::Node::create();
    ghost->setCascadeOpacityEnabled(true);
    ghost->setOpacity(kGhostOpacity);
    hand->addChild(ghost, 0, kGhostTag);

    if (currentStep != TUTORIAL_STEP_COLUMNS && currentStep != TUTORIAL_STEP_ROWS) {
        hand->stopAllActions();
        hand->setVisible(false);
        return;
    }
    const auto& blocks = table->getBlocks();
    const size_t slot = size_t(usableSlot(currentStep));
    BlockCom* piece = slot < blocks.size() ? blocks[slot] : nullptr;
    if (!piece) return;
    const eng::Vec2 r = piece->getRenderer() ? piece->getRenderer()->getPosition() : eng::Vec2::ZERO;
    // The renderer sits at an offset inside its owner, so that offset is added to both ends of the
    // path. The first step's target is (3 * 56, 9 * 56) = (168, 504) plus the offset.
    const eng::Vec2 from = piece->getStartPosOwner() + r;
    // Where the cell view stands when the piece lies at its solution.
    const eng::Vec2 to = r + hintOffset(currentStep) * kCell;
    // Frame numbers are one lower than cell types, so a piece of type 2 uses frame 1.
    const std::string frame = tileFrameName(int(piece->getRepresentCellType()) - 1);
    for (int i = 0; i < kGuideLength; ++i) {
        // Centres the four tiles on the hand's position: they stand at -84, -28, 28 and 84.
        const float along = (float(i) - 1.5f) * kCell;
        const eng::Vec2 at = currentStep == TUTORIAL_STEP_COLUMNS ? eng::Vec2(along, 0) : eng::Vec2(0, along);
        if (auto tile = Util::createSprite(frame, at)) ghost->addChild(tile);
    }

    // The previous loop must end before a new one starts, or both would move the hand. One round
    // lasts 3 s: 0.6 rising to the piece, 0.8 waiting with the ghost shown, 0.8 moving to the gap
    // and 0.8 fading out.
    hand->stopAllActions();
    auto cycle = eng::Sequence::create(
        eng::CallFunc::create([this, from] { restartHandCycle(from); }),
        eng::Spawn::create(eng::FadeIn::create(0.3f), eng::MoveTo::create(0.6f, from)),
        eng::CallFunc::create([this] { showGhostBlock(); }), eng::DelayTime::create(0.8f),
        eng::MoveTo::create(0.8f, to), eng::FadeOut::create(0.8f));
    hand->runAction(eng::RepeatForever::create(cycle.get()).get());
}

// Undoes the end of the previous round: the hand goes back below the piece, fully transparent, and
// the ghost stays hidden until the hand has reached the piece.
void LayerTutorial::restartHandCycle(const eng::Vec2& from) {
    if (!hand) return;
    hand->setPosition(from - eng::Vec2(0, kHandRise));
    hand->setScale(1.0f);
    hand->setOpacity(0);
    if (eng::Node* ghost = hand->getChildByTag(kGhostTag)) ghost->setVisible(false);
}

void LayerTutorial::showGhostBlock() {
    if (!hand) return;
    if (eng::Node* ghost = hand->getChildByTag(kGhostTag)) ghost->setVisible(true);
}

void LayerTutorial::createNewBoardInFinishStep() {
    TableMatrix* grid = BoardCom::createBoardMatrixForDefaultBoard();
    for (int row = 5; row <= 14; ++row) {
        for (int col = 0; col < TableMatrix::kCols; ++col) {
            // Leaves a hole at rows 9 and 10, columns 4 and 5, the size of each square stored
            // below. The first square dropped there completes two rows, along with the filled
            // stretch of two columns.
            const bool arm = (row == 9 || row == 10) ? (col <= 3 || col >= 6) : (col == 4 || col == 5);
            if (arm) (*grid)[row][col] = int16_t((*grid)[row][col] + 2);
        }
    }
    TableMatrix::storingTableMatrixToUserDefault(grid, kKeyBoard);
    // The grid was needed just to write the stored copy; the board on screen is built later from
    // the saved game.
    delete grid;
    for (int slot = 0; slot < kTraySize; ++slot) {
        TableMatrix* square =
            BlockCom::createTableMatrixForBlock(BLOCK_SQUARE_2, eng::randomInt(2, 3), 0, 0, 0);
        TableMatrix::storingTableMatrixToUserDefault(square, blockKey(slot));
        delete square;
    }
    auto* store = UserDefaultEnc::getInstance();
    store->setStringForKey(kKeyCurrentScore, "0");
    // An earlier game may have left this flag true, and hasUnfinishedClassicGame would then take
    // the new board for an ended game.
    store->setBoolForKey(kKeyFinished, false);
}

void LayerTutorial::onTouchOnBlock(BlockCom*) {
    if (currentStep != TUTORIAL_STEP_CLASSIC && hand) hand->setVisible(false);
}

void LayerTutorial::onEndTouchOnBlock(BlockCom*) {
    // If the release comes after a placement that began a step change, transitioning makes
    // setupHand return, so the hand does not reappear over the departing board.
    if (currentStep != TUTORIAL_STEP_CLASSIC) setupHand();
}
