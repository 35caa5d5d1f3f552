// TextField: focus, typed text through the input hook, the shown label.
#include "engine/ui/text_field.h"

#include <algorithm>
#include <cctype>

#include "engine/base/log.h"
#include "engine/ui/ui_images.h"
#include "engine/core/director.h"
#include "engine/core/touch.h"
#include "engine/ui/text_input_hook.h"

namespace eng::ui {

// Keeps one line of UTF-8 text in text_ and mirrors it in a label, with a caret sprite placed
// behind the last glyph. A tap reaches releaseUpEvent through the touch handling of Widget and
// gives the field focus, which is the single pointer focused_ shared by all fields. While a field
// has focus, both sinks of TextInputHook point at it, so typed text runs into insertText and
// deletions into deleteBackward. Text changes then go through refreshLabel and updateLayout before
// the event callback hears of them. The sinks hold a plain this, so focus has to be given up
// before the field goes away.
TextField* TextField::focused_ = nullptr;

namespace {
constexpr float kPadding = 6;

// Bytes of the form 10xxxxxx. In C3 A9 (one accented letter) C3 masks to C0 and is a lead byte,
// while A9 masks to 80 and continues it.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

int utf8Length(const std::string& s) {
    return static_cast<int>(std::count_if(s.begin(), s.end(), [](char c) { return !isContinuationByte(c); }));
}
}  // namespace

RefPtr<TextField> TextField::create() {
    return makeRef<TextField>();
}

RefPtr<TextField> TextField::create(const std::string& placeholder, const std::string& fontName,
                                    float fontSize) {
    RefPtr<TextField> t = RefPtr<TextField>::adopt(new TextField());
    if (!t->init(placeholder, fontName, fontSize)) return nullptr;
    return t;
}

TextField::TextField() = default;

TextField::~TextField() {
    // detachWithIME is not used here: it would take a new reference to an object already being
    // destroyed and run the callback on it. The sinks must still go, as they would call into freed
    // memory.
    if (focused_ == this) {
        focused_ = nullptr;
        TextInputHook::setTextSink(nullptr);
        TextInputHook::setDeleteSink(nullptr);
        TextInputHook::stop();
    }
}

bool TextField::init() {
    return init("", "", 20);
}

bool TextField::init(const std::string& placeholder, const std::string& fontName, float fontSize) {
    if (!Widget::init()) return false;
    placeholder_ = placeholder;
    fontName_ = fontName;
    fontSize_ = fontSize;
    label_ = detail::isTrueTypeName(fontName) ? Label::createWithTTF("", fontName, fontSize)
                                      : Label::createWithSystemFont("", fontName, fontSize);
    if (!label_) return false;
    // Anchored at the middle of its left edge, so the text grows to the right from the padding.
    label_->setAnchorPoint(Vec2(0, 0.5f));
    addProtectedChild(label_.get(), 0);
    caret_ = Sprite::create();
    caret_->setTextureRect(Rect(0, 0, 2, fontSize * 1.1f));
    caret_->setVisible(false);
    addProtectedChild(caret_.get(), 1);
    setTouchEnabled(true);
    keys_ = EventListenerKeyboard::create();
    // Every field has its own key listener, so the focus check decides which one reacts. It also
    // keeps the release of Enter from reporting a second end of editing when a typed line break
    // has already detached the field.
    keys_->onKeyReleased = [this](KeyCode code, Event*) {
        if (!isAttached()) return;
        RefPtr<Widget> keep(this);
        if (code == KeyCode::KEY_ENTER || code == KeyCode::KEY_RETURN) detachWithIME();
        if (code == KeyCode::KEY_BACKSPACE) deleteBackward();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys_, this);
    refreshLabel();
    return true;
}

// ---- text ----

int TextField::getStringLength() const {
    return utf8Length(text_);
}

void TextField::setString(const std::string& text) {
    // Built in a separate string because setMaxLengthEnabled passes text_ itself. Unlike
    // insertText, this path applies no numeric filter and fires no event.
    std::string t;
    for (char c : text)
        if (c != '\n' && c != '\r') t += c;
    if (maxLengthEnabled_ && utf8Length(t) > maxLength_) {
        // Cut at a character boundary.
        int chars = 0;
        size_t i = 0;
        for (; i < t.size(); ++i) {
            if (!isContinuationByte(t[i])) {
                // Stops on the lead byte of the first character too many. With a limit of 2 and
                // the bytes 61 C3 A9 62, it breaks at i = 3 and the first two characters stay
                // whole.
                if (chars == maxLength_) break;
                ++chars;
            }
        }
        t.resize(i);
    }
    text_ = t;
    refreshLabel();
}

void TextField::setPlaceHolder(const std::string& text) {
    placeholder_ = text;
    refreshLabel();
}

void TextField::setPlaceHolderColor(const Color4B& color) {
    placeholderColor_ = color;
    refreshLabel();
}

void TextField::setTextColor(const Color4B& color) {
    textColor_ = color;
    refreshLabel();
}

void TextField::setFontName(const std::string& name) {
    fontName_ = name;
    if (detail::isTrueTypeName(name)) {
        TTFConfig cfg = label_->getTTFConfig();
        cfg.fontFilePath = name;
        // The size is written as well, since setFontSize leaves the TTF settings alone while a
        // system font is shown.
        cfg.fontSize = fontSize_;
        label_->setTTFConfig(cfg);
    } else {
        label_->setSystemFontName(name);
    }
    refreshLabel();
}

void TextField::setFontSize(float size) {
    fontSize_ = size;
    if (label_->getLabelType() == Label::LabelType::TTF) {
        TTFConfig cfg = label_->getTTFConfig();
        cfg.fontSize = size;
        label_->setTTFConfig(cfg);
    } else {
        label_->setSystemFontSize(size);
    }
    caret_->setTextureRect(Rect(0, 0, 2, size * 1.1f));
    refreshLabel();
}

void TextField::setMaxLengthEnabled(bool enabled) {
    maxLengthEnabled_ = enabled;
    // Trims the present text at once. maxLength_ starts at 0, so turning the limit on before
    // setting a length empties the field.
    if (enabled) setString(text_);
}

void TextField::setMaxLength(int length) {
    maxLength_ = std::max(0, length);
    setMaxLengthEnabled(true);
}

void TextField::setBackgroundImage(const std::string& name, TextureResType type) {
    // The old picture goes first, so an empty or unknown name leaves the field without a
    // background. Order -1 below keeps the new one behind the label (0) and the caret (1).
    if (background_) removeProtectedChild(background_.get());
    background_.reset();
    if (!name.empty()) {
        background_ =
            type == TextureResType::PLIST ? Sprite::createWithSpriteFrameName(name) : Sprite::create(name);
        if (background_)
            addProtectedChild(background_.get(), -1);
        else
            logPrint(LogPriority::Warn, "ui", "text field picture not found: %s", name.c_str());
    }
    updateLayout();
}

void TextField::insertText(const std::string& utf8) {
    if (!isAttached()) return;
    // The callback run by fire may drop the last outside reference, and the newline step after it
    // still uses the field.
    RefPtr<Widget> keep(this);
    bool newline = false;
    std::string accepted;
    // Counted in characters: a limit of 5 with 3 present leaves room for 2.
    int room = maxLengthEnabled_ ? maxLength_ - getStringLength() : 1 << 30;
    for (size_t i = 0; i < utf8.size();) {
        // One character: a lead byte and its continuation bytes.
        size_t j = i + 1;
        while (j < utf8.size() && isContinuationByte(utf8[j])) ++j;
        std::string ch = utf8.substr(i, j - i);
        i = j;
        // Whatever follows a line break is dropped: "ab\ncd" adds "ab", reports INSERT_TEXT, then
        // ends editing.
        if (ch == "\n" || ch == "\r") {
            newline = true;
            break;
        }
        // Judges each character alone, not the number as a whole: "1a2" gives "12", and "1-+"
        // passes unchanged. Refused characters use up no room.
        if (inputMode_ == InputMode::NUMERIC &&
            !(ch.size() == 1 &&
              (std::isdigit(static_cast<unsigned char>(ch[0])) || ch == "-" || ch == "+" || ch == ".")))
            continue;
        if (static_cast<unsigned char>(ch[0]) < 0x20) continue;  // control characters
        if (room <= 0) break;
        accepted += ch;
        --room;
    }
    // Appended in one go, so a delivery of several characters fires a single INSERT_TEXT.
    if (!accepted.empty()) {
        text_ += accepted;
        refreshLabel();
        fire(EventType::INSERT_TEXT);
    }
    if (newline) detachWithIME();
}

void TextField::deleteBackward() {
    if (!isAttached() || text_.empty()) return;
    // Steps back to the lead byte so a whole character goes: for 61 C3 A9, i moves from 2 to 1 and
    // only 61 remains.
    size_t i = text_.size() - 1;
    while (i > 0 && isContinuationByte(text_[i])) --i;
    text_.erase(i);
    refreshLabel();
    fire(EventType::DELETE_BACKWARD);
}

// ---- focus ----

void TextField::attachWithIME() {
    if (isAttached()) return;
    RefPtr<Widget> keep(this);
    // The old field must let go before the new sinks are set, because its detach clears both sinks
    // and stops the hook.
    if (focused_) focused_->detachWithIME();
    focused_ = this;
    TextInputHook::setTextSink([this](const std::string& s) { insertText(s); });
    TextInputHook::setDeleteSink([this] { deleteBackward(); });
    TextInputHook::start();
    refreshLabel();
    fire(EventType::ATTACH_WITH_IME);
}

void TextField::detachWithIME() {
    if (!isAttached()) return;
    RefPtr<Widget> keep(this);
    // Cleared first, so updateLayout hides the caret and the callback already finds the field
    // detached. A repeated call returns above without a second event.
    focused_ = nullptr;
    TextInputHook::setTextSink(nullptr);
    TextInputHook::setDeleteSink(nullptr);
    TextInputHook::stop();
    refreshLabel();
    fire(EventType::DETACH_WITH_IME);
}

void TextField::fire(EventType type) {
    if (!eventCallback_) return;
    // Called through a copy, since the callback may replace itself with addEventListener while it
    // is running.
    auto cb = eventCallback_;
    cb(this, type);
}

bool TextField::onTouchBegan(Touch* touch, Event* event) {
    bool taken = Widget::onTouchBegan(touch, event);
    // A touch that reaches the field but misses it ends editing.
    if (!taken && isAttached()) detachWithIME();
    return taken;
}

void TextField::releaseUpEvent() {
    // The touch and click callbacks run inside the base call and may release the field before
    // attachWithIME is reached. They run ahead of the focus change.
    RefPtr<Widget> keep(this);
    Widget::releaseUpEvent();
    attachWithIME();
}

void TextField::onEnter() {
    // A removal with cleanup drops the key listener; entering brings it back.
    if (keys_ && !keys_->isRegistered())
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys_, this);
    Widget::onEnter();
}

void TextField::visit(Renderer* renderer, const AffineTransform& parentTransform, uint32_t parentFlags) {
    // Text longer than a sized field is cut at its edges.
    if (!visible_ || !customSize_ || !renderer) {
        Widget::visit(renderer, parentTransform, parentFlags);
        return;
    }
    visitClippedToContent(renderer, parentTransform, parentFlags);
}

void TextField::onExit() {
    // Done before the base call, so a field leaving the scene does not keep the text input
    // running; the listener hears DETACH_WITH_IME.
    if (isAttached()) detachWithIME();
    Widget::onExit();
}

// ---- look ----

void TextField::setContentSize(const Size& size) {
    // From here on updateLayout stops fitting the field to its label, and visit starts clipping.
    customSize_ = true;
    Widget::setContentSize(size);
    updateLayout();
}

void TextField::refreshLabel() {
    if (!label_) return;
    // The placeholder goes only into the label, never into text_, so getString still returns an
    // empty string while it shows.
    if (text_.empty()) {
        label_->setString(placeholder_);
        label_->setTextColor(placeholderColor_);
    } else {
        label_->setString(text_);
        label_->setTextColor(textColor_);
    }
    updateLayout();
}

void TextField::updateLayout() {
    // Lets setContentSize be called before init has built the label.
    if (!label_) return;
    if (!customSize_) {
        Size ls = label_->getContentSize();
        // Names the base version on purpose: the override would set customSize_ and call back into
        // this method. A label 50 wide and 18 high at font size 20 gives a field of 62 by 20.
        Widget::setContentSize(
            Size(std::max(ls.width, 20.0f) + 2 * kPadding, std::max(ls.height, fontSize_)));
    }
    label_->setPosition(Vec2(kPadding, contentSize_.height / 2));
    // The placeholder's width is ignored, so the caret of an empty field stands at x = 8; after
    // text 50 wide it stands at 58.
    float textEnd = kPadding + (text_.empty() ? 0 : label_->getContentSize().width);
    caret_->setPosition(Vec2(textEnd + 2, contentSize_.height / 2));
    caret_->setColor(Color3B(textColor_.r, textColor_.g, textColor_.b));
    caret_->setVisible(isAttached());
    if (background_) {
        Size bs = background_->getContentSize();
        background_->setPosition(Vec2(contentSize_.width / 2, contentSize_.height / 2));
        // A picture without a size would cause a division by zero. A field 200 wide over a picture
        // 100 wide gets an x scale of 2.
        if (bs.width > 0 && bs.height > 0)
            background_->setScale(contentSize_.width / bs.width, contentSize_.height / bs.height);
    }
}

}  // namespace eng::ui
