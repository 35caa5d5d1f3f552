/*
 * Builds the editor's titled buttons and labels on the Util factories and runs its timed notice
 * line. A caller keeps the hidden label from createNotice and passes it to showNotice for each
 * message. The label is reused, so a fixed tag identifies the fade still running on it.
 */
#include "editor/EditorWidgets.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/action_instant.h"
#include "engine/actions/action_interval.h"
#include "services/Util.h"

namespace editor_ui {

namespace {
// Room kept free on each side of a title inside its picture.
constexpr float kTitlePadding = 20;
constexpr int kNoticeActionTag = 41;
}  // namespace

eng::RefPtr<ButtonOpacity> createButton(const std::string& picture, const eng::Vec2& pos, float scale,
                                        const std::string& title, float titleSize,
                                        eng::ui::Widget::ClickCallback callback, const std::string& font) {
    eng::RefPtr<ButtonOpacity> button = Util::createButton(picture, "", "", pos, scale, std::move(callback));
    if (!button) return nullptr;
    button->setTitleFontName(font);
    button->setTitleFontSize(titleSize);
    button->setTitleText(title);
    // The title is measured at titleSize, so font, size and text must be set before this. A
    // picture 200 wide leaves room for 160, so a title 240 wide at size 40 is set to floor(40 *
    // 160 / 240) = 26. Without a loaded picture the title keeps its size.
    if (button->isNormalImageLoaded() && button->getTitleLabel()) {
        float room = button->getContentSize().width - 2 * kTitlePadding;
        float width = button->getTitleLabel()->getContentSize().width;
        if (room > 0 && width > room) button->setTitleFontSize(std::floor(titleSize * room / width));
    }
    return button;
}

eng::RefPtr<eng::Label> createLabel(const eng::Vec2& pos, const std::string& text, float size) {
    return Util::createLabel(pos, kHeadlineFont, text, size, eng::TextHAlignment::CENTER,
                             eng::TextVAlignment::CENTER);
}

eng::RefPtr<eng::Label> createNotice(const eng::Vec2& pos, float width, float size) {
    eng::RefPtr<eng::Label> notice = createLabel(pos, "", size);
    if (!notice) return nullptr;
    notice->setMaxLineWidth(width);
    notice->setVisible(false);
    return notice;
}

void showNotice(eng::Label* notice, const std::string& text, const eng::Color3B& color) {
    if (!notice) return;
    // An earlier fade ends in Hide and would take the new text with it: a notice shown at 0 s
    // hides at 4.5 s, even if a second text came at 3 s.
    notice->stopActionByTag(kNoticeActionTag);
    notice->setString(text);
    notice->setTextColor(eng::Color4B(color.r, color.g, color.b, 255));
    // Undoes a fade that was cut off halfway.
    notice->setOpacity(255);
    notice->setVisible(true);
    auto fade = eng::Sequence::create(eng::DelayTime::create(kNoticeSeconds), eng::FadeOut::create(0.5f),
                                      eng::Hide::create());
    fade->setTag(kNoticeActionTag);
    notice->runAction(fade);
}

}  // namespace editor_ui
