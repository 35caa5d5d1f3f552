/*
 * Plays a stored level on a play table by its hints and shows a verdict. autoPlay resets, reloads
 * the level and starts a timer. Each tick then checks and moves one piece; when none is left, one
 * tick gives the verdict and the next one resets. placedBlockCount is both the progress and the
 * index of the next piece, and a visible message tells tick that the verdict was given. The level
 * ids must be set before autoPlay, which reloads from them.
 */
#include "editor/LayerAutoPlay.h"

#include "editor/EditorWidgets.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/render/layer_color.h"
#include "services/PuzzleStoringManager.h"

eng::RefPtr<LayerAutoPlay> LayerAutoPlay::create() {
    return eng::makeRef<LayerAutoPlay>();
}

LayerAutoPlay::~LayerAutoPlay() = default;

bool LayerAutoPlay::init() {
    // Runs first because visibleSize and visibleOrigin, used below, are inherited from the base.
    bool ok = BasePopup::init();
    if (!ok) return false;
    auto backdrop =
        eng::LayerColor::create(eng::Color4B(0, 0, 0, 255), visibleSize.width, visibleSize.height);
    backdrop->setPosition(visibleOrigin);
    addChild(backdrop);

    auto table = TableCom::create(TableMatrix::createFilled());
    if (!table) return false;
    addComponent(table);
    tableCom = table;

    // The table fills the middle of the window; the buttons and the message
    // stand in the margins beside it, clear of the pieces' start places.
    const eng::Vec2 centre = visibleOrigin + eng::Vec2(visibleSize.width / 2, visibleSize.height / 2);
    // The margin is half of the width left beside kCols columns of 56. The buttons are centred in
    // it: a margin of 200 puts left 100 from the window's edge.
    const float margin = (visibleSize.width - TableMatrix::kCols * 56.f) / 2;
    const float left = visibleOrigin.x + margin / 2, right = visibleOrigin.x + visibleSize.width - margin / 2;
    const float s = editor_ui::kButtonTitleSize;
    if (auto b = editor_ui::createButton("btngreen.png", eng::Vec2(right, centre.y - 150), 1.3f, "AUTO PLAY",
                                         s, [this](eng::Ref*) { autoPlay(); }))
        addChild(b);
    if (auto b = editor_ui::createButton("", eng::Vec2(left, centre.y - 300), 1.3f, "BACK", s,
                                         [this](eng::Ref* sender) { onBackClicked(sender); }))
        addChild(b);
    if (auto b = editor_ui::createButton("", eng::Vec2(right, centre.y - 300), 1.3f, "RESET", s,
                                         [this](eng::Ref*) { resetCurrentPlay(); }))
        addChild(b);
    return ok;
}

// ---- loading ----

void LayerAutoPlay::loadLevel(int package, int level) {
    currentEditPackageId = package;
    currentEditLevelId = level;
    // The table is emptied before the store is asked, so a missing level does not leave the
    // previous one's pieces in play.
    tableCom->reset();
    tableCom->removeAllOldBlocks();
    if (!PuzzleStoringManager::getInstance()->loadLevel(package, level)) return;
    loadBoard();
    loadBlocks();
    tableCom->setEnableTouchEventBlocks(false);
}

void LayerAutoPlay::loadBoard() {
    SLevel* level = PuzzleStoringManager::getInstance()->loadLevel(currentEditPackageId, currentEditLevelId);
    if (level) tableCom->addBoard(new TableMatrix(level->boardMatrix));
}

void LayerAutoPlay::loadBlocks() {
    SLevel* level = PuzzleStoringManager::getInstance()->loadLevel(currentEditPackageId, currentEditLevelId);
    if (!level) return;
    for (const auto& record : level->blocks) {
        // A skipped record adds no piece, so a run counts the pieces on the table and not the
        // level's records.
        if (!record) continue;
        BlockCom* piece = tableCom->addBlock(new TableMatrix(record->matrix));
        if (!piece) continue;
        piece->reloadBlocksUIAndCalculateBlockScore();
        piece->setId(record->id);
        piece->setHintAddtion(eng::Vec2(record->hintAddtionCoordinateX, record->hintAddtionCoordinateY));
    }
}

// ---- a run ----

bool LayerAutoPlay::isRunning() const {
    return isScheduled(scheduleKey);
}

void LayerAutoPlay::resetCurrentPlay() {
    unschedule(scheduleKey);
    placedBlockCount = 0;
    // tick takes a visible message for a verdict already given. One left from the last run would
    // make the new run reset at its end instead of being judged.
    if (warningLabel) warningLabel->setVisible(false);
    loadLevel(currentEditPackageId, currentEditLevelId);
}

void LayerAutoPlay::autoPlay() {
    resetCurrentPlay();
    // A level the store cannot supply leaves nothing to play.
    if (!tableCom->getBoard()) {
        showWarningLabel(kNoLevel, editor_ui::kRed);
        return;
    }
    schedule([this](float dt) { tick(dt); }, kTickSeconds, scheduleKey);
}

// With three pieces, the moves start at 0.8, 1.6 and 2.4 s, the verdict comes at 3.2 s and the
// reset at 4.0 s. A level without pieces is judged on the first tick.
void LayerAutoPlay::tick(float) {
    const auto& pieces = tableCom->getBlocks();
    const int n = int(pieces.size());
    BoardCom* board = tableCom->getBoard();
    if (placedBlockCount < n) {
        BlockCom* piece = pieces[size_t(placedBlockCount)];
        eng::Vec2 hint = piece->getHintAddtion();
        // The check takes the hint's y before its x, while the move uses x for widths and y for
        // heights: a hint of (3, -2) is checked as -2, 3 and moves the piece by 3 cell widths and
        // -2 cell heights.
        if (board && tableCom->checkDropBlockAvailable(piece, int(hint.y), int(hint.x))) {
            moveAndPlaceBlockToBoardWithHint(piece);
            piece->setIsReadyToRelease(true);
            // Counted when the move starts. The move lasts 0.2 s and ticks are 0.8 s apart, so the
            // piece is placed before the next one is checked or the board is judged.
            ++placedBlockCount;
        } else {
            showWarningLabel(kCannotPlace, editor_ui::kRed);
            // With the timer stopped no later tick resets the table, so this message keeps
            // blinking over the failed position until a reset.
            unschedule(scheduleKey);
        }
        return;
    }
    if (warningLabel && warningLabel->isVisible()) {
        // The run was judged one tick ago: back to rest.
        resetCurrentPlay();
        return;
    }
    if (board && board->isVoidBoard() && tableCom->checkAllBlocksAlreadyRelease())
        showWarningLabel(kSuccess, editor_ui::kGreen);
    else
        showWarningLabel(kCannotComplete, editor_ui::kRed);
}

void LayerAutoPlay::moveAndPlaceBlockToBoardWithHint(BlockCom* piece) {
    eng::Node* node = piece ? piece->getOwner() : nullptr;
    if (!node) return;
    const eng::Vec2 hint = piece->getHintAddtion();
    const eng::Size cell = tableCom->getCellSize();
    // The callback holds its own references, so the table and the piece stay alive until the move
    // ends or is stopped.
    eng::RefPtr<TableCom> table(tableCom);
    eng::RefPtr<BlockCom> keep(piece);
    node->runAction(eng::Sequence::create(
        eng::MoveBy::create(kMoveSeconds, eng::Vec2(hint.x * cell.width, hint.y * cell.height)),
        eng::CallFunc::create([table, keep, hint] {
            // The piece is still on the table (a reset removes its node
            // and stops this move with it).
            table->placeBlockToBoard(keep.get(), hint);
        })));
}

void LayerAutoPlay::showWarningLabel(const std::string& text, const eng::Color3B& color) {
    if (!warningLabel) {
        const float margin = (visibleSize.width - TableMatrix::kCols * 56.f) / 2;
        // A long verdict wraps to several lines: it stands high enough in
        // the margin to keep clear of "BACK" below it.
        eng::RefPtr<eng::Label> label = editor_ui::createLabel(
            eng::Vec2(visibleOrigin.x + margin / 2, visibleOrigin.y + visibleSize.height / 2 + 80), "", 70);
        if (!label) return;
        // Long verdicts wrap inside the margin beside the table.
        label->setMaxLineWidth(margin > 80 ? margin - 40 : 0);
        addChild(label, 10);
        warningLabel = label;
    }
    warningLabel->setString(text);
    warningLabel->setTextColor(eng::Color4B(color.r, color.g, color.b, 255));
    warningLabel->setVisible(true);
    // The blink repeats for ever, so the old one must be stopped by its tag, or two would drive
    // the opacity at once.
    warningLabel->stopActionByTag(kBlinkTag);
    // Starts invisible for the fade-in. One cycle takes 4 * 0.2 = 0.8 s, the length of a tick, so
    // a final verdict blinks about once before the reset.
    warningLabel->setOpacity(0);
    auto once = eng::Sequence::create(eng::FadeIn::create(0.2f), eng::DelayTime::create(0.2f),
                                      eng::FadeOut::create(0.2f), eng::DelayTime::create(0.2f));
    auto blink = eng::RepeatForever::create(once.get());
    blink->setTag(kBlinkTag);
    warningLabel->runAction(blink);
}

void LayerAutoPlay::onBackClicked(eng::Ref*) {
    // The message and the count stay as they are; the next autoPlay clears both before it starts.
    unschedule(scheduleKey);
    hide();
}
