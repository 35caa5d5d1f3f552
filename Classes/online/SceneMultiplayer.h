// The online match scene: a gameplay scene running a fresh classic board in
// online mode (nothing of it is saved), with the single-player HUD hidden.
// While it is shown it holds the online-room and the native listener slots
// and observes the twelve notifications of the match. The room menu, the
// matching, the rounds and their results come with the online match; until
// then its handlers only log.
#pragma once

#include <string>

#include "gameplay/SceneGameplay.h"
#include "services/host/NativeUtils.h"

class SceneMultiplayer : public SceneGameplay, public NativeUtilsListener {
public:
    // The notifications of a match, each observed from construction to
    // destruction.
    static const char* const kMatchNotifications[12];

    static eng::RefPtr<SceneMultiplayer> create();
    SceneMultiplayer();
    ~SceneMultiplayer() override;
    const char* getTypeName() const override { return "SceneMultiplayer"; }

    bool init() override;
    void onEnter() override;
    void onExit() override;

    void eventWinGame(eng::Ref* event) override;
    void eventGameOver(eng::Ref* event) override;
    void onIncreaseScoreV2(int lineScore, int blockScore, eng::Vec2 point) override;
    void onPvPInvitationReceived(const std::string& invitationId, const std::string& inviterName) override;
    void onPvPInvitationRemoved(const std::string& invitationId) override;
    void onAcceptInvitation(eng::Ref* sender) override;
    void testOnKeyReleased(eng::KeyCode code, eng::Event* event) override;

private:
    void onMatchNotification(const std::string& name);
};
