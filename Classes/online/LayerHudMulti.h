// The two-player HUD over the board during an online round: a box for each
// player across the top (picture, name, HP bar of what is left of the side's
// 250 points, lifetime wins and losses, rounds won in this match) with a
// versus icon between them. The online scene makes it once, hidden, rebuilds
// it at every round start and asks it where the avatars are for the attacks.
#pragma once

#include "engine/core/scene.h"
#include "online/LayerProfile.h"
#include "ui/VisibleArea.h"

class LayerHudMulti : public eng::Layer, public LayerProfile {
public:
    static constexpr int kVersusTag = 3;
    static constexpr int kHpBarTag = 17;
    static constexpr float kAvatarSide = 70.f;

    static eng::RefPtr<LayerHudMulti> create() { return eng::makeRef<LayerHudMulti>(); }
    const char* getTypeName() const override { return "LayerHudMulti"; }
    bool init() override;

    // Rebuilds both boxes and puts them in the top corners.
    void resetProfile() override;
    // The side's avatar in world space: the target and start of the attacks.
    virtual eng::Vec2 getPlayerWorldPos(bool isThis) const;
    void initPlayerInfo(eng::Node* container, bool isThis) override;

private:
    // The boxes keep to the play column's top corners, the versus icon to the
    // top's middle.
    AreaLayout areaLayout;
};
