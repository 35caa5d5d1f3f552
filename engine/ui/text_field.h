// TextField: a single-line text entry. A tap focuses it (one field at a time
// has focus); typed text then arrives through the platform's text-input hook,
// filtered by the input mode and cut at the maximum length (in characters,
// UTF-8 aware). Enter or Return, a typed line break, a tap elsewhere or detachWithIME
// ends editing and reports it. An empty field shows its placeholder; a caret
// shows while it has focus; text longer than a sized field is cut at its
// edges. A background picture, when set, is stretched to the field.
#pragma once

#include <string>

#include "engine/render/label.h"
#include "engine/render/sprite.h"
#include "engine/ui/widget.h"

namespace eng::ui {

class TextField : public Widget {
public:
    enum class EventType {
        ATTACH_WITH_IME,  // editing starts
        DETACH_WITH_IME,  // editing ends
        INSERT_TEXT,
        DELETE_BACKWARD,
    };
    enum class InputMode { ANY, NUMERIC };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static RefPtr<TextField> create();
    static RefPtr<TextField> create(const std::string& placeholder, const std::string& fontName,
                                    float fontSize);
    TextField();
    ~TextField() override;
    bool init() override;
    virtual bool init(const std::string& placeholder, const std::string& fontName, float fontSize);
    const char* getTypeName() const override { return "TextField"; }

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Characters (not bytes) of the text.
    int getStringLength() const;
    void setPlaceHolder(const std::string& text);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setPlaceHolderColor(const Color4B& color);
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    void setFontName(const std::string& name);
    void setFontSize(float size);
    float getFontSize() const { return fontSize_; }

    void setMaxLengthEnabled(bool enabled);
    bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
    // Setting a length also turns the limit on.
    void setMaxLength(int length);
    int getMaxLength() const { return maxLength_; }
    // Numeric: only digits, signs and the decimal point are taken.
    void setInputMode(InputMode mode) { inputMode_ = mode; }
    InputMode getInputMode() const { return inputMode_; }
    void setBackgroundImage(const std::string& name, TextureResType type = TextureResType::LOCAL);

    void attachWithIME();
    void detachWithIME();
    bool isAttached() const { return focused_ == this; }
    static TextField* getFocusedField() { return focused_; }
    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    // Typed text and deletion, as the text-input hook delivers them.
    void insertText(const std::string& utf8);
    void deleteBackward();

    void setContentSize(const Size& size) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onEnter() override;
    void onExit() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) override;

protected:
    void releaseUpEvent() override;
    void refreshLabel();
    void updateLayout();
    void fire(EventType type);

    static TextField* focused_;
    RefPtr<Label> label_;
    RefPtr<Sprite> background_;
    RefPtr<Sprite> caret_;
    RefPtr<EventListenerKeyboard> keys_;
    std::string text_, placeholder_, fontName_;
    float fontSize_ = 20;
    Color4B textColor_ = Color4B::WHITE;
    Color4B placeholderColor_ = Color4B(127, 127, 127, 255);
    bool maxLengthEnabled_ = false;
    int maxLength_ = 0;
    InputMode inputMode_ = InputMode::ANY;
    bool customSize_ = false;
    EventCallback eventCallback_;
};

}  // namespace eng::ui
