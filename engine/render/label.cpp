// The label node: creation, text and style setters, the letter sprites and
// drawing. Layout is in text_layout.cpp, the TrueType picture is rasterised
// (text_raster.cpp) when the label is next drawn after a change.
#include "engine/render/label.h"

#include <SDL_ttf.h>

#include <cmath>

#include "engine/base/engine_config.h"
#include "engine/base/log.h"
#include "engine/render/asset_path.h"
#include "engine/render/bmfont.h"
#include "engine/render/font_cache.h"
#include "engine/render/renderer.h"
#include "engine/render/text_raster.h"

namespace eng {

namespace {

// Creates text labels, holds their style and draws them. The creators and the text, style and size
// setters store their values and call relayout(), whose lines, quads and letter boxes the code
// here then uses. A TrueType label is painted late: draw(), getTexture() and updateLetterSprites()
// call renderTTF() when textureDirty_ is set, while a bitmap label draws quads from its font
// pages. Once getLetter() has set letterMode_, draw() emits no quads and the child sprites show
// the text instead.
const char* const kSystemDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

}  // namespace

// An unset fallback and one that fullPathFor() cannot find end the same way, in the system path.
// That path is not checked here, so the result is never empty but the font may still fail to open
// later.
std::string Label::defaultFontPath() {
    const std::string fallback = engineConfig().fallbackFont;
    std::string p = fallback.empty() ? std::string() : render_detail::fullPathFor(fallback);
    return p.empty() ? std::string(kSystemDefaultFont) : p;
}

// ---- creation ----

RefPtr<Label> Label::create() { return makeRef<Label>(); }

Label::Label() {
    anchor_ = Vec2(0.5f, 0.5f);
    // Letter sprites follow the label's opacity and colour.
    cascadeOpacity_ = true;
    cascadeColor_ = true;
}
Label::~Label() = default;

bool Label::init() {
    // createWithSystemFont() does not go through setTTFConfig(), so this is the path such a label
    // renders with.
    resolvedFont_ = defaultFontPath();
    return true;
}

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    RefPtr<Label> l = create();
    // setTTFConfig() below calls relayout() while text and box are still unset. inLayout_ stays
    // raised until the fields are filled and is lowered just before the one explicit relayout().
    l->inLayout_ = true;
    // The type has to be set before setTTFConfig(), which leaves a STRING_TEXTURE label (the
    // default type) as it is when the font path is empty.
    l->type_ = LabelType::TTF;
    l->ttf_.fontFilePath = fontFile;
    l->ttf_.fontSize = fontSize;
    l->setTTFConfig(l->ttf_);
    l->dimensions_ = dimensions;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->text_ = text;
    l->inLayout_ = false;
    l->relayout();
    return l;
}

RefPtr<Label> Label::createWithTTF(const TTFConfig& config, const std::string& text, TextHAlignment h,
                                   int maxLineWidth) {
    RefPtr<Label> l = create();
    l->inLayout_ = true;
    l->type_ = LabelType::TTF;
    l->setTTFConfig(config);
    l->hAlign_ = h;
    // A negative width counts as 0, the same as leaving the argument out.
    l->maxLineWidth_ = static_cast<float>(std::max(0, maxLineWidth));
    l->text_ = text;
    l->inLayout_ = false;
    l->relayout();
    return l;
}

RefPtr<Label> Label::createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                          const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    RefPtr<Label> l = create();
    l->inLayout_ = true;
    l->type_ = LabelType::STRING_TEXTURE;
    l->systemFont_ = font;
    // The size of a system-font label is kept in ttf_ too, so rendering and getLineHeight() read
    // one field for both kinds.
    l->ttf_.fontSize = fontSize;
    l->dimensions_ = dimensions;
    l->hAlign_ = h;
    l->vAlign_ = v;
    l->text_ = text;
    l->inLayout_ = false;
    l->relayout();
    return l;
}

RefPtr<Label> Label::createWithBMFont(const std::string& fntFile, const std::string& text, TextHAlignment h,
                                      int maxLineWidth, const Vec2& imageOffset) {
    RefPtr<Label> l = create();
    l->inLayout_ = true;
    // On failure the half-built label is dropped with its RefPtr, so inLayout_ need not be lowered
    // on this path.
    if (!l->setBMFontFilePath(fntFile, imageOffset)) return nullptr;
    l->hAlign_ = h;
    l->maxLineWidth_ = static_cast<float>(std::max(0, maxLineWidth));
    l->text_ = text;
    l->inLayout_ = false;
    l->relayout();
    return l;
}

// ---- setters ----

void Label::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setTextColor(const Color4B& c) {
    if (c == textColor_) return;
    textColor_ = c;
    // The colour is part of the TrueType picture, so that must be painted again even if the lines
    // come out the same.
    textureDirty_ = true;
    relayout();
}

void Label::enableOutline(const Color4B& color, int size) {
    if (type_ == LabelType::BMFONT) return;
    outlineColor_ = color;
    // Zero and negative sizes, including the default of -1, mean no outline. The size is held
    // twice, here and in ttf_, and both copies must change together.
    outlineSize_ = size > 0 ? size : 0;
    ttf_.outlineSize = outlineSize_;
    relayout();
}

void Label::enableShadow(const Color4B& color, const Size& offset, int) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    relayout();
}

void Label::enableBold() {
    if (ttf_.bold) return;
    ttf_.bold = true;
    relayout();
}

// Outline, shadow and bold are switched off together. Their colours and the shadow offset are
// kept.
void Label::disableEffect() {
    outlineSize_ = 0;
    ttf_.outlineSize = 0;
    shadow_ = false;
    ttf_.bold = false;
    relayout();
}

void Label::setAlignment(TextHAlignment h, TextVAlignment v) {
    if (h == hAlign_ && v == vAlign_) return;
    hAlign_ = h;
    vAlign_ = v;
    relayout();
}

void Label::setDimensions(float w, float h) {
    // Clamping comes before the comparison, so setting -5 on a label whose size is already 0
    // changes nothing and costs no layout.
    Size d(std::max(0.0f, w), std::max(0.0f, h));
    if (d == dimensions_) return;
    dimensions_ = d;
    relayout();
}

void Label::setMaxLineWidth(float w) {
    w = std::max(0.0f, w);
    if (w == maxLineWidth_) return;
    maxLineWidth_ = w;
    relayout();
}

void Label::setLineHeight(float h) {
    if (h == lineHeight_) return;
    lineHeight_ = std::max(0.0f, h);
    relayout();
}

// An explicit height wins. Otherwise a bitmap font's height is scaled with its size: a 40 point
// line of a size 32 font shown at 48 gives 40 * 48 / 32 = 60. Other labels ask the opened font,
// and fall back to the font size if it cannot be opened.
float Label::getLineHeight() const {
    if (lineHeight_ > 0) return lineHeight_;
    if (type_ == LabelType::BMFONT && bm_) return bm_->getLineHeight() * (bmSize_ > 0 ? bmSize_ / bm_->getFontSize() : 1);
    TTF_Font* f = render_detail::fontFor(resolvedFont_, std::max(1, static_cast<int>(std::lround(ttf_.fontSize))), ttf_.bold, 0);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : ttf_.fontSize;
}

void Label::setTTFConfig(const TTFConfig& config) {
    // createWithTTF() passes the label's own ttf_, so this may be a self-assignment. It leaves the
    // values intact, and config can still be read below.
    ttf_ = config;
    // A bitmap label always becomes a TrueType one here. Only a system-font label given an empty
    // path keeps its type.
    if (type_ != LabelType::STRING_TEXTURE || !config.fontFilePath.empty()) type_ = LabelType::TTF;
    outlineSize_ = std::max(0, config.outlineSize);
    std::string full = render_detail::fullPathFor(config.fontFilePath);
    if (full.empty()) {
        if (!config.fontFilePath.empty())
            logPrint(LogPriority::Warn, "render", "font not found, using the default: %s", config.fontFilePath.c_str());
        full = defaultFontPath();
    }
    resolvedFont_ = full;
    bm_.reset();
    relayout();
}

void Label::setSystemFontName(const std::string& name) {
    systemFont_ = name;
    // The name has no part in choosing the font file, and other label types merely store it.
    if (type_ == LabelType::STRING_TEXTURE) relayout();
}

void Label::setSystemFontSize(float size) {
    if (size == ttf_.fontSize) return;
    ttf_.fontSize = size;
    relayout();
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset, float fontSize) {
    // The new font is loaded before any field changes, so a failed load leaves the label showing
    // what it did before.
    auto cfg = BMFontConfiguration::load(fntFile);
    if (!cfg) return false;
    bm_ = cfg;
    bmFile_ = fntFile;
    bmOffset_ = imageOffset;
    // A size of 0 or less keeps the size set earlier, rather than going back to the font's own.
    if (fontSize > 0) bmSize_ = fontSize;
    type_ = LabelType::BMFONT;
    relayout();
    return true;
}

void Label::setBMFontSize(float size) {
    if (size == bmSize_) return;
    bmSize_ = size;
    relayout();
}

float Label::getBMFontSize() const { return bmSize_ > 0 ? bmSize_ : (bm_ ? bm_->getFontSize() : 0); }

void Label::setBlendFunc(const BlendFunc& b) {
    if (b == blend_) return;
    blend_ = b;
    // Blending affects neither layout nor picture, so a redraw is enough.
    detail::markDrawDirty();
}

void Label::renderTTF() {
    // The flag is cleared before the early returns, so a label that cannot be rendered does not
    // try again on each draw, only after the next change.
    textureDirty_ = false;
    texture_.reset();
    if (lines_.empty() || texLocal_.size.width <= 0 || texLocal_.size.height <= 0) return;
    render_detail::TextRasterStyle style;
    style.fontPath = resolvedFont_;
    // Sizes are rounded to whole pixels, at least 1: 11.5 opens the font at 12. getLineHeight()
    // rounds the same way, so both ask fontFor() for the same font.
    style.pixelSize = std::max(1, static_cast<int>(std::lround(ttf_.fontSize)));
    style.bold = ttf_.bold;
    TTF_Font* font = render_detail::fontFor(style.fontPath, style.pixelSize, style.bold, 0);
    if (!font) return;
    style.textColor = textColor_;
    style.outlineSize = outlineSize_;
    style.outlineColor = outlineColor_;
    style.shadow = shadow_;
    style.shadowColor = shadowColor_;
    style.shadowX = shadow_ ? static_cast<int>(std::lround(shadowOffset_.width)) : 0;
    // Node space has y up but picture rows run down, hence the sign change: the default offset (2,
    // -2) becomes 2 pixels right and 2 pixels down.
    style.shadowY = shadow_ ? -static_cast<int>(std::lround(shadowOffset_.height)) : 0;
    // Lines sit where the layout put them, the glyph box centred in the line
    // height, on whole pixels so the text stays crisp.
    float lh = lineHeight_ > 0 ? lineHeight_ : static_cast<float>(TTF_FontLineSkip(font));
    float boxH = contentSize_.height, boxW = contentSize_.width;
    float top = alignedTop(boxH, lines_.size() * lh);
    int glyphH = TTF_FontHeight(font);
    std::vector<render_detail::TextRasterLine> lines(lines_.size());
    for (size_t i = 0; i < lines_.size(); ++i) {
        float lineTop = top - i * lh;
        lines[i].text = lines_[i];
        lines[i].x = static_cast<int>(std::floor(alignedLineX(boxW, lineWidths_[i]) + padLeft_));
        // Turns the line's top, measured up from the box bottom, into a row counted from the
        // picture's top. With a box 40 high, top 40, line height 20, glyph height 18 and no
        // padding, the lines land on rows 1 and 21.
        lines[i].y = static_cast<int>(std::floor((boxH + padTop_) - lineTop + (lh - glyphH) * 0.5f));
    }
    texture_ = render_detail::rasteriseText(lines, style, static_cast<int>(texLocal_.size.width),
                                            static_cast<int>(texLocal_.size.height));
    prepareForDrawing(texture_.get());
    // The quad holds a plain pointer, so it has to be pointed at the new texture. draw() skips the
    // quad if that is null.
    if (!quads_.empty()) quads_[0].texture = texture_.get();
}

Texture2D* Label::getTexture() {
    if (type_ == LabelType::BMFONT) return bm_ ? bm_->getPage(0) : nullptr;
    if (textureDirty_) renderTTF();
    return texture_.get();
}

// ---- letters ----

void Label::setLetterSpriteGeometry(Sprite* s, const Letter& L) {
    Texture2D* tex = type_ == LabelType::BMFONT ? (bm_ ? bm_->getPage(L.page) : nullptr) : texture_.get();
    if (tex && L.visible) {
        Rect r = L.texRect;
        // A letter box may reach past the picture's edge, so its rectangle is cut to the pixels
        // that exist.
        r.size.width = std::min(r.size.width, tex->getPixelsWide() - r.origin.x);
        r.size.height = std::min(r.size.height, tex->getPixelsHigh() - r.origin.y);
        if (s->getTexture() != tex) s->setTexture(tex);
        s->setTextureRect(r);
        s->setVisible(true);
        if (type_ == LabelType::BMFONT) s->setColor(Color3B(textColor_.r, textColor_.g, textColor_.b));
    } else {
        s->setTexture(nullptr);
        s->setTextureRect(Rect(0, 0, 0, 0));
    }
    float scale = 1.0f;
    // Bitmap glyphs are cut at the font's own size and scaled to the wanted one: size 48 from a
    // size 32 font gives 1.5. A font size of 0 leaves the scale at 1.
    if (type_ == LabelType::BMFONT && bm_ && bmSize_ > 0 && bm_->getFontSize() > 0) scale = bmSize_ / bm_->getFontSize();
    s->setScale(scale);
    s->setPosition(Vec2(L.rect.getMidX(), L.rect.getMidY()));
}

void Label::updateLetterSprites() {
    // Letter boxes and texture must both be current before the sprites are set up, because
    // setLetterSpriteGeometry() reads the box and cuts it to the texture's size.
    layoutTTFLetters();
    if (type_ != LabelType::BMFONT && textureDirty_) renderTTF();
    for (size_t i = 0; i < letterSprites_.size(); ++i) {
        Sprite* s = letterSprites_[i].get();
        if (i < letters_.size()) {
            setLetterSpriteGeometry(s, letters_[i]);
        } else {
            // When the text gets shorter the surplus sprites are hidden, not removed, and wait for
            // longer text.
            s->setVisible(false);
        }
    }
    while (letterSprites_.size() < letters_.size()) {
        RefPtr<Sprite> s = Sprite::create();
        // The sprite count before the push is the index of the next letter, which keeps sprite i
        // matched to letter i.
        setLetterSpriteGeometry(s, letters_[letterSprites_.size()]);
        addChildHelper(s, 0, INVALID_TAG, "", false);
        letterSprites_.push_back(s);
    }
}

Sprite* Label::getLetter(int index) {
    // The pending letter boxes are worked out first, since the range check needs their final
    // number.
    layoutTTFLetters();
    if (index < 0 || index >= static_cast<int>(letters_.size())) return nullptr;
    if (!letterMode_) {
        letterMode_ = true;
        updateLetterSprites();
        detail::markDrawDirty();
    }
    return letterSprites_[static_cast<size_t>(index)].get();
}

// ---- drawing ----

void Label::draw(Renderer* renderer, const AffineTransform& t, uint32_t flags) {
    if (!renderer || letterMode_ || quads_.empty()) return;
    if (type_ != LabelType::BMFONT && textureDirty_) {
        // Rendering comes after the check for empty quads, so a label without quads never paints a
        // picture.
        renderTTF();
        worldDirty_ = true;
    }
    // The corners are brought up to date before the opacity and culling exits below. The transform
    // flag is not stored, so a move made while the label is transparent would otherwise be lost.
    if (worldDirty_ || (flags & VISIT_TRANSFORM_DIRTY)) {
        worldDirty_ = false;
        float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
        for (size_t i = 0; i < quads_.size(); ++i) {
            const Rect& r = quads_[i].rect;
            Vec2* w = &world_[i * 4];
            w[0] = t.apply(Vec2(r.getMinX(), r.getMinY()));
            w[1] = t.apply(Vec2(r.getMaxX(), r.getMinY()));
            w[2] = t.apply(Vec2(r.getMinX(), r.getMaxY()));
            w[3] = t.apply(Vec2(r.getMaxX(), r.getMaxY()));
            for (int k = 0; k < 4; ++k) {
                // The first corner seeds the box. Starting from the zeros above would stretch it
                // to the origin.
                bool first = i == 0 && k == 0;
                if (first || w[k].x < x0) x0 = w[k].x;
                if (first || w[k].x > x1) x1 = w[k].x;
                if (first || w[k].y < y0) y0 = w[k].y;
                if (first || w[k].y > y1) y1 = w[k].y;
            }
        }
        worldBox_ = Rect(x0, y0, x1 - x0, y1 - y0);
    }
    if (displayedOpacity_ == 0) {
        renderer->noteCulled();
        return;
    }
    if (renderer->isCulled(worldBox_)) return;
    Color4B c(displayedColor_, displayedOpacity_);
    // Each channel is multiplied and divided by 255, so 255 changes nothing and 128 with 128 gives
    // 64.
    if (type_ == LabelType::BMFONT) {
        // Bitmap glyphs are tinted by the text colour as well.
        c = Color4B(static_cast<uint8_t>(c.r * textColor_.r / 255), static_cast<uint8_t>(c.g * textColor_.g / 255),
                    static_cast<uint8_t>(c.b * textColor_.b / 255), static_cast<uint8_t>(c.a * textColor_.a / 255));
    }
    for (size_t i = 0; i < quads_.size(); ++i) {
        if (!quads_[i].texture) continue;
        renderer->drawQuad(quads_[i].texture, &world_[i * 4], quads_[i].uv, c, blend_);
    }
}

}  // namespace eng
