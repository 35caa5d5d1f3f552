// Text labels. TrueType labels (SDL2_ttf) are laid out into lines (wrap
// width, alignment, line height) and rendered with their outline, shadow and
// bold style into one texture, kept until the text or style changes. Bitmap
// font labels (.fnt text files with page pictures) draw one quad per glyph.
// Either kind can hand out one sprite per letter (getLetter) for letter
// animations; from then on the label draws through those sprites (spaces are
// empty sprites, line breaks have none, new text reuses them).
// Layout is done at once on every change (the content size is always right);
// a TrueType picture is rendered when next drawn. The node colour tints that
// picture while the text colour is baked into it; bitmap glyphs are tinted by
// the text colour, and glyphs outside their page are dropped. Labels render
// at design-point size and are scaled with the window.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/node.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_layout.h"
#include "engine/render/texture.h"

namespace eng {

enum class GlyphCollection { DYNAMIC, NEHE, ASCII, CUSTOM };

struct TTFConfig {
    std::string fontFilePath;
    float fontSize = 12;
    GlyphCollection glyphs = GlyphCollection::DYNAMIC;
    const char* customGlyphs = nullptr;
    bool distanceFieldEnabled = false;
    int outlineSize = 0;
    bool italics = false;
    bool bold = false;
    bool underline = false;
    bool strikethrough = false;
    TTFConfig() = default;
    TTFConfig(const std::string& path, float size = 12, GlyphCollection g = GlyphCollection::DYNAMIC,
              const char* custom = nullptr, bool distanceField = false, int outline = 0, bool italic = false,
              bool boldStyle = false, bool under = false, bool strike = false)
        : fontFilePath(path), fontSize(size), glyphs(g), customGlyphs(custom), distanceFieldEnabled(distanceField),
          outlineSize(outline), italics(italic), bold(boldStyle), underline(under), strikethrough(strike) {}
};

class BMFontConfiguration;

class Label : public Node {
public:
    enum class LabelType { TTF, BMFONT, STRING_TEXTURE };
    const char* getTypeName() const override { return "Label"; }

    // An empty system-font label.
    static RefPtr<Label> create();
    // A missing or empty font file falls back to the default font.
    static RefPtr<Label> createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);
    static RefPtr<Label> createWithTTF(const TTFConfig& config, const std::string& text,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0);
    // Every system font name maps to the default font.
    static RefPtr<Label> createWithSystemFont(const std::string& text, const std::string& font, float fontSize,
                                              const Size& dimensions = Size::ZERO,
                                              TextHAlignment hAlignment = TextHAlignment::LEFT,
                                              TextVAlignment vAlignment = TextVAlignment::TOP);
    // Null when the font file cannot be read.
    static RefPtr<Label> createWithBMFont(const std::string& fntFile, const std::string& text,
                                          TextHAlignment hAlignment = TextHAlignment::LEFT, int maxLineWidth = 0,
                                          const Vec2& imageOffset = Vec2::ZERO);

    Label();
    ~Label() override;
    bool init() override;

    LabelType getLabelType() const { return type_; }
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }
    // Letters (code points other than line breaks) of the laid-out text.
    int getStringLength() const;

    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    void enableOutline(const Color4B& color, int size = -1);
    void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2), int blur = 0);
    void enableBold();
    void disableEffect();
    bool isOutlined() const { return outlineSize_ > 0; }
    int getOutlineSize() const { return outlineSize_; }
    const Color4B& getOutlineColor() const { return outlineColor_; }
    bool isShadowEnabled() const { return shadow_; }

    void setAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h) { setAlignment(h, vAlign_); }
    void setVerticalAlignment(TextVAlignment v) { setAlignment(hAlign_, v); }
    TextHAlignment getHorizontalAlignment() const { return hAlign_; }
    TextVAlignment getVerticalAlignment() const { return vAlign_; }
    // A box of w x h points (0 = as large as the text); the width wraps lines.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return dimensions_; }
    void setWidth(float w) { setDimensions(w, dimensions_.height); }
    void setHeight(float h) { setDimensions(dimensions_.width, h); }
    void setMaxLineWidth(float width);
    float getMaxLineWidth() const { return maxLineWidth_; }
    void setLineHeight(float height);
    float getLineHeight() const;

    void setTTFConfig(const TTFConfig& config);
    const TTFConfig& getTTFConfig() const { return ttf_; }
    void setSystemFontName(const std::string& name);
    const std::string& getSystemFontName() const { return systemFont_; }
    void setSystemFontSize(float size);
    float getSystemFontSize() const { return ttf_.fontSize; }
    bool setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset = Vec2::ZERO, float fontSize = 0);
    const std::string& getBMFontFilePath() const { return bmFile_; }
    void setBMFontSize(float size);
    float getBMFontSize() const;
    // The font file actually used (after the fallback).
    const std::string& getResolvedFontPath() const { return resolvedFont_; }

    // The sprite of one letter (null outside 0 .. length - 1).
    Sprite* getLetter(int index);
    void setBlendFunc(const BlendFunc& blend);

    void draw(Renderer* renderer, const AffineTransform& transform, uint32_t flags) override;

    // The rendered texture of a TrueType label (made now if needed).
    Texture2D* getTexture();

    // The default font file: the configured fallback font through the
    // search paths (EngineConfig::fallbackFont), else DejaVu Sans from the
    // system.
    static std::string defaultFontPath();

protected:
    struct Quad {
        Rect rect;  // local, points
        Vec2 uv[4];
        Texture2D* texture;
    };
    struct Letter {
        Rect rect;    // local box, points
        Rect texRect;  // pixels in its texture
        int page;      // bitmap fonts: page index; TrueType: -1
        bool visible;
    };
    void relayout();
    void layoutTTF();
    // The TrueType letters' boxes: each letter measured as the prefix of its
    // line up to it, so they are worked out only once asked for (letters
    // are seldom used).
    void layoutTTFLetters() const;
    void layoutBMFont();
    void renderTTF();
    void setLetterSpriteGeometry(Sprite* sprite, const Letter& letter);
    void updateLetterSprites();
    float wrapWidth() const;
    // Wraps the text into lines_, measures them into lineWidths_ and
    // textSize_, sizes the node; returns the text block's height.
    float measureLines(const text::Measure& measure, float lineHeight);
    // Where the text block starts (its top, in a box H high) and where a line
    // of width lineWidth starts (in a box W wide), after the alignments.
    float alignedTop(float H, float textH) const;
    float alignedLineX(float W, float lineWidth) const;
    // Calls fn(index, x, top, codePoints, offsets) for each laid-out line of
    // a W x H box: where it starts after the alignments, and its code points.
    template <class Fn>
    void forEachLine(float W, float H, float lineHeight, float textH, Fn fn) const;

    LabelType type_ = LabelType::STRING_TEXTURE;
    std::string text_;
    TTFConfig ttf_;
    std::string systemFont_;
    std::string resolvedFont_;
    std::string bmFile_;
    std::shared_ptr<BMFontConfiguration> bm_;
    float bmSize_ = 0;
    Vec2 bmOffset_;
    Color4B textColor_ = Color4B::WHITE;
    Color4B outlineColor_ = Color4B::BLACK;
    int outlineSize_ = 0;
    bool shadow_ = false;
    Color4B shadowColor_;
    Size shadowOffset_;
    TextHAlignment hAlign_ = TextHAlignment::LEFT;
    TextVAlignment vAlign_ = TextVAlignment::TOP;
    Size dimensions_;
    float maxLineWidth_ = 0;
    float lineHeight_ = 0;  // 0 = the font's own
    BlendFunc blend_;

    // Layout results.
    std::vector<std::string> lines_;
    std::vector<float> lineWidths_;
    mutable std::vector<Letter> letters_;
    // TrueType letters still to be laid out, and the layout they belong to.
    mutable bool lettersPending_ = false;
    struct LetterLayout {
        float W = 0, H = 0, lineHeight = 0, textH = 0;
    } letterLayout_;
    Size textSize_;
    Rect texLocal_;  // where the TrueType texture sits in local space
    float padLeft_ = 0, padTop_ = 0;
    RefPtr<Texture2D> texture_;
    bool textureDirty_ = true;
    std::vector<Quad> quads_;
    std::vector<Vec2> world_;
    Rect worldBox_;
    bool worldDirty_ = true;
    bool inLayout_ = false;
    std::vector<RefPtr<Sprite>> letterSprites_;
    bool letterMode_ = false;
};

}  // namespace eng
