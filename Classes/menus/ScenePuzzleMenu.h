// The puzzle package and level chooser scene: the shared background without
// its top strip and the invitation banner; it holds the online-room listener
// slot and opens the online match when an invitation is accepted. The chooser
// layer (packages when no package or level is selected, else the levels of
// the selected package) comes with the menus.
#pragma once

#include <string>

#include "services/host/MultiPlayerHelpers.h"
#include "ui/BaseScene.h"

class ScenePuzzleMenu : public BaseScene, public MultiPlayerListener {
public:
    static constexpr int kChooserZ = 2;
    static constexpr int kBannerZ = 100;

    static eng::RefPtr<ScenePuzzleMenu> create();
    ScenePuzzleMenu();
    ~ScenePuzzleMenu() override;
    const char* getTypeName() const override { return "ScenePuzzleMenu"; }
    bool init() override;

    void onPvPInvitationReceived(const std::string& invitationId, const std::string& inviterName) override;
    void onAcceptInvitation(eng::Ref* sender);
};
