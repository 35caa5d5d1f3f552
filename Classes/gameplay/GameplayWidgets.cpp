/*
 * Builds labels and buttons through Util, passes font, text and tracking requests on to the
 * services, and adds touch and timing behaviour to nodes the caller supplies. It keeps no state of
 * its own between calls: the share flag belongs to the caller, and timers run as tagged actions on
 * the caller's nodes. A share guard and its clearing must therefore get the same owner and the
 * same flag.
 */
#include "gameplay/GameplayWidgets.h"

#include <cstdint>
#include <cstdio>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/core/director.h"
#include "engine/core/event_dispatcher.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/Util.h"
#include "services/host/HostSettings.h"
#include "services/host/NativeUtils.h"

namespace gameplay {

std::string currentFont() {
    return MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
}

eng::RefPtr<eng::Label> makeLabel(const eng::Vec2& pos, const std::string& text, float size,
                                  eng::TextHAlignment align) {
    return Util::createLabel(pos, currentFont(), text, size, align, eng::TextVAlignment::CENTER);
}

ButtonOpacity* addIconButton(eng::Node* parent, const std::string& background, const std::string& icon,
                             const eng::Vec2& pos, float scale, float iconScale,
                             std::function<void()> onClick) {
    auto button = Util::createButton(
        background, "", "", pos, scale,
        [onClick](eng::Ref*) {
            // The click handler may be empty; the button then does nothing when pressed.
            if (onClick) onClick();
        },
        icon, iconScale);
    if (!button) return nullptr;
    parent->addChild(button);
    // The parent holds the button from here on, so the plain pointer is good only while the button
    // exists in the scene.
    return button.get();
}

void trackButton(const std::string& label) {
    NativeUtils::googleTracking("", "GamePlay", "Button", label, 0);
}

std::string uiText(const std::string& key) {
    return LanguageManager::getInstance()->getStringForKey(key);
}

int64_t parseDecimal(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    // A sign without digits falls through to 0, and reading stops at the first other character:
    // "-12ab" gives -12.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        int digit = text[i] - '0';
        // Tested before multiplying, since signed overflow is undefined. With 922337203685477580
        // read so far, a 7 still fits and gives INT64_MAX, while an 8 lowers the bound to
        // 922337203685477579 and returns the limit.
        if (value > (INT64_MAX - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

void blinkPreviewLabel(eng::Label* label) {
    if (!label) return;
    // Without this, a second call would leave two blinks changing the same opacity.
    label->stopAllActions();
    auto blink = eng::RepeatForever::create(
        eng::Sequence::create(eng::FadeIn::create(0.1f), eng::DelayTime::create(0.2f),
                              eng::FadeOut::create(0.1f), eng::DelayTime::create(0.2f))
            .get());
    blink->setTag(kPreviewBlinkTag);
    label->runAction(blink.get());
}

void addTouchToPreview(BasePopup* popup, std::function<eng::Node*()> box, std::function<void()> released) {
    auto node = eng::Node::create();
    popup->addChild(node);
    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [popup, box](eng::Touch*, eng::Event*) {
        if (!popup->isVisible()) return false;
        // The box is looked up at each touch, as it may not exist yet or may have been replaced;
        // null is skipped.
        if (eng::Node* b = box()) b->setVisible(false);
        if (eng::LayerColor* dark = popup->getDarkLayer()) dark->setOpacity(0);
        return true;
    };
    auto lift = [popup, box, released](eng::Touch*, eng::Event*) {
        if (eng::Node* b = box()) b->setVisible(true);
        if (released) released();
        if (eng::LayerColor* dark = popup->getDarkLayer()) dark->setOpacity(kDarkLayerOpacity);
    };
    listener->onTouchEnded = lift;
    listener->onTouchCancelled = lift;
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener.get(),
                                                                                               node.get());
}

bool guardedShare(eng::Node* owner, bool& sharing, const std::function<void()>& share) {
    if (sharing) return false;
    // Set before `share` runs, so a call made from inside it is refused.
    sharing = true;
    share();
    // The delayed step writes through this pointer, so the flag must live at least as long as the
    // owner's actions; a member of the owner does.
    bool* flag = &sharing;
    auto release = eng::Sequence::create(eng::DelayTime::create(kShareGuardTime),
                                         eng::CallFunc::create([flag] { *flag = false; }));
    release->setTag(kShareGuardTag);
    owner->runAction(release.get());
    return true;
}

void clearShareGuard(eng::Node* owner, bool& sharing) {
    // The pending release must go too. After a share at 0 s, a clear at 0.5 s and a new share at
    // 0.6 s, the old release would lift the new guard at 1.0 s instead of 1.6 s.
    owner->stopAllActionsByTag(kShareGuardTag);
    sharing = false;
}

std::string shareMessage(int32_t score) {
    char message[256];
    std::snprintf(message, sizeof message,
                  "I have just reached %d score in #Tarvolin #Classic #multiplayer #battle. Can you beat my "
                  "score? ",
                  static_cast<int>(score));
    return std::string(message) + HostSettings::kStoreLink;
}

}  // namespace gameplay
