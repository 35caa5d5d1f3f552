// The puzzle package and level chooser scene: the shared background without
// its top strip, the chooser layer (the packages when no package or level is
// selected, else the levels of the selected package) and the invitation
// banner; it holds the online-room listener slot and opens the online match
// when an invitation is accepted.
#pragma once

#include <string>

#include "menus/LayerPuzzleMenu.h"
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
    void onPvPInvitationRemoved(const std::string& invitationId) override;
    void onAcceptInvitation(eng::Ref* sender);

    // The chooser layer (null when it could not be built).
    LayerPuzzleMenu* getChooser() const { return chooser; }

private:
    LayerPuzzleMenu* chooser = nullptr;
};
