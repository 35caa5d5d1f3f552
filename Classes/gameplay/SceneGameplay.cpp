/*
 * Runs a classic or puzzle game: init builds the background, HUD, board and popups, and onEnter
 * starts play through replaceGame. The board layer reports points, wins and losses through
 * callbacks, which the scene turns into HUD updates, saved records, gifts and a closing popup; the
 * popups then call replaceGame or a menu method. The mode is copied once in init, while package
 * and level are read from GameManager whenever they are needed. The end of a puzzle level passes
 * through a tagged delay, which a new game cancels and during which the back key is ignored.
 */
#include "gameplay/SceneGameplay.h"

#include <algorithm>
#include <climits>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/director.h"
#include "engine/core/notification_center.h"
#include "gameplay/EffectManager.h"
#include "gameplay/GameplayWidgets.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/LayerGameplayUI.h"
#include "gameplay/NewBestEffect.h"
#include "gameplay/PopupCompleteLevel.h"
#include "gameplay/PopupOutOfMove.h"
#include "gameplay/PopupPause.h"
#include "gameplay/PopupRateNow.h"
#include "menus/PopupShop.h"
#include "menus/SceneMainMenu.h"
#include "menus/ScenePuzzleMenu.h"
#include "online/PopupInvitation.h"
#include "online/SceneMultiplayer.h"
#include "services/GameDataManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "services/host/HostSettings.h"
#include "services/host/NativeUtils.h"

namespace {

const char* const kNotificationAccept = "acceptinvitation";
const char* const kNotificationShopBuyDone = "shopbuydone";
const char* const kKeyCurrentScore = "key_current_score";
const char* const kKeyUserData = "userdata";

// Hands out a reference, so callers change the manager's own record in place; saving it is a
// separate step.
dataUserInfo& record() {
    return GameDataManager::getInstance()->userData;
}

// Pins a value to the 32-bit range: 2147483647 + 3, summed in 64 bits, comes back as 2147483647.
// The sum must be widened before the call, or it would overflow first.
int32_t clampToInt32(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

eng::RefPtr<SceneGameplay> SceneGameplay::create() {
    return eng::makeRef<SceneGameplay>();
}

// Registers with objects that outlive the scene. The destructor has to undo each of these, since
// the callbacks hold a plain this and would otherwise call into a destroyed scene.
SceneGameplay::SceneGameplay() {
    MultiPlayerHelpers::getInstance()->setListener(this);
    auto* center = eng::NotificationCenter::getInstance();
    center->addObserver(
        this, [this](eng::Ref* sender) { onAcceptInvitation(sender); }, kNotificationAccept);
    center->addObserver(
        this, [this](eng::Ref* sender) { onShopBuyDone(sender); }, kNotificationShopBuyDone);
}

SceneGameplay::~SceneGameplay() {
    // A shop kept alive a moment longer than the scene must not call into it.
    if (popupShop) popupShop->setOnVideoSlotReleased(nullptr);
    MultiPlayerHelpers::getInstance()->clearListener(this);
    auto* center = eng::NotificationCenter::getInstance();
    center->removeObserver(this, kNotificationAccept);
    center->removeObserver(this, kNotificationShopBuyDone);
}

bool SceneGameplay::init() {
    if (!BaseScene::init()) return false;
    // The next scene may change the selection while this one still runs
    // through its fade; this game keeps the rules it started with.
    gameMode = GameManager::getInstance()->getCurrentGameMode();
    onlineGame = GameManager::getInstance()->getIsMultiPlayerGame();
    // The mode has to be set by now, because initUI lays out the HUD by it.
    initBG();
    initUI();
    initGameplay();
    initPopups();
    // The effect manager is released and made anew for this scene, so nothing held by the former
    // instance is carried over.
    EffectManager::releaseInstance();
    EffectManager::getInstance()->addToLayer(this, kEffectsZ, eng::Vec2::ZERO);
    keyListener = eng::EventListenerKeyboard::create();
    keyListener->onKeyReleased = [this](eng::KeyCode code, eng::Event* event) {
        testOnKeyReleased(code, event);
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keyListener.get(), this);
    return true;
}

void SceneGameplay::initBG() {
    initBG(true, true, true);
}

void SceneGameplay::initUI() {
    auto hud = LayerGameplayUI::create();
    // A scene without a HUD still runs: the pointer stays null, and the handlers test it before
    // each use.
    if (!hud) return;
    addChild(hud, kHudZ);
    layerGameplayUI = hud.get();
    layerGameplayUI->initUIBaseOnGameMode(gameMode);
}

void SceneGameplay::initGameplay() {
    if (auto layer = LayerGameplay::create()) addBoardLayer(layer.get(), kBoardZ);
}

void SceneGameplay::addBoardLayer(LayerGameplay* layer, int z) {
    // The cleared cell's point reaches the scene as a world position.
    layer->setOnIncreaseScoreV2([this, layer](int lineScore, int blockScore, eng::Vec2 point) {
        onIncreaseScoreV2(lineScore, blockScore, layer->toWorld(point));
    });
    addChild(layer, z);
    layerGameplay = layer;
}

// These popups are made once and reused for each game in the scene. One that cannot be made stays
// null and is skipped when its turn comes. The shop is not among them; hintClicked makes it when
// it is first needed.
void SceneGameplay::initPopups() {
    if (auto popup = PopupPause::create()) {
        addChild(popup, kPopupZ);
        popupPause = popup.get();
    }
    if (auto popup = PopupOutOfMove::create()) {
        addChild(popup, kPopupZ);
        popupOutOfMove = popup.get();
    }
    if (auto popup = PopupRateNow::create()) {
        addChild(popup, kPopupZ);
        popupRateNow = popup.get();
    }
    if (auto popup = PopupCompleteLevel::create()) {
        addChild(popup, kPopupZ);
        popupCompleteLevel = popup.get();
    }
    if (PopupInvitation* banner = PopupInvitation::getInstance()) banner->addToLayer(this, kBannerZ);
}

void SceneGameplay::onEnter() {
    BaseScene::onEnter();
    // The handlers are set before replaceGame below, so an end of game raised while the board
    // loads already has somewhere to go.
    if (layerGameplay) {
        layerGameplay->setOnGameWin([this](eng::Ref* event) { eventWinGame(event); });
        layerGameplay->setonGameLose([this](eng::Ref* event) { eventGameOver(event); });
    }
    // An offline game picks up where it was left, an online one starts fresh. The flag matters to
    // classic games; the puzzle branch of replaceGame does not look at it.
    replaceGame(!onlineGame);
}

void SceneGameplay::onExit() {
    BaseScene::onExit();
}

// ---- starting a game ----

void SceneGameplay::replaceGame(bool resume) {
    // A popup still waiting for the end of the last game never comes up
    // over this one.
    stopAllActionsByTag(kEndOfGameDelayTag);
    if (!layerGameplay) return;
    if (gameMode == GAME_MODE_CLASSIC) {
        layerGameplay->reloadClassicGame(resume);
        if (!layerGameplayUI) return;
        layerGameplayUI->setHighestScore(record().hsClassic);
        // The reset comes before the saved score is added, so a resumed game shows exactly what
        // was stored: 0 + 1250 = 1250. Without it, the points of the game before would be counted
        // in.
        layerGameplayUI->resetCurrentScore();
        if (resume) {
            // The running score is kept as decimal text by onIncreaseScoreV2. A stored 3000000000
            // does not fit the HUD's counter and is cut to 2147483647.
            const int64_t saved =
                gameplay::parseDecimal(UserDefaultEnc::getInstance()->getStringForKey(kKeyCurrentScore, ""));
            layerGameplayUI->increaseCurrentScore(clampToInt32(saved));
        }
    } else if (gameMode == GAME_MODE_PUZZLE) {
        // The selection is read at the moment of the call, so whoever wants another level moves
        // the selection first and then calls replaceGame.
        auto* selection = GameManager::getInstance();
        layerGameplay->reloadPuzzleGame(selection->getCurrentPackage(), selection->getCurrentLevel());
        if (!layerGameplayUI) return;
        layerGameplayUI->setLevelTxt(selection->getCurrentPackage(), selection->getCurrentLevel());
        layerGameplayUI->reloadHintLabel();
        layerGameplayUI->reloadCoinLabel();
        // Undoes the switching off done by eventWinGame and eventGameOver when the last level
        // ended.
        layerGameplayUI->setEnabledPuzzleModeBtns(true);
        // Read after the board has loaded, so the label shows the price the board now holds.
        layerGameplayUI->reloadPriceLabel(static_cast<float>(layerGameplay->getHintPrice()));
    }
}

// ---- board layer events ----

void SceneGameplay::onIncreaseScore(int) {}

// Classic games add the points and store the new total after each gain, which is what a later
// resume reads. The text effect below runs in puzzle games as well.
void SceneGameplay::onIncreaseScoreV2(int lineScore, int blockScore, eng::Vec2) {
    if (onlineGame) return;
    if (gameMode == GAME_MODE_CLASSIC && layerGameplayUI) {
        const int64_t total = layerGameplayUI->increaseCurrentScore(lineScore + blockScore);
        UserDefaultEnc::getInstance()->setStringForKey(kKeyCurrentScore, std::to_string(total));
    }
    if (layerGameplay && layerGameplay->getTable()) {
        // The text stands 168 above one fixed place of the table, whichever cells were cleared.
        // Its number is the line score divided by ten in whole numbers: 200 gives 20, 5 gives 0.
        eng::Vec2 pos = layerGameplay->toWorld(layerGameplay->getTable()->calculateNodePosition(9.5f, 4.5f)) +
                        eng::Vec2(0, 168);
        EffectManager::getInstance()->runTextEffect(pos, lineScore / 10, 0);
    }
}

// A lost puzzle level shows its popup after the delay, with no gifts; a classic game shows one of
// its two popups at once.
void SceneGameplay::eventGameOver(eng::Ref*) {
    if (gameMode == GAME_MODE_PUZZLE) {
        if (layerGameplayUI) layerGameplayUI->setEnabledPuzzleModeBtns(false);
        saveRecordToDevice();
        afterEndOfGameDelay([this] {
            if (popupCompleteLevel) popupCompleteLevel->prepareAndShow(this, false, {});
        });
        return;
    }
    if (gameMode != GAME_MODE_CLASSIC) return;
    SoundManager::getInstance()->playSoundEffectGameOver(false, 1.0f);
    const int64_t score = layerGameplayUI ? layerGameplayUI->getCurrentScore() : 0;
    auto* store = UserDefaultEnc::getInstance();
    const int64_t rated = gameplay::parseDecimal(store->getStringForKey(kKeyRated, "0"));
    // The request comes up once: the stored flag turns to 1 as soon as it is shown. With the limit
    // at 800, a score of 799 goes to the game-over popup, and 800 asks if the flag is still 0. If
    // the rating popup could not be made, the game-over popup takes over and the flag stays as it
    // was.
    if (score >= kRateScore && rated == 0 && popupRateNow) {
        popupRateNow->prepareAndShow(this);
        store->setStringForKey(kKeyRated, "1");
        // The rating request stands in for the game-over popup, which would
        // have sent the score.
        NativeUtils::submitScore(HostSettings::kLeaderboardClassic, score);
    } else if (popupOutOfMove) {
        popupOutOfMove->prepareAndShow(this, score, record().hsClassic);
    }
    saveRecordToDevice();
}

void SceneGameplay::eventWinGame(eng::Ref*) {
    if (gameMode != GAME_MODE_PUZZLE) return;
    auto* selection = GameManager::getInstance();
    const int package = selection->getCurrentPackage();
    const int level = selection->getCurrentLevel();
    auto* data = GameDataManager::getInstance();
    // Read before finishLevel below, which records the clear; the gift depends on the state the
    // level had until now.
    const int state = data->getLevelState(package, level);
    std::vector<GiftData> gifts;
    if (state == LEVEL_STATE_GIFT) {
        const int hints = eng::randomInt(1, 3);
        const int coins = 100 * eng::randomInt(1, 3);
        // The record is credited here and saved before the delay starts, so leaving the scene
        // early does not cost the player the gifts. The list built below merely tells the popup
        // what to show. Coins come in hundreds: a draw of 2 pays 200.
        record().freeHint = clampToInt32(int64_t(record().freeHint) + hints);
        record().gold = clampToInt32(int64_t(record().gold) + coins);
        gifts.push_back(GiftData{EffectOpenGift::GIFT_HINT, 0, hints});
        gifts.push_back(GiftData{EffectOpenGift::GIFT_COIN, 2, coins});
    }
    if (layerGameplayUI) layerGameplayUI->setEnabledPuzzleModeBtns(false);
    data->finishLevel(package, level);
    data->saveDataLocal();
    data->saveDataCloud();
    saveRecordToDevice();
    // The gifts are captured by value, as the local list is gone by the time the delay ends.
    afterEndOfGameDelay([this, gifts] {
        if (popupCompleteLevel) popupCompleteLevel->prepareAndShow(this, true, gifts);
    });
}

// Runs the step as an action of the scene after a fixed wait. The tag goes on the whole sequence,
// so stopping it by tag drops the wait and the step together.
void SceneGameplay::afterEndOfGameDelay(std::function<void()> step) {
    auto delay = eng::Sequence::create(eng::DelayTime::create(kEndOfGameDelay),
                                       eng::CallFunc::create(std::move(step)));
    delay->setTag(kEndOfGameDelayTag);
    runAction(delay.get());
}

// Turns true with afterEndOfGameDelay, and false again once the sequence has run out or
// replaceGame has stopped it.
bool SceneGameplay::isEndOfGamePending() const {
    return getActionByTag(kEndOfGameDelayTag) != nullptr;
}

// Makes no cloud save: eventWinGame asks for one itself, while a loss and the end of a classic
// game stay with the local save.
void SceneGameplay::saveRecordToDevice() {
    GameDataManager::getInstance()->saveDataLocal();
    UserDefaultEnc::getInstance()->storingKey(kKeyUserData);
}

// ---- what the HUD and the popups call ----

void SceneGameplay::showHighScoreEffect() {
    runNewBestEffect(this);
}

// Spends a free hint before gold, and opens the shop when the gold is short. With 1 free hint, 500
// gold and a price of 100, the first press leaves 0 free hints and 500 gold, the second leaves 400
// gold and raises the price.
void SceneGameplay::hintClicked() {
    if (gameMode != GAME_MODE_PUZZLE || !layerGameplay) return;
    dataUserInfo& user = record();
    // A damaged record may hold a negative count: only a positive one pays.
    if (user.freeHint > 0) {
        // Tested before the count goes down, so a press with all hints already on the board costs
        // nothing.
        if (layerGameplay->isShowedAllHint()) return;
        user.freeHint -= 1;
        layerGameplay->hint();
        if (layerGameplayUI) layerGameplayUI->reloadHintLabel();
        return;
    }
    const int32_t price = layerGameplay->getHintPrice();
    // Gold equal to the price is enough: 100 against 100 pays and leaves 0.
    if (user.gold < price) {
        // The shop is made at the first need and kept for later presses, so its callback is set
        // once. The destructor clears that callback.
        if (!popupShop) {
            auto shop = PopupShop::create();
            if (!shop) return;
            addChild(shop, kPopupZ);
            popupShop = shop.get();
            // Closed, the shop hands the rewarded video back to the HUD.
            popupShop->setOnVideoSlotReleased([this] {
                if (layerGameplayUI) layerGameplayUI->takeVideoSlotBack();
            });
        }
        popupShop->Show();
        return;
    }
    if (layerGameplay->isShowedAllHint()) return;
    user.gold -= price;
    GameDataManager::getInstance()->saveDataLocal();
    GameDataManager::getInstance()->saveDataCloud();
    layerGameplay->hint();
    // Raised after the payment, so this hint cost the old price and the label below shows what the
    // next one will cost.
    layerGameplay->increaseHintPrice();
    if (layerGameplayUI) {
        layerGameplayUI->reloadCoinLabel();
        layerGameplayUI->reloadPriceLabel(static_cast<float>(layerGameplay->getHintPrice()));
    }
}

void SceneGameplay::showPopupPause() {
    if (popupPause) popupPause->prepareAndShow(this, gameMode);
    gameplay::trackButton("btnEventPause");
}

void SceneGameplay::testOnKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code != eng::KeyCode::KEY_BACK) return;
    // The game has ended and its popup is on its way: a pause now could
    // start another game under it.
    if (isEndOfGamePending()) return;
    const bool popupUp =
        (popupOutOfMove && popupOutOfMove->isVisible()) || (popupRateNow && popupRateNow->isVisible()) ||
        (popupCompleteLevel && popupCompleteLevel->isVisible()) || (popupPause && popupPause->isVisible());
    // With a popup up, the back key closes the pause popup but does not dismiss a closing popup,
    // which waits for one of its own buttons. With none up, it opens the pause.
    if (popupUp) {
        if (popupPause) popupPause->hide();
        return;
    }
    showPopupPause();
}

// If the menu cannot be created, the current scene simply stays.
void SceneGameplay::gotoMainMenuScene() {
    if (auto menu = SceneMainMenu::create()) eng::Director::getInstance()->replaceScene(menu.get());
}

void SceneGameplay::gotoPuzzleMenuScene() {
    if (auto menu = ScenePuzzleMenu::create()) eng::Director::getInstance()->replaceScene(menu.get());
}

void SceneGameplay::goEditorMode(eng::Ref*) {}

// ---- invitations, the shop ----

void SceneGameplay::onPvPInvitationReceived(const std::string& invitationId, const std::string& inviterName) {
    eng::log("cpp SceneGameplay onPvPInvitationReceived %s", invitationId.c_str());
    // Receiving an invitation just queues it on the banner. Accepting it comes in separately, as
    // the notification that onAcceptInvitation handles.
    if (PopupInvitation* banner = PopupInvitation::getInstance())
        banner->pushInvitation(Invitation{invitationId, inviterName});
}

void SceneGameplay::onPvPInvitationRemoved(const std::string& invitationId) {
    eng::log("cpp SceneGameplay onPvPInvitationRemoved %s", invitationId.c_str());
}

void SceneGameplay::onPvPSignInResult(bool signedIn) {
    // The game-over popup gets the answer because its leaderboard button can ask for a sign-in.
    if (popupOutOfMove) popupOutOfMove->onSignInResult(signedIn);
}

void SceneGameplay::onAcceptInvitation(eng::Ref*) {
    if (auto online = SceneMultiplayer::create()) eng::Director::getInstance()->replaceScene(online.get());
}

void SceneGameplay::onShopBuyDone(eng::Ref*) {
    // A purchase can change the gold while the game is on screen, so the coin label is read again.
    if (layerGameplayUI) layerGameplayUI->reloadCoinLabel();
}
