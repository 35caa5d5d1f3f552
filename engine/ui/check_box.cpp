// CheckBox: pictures, looks and the state flip after a click.
#include "engine/ui/check_box.h"

#include "engine/base/log.h"

namespace eng::ui {

// Draws the box with up to five optional pictures, held as protected children, and chooses which
// ones show from the selected flag and the widget's bright style. Loading a picture and changing
// the flag both hand the current style back to setBrightStyle instead of touching the pictures
// directly. The three look hooks pick the background, then call showCross for the tick. A null
// picture slot means the picture is absent, and each look has a fallback for that.
RefPtr<CheckBox> CheckBox::create() {
    return makeRef<CheckBox>();
}

RefPtr<CheckBox> CheckBox::create(const std::string& backGround, const std::string& cross,
                                  TextureResType type) {
    // With just these two pictures, the pressed look reuses the plain background and the disabled
    // look greys both pictures.
    return create(backGround, "", cross, "", "", type);
}

RefPtr<CheckBox> CheckBox::create(const std::string& backGround, const std::string& backGroundSelected,
                                  const std::string& cross, const std::string& backGroundDisabled,
                                  const std::string& frontCrossDisabled, TextureResType type) {
    RefPtr<CheckBox> c = RefPtr<CheckBox>::adopt(new CheckBox());
    // Fails only when Widget::init fails; a picture that can't be found is logged and leaves its
    // slot empty.
    if (!c->init(backGround, backGroundSelected, cross, backGroundDisabled, frontCrossDisabled, type))
        return nullptr;
    return c;
}

CheckBox::CheckBox() = default;

bool CheckBox::init() {
    return init("", "", "", "", "", TextureResType::LOCAL);
}

bool CheckBox::init(const std::string& backGround, const std::string& backGroundSelected,
                    const std::string& cross, const std::string& backGroundDisabled,
                    const std::string& frontCrossDisabled, TextureResType type) {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    loadTextureBackGround(backGround, type);
    loadTextureBackGroundSelected(backGroundSelected, type);
    loadTextureFrontCross(cross, type);
    loadTextureBackGroundDisabled(backGroundDisabled, type);
    loadTextureFrontCrossDisabled(frontCrossDisabled, type);
    return true;
}

// Replaces the picture in one slot. An empty name simply clears the slot.
void CheckBox::load(RefPtr<Sprite>& slot, const std::string& name, TextureResType type, int z) {
    // The old sprite has to leave the protected children while the slot still points to it;
    // otherwise it would stay on the box beside its replacement.
    if (slot) {
        removeProtectedChild(slot.get());
        slot.reset();
    }
    if (!name.empty()) {
        slot = type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
        if (slot)
            addProtectedChild(slot.get(), z);
        else
            logPrint(LogPriority::Warn, "ui", "check box picture not found: %s", name.c_str());
    }
    // Needed after a removal too, since the box takes its size from the background, or from the
    // cross when there is none.
    updateLayout();
    setBrightStyle(brightStyle_);
}

void CheckBox::loadTextureBackGround(const std::string& n, TextureResType t) {
    // The five z orders run from -5 to -1 with the three backgrounds lowest, so either cross is
    // drawn over whichever background shows.
    load(bg_, n, t, -5);
}
void CheckBox::loadTextureBackGroundSelected(const std::string& n, TextureResType t) {
    load(bgSelected_, n, t, -4);
}
void CheckBox::loadTextureFrontCross(const std::string& n, TextureResType t) {
    load(cross_, n, t, -2);
}
void CheckBox::loadTextureBackGroundDisabled(const std::string& n, TextureResType t) {
    load(bgDisabled_, n, t, -3);
}
void CheckBox::loadTextureFrontCrossDisabled(const std::string& n, TextureResType t) {
    load(crossDisabled_, n, t, -1);
}

void CheckBox::updateLayout() {
    // The background decides the size, then the cross, then zero. With a 64x64 background every
    // picture is placed at (32, 32), and a larger cross sticks out without enlarging the box.
    Widget::setContentSize(bg_ ? bg_->getContentSize() : (cross_ ? cross_->getContentSize() : Size()));
    Vec2 c(contentSize_.width / 2, contentSize_.height / 2);
    for (Sprite* s : {bg_.get(), bgSelected_.get(), cross_.get(), bgDisabled_.get(), crossDisabled_.get()})
        if (s) s->setPosition(c);
}

void CheckBox::setSelected(bool selected) {
    selected_ = selected;
    setBrightStyle(brightStyle_);
}

void CheckBox::releaseUpEvent() {
    // A callback may drop the last outside reference to the box; this one keeps it alive for the
    // steps that follow.
    RefPtr<Widget> keep(this);
    // The click callback sees the state from before the click.
    Widget::releaseUpEvent();
    // Flips whatever the state is now, so a click callback that calls setSelected(true) on an
    // unselected box ends with it unselected.
    setSelected(!selected_);
    if (eventCallback_) {
        // Calls a copy, so the listener can replace itself through addEventListener while it runs.
        auto cb = eventCallback_;
        cb(this, selected_ ? EventType::SELECTED : EventType::UNSELECTED);
    }
}

// Selects the tick for the style in brightStyle_, which must be current before a hook calls this.
// NONE counts as disabled: a selected box then shows the disabled cross, or the normal cross in
// grey when there is no disabled one.
void CheckBox::showCross() {
    bool disabledLook = brightStyle_ == BrightStyle::NONE;
    if (cross_) {
        cross_->setVisible(selected_ && !(disabledLook && crossDisabled_));
        cross_->setGreyscale(disabledLook && !crossDisabled_);
    }
    if (crossDisabled_) crossDisabled_->setVisible(selected_ && disabledLook);
}

void CheckBox::onPressStateChangedToNormal() {
    if (bg_) {
        bg_->setVisible(true);
        // Undoes the grey that the disabled look may have left on this sprite.
        bg_->setGreyscale(false);
    }
    if (bgSelected_) bgSelected_->setVisible(false);
    if (bgDisabled_) bgDisabled_->setVisible(false);
    showCross();
}

void CheckBox::onPressStateChangedToPressed() {
    if (bgSelected_) {
        bgSelected_->setVisible(true);
        // The plain background is hidden only when a pressed one takes its place, so a box without
        // that picture doesn't lose its background.
        if (bg_) bg_->setVisible(false);
    } else if (bg_) {
        bg_->setVisible(true);
        bg_->setGreyscale(false);
    }
    if (bgDisabled_) bgDisabled_->setVisible(false);
    showCross();
}

void CheckBox::onPressStateChangedToDisabled() {
    if (bgDisabled_) {
        bgDisabled_->setVisible(true);
        if (bg_) bg_->setVisible(false);
    } else if (bg_) {
        bg_->setVisible(true);
        // Grey is the substitute for a missing disabled background, and the other two looks clear
        // it again.
        bg_->setGreyscale(true);
    }
    if (bgSelected_) bgSelected_->setVisible(false);
    showCross();
}

}  // namespace eng::ui
