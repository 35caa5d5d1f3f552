// The typed question or notice popup: a panel with a title, a description and
// one or two caption buttons, all chosen by its type. A button runs the first
// or the second action (or none) and closes the popup, which removes itself
// from its parent once its hide animation is over. Built anew for every
// question. Result popups (types 2 to 4) let the player peek at the board: a
// finger held outside the panel hides the whole popup until it lifts.
#pragma once

#include <functional>
#include <string>

#include "engine/render/label.h"
#include "ui/BasePopupMulti.h"
#include "ui/ButtonOpacity.h"

enum ePopupConfirmType {
    CONFIRM_EXIT = 1,
    CONFIRM_RESULT_WIN = 2,
    CONFIRM_RESULT_LOSE = 3,
    CONFIRM_RESULT_DRAW = 4,
    CONFIRM_WAITING = 5,
    CONFIRM_REPLAY_DISMISS = 6,
    CONFIRM_THIS_DISMISS = 7,
    CONFIRM_WIN_PEER_QUIT = 8,
    CONFIRM_LOSE_THIS_QUIT = 9,
    CONFIRM_SYNC_DATA = 10,
    CONFIRM_PACK_LOCKED = 11,
    CONFIRM_EXIT_GAME = 12,
    CONFIRM_ROOM_DISCONNECTED = 13,
    CONFIRM_INTERNET_DISCONNECT = 14,
};

class PopupConfirm : public BasePopupMulti {
public:
    using Action = std::function<void()>;
    enum class ButtonPlace { LEFT, CENTRE, RIGHT };

    static constexpr float kPanelWidth = 570;
    static constexpr float kPanelHeight = 350;
    static constexpr int kTextTag = 1;
    static constexpr int kButtonZ = 1;
    // The name of a button's caption label.
    static constexpr const char* kCaptionName = "caption";

    // Null when the popup cannot be built. The caller adds it to its scene
    // (z-order and tag of its own) and calls Show().
    static eng::RefPtr<PopupConfirm> create(int type, Action first, Action second);
    const char* getTypeName() const override { return "PopupConfirm"; }

    using BasePopupMulti::init;
    bool init(int type, Action first, Action second);

    // The texts of the type in the current language ("null" for an unknown
    // type; type 12 has no title).
    std::string getTitleForPopupType(int type) const;
    std::string getDescriptionForPopupType(int type) const;
    void initButtons();
    // One caption button on the panel's button row. Its click sound comes
    // with its action (initButtons), so a tap that is ignored makes none.
    eng::RefPtr<ButtonOpacity> createButton(const std::string& caption, ButtonPlace place);

    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;
    void todoAfterShow() override {}
    // Removes the popup from its parent.
    void todoAfterHide() override;

    virtual bool getIsTouchToHide() const { return isTouchToHide; }
    virtual void setIsTouchToHide(bool on) { isTouchToHide = on; }

    int getPopupType() const { return popupType; }
    eng::Label* getTitleLabel() const { return titleLabel_.get(); }
    eng::Label* getDescriptionLabel() const { return descriptionLabel_.get(); }
    // The caption buttons, left to right.
    const std::vector<eng::RefPtr<ButtonOpacity>>& getButtons() const { return buttons_; }

private:
    bool isTouchToHide = false;
    int popupType = 0;
    Action onFirst, onSecond;

    eng::RefPtr<eng::Label> titleLabel_, descriptionLabel_;
    std::vector<eng::RefPtr<ButtonOpacity>> buttons_;
};
