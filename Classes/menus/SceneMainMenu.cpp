/*
 * Runs the main menu scene from sign-in to synchronised player record, and handles the back key
 * and invitations. The constructor takes the listener slots and starts the sign-in; a successful
 * result fetches the cloud copy, whose text arrives in onLoadGameDataDoneCallback() and is either
 * replaced by the local record or put to the player as a question. Stored flags carry the sign-in
 * and synchronisation state from one start to the next. While the question is open, its popup,
 * found by tag, also holds back the cloud save on the back key.
 */
#include "menus/SceneMainMenu.h"

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/notification_center.h"
#include "online/PopupInvitation.h"
#include "online/SceneMultiplayer.h"
#include "services/GameDataManager.h"
#include "services/GameManager.h"
#include "services/LanguageManager.h"
#include "services/SoundManager.h"
#include "services/UserDefaultEnc.h"
#include "ui/PopupConfirm.h"
#include "ui/PopupLoading.h"

namespace {

const char* const kNotificationAccept = "acceptinvitation";
const char* const kKeyAlreadySync = "key_alreadysync";

void hideLoading() {
    if (PopupLoading* loading = PopupLoading::getInstance()) loading->hide();
}

}  // namespace

eng::RefPtr<SceneMainMenu> SceneMainMenu::create() {
    return eng::makeRef<SceneMainMenu>();
}

SceneMainMenu::SceneMainMenu() {
    // The slots are taken before any sign-in is started below, so its result finds this scene
    // listening.
    MultiPlayerHelpers::getInstance()->setListener(this);
    NativeUtils::setListener(this);
    GameManager::getInstance()->setCurrentPackage(-1);
    GameManager::getInstance()->setCurrentLevel(-1);
    eng::NotificationCenter::getInstance()->addObserver(
        this, [this](eng::Ref* sender) { onAcceptInvitation(sender); }, kNotificationAccept, this);

    auto* store = UserDefaultEnc::getInstance();
    // There are three cases: an earlier success signs in again without a wait popup, a first start
    // shows the wait and asks, and a first attempt that did not succeed leads to no further
    // automatic sign-in.
    if (store->getBoolForKey("key_alreadysignin", false)) {
        NativeUtils::signIn();
    } else if (store->getBoolForKey("key_firstsignin", true)) {
        if (PopupLoading* loading = PopupLoading::getInstance())
            loading->show(
                this, [] { hideLoading(); },
                LanguageManager::getInstance()->getStringForKey("popup_loadingsignin_description"));
        // Marked as used before the request is made, so the automatic first attempt is not
        // repeated, whatever its result.
        store->setBoolForKey("key_firstsignin", false);
        store->storingKey("key_firstsignin");
        runAction(eng::Sequence::create(eng::DelayTime::create(kFirstSignInDelay), eng::CallFunc::create([] {
                                            MultiPlayerHelpers::getInstance()->signInWithCallback();
                                        }))
                      .get());
    }
}

SceneMainMenu::~SceneMainMenu() {
    // Undoes the registrations the constructor made with this; left in place, they would call into
    // a destroyed scene.
    MultiPlayerHelpers::getInstance()->clearListener(this);
    NativeUtils::clearListener(this);
    eng::NotificationCenter::getInstance()->removeObserver(this, kNotificationAccept);
}

bool SceneMainMenu::init() {
    if (!BaseScene::init()) return false;
    SoundManager::getInstance()->playBackgroundMusic();
    initBG(true, true, false);
    if (auto layer = LayerMainMenu::create()) {
        addChild(layer.get(), kMenuLayerZ);
        // A borrowed pointer: the scene's child list keeps the layer alive once the local
        // reference is gone.
        menuLayer = layer.get();
    }
    if (PopupInvitation* banner = PopupInvitation::getInstance()) banner->addToLayer(this, kBannerZ);
    keyListener = eng::EventListenerKeyboard::create();
    keyListener->onKeyPressed = [this](eng::KeyCode code, eng::Event* event) {
        testOnKeyReleased(code, event);
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        keyListener.get(), this);
    return true;
}

void SceneMainMenu::testOnKeyReleased(eng::KeyCode code, eng::Event*) {
    if (code != eng::KeyCode::KEY_BACK) return;
    if (auto* open = dynamic_cast<PopupConfirm*>(getChildByTag(kQuitConfirmTag))) {
        // While the popup is still moving the key press is swallowed. Both ways return, so a
        // second confirmation is not stacked on the first.
        if (!open->isAnimating()) open->Hide();
        return;
    }
    auto confirm = PopupConfirm::create(
        CONFIRM_EXIT_GAME, [] { eng::Director::getInstance()->end(); }, nullptr);
    if (!confirm) return;
    // Everything is saved before the player is asked. While the cloud
    // question waits for its answer the cloud copy is left as it is: this
    // record would overwrite it unmerged.
    GameDataManager::getInstance()->saveDataLocal();
    // The question's presence is read from its tag, so the popup has to be added under
    // kSyncDataTag for this guard to work.
    if (!getChildByTag(kSyncDataTag)) GameDataManager::getInstance()->saveDataCloud();
    UserDefaultEnc::getInstance()->storingAllStringMap();
    addChild(confirm, kQuitConfirmZ, kQuitConfirmTag);
    confirm->Show();
}

void SceneMainMenu::onPvPSignInResult(bool signedIn) {
    eng::log("(Event)->cpp SceneMainMenu onPvPSignInResult result %d", signedIn ? 1 : 0);
    if (!signedIn) {
        hideLoading();
        return;
    }
    // The wait popup stays up on success; each path through onLoadGameDataDoneCallback() takes it
    // down.
    GameDataManager::getInstance()->fetchDataCloud();
    UserDefaultEnc::getInstance()->setBoolForKey("key_alreadysignin", true);
}

void SceneMainMenu::onLoadGameDataDoneCallback(const std::string& data) {
    // Stored before any branch, because takeCloudRecord() reads this member when the player
    // answers. If text A opened the question and text B came later, "yes" merges B.
    cloudSaveText = data;
    auto* record = GameDataManager::getInstance();
    auto* store = UserDefaultEnc::getInstance();
    if (data.empty()) {
        eng::log("cpp >>>>> no file exist -> SAVE NEW DATA TO CLOUD");
        record->saveDataCloud();
        hideLoading();
        store->setBoolForKey(kKeyAlreadySync, true);
        return;
    }
    // A device already synchronised uploads its own record over the cloud copy without merging or
    // asking.
    if (store->getBoolForKey(kKeyAlreadySync, false)) {
        eng::log("cpp ##### is old device");
        record->saveDataCloud();
        hideLoading();
        return;
    }
    eng::log("cpp ##### is new device");
    hideLoading();
    // One question at a time: a cloud text that comes while it is open only
    // becomes the copy a "yes" merges.
    if (getChildByTag(kSyncDataTag)) return;
    auto confirm = PopupConfirm::create(
        CONFIRM_SYNC_DATA, [this] { takeCloudRecord(); }, [this] { keepLocalRecord(); });
    if (!confirm) return;
    addChild(confirm, kSyncDataZ, kSyncDataTag);
    confirm->Show();
    // The device counts as synchronised once the player has answered, so a
    // program closed with the question open asks again at its next start
    // instead of uploading this record over the cloud copy.
}

void SceneMainMenu::takeCloudRecord() {
    // The merge comes before the notification, so the menu refreshes from the merged record.
    GameDataManager::getInstance()->handleDataConflict(cloudSaveText);
    UserDefaultEnc::getInstance()->setBoolForKey(kKeyAlreadySync, true);
    eng::NotificationCenter::getInstance()->postNotification(LayerMainMenu::kNotificationUpdateData);
}

void SceneMainMenu::keepLocalRecord() {
    // The upload replaces the cloud copy. The local record is unchanged, so the menu needs no
    // update notice.
    GameDataManager::getInstance()->saveDataCloud();
    UserDefaultEnc::getInstance()->setBoolForKey(kKeyAlreadySync, true);
}

void SceneMainMenu::onPvPInvitationReceived(const std::string& invitationId, const std::string& inviterName) {
    eng::log("cpp SceneMainMenu onPvPInvitationReceived %s", invitationId.c_str());
    // The banner is shared and may be absent, in which case the invitation is only logged.
    if (PopupInvitation* banner = PopupInvitation::getInstance())
        banner->pushInvitation(Invitation{invitationId, inviterName});
}

void SceneMainMenu::onPvPInvitationRemoved(const std::string& invitationId) {
    eng::log("cpp SceneMainMenu onPvPInvitationRemoved %s", invitationId.c_str());
}

void SceneMainMenu::onAcceptInvitation(eng::Ref*) {
    // If the online scene cannot be created, the menu simply stays.
    if (auto online = SceneMultiplayer::create()) eng::Director::getInstance()->replaceScene(online.get());
}
