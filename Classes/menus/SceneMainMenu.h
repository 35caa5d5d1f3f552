// The main menu scene: the shared background, the menu layer, the invitation
// banner, the games-service sign-in at start (at once once a sign-in has
// succeeded; on the very first start behind the wait screen, a second later),
// the first synchronisation of the player record with its cloud copy, the
// quit confirmation on the back key (everything is saved before it asks) and
// the move to the online match when an invitation is accepted. While it is
// shown it holds the online-room and the native listener slots.
#pragma once

#include <string>

#include "engine/core/event_dispatcher.h"
#include "menus/LayerMainMenu.h"
#include "services/host/MultiPlayerHelpers.h"
#include "services/host/NativeUtils.h"
#include "ui/BaseScene.h"

class SceneMainMenu : public BaseScene, public MultiPlayerListener, public NativeUtilsListener {
public:
    static constexpr int kMenuLayerZ = 0;
    static constexpr int kQuitConfirmTag = 56;
    static constexpr int kQuitConfirmZ = 10;
    static constexpr int kSyncDataTag = 39;
    static constexpr int kSyncDataZ = 2000;
    static constexpr int kBannerZ = 100;
    static constexpr float kFirstSignInDelay = 1.0f;

    static eng::RefPtr<SceneMainMenu> create();
    SceneMainMenu();
    ~SceneMainMenu() override;
    const char* getTypeName() const override { return "SceneMainMenu"; }
    bool init() override;

    // The back key (on key-down): opens or closes the quit confirmation.
    virtual void testOnKeyReleased(eng::KeyCode code, eng::Event* event);
    void onPvPSignInResult(bool signedIn) override;
    void onPvPInvitationReceived(const std::string& invitationId, const std::string& inviterName) override;
    void onPvPInvitationRemoved(const std::string& invitationId) override;
    // The cloud copy of the player record ("" when there is none): uploads
    // over it, or asks the player the first time this device finds one.
    void onLoadGameDataDoneCallback(const std::string& data) override;
    void onAcceptInvitation(eng::Ref* sender);

    LayerMainMenu* getMenuLayer() const { return menuLayer; }
    const std::string& getCloudSaveText() const { return cloudSaveText; }

private:
    // The player's answer to the cloud question: take the cloud copy
    // (merged) or keep this device's record.
    void takeCloudRecord();
    void keepLocalRecord();

    LayerMainMenu* menuLayer = nullptr;
    std::string cloudSaveText;
    eng::RefPtr<eng::EventListenerKeyboard> keyListener;
};
