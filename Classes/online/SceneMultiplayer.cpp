#include "online/SceneMultiplayer.h"

#include "engine/base/log.h"
#include "engine/core/notification_center.h"
#include "gameplay/LayerGameplayUI.h"
#include "services/GameManager.h"

const char* const SceneMultiplayer::kMatchNotifications[12] = {
    "scorechanged",    "gameresult",    "restartgame",     "peerdissmiss",
    "thisdissmiss",    "updateinfo",    "attackmetoother", "attackothertome",
    "showpeermessage", "waitforresult", "quickgame",       "roomdisconnected"};

eng::RefPtr<SceneMultiplayer> SceneMultiplayer::create() {
    return eng::makeRef<SceneMultiplayer>();
}

SceneMultiplayer::SceneMultiplayer() {
    MultiPlayerHelpers::getInstance()->setListener(this);
    NativeUtils::setListener(this);
    auto* center = eng::NotificationCenter::getInstance();
    for (const char* name : kMatchNotifications) {
        std::string key = name;
        center->addObserver(
            this, [this, key](eng::Ref*) { onMatchNotification(key); }, key);
    }
    GameManager::getInstance()->setCurrentGameMode(GAME_MODE_CLASSIC);
    GameManager::getInstance()->setIsMultiPlayerGame(true);
}

SceneMultiplayer::~SceneMultiplayer() {
    NativeUtils::clearListener(this);
    auto* center = eng::NotificationCenter::getInstance();
    for (const char* name : kMatchNotifications) center->removeObserver(this, name);
}

bool SceneMultiplayer::init() {
    if (!SceneGameplay::init()) return false;
    // The match has a two-player HUD of its own.
    if (layerGameplayUI) layerGameplayUI->setVisible(false);
    return true;
}

void SceneMultiplayer::onEnter() {
    SceneGameplay::onEnter();
}

void SceneMultiplayer::onExit() {
    SceneGameplay::onExit();
}

void SceneMultiplayer::onMatchNotification(const std::string& name) {
    eng::log("(Event)->cpp SceneMultiplayer %s", name.c_str());
}

void SceneMultiplayer::eventWinGame(eng::Ref*) {
    eng::log("cpp SceneMultiplayer eventWinGame");
}

void SceneMultiplayer::eventGameOver(eng::Ref*) {
    eng::log("cpp SceneMultiplayer eventGameOver");
}

void SceneMultiplayer::onIncreaseScoreV2(int lineScore, int blockScore, eng::Vec2) {
    eng::log("cpp SceneMultiplayer onIncreaseScoreV2 %d %d", lineScore, blockScore);
}

void SceneMultiplayer::onPvPInvitationReceived(const std::string& invitationId,
                                               const std::string& inviterName) {
    SceneGameplay::onPvPInvitationReceived(invitationId, inviterName);
}

void SceneMultiplayer::onPvPInvitationRemoved(const std::string& invitationId) {
    SceneGameplay::onPvPInvitationRemoved(invitationId);
}

void SceneMultiplayer::onAcceptInvitation(eng::Ref* sender) {
    SceneGameplay::onAcceptInvitation(sender);
}

void SceneMultiplayer::testOnKeyReleased(eng::KeyCode code, eng::Event* event) {
    SceneGameplay::testOnKeyReleased(code, event);
}
