/*
 * Runs the online match screen: the room menu, the search for an opponent, the intro, the round
 * and its results. Room events arrive as listener calls and are passed to PvpManager, which
 * updates the match and posts named notifications while its own call is still running.
 * onMatchNotification turns those into popups, effects and HUD updates, so a handler here can run
 * in the middle of a PvpManager call made from this scene. What an event does depends on the pair
 * currentLayer and matchState, which the isPlaying, isIniting, isEndGame and isInGameplay tests
 * read. A normal match goes from the room menu to matching, intro, playing and result, then to
 * another intro or back to the menu through onExitMatch.
 */
#include "online/SceneMultiplayer.h"

#include <climits>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/director.h"
#include "engine/core/notification_center.h"
#include "gameplay/EffectManager.h"
#include "gameplay/LayerGameplay.h"
#include "gameplay/LayerGameplayUI.h"
#include "online/LayerGameResult.h"
#include "online/LayerHudMulti.h"
#include "online/LayerInitPlayers.h"
#include "online/LayerMessage.h"
#include "online/PopupInvitation.h"
#include "online/PvpManager.h"
#include "services/GameDataManager.h"
#include "services/GameManager.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "services/Util.h"
#include "ui/PopupConfirm.h"
#include "ui/PopupLoading.h"
#include "ui/VisibleArea.h"

// Ten of these names are the ones PvpManager posts; "updateinfo" and "quickgame" are extra. The
// constructor and destructor both walk this array, and onMatchNotification must have a branch for
// each entry, otherwise the name is observed and nothing happens. The array size has to match the
// number of names, because an unfilled entry would be a null pointer turned into a string.
const char* const SceneMultiplayer::kMatchNotifications[12] = {
    "scorechanged",    "gameresult",    "restartgame",     "peerdissmiss",
    "thisdissmiss",    "updateinfo",    "attackmetoother", "attackothertome",
    "showpeermessage", "waitforresult", "quickgame",       "roomdisconnected"};

namespace {

PvpManager* pvp() {
    return PvpManager::getInstance();
}
MultiPlayerHelpers* rooms() {
    return MultiPlayerHelpers::getInstance();
}
UserDefaultEnc* settings() {
    return UserDefaultEnc::getInstance();
}
std::string text(const char* key) {
    return LanguageManager::getInstance()->getStringForKey(key);
}

void hideLoading() {
    if (PopupLoading* loading = PopupLoading::getInstance()) loading->hide();
}

void playClick() {
    SoundManager::getInstance()->playSoundEffectBtnClick(false, 1.0f);
}

// A uniform draw of the shared random engine, for the emotions' chances.
int32_t drawChance() {
    // Callers reduce the draw with a modulo: % 2 == 0 holds for about one draw in two, % 3 == 0
    // for about one in three.
    return eng::randomInt(0, INT_MAX);
}

}  // namespace

eng::RefPtr<SceneMultiplayer> SceneMultiplayer::create() {
    return eng::makeRef<SceneMultiplayer>();
}

// ---- construction and destruction ----

SceneMultiplayer::SceneMultiplayer() {
    // Taking the listener makes this scene the holder of the match at once, even while an older
    // online scene still exists. isActiveScene and the destructor rely on that.
    rooms()->setListener(this);
    NativeUtils::setListener(this);
    auto* center = eng::NotificationCenter::getInstance();
    for (const char* name : kMatchNotifications) {
        std::string key = name;
        // The name is captured by value because the handler runs long after this loop's string is
        // gone.
        center->addObserver(
            this, [this, key](eng::Ref*) { onMatchNotification(key); }, key);
    }
    // Set in the constructor so that both hold before init() builds the gameplay scene.
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    GameManager::getInstance()->setIsMultiPlayerGame(true);
}

SceneMultiplayer::~SceneMultiplayer() {
    // An online scene that replaced this one (an invitation accepted here)
    // already runs its own match: resetting it now would undo its election.
    auto* holder = rooms()->getListener();
    // Has to be read before clearListener below changes the holder. With no holder, or a holder of
    // another type, this is false and the match is reset as usual.
    const bool matchTakenOver = holder != this && dynamic_cast<SceneMultiplayer*>(holder) != nullptr;
    auto* center = eng::NotificationCenter::getInstance();
    for (const char* name : kMatchNotifications) center->removeObserver(this, name);
    rooms()->clearListener(this);
    NativeUtils::clearListener(this);
    layerNodes.clear();
    if (!matchTakenOver) {
        pvp()->resetMatch();
        pvp()->resetRound();
    }
}

bool SceneMultiplayer::isActiveScene() const {
    // The room listener doubles as the mark of ownership: whichever scene holds it owns the shared
    // match state.
    return rooms()->getListener() == this;
}

// While one online scene replaces another, both observe the same names, so each notification
// reaches both. Only the listener's holder acts on it; otherwise the outgoing scene would open
// popups or start rounds for a match that is no longer its own.
void SceneMultiplayer::onMatchNotification(const std::string& name) {
    if (!isActiveScene()) {
        eng::log("cpp ##### SceneMultiplayer %s <- another online scene holds the match", name.c_str());
        return;
    }
    if (name == "scorechanged")
        onScoreChanged();
    else if (name == "gameresult")
        onRoundResult();
    else if (name == "restartgame")
        onStartNewGameWithNewOpponent();
    else if (name == "peerdissmiss")
        onShowPeerDisconnectedPopup();
    else if (name == "thisdissmiss")
        onShowThisDisconnectedPopup();
    else if (name == "updateinfo")
        testOnUpdateInfo();
    else if (name == "attackmetoother")
        onShowThisAttack();
    else if (name == "attackothertome")
        onShowThatAttack();
    else if (name == "showpeermessage")
        onShowPeerMessage();
    else if (name == "waitforresult")
        onShowClientWaitResult();
    else if (name == "quickgame")
        onQuickGame();
    else if (name == "roomdisconnected")
        onRoomDisconnectedPopup();
}

bool SceneMultiplayer::init() {
    if (!SceneGameplay::init()) return false;
    // The match has a two-player HUD of its own.
    if (layerGameplayUI) layerGameplayUI->setVisible(false);

    // The menu node sits at the centre of the visible area, so the positions given in initRoomMenu
    // are offsets from that centre.
    auto menu = eng::Node::create();
    menu->setPosition(VisibleArea::current().centre());
    addChild(menu, 0, kRoomMenuTag);
    roomMenuNode = menu.get();
    areaLayout.pin(roomMenuNode, AreaLayout::X::CENTRE, AreaLayout::Y::CENTRE);
    areaLayout.follow();
    // showLayer picks nodes by comparing their tag with the layer number, so this tag has to equal
    // LAYER_GAMEPLAY, just as kRoomMenuTag has to equal LAYER_ROOM_MENU.
    if (layerGameplay) layerGameplay->setTag(kBoardTag);
    layerNodes = {roomMenuNode};
    if (layerGameplay) layerNodes.push_back(layerGameplay);
    showLayer(LAYER_ROOM_MENU);
    initRoomMenu();

    auto hud = LayerHudMulti::create();
    auto chat = LayerMessage::create();
    if (!hud || !chat) return false;
    addChild(hud, kHudMultiZ);
    hud->setVisible(false);
    hudLayer = hud.get();
    chat->setVisible(false);
    addChild(chat, kChatZ);
    chatLayer = chat.get();

    // The banner is on the scene already (the gameplay scene put it there).
    PopupInvitation* banner = PopupInvitation::getInstance();
    // An invitation accepted in the previous online scene is still held by the banner and is taken
    // up here. The matching layer is set before loadInvitation because peer messages and a cancel
    // are ignored while the room menu is the current layer.
    if (banner && banner->checkHasInvitation()) {
        showLoading("popup_loadingenterinvitation_description", [this] { onLoadingCancel(); });
        showLayer(LAYER_MATCHING);
        loadInvitation();
    }
    return true;
}

void SceneMultiplayer::onEnter() {
    SceneGameplay::onEnter();
    // The board exists from init() on, but no round is running yet, so its blocks must not take
    // touches.
    enableBoardTouches(false);
}

void SceneMultiplayer::onExit() {
    SceneGameplay::onExit();
}

void SceneMultiplayer::enableBoardTouches(bool enabled) {
    if (layerGameplay && layerGameplay->getTable())
        layerGameplay->getTable()->setEnableTouchEventBlocks(enabled);
}

// ---- layers and states ----

void SceneMultiplayer::showLayer(int32_t layer) {
    // layerNodes holds just the room menu and the board, so LAYER_MATCHING hides both and leaves
    // the loading popup over an empty scene.
    currentLayer = layer;
    for (eng::Node* node : layerNodes) node->setVisible(node->getTag() == layer);
}

// Also passed to PvpManager as layerReady, so scores are taken only while this is true and not
// during the intro or after a result.
bool SceneMultiplayer::isPlaying() const {
    return currentLayer == LAYER_GAMEPLAY && matchState == MATCH_PLAYING;
}
bool SceneMultiplayer::isIniting() const {
    return currentLayer == LAYER_GAMEPLAY && matchState == MATCH_INTRO;
}
// MATCH_LEFT counts as ended because onExitMatch sets it before leaving the room. A room event
// that arrives during that call then lands in the end-of-game branch and is not treated as a
// forfeit.
bool SceneMultiplayer::isEndGame() const {
    return currentLayer == LAYER_GAMEPLAY && (matchState == MATCH_RESULT || matchState == MATCH_LEFT);
}
// Matching is included because the peer's election number and start message arrive before the
// board is shown.
bool SceneMultiplayer::isInGameplay() const {
    return currentLayer == LAYER_MATCHING || currentLayer == LAYER_GAMEPLAY;
}

// ---- room menu ----

void SceneMultiplayer::initRoomMenu() {
    eng::Node* menu = roomMenuNode;
    const std::string font = MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
    struct ButtonSpec {
        const char* key;
        float y;
        int z, tag;
    };
    const ButtonSpec buttons[] = {{"scenemulti_quick", 90, 1, kQuickGameTag},
                                  {"scenemulti_invite", -40, 1, kInviteTag},
                                  {"scenemulti_signout", -170, 0, kSignOutTag},
                                  {"scenemulti_back", -300, 0, kBackTag}};
    // All four buttons share one handler, which tells them apart by tag. A button that cannot be
    // created is skipped and the rest still appear.
    for (const ButtonSpec& spec : buttons) {
        auto button = Util::createButton("btn_empty_v4.png", "", "", eng::Vec2(0, spec.y), 1.0f,
                                         [this](eng::Ref* sender) { onRoomMenuPressed(sender); });
        if (!button) continue;
        button->setTitleFontName(font);
        button->setTitleFontSize(40);
        button->setTitleText(text(spec.key));
        // A longer language's title is set smaller to stay on the button.
        const float room = button->getContentSize().width - kTitleMargin;
        // The width is measured after the text is set at size 40 and the size is scaled in
        // proportion: a title 400 wide with room for 300 gets 40 * 300 / 400 = 30.
        if (eng::Label* title = button->getTitleLabel(); title && title->getContentSize().width > room)
            button->setTitleFontSize(40 * room / title->getContentSize().width);
        menu->addChild(button, spec.z, spec.tag);
    }
    // Returns a plain pointer and relies on the menu node to keep the label alive. A null answer
    // leaves the member null, which testOnUpdateInfo checks before use.
    auto count = [&](float x, const eng::Color4B& outline, int width) -> eng::Label* {
        auto label = Util::createLabel(eng::Vec2(x, 255), "fonts/headline.ttf", "0", 65);
        if (!label) return nullptr;
        label->enableOutline(outline, width);
        menu->addChild(label, 1);
        return label.get();
    };
    const eng::Color4B cyan(0, 227, 255, 255), red(255, 0, 0, 255);
    winsLabel = count(-100, cyan, 2);
    lossesLabel = count(100, red, 1);
    if (auto name = Util::createLabel(eng::Vec2(0, 350), font, "", 35)) {
        menu->addChild(name, 0);
        playerNameLabel = name.get();
    }
    if (auto band = Util::createSprite("mask_layer.png", eng::Vec2(0, 250))) {
        band->setScaleY(0.7f);
        menu->addChild(band, 0);
    }
    auto caption = [&](const char* key, float x, const eng::Color4B& outline, int width) {
        if (auto label = Util::createLabel(eng::Vec2(x, 222), font, text(key), 25)) {
            label->enableOutline(outline, width);
            menu->addChild(label, 1);
        }
    };
    caption("scenemulti_room_win", -100, cyan, 2);
    caption("scenemulti_room_lose", 100, red, 1);
    if (auto cup = Util::createSprite("icon_cup.png", eng::Vec2(0, 250))) {
        cup->setScale(0.4f);
        menu->addChild(cup, 1);
    }
    if (auto avatar = Util::createSprite("user.png", eng::Vec2(0, 450))) {
        menu->addChild(avatar, 0);
        avatarSprite = avatar.get();
    }
    if (auto frame = Util::createSprite("box_avatar_holder.png", eng::Vec2(0, 450)))
        menu->addChild(frame, -1);
    // Replaces the "0" and empty placeholders with the real name, picture and totals.
    testOnUpdateInfo();
}

// Redraws the menu from the current sign-in state and the player record. It runs after every event
// that can change either, such as sign-in, sign-out, a cloud copy taken over or a match reset, and
// copes with menu parts that were not created.
void SceneMultiplayer::testOnUpdateInfo(eng::Ref*) {
    eng::log("cpp UPDATE INFO");
    eng::Node* signOut = roomMenuNode ? roomMenuNode->getChildByTag(kSignOutTag) : nullptr;
    PvpManager* match = pvp();
    if (NativeUtils::isSignedIn()) {
        if (signOut) signOut->setVisible(true);
        if (playerNameLabel)
            playerNameLabel->setString(match->thisName.empty() ? text("common_player_txt") : match->thisName);
        // Signed in but without a stored picture, the sprite keeps the texture it already has.
        if (avatarSprite && match->thisImage) avatarSprite->setTexture(match->thisImage.get());
    } else {
        if (signOut) signOut->setVisible(false);
        if (avatarSprite) Util::changeTexture(avatarSprite, "user.png");
        if (playerNameLabel) playerNameLabel->setString(text("common_player_txt"));
    }
    // The totals come from the record on this device, so they are shown whether or not the player
    // is signed in.
    const dataUserInfo record = GameDataManager::getInstance()->getUserData();
    if (winsLabel) winsLabel->setString(std::to_string(record.winCount));
    if (lossesLabel) lossesLabel->setString(std::to_string(record.loseCount));
}

void SceneMultiplayer::onRoomMenuPressed(eng::Ref* sender) {
    playClick();
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    switch (button->getTag()) {
        case kSignOutTag:
            if (!NativeUtils::isSignedIn()) return;
            NativeUtils::signOut();
            // With this flag cleared, the next sign-in that finds a cloud copy asks which record
            // to keep, since a different account may be used; see onLoadGameDataDoneCallback.
            settings()->setBoolForKey("key_alreadysync", false);
            settings()->setBoolForKey("key_alreadysignin", false);
            showLoading("popup_loadingsignout_description", [this] { onHidePopup(); });
            // No sign-out event is awaited here. After the fixed delay the menu is redrawn from
            // isSignedIn() and the wait screen is closed, unless the player closed it earlier.
            runAction(eng::Sequence::create(eng::DelayTime::create(kSignOutRefreshDelay),
                                            eng::CallFunc::create([this] {
                                                testOnUpdateInfo();
                                                hideLoading();
                                            })));
            break;
        case kQuickGameTag:
            if (rooms()->isInternetConnected())
                onQuickGame();
            else
                showInternetPopup();
            break;
        case kInviteTag:
            if (rooms()->isInternetConnected())
                onInvite();
            else
                showInternetPopup();
            break;
        case kBackTag:
            // Leaves any room and resets the match before the scene changes, so the main menu is
            // not entered with a match still open.
            onExitMatch();
            gotoMainMenuScene();
            break;
        default:
            break;
    }
}

void SceneMultiplayer::showInternetPopup() {
    // The tag works as the guard here: repeated presses while the notice is up do not stack a
    // second one.
    if (getChildByTag(kNoInternetTag)) return;
    PopupConfirm* popup = showConfirm(CONFIRM_INTERNET_DISCONNECT, kNoInternetTag, nullptr, nullptr);
    // A host that plays through a server of its own (the desktop) has a
    // network; what is missing then is that server, and the notice names it.
    const std::string address = rooms()->getServerAddress();
    if (!popup || address.empty()) return;
    if (eng::Label* title = popup->getTitleLabel()) title->setString(text("popupserverunreachable_title"));
    if (eng::Label* description = popup->getDescriptionLabel()) {
        std::string words = text("popupserverunreachable_desc");
        const size_t slot = words.find("%s");
        // Only the first "%s" is replaced, and a translation without one is shown unchanged. Plain
        // replacement also means that other percent signs in the text need no care.
        if (slot != std::string::npos) words.replace(slot, 2, address);
        description->setString(words);
    }
}

// The scene owns the popup and the returned pointer is only borrowed; it is null when creation
// fails. The tag is how later code finds the popup, either to close it through hidePopup or to
// avoid opening a second one.
PopupConfirm* SceneMultiplayer::showConfirm(int type, int tag, std::function<void()> first,
                                            std::function<void()> second) {
    auto popup = PopupConfirm::create(type, std::move(first), std::move(second));
    if (!popup) return nullptr;
    addChild(popup, kPopupZ, tag);
    popup->Show();
    return popup.get();
}

// An empty key gives an empty text without a dictionary lookup, and an empty cancel function is
// allowed; onShowClientWaitResult uses both.
void SceneMultiplayer::showLoading(const std::string& textKey, std::function<void()> cancel) {
    if (PopupLoading* loading = PopupLoading::getInstance())
        loading->show(this, std::move(cancel), textKey.empty() ? "" : text(textKey.c_str()));
}

// ---- sign-in and the cloud copy ----

void SceneMultiplayer::onSignIn(eng::Ref*) {
    rooms()->signInWithCallback();
    showLoading("popup_loadingsignin_description", [this] { onHidePopup(); });
}

void SceneMultiplayer::onPvPSignInResult(bool signedIn) {
    eng::log("(Event)->cpp SceneMultiplayer onPvPSignInResult result %d", signedIn ? 1 : 0);
    if (!signedIn) {
        hideLoading();
        return;
    }
    // The wait screen stays up until the cloud copy arrives.
    GameDataManager::getInstance()->fetchDataCloud();
    settings()->setBoolForKey("key_alreadysignin", true);
    // Comes back to testOnUpdateInfo through this scene's own observer, so the name and the
    // sign-out button appear before the cloud copy has arrived.
    eng::NotificationCenter::getInstance()->postNotification("updateinfo");
}

// Settles which record survives. With no cloud copy, the local record is uploaded. With a copy and
// a device that has synchronised before, the local record overwrites it. With a copy on a device
// that has not, the player chooses.
void SceneMultiplayer::onLoadGameDataDoneCallback(const std::string& data) {
    eng::log("cpp SceneMultiplayer onLoadGameDataDoneCallback %s", data.c_str());
    hideLoading();
    // Kept in a member because the player answers the popup below long after this call and its
    // argument are gone.
    cloudSaveText = data;
    auto* record = GameDataManager::getInstance();
    if (data.empty()) {
        eng::log("cpp >>>>> no file exist -> SAVE NEW DATA TO CLOUD");
        record->saveDataCloud();
        settings()->setBoolForKey("key_alreadysync", true);
        return;
    }
    if (settings()->getBoolForKey("key_alreadysync", false)) {
        // This device synchronised before: its record wins.
        record->saveDataCloud();
        return;
    }
    // The first button takes the cloud copy into the local record and redraws the menu with its
    // totals; the second uploads the local record over the cloud copy.
    showConfirm(
        CONFIRM_SYNC_DATA, kCloudChoiceTag,
        [this] {
            GameDataManager::getInstance()->handleDataConflict(cloudSaveText);
            testOnUpdateInfo();
        },
        [] { GameDataManager::getInstance()->saveDataCloud(); });
    settings()->setBoolForKey("key_alreadysync", true);
}

// ---- starting a match ----

void SceneMultiplayer::onQuickGame(eng::Ref*) {
    // Sign-in does not resume the quick game. Once it succeeds the player is back at the room menu
    // and has to press the button again.
    if (!NativeUtils::isSignedIn()) {
        onSignIn();
        return;
    }
    showLoading("popup_loadingplayer_description", [this] { onHidePopupAndExitRoom(); });
    // The order matters: resetGameplay ends on the room menu layer, so the matching layer is set
    // after it, and both come before the search starts so that room events find the scene in
    // LAYER_MATCHING.
    resetGameplay();
    showLayer(LAYER_MATCHING);
    rooms()->startQuickGame();
}

void SceneMultiplayer::onInvite(eng::Ref*) {
    if (!NativeUtils::isSignedIn()) {
        onSignIn();
        return;
    }
    showLoading("popup_loadingcommon_description", [this] { onHidePopupAndExitRoom(); });
    // Set before the call because onPvPCancelGame acts only on this layer; otherwise a cancelled
    // invitation would leave the wait screen up.
    showLayer(LAYER_MATCHING);
    rooms()->invitePlayers();
}

void SceneMultiplayer::onHidePopup() {
    hideLoading();
}

// Cancelling a search has to leave the room as well as close the popup, or an opponent could still
// be matched with a player who is back in the menu.
void SceneMultiplayer::onHidePopupAndExitRoom() {
    hideLoading();
    onExitMatch();
}

void SceneMultiplayer::onLoadingCancel() {
    hideLoading();
    resetGameplay();
}

void SceneMultiplayer::loadInvitation() {
    PopupInvitation* banner = PopupInvitation::getInstance();
    // Set before the invitation is accepted, because from then on events of the old room may still
    // arrive and must be told apart; see belongsToLeftRoom.
    goingToInvitationRoom = true;
    if (banner) {
        rooms()->invitationAccepted(banner->currentId);
        // Cleared only after currentId has been used, and cleared at all so that the next online
        // scene does not enter the same invitation again.
        banner->clearCurrentInvitation();
    }
    pvp()->resetMatch();
    pvp()->resetRound();
}

// ---- room events that set a match up ----

void SceneMultiplayer::storeRoomId(const std::string& roomId) {
    // Both the join and the start event bring the id, so the second one normally stops here. Only
    // a different id counts as having arrived in a new room, which ends the invitation phase.
    if (pvp()->compareRoomID(roomId)) return;
    goingToInvitationRoom = false;
    pvp()->setRoomID(roomId);
}

void SceneMultiplayer::onPvpJoinRoom(const std::string& roomId) {
    eng::log("cpp SceneMultiplayer onPvpJoinRoom %s", roomId.c_str());
    storeRoomId(roomId);
}

void SceneMultiplayer::onPvPStartGame(const std::string& roomId) {
    eng::log("cpp ==========PVP START GAME==========");
    eng::log("(Event)->cpp SceneMultiplayer onPvPStartGame %s", roomId.c_str());
    storeRoomId(roomId);
    // A repeated start event must not restart a match whose election is already settled, since
    // startMatch resets the match.
    if (pvp()->role != PvpManager::ROLE_NONE) {
        eng::log("cpp ##### ALREADY FIND SERVER");
        return;
    }
    // Resets the match and sends this side's election number (and answers a
    // peer's number that came before the room started here).
    pvp()->startMatch();
}

void SceneMultiplayer::onPvPCancelGame() {
    eng::log("cpp SceneMultiplayer onPvPCancelGame");
    // A cancel that arrives in the menu or during a round is ignored, so it cannot end a match
    // that is already running.
    if (currentLayer != LAYER_MATCHING) return;
    eng::log("cpp >>>>> OK");
    hideLoading();
    onExitMatch();
}

void SceneMultiplayer::onPvPMessageReceived(const std::string& message) {
    // Messages can still arrive after the player went back to the menu. Handling them there could
    // begin a round for a match the player has left.
    if (!isInGameplay()) {
        eng::log("cpp ##### cannot get message <- in menu room");
        return;
    }
    pvp()->deserializeDataIn(message, isPlaying());
}

// The base handlers store the name and picture in PvpManager. This scene reads them from there
// when the menu is redrawn and when a round is set up, so one that arrives during a round shows up
// with the next.
void SceneMultiplayer::onPvPLoadUserName(bool isThisPlayer, const std::string& name) {
    MultiPlayerListener::onPvPLoadUserName(isThisPlayer, name);
}

void SceneMultiplayer::onPvPLoadUserImage(bool isThisPlayer, const uint32_t* pixels, int64_t count, int width,
                                          int height) {
    MultiPlayerListener::onPvPLoadUserImage(isThisPlayer, pixels, count, width, height);
}

// ---- invitations ----

void SceneMultiplayer::onPvPInvitationReceived(const std::string& invitationId,
                                               const std::string& inviterName) {
    eng::log("cpp SceneMultiplayer onPvPInvitationReceived %s", inviterName.c_str());
    if (PopupInvitation* banner = PopupInvitation::getInstance())
        banner->pushInvitation(Invitation{invitationId, inviterName});
}

void SceneMultiplayer::onPvPInvitationRemoved(const std::string& invitationId) {
    eng::log("cpp SceneMultiplayer onPvPInvitationRemoved %s", invitationId.c_str());
}

void SceneMultiplayer::onAcceptInvitation(eng::Ref*) {
    eng::log("cpp SceneMultiplayer onAcceptInvitation");
    PopupInvitation* banner = PopupInvitation::getInstance();
    if (!banner || !banner->checkHasInvitation()) return;
    // Giving up a match whose opponent was found counts as a loss.
    pvp()->countWinUp(!pvp()->isServer());
    rooms()->leaveRoom();
    // The invitation stays in the banner on purpose: the new scene's init() finds it and enters
    // the room. Creating that scene also moves the room listener to it, so this scene stops
    // reacting to match notifications from here on.
    if (auto next = SceneMultiplayer::create()) eng::Director::getInstance()->replaceScene(next.get());
}

// ---- rounds ----

void SceneMultiplayer::onStartNewGameWithNewOpponent(eng::Ref*) {
    eng::log("cpp ===========RESTART GAME==========");
    // A start that arrives after the player returned to the menu is dropped.
    if (!isInGameplay()) return;
    hideLoading();
    hideAllPopup();
    // Clears the scores and the result of the last round before the board and HUD are set up
    // again. From the next line until the intro ends, events count as happening during the intro.
    pvp()->resetRound();
    matchState = MATCH_INTRO;
    initGamePlayLayer();
    if (hudLayer) {
        hudLayer->setVisible(true);
        hudLayer->resetProfile();
    }
    EffectManager::getInstance()->setVisible(true);
    if (chatLayer) chatLayer->setVisible(true);
    initPlayersInfos();
}

void SceneMultiplayer::initGamePlayLayer() {
    showLayer(LAYER_GAMEPLAY);
    replaceGame(false);
}

void SceneMultiplayer::initPlayersInfos() {
    eng::log("cpp SceneMultiplayer initPlayersInfos");
    PvpManager* match = pvp();
    const dataUserInfo record = GameDataManager::getInstance()->getUserData();
    // This player's lifetime totals come from the local record, the opponent's from its start
    // message.
    if (LayerInitPlayers* intro = LayerInitPlayers::getInstance()) {
        intro->initData(match->thisName, match->otherName, match->thisImage.get(), match->otherImage.get(),
                        record.winCount, match->otherWinCount, record.loseCount, match->otherLoseCount);
        intro->show(this, [this] { onInitPlayerDone(); });
    }
    if (hudLayer) {
        hudLayer->setPlayerProfileImage(match->thisImage.get(), true);
        hudLayer->setPlayerProfileName(match->thisName, true);
        hudLayer->setPlayerProfileImage(match->otherImage.get(), false);
        hudLayer->setPlayerProfileName(match->otherName, false);
        hudLayer->setPlayerTotalWinlose(record.winCount, record.loseCount, true);
        hudLayer->setPlayerTotalWinlose(match->otherWinCount, match->otherLoseCount, false);
        // Each side gets its own round wins first: at 2 to 1 for this player, this side receives
        // (2, 1) and the opponent's side (1, 2).
        hudLayer->setPlayerProfileWinlose(match->getThisWinRound(), match->getOtherWinRound(), true);
        hudLayer->setPlayerProfileWinlose(match->getOtherWinRound(), match->getThisWinRound(), false);
    }
    // The result screen gets only names and pictures here, with zeros for the numbers; onExitMatch
    // fills in the round wins just before showing it.
    if (LayerGameResult* result = LayerGameResult::getInstance())
        result->initData(match->thisName, match->otherName, match->thisImage.get(), match->otherImage.get(),
                         0, 0, 0, 0);
}

void SceneMultiplayer::onInitPlayerDone() {
    // The intro may finish after the match was left or reset, and such a late callback must not
    // start play.
    if (matchState != MATCH_INTRO) return;
    eng::log("cpp ==========INIT PLAYER INFO DONE==========");
    eng::log("cpp SceneMultiplayer onInitPlayerDone");
    // Has to change before the posts below, which are handled at once: onRoundResult does nothing
    // unless the scene is playing, and onRoomDisconnectedPopup does nothing during the intro.
    matchState = MATCH_PLAYING;
    // What happened during the intro is shown now.
    PvpManager* match = pvp();
    auto* center = eng::NotificationCenter::getInstance();
    // Both sides marked as left stands for a lost connection. It is tested first because the
    // one-sided test after it would also match.
    if (match->isThisDisconnected() && match->isThatDisconnected())
        center->postNotification("roomdisconnected");
    else if (match->isThisDisconnected() || match->isThatDisconnected())
        center->postNotification("gameresult");
    else if ((match->isThisGameover() && match->isThatGameover()) ||
             match->winState != PvpManager::WIN_STATE_UNDECIDED)
        // Also a round decided by a side running out of moves.
        center->postNotification("gameresult");
}

void SceneMultiplayer::onIncreaseScoreV2(int lineScore, int, eng::Vec2 point) {
    // Stored before scoreUp, which posts "attackmetoother" inside the call; onShowThisAttack reads
    // this position as the start of its effect.
    lastScorePosition = point;
    // The line score is ten points per line here, so 20 becomes 2 lines.
    pvp()->scoreUp(lineScore / 10, isPlaying());
}

void SceneMultiplayer::eventGameOver(eng::Ref*) {
    eng::log("(Event)->cpp SceneMultiplayer eventGameOver");
    // Only the first game over of a round counts. Once this side has run out of moves, finished or
    // left, further events are ignored.
    if (pvp()->thisState != GAME_STATE_PLAYING) {
        eng::log("cpp ##### already set gameover");
        return;
    }
    // Shown before the state changes, because setGameState may settle the round at once and
    // onRoundResult then hides the wait screen. In the reverse order it would open on top of the
    // result.
    showLoading("popup_loadingresult_description", [] { hideLoading(); });
    pvp()->setGameState(GAME_STATE_NO_MOVES);
}

// Empty because online rounds are decided by PvpManager and reported through "gameresult".
void SceneMultiplayer::eventWinGame(eng::Ref*) {}

void SceneMultiplayer::onScoreChanged(eng::Ref*) {
    eng::log("cpp SceneMultiplayer onScoreChanged");
    if (!hudLayer) return;
    hudLayer->setPlayerScore(pvp()->getScore(true), true);
    hudLayer->setPlayerScore(pvp()->getScore(false), false);
}

void SceneMultiplayer::showEmotionLater(int32_t bonus) {
    // The chat layer is checked when the delay ends and not when the emotion is scheduled.
    runAction(
        eng::Sequence::create(eng::DelayTime::create(kEmotionDelay), eng::CallFunc::create([this, bonus] {
                                  if (chatLayer) chatLayer->displayBonusMessage(bonus);
                              })));
}

void SceneMultiplayer::onShowThisAttack(eng::Ref*) {
    // Valid only while the notification runs, as the manager clears the count afterwards; that is
    // why it is copied here and not read later.
    const int32_t lines = pvp()->getTempRemovedLine(true);
    if (hudLayer) {
        // Starts as a bare offset and becomes a world position once the board point is added;
        // without a board the offset alone is used.
        eng::Vec2 textPos(0, 336);
        if (layerGameplay && layerGameplay->getTable())
            textPos += layerGameplay->toWorld(layerGameplay->getTable()->calculateNodePosition(9.5f, 4.5f));
        EffectManager::getInstance()->runEffect(lastScorePosition, hudLayer->getPlayerWorldPos(false),
                                                textPos, lines, true, nullptr);
    }
    // Three or more lines always show an emotion, two lines about every second time and one line
    // about every third. A number is drawn only when the line count matches, so big moves use
    // none.
    if (lines >= 3)
        showEmotionLater(BONUS_CRY);
    else if (lines == 2 && drawChance() % 2 == 0)
        showEmotionLater(BONUS_HURT);
    else if (lines == 1 && drawChance() % 3 == 0)
        showEmotionLater(BONUS_HURT);
}

void SceneMultiplayer::onShowThatAttack(eng::Ref*) {
    const int32_t lines = pvp()->getTempRemovedLine(false);
    if (hudLayer) {
        const eng::Vec2 from = hudLayer->getPlayerWorldPos(false);
        EffectManager::getInstance()->runEffect(from, hudLayer->getPlayerWorldPos(true),
                                                from + eng::Vec2(0, 336), lines, false, nullptr);
    }
    // The opponent's moves get fewer emotions: three or more lines always, two lines about every
    // third time, a single line none.
    if (lines >= 3)
        showEmotionLater(BONUS_LAUGH);
    else if (lines == 2 && drawChance() % 3 == 0)
        showEmotionLater(BONUS_HAPPY);
}

void SceneMultiplayer::onShowPeerMessage(eng::Ref*) {
    if (chatLayer) chatLayer->displayShowMessage(false, pvp()->peerMessageIndex);
}

void SceneMultiplayer::onShowClientWaitResult(eng::Ref*) {
    // A wait notice that comes outside play, or after a result or departure is already on screen,
    // must not cover that popup.
    if (!isPlaying()) return;
    for (int tag : {kRoundResultTag, kQuitResultTag, kDismissTag})
        if (getChildByTag(tag)) return;
    if (layerGameplay) layerGameplay->cancelTouchDraggingBlock();
    // There is no cancel function: the wait ends when a result arrives and onRoundResult hides the
    // screen.
    showLoading("", nullptr);
}

// ---- round results ----

void SceneMultiplayer::onRoundResult(eng::Ref*) {
    eng::log("cpp ==========ROUND RESULT==========");
    eng::log("cpp SceneMultiplayer onRoundResult");
    hideAllPopup();
    // This check also makes a second result for the same round harmless, because showing the first
    // one moves matchState on to MATCH_RESULT.
    if (!isPlaying()) {
        // A result during the intro is shown when the intro ends.
        eng::log("cpp #####  not init yet, or game is over");
        return;
    }
    hideLoading();
    if (layerGameplay) layerGameplay->cancelTouchDraggingBlock();
    PvpManager* match = pvp();
    auto exitMatch = [this] { onExitMatch(); };
    // Departures are checked before the win state, because a forfeited round carries a winner too
    // and would otherwise show the ordinary popup with its offer of another round.
    if (match->otherState == GAME_STATE_LEFT) {
        if (match->thisState == GAME_STATE_LEFT) {
            onRoomDisconnectedPopup();
            return;
        }
        showConfirm(CONFIRM_WIN_PEER_QUIT, kQuitResultTag, exitMatch, nullptr);
        matchState = MATCH_RESULT;
        return;
    }
    if (match->thisState == GAME_STATE_LEFT) {
        showConfirm(CONFIRM_LOSE_THIS_QUIT, kQuitResultTag, exitMatch, nullptr);
        matchState = MATCH_RESULT;
        return;
    }
    int type = 0;
    // The values are seen from this side: 0 lost, 1 won, 2 draw. With 3, undecided, no popup opens
    // and the scene stays in play.
    switch (match->getThisWinState()) {
        case 1:
            type = CONFIRM_RESULT_WIN;
            break;
        case 0:
            type = CONFIRM_RESULT_LOSE;
            break;
        case 2:
            type = CONFIRM_RESULT_DRAW;
            break;
        default:
            return;  // undecided
    }
    showConfirm(
        type, kRoundResultTag, [this] { onRestartPopupOk(); }, [this] { onRestartPopupCancel(); });
    // From here on a player who leaves is only marked as gone; the round's result stands and is
    // not turned into a forfeit.
    matchState = MATCH_RESULT;
    if (chatLayer) chatLayer->displayBonusMessage(BONUS_REPLAY);
}

void SceneMultiplayer::onRestartPopupOk() {
    // The opponent may be ready already: the next round then starts inside
    // this call.
    pvp()->setGameState(GAME_STATE_READY);
    hideAllPopup();
    // When the next round has started inside the call above, a waiting popup would cover it.
    if (pvp()->isAllStart()) return;
    showConfirm(
        CONFIRM_WAITING, kWaitingTag, [this] { onRestartPopupCancel(); }, nullptr);
}

void SceneMultiplayer::onRestartPopupCancel() {
    onExitMatch();
}

void SceneMultiplayer::onShowPeerDisconnectedPopup(eng::Ref*) {
    eng::log("cpp SceneMultiplayer onShowPeerDisconnectedPopup");
    // Another round is no longer possible, so a result or waiting popup that still offers one is
    // closed first.
    hideAllPopup();
    if (getChildByTag(kDismissTag)) return;
    showConfirm(
        CONFIRM_REPLAY_DISMISS, kDismissTag, [this] { onExitMatch(); }, nullptr);
}

void SceneMultiplayer::onShowThisDisconnectedPopup(eng::Ref*) {
    eng::log("cpp SceneMultiplayer onShowThisDisconnectedPopup");
    hideAllPopup();
    // The same tag serves both departure popups, so when both players leave, only the first
    // departure is reported.
    if (getChildByTag(kDismissTag)) return;
    showConfirm(
        CONFIRM_THIS_DISMISS, kDismissTag, [this] { onExitMatch(); }, nullptr);
}

void SceneMultiplayer::onRoomDisconnectedPopup(eng::Ref*) {
    eng::log("cpp SceneMultiplayer onRoomDisconnectedPopup");
    if (isIniting()) {
        // The intro posts it again when it ends.
        eng::log("cpp ##### is initting, cannot show popup");
        return;
    }
    // Checked by tag so that a repeated disconnect does not stack notices.
    if (getChildByTag(kRoomLostTag)) return;
    hideAllPopup();
    showConfirm(
        CONFIRM_ROOM_DISCONNECTED, kRoomLostTag, [this] { onExitMatch(); }, nullptr);
}

// ---- room events during a match ----

bool SceneMultiplayer::belongsToLeftRoom(const std::string& roomId) const {
    // Example: the player in room r1 accepts an invitation to r2. Until r2's id is stored, the
    // stored id is still r1, so a departure reported for r1 is ignored. Once storeRoomId has taken
    // r2, the flag is off and departures count again.
    if (!goingToInvitationRoom || !pvp()->compareRoomID(roomId)) return false;
    eng::log("cpp cannot leave room, you're going to invitation room");
    return true;
}

void SceneMultiplayer::onPvPPeerLeft(const std::string& roomId) {
    if (belongsToLeftRoom(roomId)) return;
    eng::log("(Event)->cpp SceneMultiplayer onPvPPeerLeft");
    if (currentLayer == LAYER_ROOM_MENU) {
        eng::log("cpp ##### do nothing <- in menu room");
    } else if (isPlaying() || isIniting()) {
        // During the intro or the round the opponent's departure is a forfeit and this player
        // wins. In the later branches no round is open, so the opponent is only marked as gone.
        pvp()->fakeDataResult(true);
    } else if (isEndGame()) {
        pvp()->setOtherGameState(GAME_STATE_LEFT);
    } else if (currentLayer == LAYER_MATCHING) {
        hideLoading();
        pvp()->setOtherGameState(GAME_STATE_LEFT);
    }
}

void SceneMultiplayer::onPvPLeftRoom(const std::string& roomId) {
    if (belongsToLeftRoom(roomId)) return;
    eng::log("(Event)->cpp SceneMultiplayer onPvPLeftRoom %s", roomId.c_str());
    // Closes any wait screen in every state, including the one a client shows while the server
    // decides the round.
    hideLoading();
    if (currentLayer == LAYER_ROOM_MENU) {
        eng::log("cpp ##### do nothing <- in menu room");
    } else if (isPlaying() || isIniting()) {
        // The mirror of onPvPPeerLeft: leaving during the intro or the round loses it, while
        // leaving at another time only marks this side as gone.
        pvp()->fakeDataResult(false);
    } else if (isEndGame()) {
        eng::log("cpp ##### cannot show result <- game is not initing");
        pvp()->setGameState(GAME_STATE_LEFT);
    } else if (currentLayer == LAYER_MATCHING) {
        hideLoading();
        pvp()->setGameState(GAME_STATE_LEFT);
    }
}

void SceneMultiplayer::onPvPOutGame() {
    eng::log("(Event)->cpp SceneMultiplayer onPvPOutGame");
    // No room id: never taken for the old room of an invitation.
    onPvPLeftRoom("");
}

void SceneMultiplayer::onRoomDisconnected() {
    eng::log("(Event)->cpp SceneMultiplayer onRoomDisconnected");
    // This event carries no room id, so it cannot be checked against the old room of an
    // invitation; only the current layer and state decide.
    if (currentLayer == LAYER_ROOM_MENU) {
        eng::log("cpp ##### do nothing <- in menu room");
    } else if (isPlaying() || isIniting()) {
        // A drop during the intro is not shown at once; onInitPlayerDone posts it again from the
        // stored player states.
        pvp()->onPreDisconnected();
    } else if (isEndGame()) {
        pvp()->onRoomDisconnected();
    } else if (currentLayer == LAYER_MATCHING) {
        hideLoading();
        pvp()->onRoomDisconnected();
    }
}

// ---- leaving ----

void SceneMultiplayer::onExitMatch() {
    // Set first so that a departure reported from inside leaveRoom finds the match already ended
    // and does not record a forfeit.
    matchState = MATCH_LEFT;
    rooms()->leaveRoom();
    PvpManager* match = pvp();
    // Added in 64 bits because each count may be any 32-bit value: 2147483647 + 1 stays positive
    // here, where a 32-bit sum would overflow.
    const int64_t decided = int64_t{match->getThisWinRound()} + match->getOtherWinRound();
    // Without a decided round there is nothing to sum up, and the player goes straight to the
    // menu. The wins are read before resetGameplay below, which resets the match.
    if (decided > 0) {
        if (LayerGameResult* result = LayerGameResult::getInstance()) {
            result->setPlayerProfileWinlose(match->getThisWinRound(), match->getOtherWinRound(), true);
            result->setPlayerProfileWinlose(match->getOtherWinRound(), match->getThisWinRound(), false);
            result->show(this);
        }
    }
    resetGameplay();
    enableBoardTouches(false);
}

// Returns to the room menu with a fresh match but does not leave the room; callers that need that
// do it first. The menu is redrawn last so that it shows the totals counted during the match.
void SceneMultiplayer::resetGameplay() {
    eng::log("cpp SceneMultiplayer resetGameplay");
    matchState = MATCH_IDLE;
    showLayer(LAYER_ROOM_MENU);
    if (hudLayer) hudLayer->setVisible(false);
    EffectManager::getInstance()->setVisible(false);
    if (chatLayer) chatLayer->setVisible(false);
    pvp()->resetMatch();
    pvp()->resetRound();
    testOnUpdateInfo();
}

void SceneMultiplayer::hidePopup(int tag) {
    // A missing child, or one of another type under this tag, gives null and is skipped; a popup
    // already on its way out is not hidden twice.
    auto* popup = dynamic_cast<PopupConfirm*>(getChildByTag(tag));
    if (popup && popup->getIsShowing()) popup->Hide();
}

void SceneMultiplayer::hideAllPopup() {
    // Only popups that a new round or result makes outdated are listed. Notices about a departure
    // or a lost room stay, because their button is what takes the player out of the match.
    for (int tag : {kRoundResultTag, kWaitingTag, kExitConfirmTag}) hidePopup(tag);
}

void SceneMultiplayer::testOnKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code != eng::KeyCode::KEY_BACK) return;
    // The back key asks for confirmation during play and leaves for the main menu from the room
    // menu. During matching, the intro and results it does nothing.
    if (isPlaying()) {
        if (getChildByTag(kExitConfirmTag)) return;
        showConfirm(
            CONFIRM_EXIT, kExitConfirmTag,
            [] {
                // The loss is settled before the room is left, while the round is still open, so
                // it does not depend on a later event from the room.
                PvpManager::getInstance()->fakeDataResult(false);
                MultiPlayerHelpers::getInstance()->leaveRoom();
            },
            nullptr);
    } else if (currentLayer == LAYER_ROOM_MENU) {
        onExitMatch();
        gotoMainMenuScene();
    }
}
