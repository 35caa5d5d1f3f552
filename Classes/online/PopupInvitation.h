// The invitation banner: one layer for the whole process that every scene
// carries on top (z 100). It queues the online-match invitations the host
// reports and shows them one at a time, sliding down from the top edge for
// 3 s with an accept and a decline button. Accepting keeps the invitation as
// the current one and posts "acceptinvitation"; the online scene takes it up.
#pragma once

#include <deque>
#include <string>

#include "engine/core/scene.h"
#include "ui/VisibleArea.h"

// One incoming invitation: the games service's id and the inviter's name.
struct Invitation {
    std::string id;
    std::string name;
};

class PopupInvitation : public eng::Layer {
public:
    static constexpr const char* kNotificationAccept = "acceptinvitation";
    static constexpr float kSlideTime = 0.5f;
    static constexpr float kStayTime = 3.0f;
    static constexpr float kTextWidth = 340.f;
    // Space kept free above and below the text inside the banner.
    static constexpr float kTextMargin = 22.f;

    // The one banner layer, made on first use and kept; null when its
    // initialisation fails (the next call tries again).
    static PopupInvitation* getInstance();
    // Drops the banner so the next getInstance makes a new one (tests).
    static void destroyInstanceForTests();

    const char* getTypeName() const override { return "PopupInvitation"; }
    bool init() override;

    // Moves the banner onto the scene at z, resets it and shows the first
    // queued invitation, if any.
    void addToLayer(eng::Node* scene, int z);
    void hide(eng::Node* scene);
    void pushInvitation(const Invitation& invitation);
    void showNextInvitation();
    void onShowInvitationOver();
    void resetInvitationNode();
    void clearInvitations();
    bool checkHasInvitation() const { return !currentId.empty() && !currentName.empty(); }
    void clearCurrentInvitation();

    void onAccept();
    void onDecline();

    const std::deque<Invitation>& getInvitations() const { return invitations; }
    eng::Node* getNotifyNode() const { return notifyNode.get(); }
    // The banner's place out of sight above the top edge, and on screen.
    static eng::Vec2 restPlace();
    static eng::Vec2 shownPlace();

    // The accepted invitation until the online scene takes it up.
    std::string currentId;
    std::string currentName;

private:
    std::deque<Invitation> invitations;
    eng::RefPtr<eng::Node> notifyNode;
    AreaLayout areaLayout;
    // A banner is up and its buttons have not been used.
    bool showing = false;
};
