// Quick chat of an online round: a chat button opens a panel of six canned
// messages; choosing one sends its index to the peer and shows the text in a
// bubble on this player's side (left). The peer's messages, and the emotion
// lines this device puts in the opponent's mouth after attacks and results,
// show in a bubble on the peer's side (right). Only indexes travel: every
// text is looked up here, in this player's language.
#pragma once

#include <string>
#include <vector>

#include "engine/core/event_dispatcher.h"
#include "engine/core/scene.h"
#include "ui/VisibleArea.h"

// The emotion lines, never sent to the peer.
enum eMessageBonus : int32_t {
    BONUS_REPLAY = 10,
    BONUS_HURT = 11,
    BONUS_CRY = 12,
    BONUS_LAUGH = 13,
    BONUS_HAPPY = 14,
};

class LayerMessage : public eng::Layer {
public:
    static constexpr int kItemCount = 6;
    static constexpr const char* kBubbleTextName = "lb";
    static constexpr float kPanelY = 280.f;
    // Room kept free at the ends of a message text.
    static constexpr float kTextMargin = 16.f;

    static eng::RefPtr<LayerMessage> create() { return eng::makeRef<LayerMessage>(); }
    const char* getTypeName() const override { return "LayerMessage"; }
    bool init() override;

    // Shows text in this player's bubble (isThis) or the peer's.
    void displayMessage(const std::string& text, bool isThis);
    // Quick message `index` in the current language; an index outside the
    // list shows nothing.
    void displayShowMessage(bool isThis, int32_t index);
    // An emotion line on the peer's side; an unknown value or a line without
    // text shows nothing.
    void displayBonusMessage(int32_t bonus);
    // The quick-message texts in the current language, in list order.
    static std::vector<std::string> getMessages();

    void showMessageSelections();
    void hideMessageSelections();
    void onShowSelectionBtnClicked();
    void onMessageBtnClicked(eng::Ref* sender);
    // Closes the panel when it is open; never claims the touch.
    virtual bool onTouchBegan(eng::Touch* touch, eng::Event* event);

    // Where item i of the panel sits in the panel, for a window width.
    static eng::Vec2 itemPlace(int index, float windowWidth);

    eng::Node* getLeftBubble() const { return leftBubble.get(); }
    eng::Node* getRightBubble() const { return rightBubble.get(); }
    eng::Node* getSelectionPanel() const { return selectionPanel.get(); }
    bool isBusy() const { return busy; }
    bool isPanelShown() const { return panelShown; }

private:
    eng::RefPtr<eng::Node> leftBubble;
    eng::RefPtr<eng::Node> rightBubble;
    eng::RefPtr<eng::Node> selectionPanel;
    bool busy = false;
    bool panelShown = false;
    // The chat button keeps to the play column's left edge and, like the
    // panel, to its height by the board; the panel's items spread over the
    // column's width.
    AreaLayout areaLayout;
    void placeItems(float columnWidth);
};
