/*
 * Queues invitations and shows the front one on a banner that slides in, waits and slides out. The
 * shown invitation stays at the front of the queue until its time runs out or a button is used,
 * and the visibility of notifyNode marks a banner as up. Time running out and declining both go
 * through onShowInvitationOver, which moves on to the next; accepting empties the queue and leaves
 * the choice in currentId and currentName.
 */
#include "online/PopupInvitation.h"

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/notification_center.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/SoundManager.h"
#include "services/Util.h"
#include "ui/ProcessScreen.h"
#include "ui/VisibleArea.h"

// The one banner, kept for the whole process: scenes move it, none frees it.
PopupInvitation* PopupInvitation::getInstance() {
    return ProcessScreen<PopupInvitation>::get();
}

void PopupInvitation::destroyInstanceForTests() {
    ProcessScreen<PopupInvitation>::destroyForTests();
}

bool PopupInvitation::init() {
    if (!eng::Layer::init()) return false;
    notifyNode = eng::Node::create();
    notifyNode->setPosition(restPlace());
    addChild(notifyNode);
    notifyNode->setVisible(false);
    // The banner keeps to the top's middle, at rest above it or shown.
    areaLayout.pin(notifyNode.get(), AreaLayout::X::CENTRE, AreaLayout::Y::TOP);
    areaLayout.follow();
    return true;
}

eng::Vec2 PopupInvitation::restPlace() {
    VisibleArea area = VisibleArea::current();
    // For an area of 640 x 960 at the origin the banner rests at (320, 1060) and is shown at (320,
    // 890).
    return area.origin + eng::Vec2(area.size.width / 2, area.size.height + 100);
}

eng::Vec2 PopupInvitation::shownPlace() {
    VisibleArea area = VisibleArea::current();
    return area.origin + eng::Vec2(area.size.width / 2, area.size.height - 70);
}

void PopupInvitation::addToLayer(eng::Node* scene, int z) {
    if (!scene) return;
    eng::RefPtr<PopupInvitation> keep(this);
    setVisible(true);
    // Removal stops the actions of the layer and the banner, its slide too.
    if (getParent()) removeFromParent();
    // The layer needs its parent before showNextInvitation, which does nothing without one. An
    // invitation cut short by the move is still at the front of the queue, so it is shown again
    // from the start.
    scene->addChild(this, z);
    resetInvitationNode();
    showNextInvitation();
}

void PopupInvitation::hide(eng::Node* scene) {
    setVisible(false);
    // Only the scene that carries the layer can detach it, but the layer turns invisible in either
    // case. The queue is kept for the next addToLayer.
    if (scene && getParent() == scene) {
        eng::RefPtr<PopupInvitation> keep(this);
        removeFromParent();
    }
}

void PopupInvitation::pushInvitation(const Invitation& invitation) {
    invitations.push_back(invitation);
    eng::log("push Invitation %d", int(invitations.size()));
    // With a size of 1 the queue was empty and nothing else would start the banner. A longer queue
    // is carried on by onShowInvitationOver or addToLayer.
    if (invitations.size() == 1) showNextInvitation();
}

void PopupInvitation::showNextInvitation() {
    if (invitations.empty() || !getParent() || !notifyNode || notifyNode->isVisible()) return;
    eng::log("show invitation %d", int(invitations.size()));
    const Invitation& first = invitations.front();
    showing = true;
    notifyNode->setVisible(true);
    notifyNode->stopAllActions();
    notifyNode->removeAllChildren();
    notifyNode->setPosition(restPlace());

    float bw = 0, bh = 0;
    if (auto background = Util::createSprite("box_notify.png")) {
        bw = background->getContentSize().width;
        bh = background->getContentSize().height;
        notifyNode->addChild(background);
    }
    const std::string text = Util::insertName(
        LanguageManager::getInstance()->getStringForKey("popupinvitation_title"), first.name);
    if (auto label = Util::createLabel(eng::Vec2(25 - bw / 2, 0),
                                       MultiLanguageManager::getInstance()->getCurrentLanguageFontFile(),
                                       text, 30, eng::TextHAlignment::LEFT)) {
        label->setMaxLineWidth(kTextWidth);
        label->setAnchorPoint(eng::Vec2(0, 0.5f));
        // A name so long that its lines would spill over the banner is
        // drawn smaller, so the whole text stays inside it.
        const float room = bh - 2 * kTextMargin;
        const float height = label->getContentSize().height;
        // With a background 140 high the room is 96, so a text 120 high is scaled by 0.8. Without
        // a background the room is negative and the text keeps its size.
        if (room > 0 && height > room) label->setScale(room / height);
        notifyNode->addChild(label);
    }
    if (auto accept = Util::createButton("btn_notify_accept.png", "", "", eng::Vec2(bw / 2 - 170, 0), 1.0f,
                                         [this](eng::Ref* sender) {
                                             // The handler removes the banner's children, this
                                             // button among them, so the reference keeps the
                                             // sender alive until the handler is done.
                                             eng::RefPtr<eng::Ref> keep(sender);
                                             onAccept();
                                         }))
        notifyNode->addChild(accept);
    if (auto decline = Util::createButton("btn_notify_cancel.png", "", "", eng::Vec2(bw / 2 - 70, 0), 1.0f,
                                          [this](eng::Ref* sender) {
                                              eng::RefPtr<eng::Ref> keep(sender);
                                              onDecline();
                                          }))
        notifyNode->addChild(decline);

    notifyNode->runAction(
        eng::Sequence::create(eng::EaseExponentialOut::create(eng::MoveTo::create(kSlideTime, shownPlace())),
                              eng::DelayTime::create(kStayTime),
                              eng::EaseExponentialIn::create(eng::MoveTo::create(kSlideTime, restPlace())),
                              eng::CallFunc::create([this] { onShowInvitationOver(); })));
}

void PopupInvitation::onShowInvitationOver() {
    if (!invitations.empty()) invitations.pop_front();
    // The reset has to hide the node first, because showNextInvitation returns at once while it is
    // visible.
    resetInvitationNode();
    showNextInvitation();
}

void PopupInvitation::resetInvitationNode() {
    if (!notifyNode) return;
    notifyNode->setVisible(false);
    notifyNode->stopAllActions();
    notifyNode->removeAllChildren();
    notifyNode->setPosition(restPlace());
}

void PopupInvitation::clearInvitations() {
    invitations.clear();
    resetInvitationNode();
}

void PopupInvitation::clearCurrentInvitation() {
    eng::log("cpp PopupInvitation clearCurrentInvitation");
    currentId.clear();
    currentName.clear();
}

void PopupInvitation::onAccept() {
    SoundManager::getInstance()->playSoundEffectBtnClick(false, 1.0f);
    // After the first press showing is false, so a second one only plays the click.
    if (!showing || invitations.empty()) return;
    showing = false;
    // Copied out before clearInvitations destroys the queue entry. The notification goes last, so
    // its observers find the accepted invitation set and the queue empty.
    currentId = invitations.front().id;
    currentName = invitations.front().name;
    clearInvitations();
    eng::NotificationCenter::getInstance()->postNotification(kNotificationAccept);
}

void PopupInvitation::onDecline() {
    SoundManager::getInstance()->playSoundEffectBtnClick(false, 1.0f);
    if (!showing) return;
    // Cleared before moving on, because showNextInvitation sets it again for the next banner;
    // clearing it afterwards would leave that banner's buttons without effect.
    showing = false;
    currentId.clear();
    currentName.clear();
    onShowInvitationOver();
}
