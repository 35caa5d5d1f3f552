/*
 * Builds the card, labels and caption buttons of the menu panels from pictures, and passes a
 * missing picture on as null or a zero size, so callers test what they get before using it.
 */
#include "menus/MenuWidgets.h"

#include "engine/platform/file_utils.h"
#include "services/MultiLanguageManager.h"
#include "services/Util.h"

eng::RefPtr<eng::Label> MenuWidgets::createFontLabel(const std::string& text, const std::string& font,
                                                     float size) {
    // An empty name skips the file search and goes straight to the system font.
    if (!font.empty() && eng::FileUtils::getInstance()->isFileExist(font))
        return eng::Label::createWithTTF(text, font, size);
    return eng::Label::createWithSystemFont(text, font, size);
}

eng::RefPtr<ButtonOpacity> MenuWidgets::createCaptionButton(const std::string& title, const eng::Vec2& pos,
                                                            eng::ui::Widget::ClickCallback callback) {
    auto button = Util::createButton("btn_empty_v3.png", "", "", pos, kCaptionScale, std::move(callback));
    // Tested before the font and title are set, since both are set through the button itself.
    if (!button) return nullptr;
    button->setTitleFontName(MultiLanguageManager::getInstance()->getCurrentLanguageFontFile());
    button->setTitleFontSize(kCaptionFontSize);
    button->setTitleText(title);
    return button;
}

eng::Sprite* MenuWidgets::addPanelCard(eng::Node* panel) {
    eng::Size size;
    if (auto box = Util::createSprite("box_popup.png")) {
        size = box->getContentSize();
        panel->addChild(box, -1);
    }
    // Without the card picture the size is still zero here, and offsets a caller derives from half
    // the panel height then start at the panel's centre.
    panel->setContentSize(size);
    auto inner = Util::createSprite("mask_layer2.png", eng::Vec2(0, 25));
    if (!inner) return nullptr;
    inner->setScaleY(0.9f);
    panel->addChild(inner, -1);
    return inner.get();
}
