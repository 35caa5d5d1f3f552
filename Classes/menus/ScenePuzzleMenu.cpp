/*
 * Builds the puzzle chooser scene and answers online invitations for as long as the scene exists.
 * The constructor takes the online listener slot and observes the accept notification; the
 * destructor gives both back. An incoming invitation goes to the shared banner, and the accept
 * notification replaces this scene with the online one.
 */
#include "menus/ScenePuzzleMenu.h"

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/notification_center.h"
#include "online/PopupInvitation.h"
#include "online/SceneMultiplayer.h"

namespace {
const char* const kNotificationAccept = "acceptinvitation";
}  // namespace

eng::RefPtr<ScenePuzzleMenu> ScenePuzzleMenu::create() {
    return eng::makeRef<ScenePuzzleMenu>();
}

ScenePuzzleMenu::ScenePuzzleMenu() {
    eng::NotificationCenter::getInstance()->addObserver(
        this, [this](eng::Ref* sender) { onAcceptInvitation(sender); }, kNotificationAccept, this);
    MultiPlayerHelpers::getInstance()->setListener(this);
}

ScenePuzzleMenu::~ScenePuzzleMenu() {
    MultiPlayerHelpers::getInstance()->clearListener(this);
    // The observer's lambda captures a raw this, so it has to be removed before the object goes.
    eng::NotificationCenter::getInstance()->removeObserver(this, kNotificationAccept);
}

bool ScenePuzzleMenu::init() {
    if (!BaseScene::init()) return false;
    initBG(true, true, false);
    if (auto layer = LayerPuzzleMenu::create()) {
        addChild(layer, kChooserZ);
        // A plain pointer is enough, since the child list keeps the layer after the local
        // reference ends.
        chooser = layer.get();
    }
    if (PopupInvitation* banner = PopupInvitation::getInstance()) banner->addToLayer(this, kBannerZ);
    return true;
}

void ScenePuzzleMenu::onPvPInvitationReceived(const std::string& invitationId,
                                              const std::string& inviterName) {
    eng::log("cpp ScenePuzzleMenu onPvPInvitationReceived %s", invitationId.c_str());
    if (PopupInvitation* banner = PopupInvitation::getInstance())
        banner->pushInvitation(Invitation{invitationId, inviterName});
}

void ScenePuzzleMenu::onPvPInvitationRemoved(const std::string&) {}

void ScenePuzzleMenu::onAcceptInvitation(eng::Ref*) {
    // If the online scene cannot be created, the player simply stays here.
    if (auto online = SceneMultiplayer::create()) eng::Director::getInstance()->replaceScene(online.get());
}
