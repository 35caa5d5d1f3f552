// Label layout: lines and letter boxes, worked out at once on every change so
// the content size is always right, and the text helpers behind it.
#include "engine/render/text_layout.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/render/bmfont.h"
#include "engine/render/font_cache.h"
#include "engine/render/label.h"

namespace eng {

namespace text {

// Turns a label's text into lines, letter boxes and textured quads. relayout clears the previous
// result and runs the bitmap-font or the TrueType layout. Both hand measureLines their own width
// function, which wraps the text and sets the content size, and both place letters through
// forEachLine, with y up. A bitmap font gives one quad per visible glyph; TrueType gives one quad
// for the whole picture and works out its letter boxes only when they are needed. decodeUTF8
// appends to the vectors it is given, so callers pass empty ones.
void decodeUTF8(const std::string& s, std::vector<uint32_t>& cps, std::vector<size_t>& offsets) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80)
            cp = c, len = 1;
        else if ((c >> 5) == 6)
            cp = c & 0x1F, len = 2;
        else if ((c >> 4) == 14)
            cp = c & 0x0F, len = 3;
        else if ((c >> 3) == 30)
            cp = c & 0x07, len = 4;
        else
            cp = 0xFFFD, len = 1;
        // A sequence cut short by the end of the string yields U+FFFD for its lead byte alone; the
        // bytes left over are then read one by one.
        if (i + len > n) cp = 0xFFFD, len = 1;
        for (size_t k = 1; k < len && cp != 0xFFFD; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                cp = 0xFFFD;
                // Stepping over the lead byte only lets the byte that broke the sequence be read
                // afresh: C3 41 gives U+FFFD at offset 0 and 'A' at offset 1.
                len = 1;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        cps.push_back(cp);
        offsets.push_back(i);
        i += len;
    }
    // With the end as a last offset, letter k spans offsets[k] to offsets[k + 1] for the last
    // letter too. An empty string gives just the offset 0.
    offsets.push_back(n);
}

// Empty paragraphs are kept: "a\r\n\nb" gives "a", "", "b", a trailing line break adds an empty
// last entry, and empty text gives one empty entry.
std::vector<std::string> splitParagraphs(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (true) {
        size_t nl = text.find('\n', start);
        std::string p = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!p.empty() && p.back() == '\r') p.pop_back();
        out.push_back(p);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

std::vector<std::string> wrapLines(const std::vector<std::string>& paragraphs, float maxWidth,
                                   const Measure& measure) {
    std::vector<std::string> lines;
    for (const std::string& para : paragraphs) {
        // A paragraph that fits is kept exactly as written; one that has to wrap loses its leading
        // spaces, since an empty line takes the next word without a space before it.
        if (maxWidth <= 0 || measure(para) <= maxWidth) {
            lines.push_back(para);
            continue;
        }
        std::string line;
        size_t i = 0;
        // i may equal the size when the paragraph ends in a space; the last word is then empty,
        // and the loop ends because no further space is found.
        while (i <= para.size()) {
            size_t sp = para.find(' ', i);
            std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
            std::string candidate = line.empty() ? word : line + " " + word;
            // The whole candidate is measured, not the sum of its words, so the space and any
            // kerning count towards the width.
            if (measure(candidate) <= maxWidth) {
                line = candidate;
            } else {
                if (!line.empty()) lines.push_back(line);
                line.clear();
                if (measure(word) <= maxWidth) {
                    line = word;
                } else {
                    // A word wider than the box breaks between letters.
                    std::vector<uint32_t> cps;
                    std::vector<size_t> offs;
                    decodeUTF8(word, cps, offs);
                    size_t start = 0;
                    for (size_t k = 1; k <= cps.size(); ++k) {
                        std::string part = word.substr(offs[start], offs[k] - offs[start]);
                        // k - 1 > start keeps at least one letter on a line, so a letter wider
                        // than the box still gets placed. With letters 10 wide and maxWidth 25,
                        // "abcde" gives "ab" at k = 3 and "cd" at k = 5, and leaves "e".
                        if (measure(part) > maxWidth && k - 1 > start) {
                            lines.push_back(word.substr(offs[start], offs[k - 1] - offs[start]));
                            start = k - 1;
                        }
                    }
                    // The rest of the broken word stays open as the current line, so the next word
                    // may still join it.
                    line = word.substr(offs[start]);
                }
            }
            if (sp == std::string::npos) break;
            i = sp + 1;
        }
        lines.push_back(line);
    }
    return lines;
}

// For a box 100 high and text 40 high this gives 100, 70 or 40. Text higher than the box runs out
// below it with TOP, above it with BOTTOM, and on both sides with CENTER.
float alignedTop(TextVAlignment v, float boxH, float textH) {
    if (v == TextVAlignment::TOP) return boxH;
    if (v == TextVAlignment::CENTER) return boxH - (boxH - textH) * 0.5f;
    return textH;
}

float alignedLineX(TextHAlignment h, float boxW, float lineW) {
    if (h == TextHAlignment::LEFT) return 0;
    if (h == TextHAlignment::CENTER) return (boxW - lineW) * 0.5f;
    return boxW - lineW;
}

}  // namespace text

// Expects lines_ and lineWidths_ to be empty, as relayout leaves them, and fills them with one
// width per line. The returned height is not rounded, unlike textSize_: three lines of 14.5 return
// 43.5 but make the text size 44 high.
float Label::measureLines(const text::Measure& measure, float lineHeight) {
    // splitParagraphs would turn empty text into one empty line; skipping it leaves no lines, and
    // so a text height of 0.
    if (!text_.empty()) lines_ = text::wrapLines(text::splitParagraphs(text_), wrapWidth(), measure);
    float textW = 0;
    for (const auto& l : lines_) {
        lineWidths_.push_back(measure(l));
        textW = std::max(textW, lineWidths_.back());
    }
    float textH = lines_.size() * lineHeight;
    textSize_ = Size(std::ceil(textW), std::ceil(textH));
    // A dimension above 0 fixes that side of the box; otherwise the box takes the size of the
    // text.
    float W = dimensions_.width > 0 ? dimensions_.width : textSize_.width;
    float H = dimensions_.height > 0 ? dimensions_.height : textSize_.height;
    setContentSize(Size(W, H));
    return textH;
}

float Label::alignedTop(float H, float textH) const {
    return text::alignedTop(vAlign_, H, textH);
}

float Label::alignedLineX(float W, float lineWidth) const {
    return text::alignedLineX(hAlign_, W, lineWidth);
}

// A fixed box width wins over maxLineWidth_; when neither is above 0, wrapLines does not wrap.
float Label::wrapWidth() const {
    return dimensions_.width > 0 ? dimensions_.width : maxLineWidth_;
}

void Label::relayout() {
    // A relayout requested while one is running returns here, so the lists being filled are not
    // cleared halfway.
    if (inLayout_) return;
    inLayout_ = true;
    letters_.clear();
    lettersPending_ = false;
    quads_.clear();
    lines_.clear();
    lineWidths_.clear();
    // A BMFONT label without a loaded font falls through to the TrueType layout.
    if (type_ == LabelType::BMFONT && bm_)
        layoutBMFont();
    else
        layoutTTF();
    // Four corners per quad; only the room is made here, and worldDirty_ marks the positions as
    // out of date.
    world_.assign(quads_.size() * 4, Vec2());
    worldDirty_ = true;
    textureDirty_ = true;
    inLayout_ = false;
    if (letterMode_) updateLetterSprites();
    detail::markDrawDirty();
}

// Calls fn with the line's index, left edge, top edge, code points and byte offsets. The two
// vectors are reused for the next line, so fn must not keep references to them. With H 100, textH
// 60, line height 20 and CENTER, the tops are 80, 60 and 40.
template <class Fn>
void Label::forEachLine(float W, float H, float lineHeight, float textH, Fn fn) const {
    const float top = alignedTop(H, textH);
    std::vector<uint32_t> cps;
    std::vector<size_t> offs;
    for (size_t i = 0; i < lines_.size(); ++i) {
        cps.clear();
        offs.clear();
        text::decodeUTF8(lines_[i], cps, offs);
        fn(i, alignedLineX(W, lineWidths_[i]), top - i * lineHeight, cps, offs);
    }
}

void Label::layoutTTF() {
    int px = std::max(1, static_cast<int>(std::lround(ttf_.fontSize)));
    if (type_ == LabelType::STRING_TEXTURE) resolvedFont_ = defaultFontPath();
    if (resolvedFont_.empty()) resolvedFont_ = defaultFontPath();
    // The last argument is the outline size; 0 measures the plain glyphs, so an outline widens the
    // picture but does not change the wrapping.
    TTF_Font* font = render_detail::fontFor(resolvedFont_, px, ttf_.bold, 0);
    auto measure = [font](const std::string& s) { return render_detail::textWidth(font, s); };
    float lh = lineHeight_ > 0 ? lineHeight_ : (font ? static_cast<float>(TTF_FontLineSkip(font)) : px);
    float textH = measureLines(measure, lh);
    float W = getContentSize().width, H = getContentSize().height;
    // Kept for layoutTTFLetters, which may run much later and must place letters by the same
    // numbers as this layout.
    letterLayout_ = LetterLayout{W, H, lh, textH};

    float o = static_cast<float>(outlineSize_);
    float sx = shadow_ ? shadowOffset_.width : 0, sy = shadow_ ? shadowOffset_.height : 0;
    // Each side gets the outline, plus the shadow on the side it falls to. Outline 2 with shadow
    // (3, -4) gives left 2, right 5, top 2 and bottom 6.
    padLeft_ = o + std::max(0.0f, -sx);
    float padRight = o + std::max(0.0f, sx);
    padTop_ = o + std::max(0.0f, sy);
    float padBottom = o + std::max(0.0f, -sy);
    texLocal_ =
        Rect(-padLeft_, -padBottom, std::ceil(W + padLeft_ + padRight), std::ceil(H + padTop_ + padBottom));

    // Letter sprites show the letters at once; otherwise they wait until asked for.
    lettersPending_ = true;
    // lettersPending_ has to be set before this call, which otherwise returns without doing
    // anything.
    if (letterMode_) layoutTTFLetters();

    if (!lines_.empty()) {
        Quad q;
        q.rect = texLocal_;
        // Corners run bottom left, bottom right, top left, top right. The picture's rows run
        // downward, so v = 1 is its bottom edge.
        q.uv[0] = Vec2(0, 1);
        q.uv[1] = Vec2(1, 1);
        q.uv[2] = Vec2(0, 0);
        q.uv[3] = Vec2(1, 0);
        q.texture = nullptr;  // the rendered picture, filled in at draw time
        quads_.push_back(q);
    }
}

// Fills letters_ on first need and is const so that getters can call it. A bitmap-font layout
// leaves lettersPending_ false, so its letters are not touched here.
void Label::layoutTTFLetters() const {
    if (!lettersPending_) return;
    lettersPending_ = false;
    letters_.clear();
    int px = std::max(1, static_cast<int>(std::lround(ttf_.fontSize)));
    TTF_Font* font = render_detail::fontFor(resolvedFont_, px, ttf_.bold, 0);
    auto measure = [font](const std::string& s) { return render_detail::textWidth(font, s); };
    const float W = letterLayout_.W, H = letterLayout_.H, lh = letterLayout_.lineHeight;
    const float o = static_cast<float>(outlineSize_);
    forEachLine(W, H, lh, letterLayout_.textH, [&](size_t i, float x, float lineTop, const auto& cps, const auto& offs) {
        float prev = 0;
        for (size_t k = 0; k < cps.size(); ++k) {
            // Measures the line up to and including this letter, so kerning is counted: prefixes
            // 10 and 19 wide make the second letter 9 wide.
            float next = measure(lines_[i].substr(0, offs[k + 1]));
            Letter L;
            L.rect = Rect(std::floor(x + prev), lineTop - lh, std::max(0.0f, next - prev), lh);
            L.page = -1;
            // Spaces and letters that add no width are stored as invisible rather than left out,
            // which keeps letters_ in step with the code points of the lines.
            L.visible = cps[k] != ' ' && next > prev;
            // Pixel box in the picture, with the outline around it.
            float left = L.rect.origin.x + padLeft_ - o, picTop = (H + padTop_) - lineTop - o;
            // picTop turns the y-up line top into rows counted down from the picture's top: H 40,
            // padTop_ 2, lineTop 40 and outline 2 give 0.
            L.texRect =
                Rect(std::max(0.0f, left), std::max(0.0f, picTop), L.rect.size.width + 2 * o, lh + 2 * o);
            letters_.push_back(L);
            prev = next;
        }
    });
}

// Counts code points of the laid-out lines, so line breaks and spaces dropped by wrapping are not
// included.
int Label::getStringLength() const {
    layoutTTFLetters();
    return static_cast<int>(letters_.size());
}

void Label::layoutBMFont() {
    const BMFontConfiguration& f = *bm_;
    // A wanted size of 36 for a font made at 24 scales by 1.5; if either size is not above 0, the
    // glyphs keep their own size.
    float scale = bmSize_ > 0 && f.getFontSize() > 0 ? bmSize_ / f.getFontSize() : 1.0f;
    // Must add up the same advances and kerning as the pen below, or centred and right-aligned
    // lines would be placed by a wrong width.
    auto advanceOf = [&](const std::string& s) {
        std::vector<uint32_t> cps;
        std::vector<size_t> offs;
        text::decodeUTF8(s, cps, offs);
        float w = 0;
        for (size_t k = 0; k < cps.size(); ++k) {
            if (const auto* g = f.glyph(cps[k])) w += g->xAdvance * scale;
            if (k + 1 < cps.size()) w += f.kerning(cps[k], cps[k + 1]) * scale;
        }
        return w;
    };
    float lh = lineHeight_ > 0 ? lineHeight_ : f.getLineHeight() * scale;
    float textH = measureLines(advanceOf, lh);
    forEachLine(getContentSize().width, getContentSize().height, lh, textH,
                [&](size_t, float pen, float lineTop, const auto& cps, const auto&) {
        for (size_t k = 0; k < cps.size(); ++k) {
            const auto* g = f.glyph(cps[k]);
            Letter L;
            L.page = g ? g->page : 0;
            L.visible = g && g->rect.size.width > 0 && g->rect.size.height > 0;
            if (g) {
                float gx = pen + (g->xOffset + bmOffset_.x) * scale;
                // yOffset counts down from the line top, while the box starts at its bottom edge:
                // line top 40, offset 5 and height 20 at scale 1 give y 15.
                float gy = lineTop - (g->yOffset + bmOffset_.y + g->rect.size.height) * scale;
                L.rect = Rect(gx, gy, g->rect.size.width * scale, g->rect.size.height * scale);
                L.texRect = g->rect;
                pen += g->xAdvance * scale;
            } else {
                // A character the font lacks gets an empty box and does not move the pen, but
                // still takes its place in letters_.
                L.rect = Rect(pen, lineTop - lh, 0, lh);
            }
            if (k + 1 < cps.size()) pen += f.kerning(cps[k], cps[k + 1]) * scale;
            letters_.push_back(L);
            // Invisible letters get no quad, so an index into quads_ is not an index into
            // letters_.
            if (!L.visible) continue;
            Texture2D* page = f.getPage(L.page);
            float tw = static_cast<float>(page->getPixelsWide()),
                  th = static_cast<float>(page->getPixelsHigh());
            Quad q;
            q.rect = L.rect;
            q.texture = page;
            // Page pixels become fractions of the page: a glyph at x 64, 32 wide, on a page 256
            // wide spans 0.25 to 0.375.
            float l = L.texRect.getMinX() / tw, r = L.texRect.getMaxX() / tw;
            float t = L.texRect.getMinY() / th, b = L.texRect.getMaxY() / th;
            q.uv[0] = Vec2(l, b);
            q.uv[1] = Vec2(r, b);
            q.uv[2] = Vec2(l, t);
            q.uv[3] = Vec2(r, t);
            quads_.push_back(q);
        }
    });
}

}  // namespace eng
