// Name entry for the desktop's invitations.
#include "platform/desktop/host/InviteOverlay.h"

#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "engine/render/label.h"
#include "platform/desktop/host/RoomWire.h"
#include "platform/desktop/host/ScreenCover.h"

namespace desktop_host {

// Shows a text field over the running scene and hands the typed name, or nothing, to a callback.
// ask() builds the picker through create() and initWithDone(), adds it to the scene and gives the
// field the keyboard focus. From then on the listeners set up in initWithDone() drive it: the end
// of editing and the back key both lead to finish(), which removes the picker and then answers.
eng::RefPtr<InviteOverlay> InviteOverlay::create(Done done) {
    auto overlay = eng::RefPtr<InviteOverlay>::adopt(new InviteOverlay());
    if (!overlay->initWithDone(std::move(done))) return nullptr;
    return overlay;
}

void InviteOverlay::ask(Done done) {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // Passed as a copy, since done is still needed below to answer when there is no scene or the
    // picker cannot be built.
    auto overlay = scene ? create(done) : nullptr;
    if (!overlay) {
        if (done) done(std::nullopt);
        return;
    }
    if (eng::Node* old = scene->getChildByName(kName)) old->removeFromParent();
    scene->addChild(overlay, 10000);
    overlay->field()->attachWithIME();
}

bool InviteOverlay::initWithDone(Done done) {
    if (!initScreenCover(*this, kName)) return false;
    auto* director = eng::Director::getInstance();
    eng::Size size = director->getVisibleSize();
    done_ = std::move(done);
    float cx = size.width / 2, cy = size.height / 2;

    auto title = eng::Label::createWithSystemFont("Invite a player", "", 44);
    auto hint = eng::Label::createWithSystemFont("Type the player's name, then Enter.\nBack cancels.", "", 26,
                                                 eng::Size::ZERO, eng::TextHAlignment::CENTER);
    auto box = eng::LayerColor::create(eng::Color4B(255, 255, 255, 235), 480, 72);
    field_ = eng::ui::TextField::create("player name", "", 36);
    if (!title || !hint || !box || !field_) return false;
    title->setTextColor(eng::Color4B(255, 255, 255, 255));
    title->setPosition(cx, cy + 150);
    hint->setTextColor(eng::Color4B(200, 200, 200, 255));
    hint->setPosition(cx, cy - 110);
    // A layer is placed by its lower left corner, so half of 480 by 72 is taken off to centre it:
    // with a visible width of 1280, cx is 640 and the box spans 400 to 880.
    box->setPosition(cx - 240, cy - 36);
    field_->setContentSize(eng::Size(450, 60));
    field_->setPosition(eng::Vec2(cx, cy));
    field_->setTextColor(eng::Color4B(30, 30, 30, 255));
    field_->setMaxLength(static_cast<int>(room_wire::kMaxNameChars));
    addChild(title);
    addChild(hint);
    addChild(box);
    addChild(field_);

    // Editing ends with Enter or a tap outside the field: that is the choice.
    field_->addEventListener([this](eng::Ref*, eng::ui::TextField::EventType type) {
        if (type == eng::ui::TextField::EventType::DETACH_WITH_IME) finish(false);
    });
    auto keys = eng::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](eng::KeyCode code, eng::Event*) {
        if (code == eng::KeyCode::KEY_BACK) finish(true);
    };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    return true;
}

void InviteOverlay::finish(bool cancelled) {
    // Detaching the keyboard below can raise DETACH_WITH_IME and enter here again; the flag, set
    // before that, keeps the answer to one.
    if (finished_) return;
    finished_ = true;
    std::optional<std::string> name;
    if (!cancelled && !field_->getString().empty()) name = field_->getString();
    // Taken out of the member first, so the callback no longer depends on the picker's state when
    // it runs last.
    Done done = std::move(done_);
    eng::RefPtr<InviteOverlay> keep(this);  // alive until the answer is given
    if (field_->isAttached()) field_->detachWithIME();
    removeFromParent();
    if (done) done(name);
}

}  // namespace desktop_host
