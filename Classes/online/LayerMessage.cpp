#include "online/LayerMessage.h"

#include "engine/actions/action_ease.h"
#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "online/PvpManager.h"
#include "services/LanguageManager.h"
#include "services/MultiLanguageManager.h"
#include "services/Util.h"
#include "services/host/MultiPlayerHelpers.h"

namespace {
eng::Size windowSize() {
    return eng::Director::getInstance()->getWinSize();
}

// The width of the avatar box, which the bubbles sit under.
float avatarBoxWidth() {
    auto box = Util::createSprite("box_avatar.png");
    // Without the picture the width is 0, and displayMessage then rests the bubbles on the
    // window's left and right edges.
    return box ? box->getContentSize().width : 0.f;
}
}  // namespace

bool LayerMessage::init() {
    if (!eng::Layer::init()) return false;
    const eng::Size win = windowSize();
    const std::vector<std::string> messages = getMessages();

    if (auto chat = Util::createButton("btn_chat_box.png", "", "", eng::Vec2(50, kPanelY), 1.0f,
                                       [this](eng::Ref*) { onShowSelectionBtnClicked(); })) {
        addChild(chat);
        areaLayout.pin(chat.get(), AreaLayout::X::LEFT, AreaLayout::Y::CENTRE);
    }

    selectionPanel = eng::Node::create();
    selectionPanel->setPosition(win.width / 2, kPanelY);
    selectionPanel->setVisible(false);
    selectionPanel->setCascadeOpacityEnabled(true);
    addChild(selectionPanel);

    // Column by column: 0 and 3, 1 and 4, 2 and 5.
    const std::string font = MultiLanguageManager::getInstance()->getCurrentLanguageFontFile();
    for (int column = 0; column < 3; ++column) {
        for (int index : {column, column + 3}) {
            auto item = eng::Node::create();
            item->setCascadeOpacityEnabled(true);
            selectionPanel->addChild(item);
            float room = 0;
            if (auto button = Util::createButton("boardTest.png", "", "", eng::Vec2::ZERO, 1.0f,
                                                 [this](eng::Ref* sender) { onMessageBtnClicked(sender); })) {
                room = button->getContentSize().width - kTextMargin;
                item->addChild(button, -1, index);
            }
            const std::string text = index < static_cast<int>(messages.size()) ? messages[index] : "";
            if (auto label = Util::createLabel(eng::Vec2::ZERO, font, text, 20)) {
                label->setTextColor(eng::Color4B(0, 0, 0, 255));
                Util::fitLabelWidth(label.get(), room);
                item->addChild(label, 0);
            }
        }
    }

    areaLayout.pin(selectionPanel.get(), AreaLayout::X::CENTRE, AreaLayout::Y::CENTRE);
    placeItems(areaLayout.laidOn().column().size.width);
    areaLayout.follow([this](const VisibleArea& area, const VisibleArea&) { placeItems(area.column().size.width); });

    leftBubble = eng::Node::create();
    rightBubble = eng::Node::create();
    addChild(leftBubble, 0);
    addChild(rightBubble, 0);

    auto listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](eng::Touch* touch, eng::Event* event) {
        return onTouchBegan(touch, event);
    };
    eng::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                               this);
    return true;
}

void LayerMessage::placeItems(float columnWidth) {
    // The items were made column by column: 0 and 3, 1 and 4, 2 and 5.
    static constexpr int kMadeOrder[kItemCount] = {0, 3, 1, 4, 2, 5};
    const auto& items = selectionPanel->getChildren();
    for (size_t k = 0; k < items.size() && k < size_t(kItemCount); ++k)
        items[k]->setPosition(itemPlace(kMadeOrder[k], columnWidth));
}

// Cells are 2w wide and 2v high, three to a row, measured from the panel's own origin. For a
// window 640 wide, w is 88 and v is 25, so index 4 (column 1, row 1) gets x = 3 * 88 - 320 + 100 =
// 44 and y = 60 - 75 - 10 = -25.
eng::Vec2 LayerMessage::itemPlace(int index, float windowWidth) {
    const int w = static_cast<int>((windowWidth - 110) / 6);
    const int v = (120 - 20) / 4;
    const int column = index % 3;
    const int row = index / 3;
    const float x = static_cast<float>(static_cast<int>((2 * column + 1) * w - windowWidth / 2 + 100));
    const float y = static_cast<float>(60 - (2 * row + 1) * v - 10);
    return eng::Vec2(x, y);
}

std::vector<std::string> LayerMessage::getMessages() {
    std::vector<std::string> texts;
    for (const std::string& key : MultiLanguageManager::getInstance()->getShowMessages())
        texts.push_back(LanguageManager::getInstance()->getStringForKey(key));
    return texts;
}

// ---- the panel ----

void LayerMessage::showMessageSelections() {
    if (panelShown || busy) return;
    // Stays true until the CallFunc after the 0.5 second scale, so code that stops the panel's
    // actions midway must reset it as well.
    busy = true;
    selectionPanel->setVisible(true);
    selectionPanel->stopAllActions();
    selectionPanel->setScale(0);
    selectionPanel->setOpacity(255);
    selectionPanel->runAction(eng::FadeIn::create(0.3f));
    selectionPanel->runAction(eng::Sequence::create(
        eng::EaseExponentialOut::create(eng::ScaleTo::create(0.5f, 1.f)), eng::CallFunc::create([this] {
            busy = false;
            panelShown = true;
        })));
}

void LayerMessage::hideMessageSelections() {
    if (!panelShown || busy) return;
    busy = true;
    selectionPanel->stopAllActions();
    // The fade takes 0.2 seconds and the shrink 0.5; the flags and the visibility wait for the
    // longer one.
    selectionPanel->runAction(eng::FadeOut::create(0.2f));
    selectionPanel->runAction(eng::Sequence::create(
        eng::EaseExponentialIn::create(eng::ScaleTo::create(0.5f, 0.f)), eng::CallFunc::create([this] {
            busy = false;
            panelShown = false;
            selectionPanel->setVisible(false);
        })));
}

void LayerMessage::onShowSelectionBtnClicked() {
    if (panelShown)
        hideMessageSelections();
    else
        showMessageSelections();
}

void LayerMessage::onMessageBtnClicked(eng::Ref* sender) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    const int tag = button->getTag();
    eng::log("%d", tag);
    // The panel can still be tapped while it shrinks; this check keeps a second message from being
    // sent.
    if (busy || !panelShown) return;
    PvpManager* pvp = PvpManager::getInstance();
    // Set before serializing: serializeDataOut is told just the message type, so the index has to
    // reach it through this field.
    pvp->myMessageIndex = tag;
    MultiPlayerHelpers::getInstance()->sendMessagePvP(pvp->serializeDataOut(dataType::Message), true);
    displayShowMessage(true, tag);
    hideMessageSelections();
}

bool LayerMessage::onTouchBegan(eng::Touch*, eng::Event*) {
    // Has no effect mid-animation: while opening, panelShown is still false, and while closing,
    // busy makes hideMessageSelections return.
    if (panelShown) hideMessageSelections();
    return false;
}

// ---- bubbles ----

void LayerMessage::displayMessage(const std::string& text, bool isThis) {
    // Under the player's box in the play column's top corner.
    const VisibleArea column = VisibleArea::current().column();
    const float a = avatarBoxWidth();
    eng::Node* bubble = isThis ? leftBubble.get() : rightBubble.get();
    const eng::Vec2 target = isThis ? eng::Vec2(column.left() + a / 2, column.top() - 150)
                                    : eng::Vec2(column.right() - a / 2, column.top() - 150);
    const eng::Vec2 start = target + eng::Vec2(isThis ? -100.f : 100.f, -5.f);

    // A bubble still shown on that side goes at once.
    bubble->removeAllChildren();
    bubble->stopAllActions();
    bubble->setScale(0.25f);
    bubble->setOpacity(0);
    bubble->setCascadeOpacityEnabled(true);
    bubble->setPosition(start);
    bubble->runAction(eng::Sequence::create(
        eng::DelayTime::create(0.1f), eng::EaseExponentialOut::create(eng::MoveTo::create(0.5f, target))));
    bubble->runAction(eng::Sequence::create(eng::EaseBackOut::create(eng::ScaleTo::create(0.5f, 1.f)),
                                            eng::DelayTime::create(1.f),
                                            eng::EaseBackIn::create(eng::ScaleTo::create(0.5f, 0.f))));
    bubble->runAction(eng::Sequence::create(eng::FadeIn::create(0.25f), eng::DelayTime::create(1.5f),
                                            eng::FadeOut::create(0.25f)));

    float room = 0;
    if (auto picture = Util::createSprite("box_message.png")) {
        picture->setScaleX(isThis ? 1.3f : -1.3f);
        room = picture->getContentSize().width * 1.3f - 2 * kTextMargin;
        bubble->addChild(picture, -1);
    }
    if (auto label = Util::createLabel(
            eng::Vec2(0, -10), MultiLanguageManager::getInstance()->getCurrentLanguageFontFile(), text, 30)) {
        label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
        label->setTextColor(eng::Color4B(0, 0, 0, 255));
        label->enableOutline(eng::Color4B(0, 227, 255, 255), 1);
        Util::fitLabelWidth(label.get(), room);
        bubble->addChild(label, 1, kBubbleTextName);
    }
}

void LayerMessage::displayShowMessage(bool isThis, int32_t index) {
    const std::vector<std::string> messages = getMessages();
    // Checked before the cast to size_t, where -1 would become a huge index.
    if (index < 0 || index >= static_cast<int32_t>(messages.size())) return;
    displayMessage(messages[static_cast<size_t>(index)], isThis);
}

// Turns the code into a language key and the key into text. The codes 10 to 14 lie outside the
// panel's indexes 0 to 5.
void LayerMessage::displayBonusMessage(int32_t bonus) {
    MultiLanguageManager* languages = MultiLanguageManager::getInstance();
    std::string key;
    switch (bonus) {
        case BONUS_REPLAY:
            key = languages->getReplayMessage();
            break;
        case BONUS_HURT:
            key = languages->getHurtMessage();
            break;
        case BONUS_CRY:
            key = languages->getCryMessage();
            break;
        case BONUS_LAUGH:
            key = languages->getLaughtMessage();
            break;
        case BONUS_HAPPY:
            key = languages->getHappyMessage();
            break;
        default:
            return;
    }
    const std::string text = LanguageManager::getInstance()->getStringForKey(key);
    if (!text.empty()) displayMessage(text, false);
}
