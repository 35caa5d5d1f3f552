// Label layout and rendering: lines and letter boxes first (cheap, done at
// once so the content size is always right), the TrueType picture lazily
// when next drawn.
#include "engine/render/label.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cmath>
#include <map>
#include <tuple>

#include "engine/base/engine_config.h"
#include "engine/base/log.h"
#include "engine/render/asset_path.h"
#include "engine/render/bmfont.h"

namespace eng {

namespace {

const char* const kSystemDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool ensureTTF() {
    static bool ok = TTF_WasInit() || TTF_Init() == 0;
    if (!ok) logPrint(LogPriority::Error, "render", "SDL_ttf cannot start: %s", TTF_GetError());
    return ok;
}

// Open fonts by file, pixel size, bold and outline width; kept for the
// process (a game uses a handful) and closed when it ends.
struct FontCache {
    std::map<std::tuple<std::string, int, bool, int>, TTF_Font*> fonts;
    ~FontCache() {
        for (auto& entry : fonts)
            if (entry.second) TTF_CloseFont(entry.second);
    }
};

TTF_Font* fontFor(const std::string& path, int size, bool bold, int outline) {
    static FontCache cache;
    auto& fonts = cache.fonts;
    if (!ensureTTF() || path.empty()) return nullptr;
    auto key = std::make_tuple(path, size, bold, outline);
    auto it = fonts.find(key);
    if (it != fonts.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    if (!f) {
        logPrint(LogPriority::Warn, "render", "cannot open font %s: %s", path.c_str(), TTF_GetError());
        fonts[key] = nullptr;
        return nullptr;
    }
    if (bold) TTF_SetFontStyle(f, TTF_STYLE_BOLD);
    if (outline > 0) TTF_SetFontOutline(f, outline);
    fonts[key] = f;
    return f;
}

// Decodes UTF-8 into code points with their byte offsets; bad bytes count
// as U+FFFD so untrusted text never derails the layout.
void decodeUTF8(const std::string& s, std::vector<uint32_t>& cps, std::vector<size_t>& offsets) {
    size_t i = 0, n = s.size();
    while (i < n) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        size_t len;
        if (c < 0x80) cp = c, len = 1;
        else if ((c >> 5) == 6) cp = c & 0x1F, len = 2;
        else if ((c >> 4) == 14) cp = c & 0x0F, len = 3;
        else if ((c >> 3) == 30) cp = c & 0x07, len = 4;
        else cp = 0xFFFD, len = 1;
        if (i + len > n) cp = 0xFFFD, len = 1;
        for (size_t k = 1; k < len && cp != 0xFFFD; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) {
                cp = 0xFFFD;
                len = 1;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        cps.push_back(cp);
        offsets.push_back(i);
        i += len;
    }
    offsets.push_back(n);
}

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

// Non-premultiplied "over" of src onto dst at (dx, dy), src alpha scaled.
void blendOver(SDL_Surface* dst, SDL_Surface* src, int dx, int dy, uint8_t alpha) {
    for (int y = 0; y < src->h; ++y) {
        int ty = dy + y;
        if (ty < 0 || ty >= dst->h) continue;
        const uint8_t* sp = static_cast<const uint8_t*>(src->pixels) + static_cast<size_t>(y) * src->pitch;
        uint8_t* dp = static_cast<uint8_t*>(dst->pixels) + static_cast<size_t>(ty) * dst->pitch;
        for (int x = 0; x < src->w; ++x) {
            int tx = dx + x;
            if (tx < 0 || tx >= dst->w) continue;
            const uint8_t* s = sp + x * 4;  // b, g, r, a
            uint8_t* d = dp + tx * 4;
            float sa = s[3] * alpha / (255.0f * 255.0f);
            if (sa <= 0) continue;
            float da = d[3] / 255.0f;
            float oa = sa + da * (1 - sa);
            for (int k = 0; k < 3; ++k)
                d[k] = static_cast<uint8_t>(std::lround((s[k] * sa + d[k] * da * (1 - sa)) / oa));
            d[3] = static_cast<uint8_t>(std::lround(oa * 255));
        }
    }
}

SDL_Surface* renderLine(TTF_Font* font, const std::string& text, const Color4B& c) {
    if (!font || text.empty()) return nullptr;
    SDL_Color col{c.r, c.g, c.b, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), col);
    if (!s) return nullptr;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_BGRA32, 0);
    SDL_FreeSurface(s);
    return conv;
}

}  // namespace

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
    resolvedFont_ = defaultFontPath();
    return true;
}

RefPtr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                                   const Size& dimensions, TextHAlignment h, TextVAlignment v) {
    RefPtr<Label> l = create();
    l->inLayout_ = true;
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
    textureDirty_ = true;
    relayout();
}

void Label::enableOutline(const Color4B& color, int size) {
    if (type_ == LabelType::BMFONT) return;
    outlineColor_ = color;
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

float Label::getLineHeight() const {
    if (lineHeight_ > 0) return lineHeight_;
    if (type_ == LabelType::BMFONT && bm_) return bm_->getLineHeight() * (bmSize_ > 0 ? bmSize_ / bm_->getFontSize() : 1);
    TTF_Font* f = fontFor(resolvedFont_, std::max(1, static_cast<int>(std::lround(ttf_.fontSize))), ttf_.bold, 0);
    return f ? static_cast<float>(TTF_FontLineSkip(f)) : ttf_.fontSize;
}

void Label::setTTFConfig(const TTFConfig& config) {
    ttf_ = config;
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
    if (type_ == LabelType::STRING_TEXTURE) relayout();
}

void Label::setSystemFontSize(float size) {
    if (size == ttf_.fontSize) return;
    ttf_.fontSize = size;
    relayout();
}

bool Label::setBMFontFilePath(const std::string& fntFile, const Vec2& imageOffset, float fontSize) {
    auto cfg = BMFontConfiguration::load(fntFile);
    if (!cfg) return false;
    bm_ = cfg;
    bmFile_ = fntFile;
    bmOffset_ = imageOffset;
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
    detail::markDrawDirty();
}

// ---- layout ----

float Label::measureLines(const std::function<float(const std::string&)>& measure, float lineHeight) {
    if (!text_.empty()) lines_ = wrapLines(splitParagraphs(text_), wrapWidth(), measure);
    float textW = 0;
    for (const auto& l : lines_) {
        lineWidths_.push_back(measure(l));
        textW = std::max(textW, lineWidths_.back());
    }
    float textH = lines_.size() * lineHeight;
    textSize_ = Size(std::ceil(textW), std::ceil(textH));
    float W = dimensions_.width > 0 ? dimensions_.width : textSize_.width;
    float H = dimensions_.height > 0 ? dimensions_.height : textSize_.height;
    setContentSize(Size(W, H));
    return textH;
}

float Label::alignedTop(float H, float textH) const {
    if (vAlign_ == TextVAlignment::TOP) return H;
    if (vAlign_ == TextVAlignment::CENTER) return H - (H - textH) * 0.5f;
    return textH;
}

float Label::alignedLineX(float W, float lineWidth) const {
    if (hAlign_ == TextHAlignment::LEFT) return 0;
    if (hAlign_ == TextHAlignment::CENTER) return (W - lineWidth) * 0.5f;
    return W - lineWidth;
}

float Label::wrapWidth() const { return dimensions_.width > 0 ? dimensions_.width : maxLineWidth_; }

std::vector<std::string> Label::wrapLines(const std::vector<std::string>& paragraphs, float maxWidth,
                                          const std::function<float(const std::string&)>& measure) const {
    std::vector<std::string> lines;
    for (const std::string& para : paragraphs) {
        if (maxWidth <= 0 || measure(para) <= maxWidth) {
            lines.push_back(para);
            continue;
        }
        std::string line;
        size_t i = 0;
        while (i <= para.size()) {
            size_t sp = para.find(' ', i);
            std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
            std::string candidate = line.empty() ? word : line + " " + word;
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
                        if (measure(part) > maxWidth && k - 1 > start) {
                            lines.push_back(word.substr(offs[start], offs[k - 1] - offs[start]));
                            start = k - 1;
                        }
                    }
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

void Label::relayout() {
    if (inLayout_) return;
    inLayout_ = true;
    letters_.clear();
    quads_.clear();
    lines_.clear();
    lineWidths_.clear();
    if (type_ == LabelType::BMFONT && bm_)
        layoutBMFont();
    else
        layoutTTF();
    world_.assign(quads_.size() * 4, Vec2());
    worldDirty_ = true;
    textureDirty_ = true;
    inLayout_ = false;
    if (letterMode_) updateLetterSprites();
    detail::markDrawDirty();
}

void Label::layoutTTF() {
    int px = std::max(1, static_cast<int>(std::lround(ttf_.fontSize)));
    if (type_ == LabelType::STRING_TEXTURE) resolvedFont_ = defaultFontPath();
    if (resolvedFont_.empty()) resolvedFont_ = defaultFontPath();
    TTF_Font* font = fontFor(resolvedFont_, px, ttf_.bold, 0);
    auto measure = [font](const std::string& s) {
        int w = 0, h = 0;
        if (font && !s.empty()) TTF_SizeUTF8(font, s.c_str(), &w, &h);
        return static_cast<float>(w);
    };
    float lh = lineHeight_ > 0 ? lineHeight_ : (font ? static_cast<float>(TTF_FontLineSkip(font)) : px);
    float textH = measureLines(measure, lh);
    float W = getContentSize().width, H = getContentSize().height;

    float o = static_cast<float>(outlineSize_);
    float sx = shadow_ ? shadowOffset_.width : 0, sy = shadow_ ? shadowOffset_.height : 0;
    padLeft_ = o + std::max(0.0f, -sx);
    float padRight = o + std::max(0.0f, sx);
    padTop_ = o + std::max(0.0f, sy);
    float padBottom = o + std::max(0.0f, -sy);
    texLocal_ = Rect(-padLeft_, -padBottom, std::ceil(W + padLeft_ + padRight), std::ceil(H + padTop_ + padBottom));

    float top = alignedTop(H, textH);
    for (size_t i = 0; i < lines_.size(); ++i) {
        float lw = lineWidths_[i];
        float x = alignedLineX(W, lw);
        float lineTop = top - i * lh;
        std::vector<uint32_t> cps;
        std::vector<size_t> offs;
        decodeUTF8(lines_[i], cps, offs);
        float prev = 0;
        for (size_t k = 0; k < cps.size(); ++k) {
            float next = measure(lines_[i].substr(0, offs[k + 1]));
            Letter L;
            L.rect = Rect(std::floor(x + prev), lineTop - lh, std::max(0.0f, next - prev), lh);
            L.page = -1;
            L.visible = cps[k] != ' ' && next > prev;
            // Pixel box in the picture, with the outline around it.
            float left = L.rect.origin.x + padLeft_ - o, picTop = (H + padTop_) - lineTop - o;
            L.texRect = Rect(std::max(0.0f, left), std::max(0.0f, picTop), L.rect.size.width + 2 * o, lh + 2 * o);
            letters_.push_back(L);
            prev = next;
        }
        // Lines are pixel-aligned so text stays crisp.
        (void)x;
    }
    if (!lines_.empty()) {
        Quad q;
        q.rect = texLocal_;
        q.uv[0] = Vec2(0, 1);
        q.uv[1] = Vec2(1, 1);
        q.uv[2] = Vec2(0, 0);
        q.uv[3] = Vec2(1, 0);
        q.texture = nullptr;  // the rendered picture, filled in at draw time
        quads_.push_back(q);
    }
}

void Label::layoutBMFont() {
    const BMFontConfiguration& f = *bm_;
    float scale = bmSize_ > 0 && f.getFontSize() > 0 ? bmSize_ / f.getFontSize() : 1.0f;
    auto advanceOf = [&](const std::string& s) {
        std::vector<uint32_t> cps;
        std::vector<size_t> offs;
        decodeUTF8(s, cps, offs);
        float w = 0;
        for (size_t k = 0; k < cps.size(); ++k) {
            if (const auto* g = f.glyph(cps[k])) w += g->xAdvance * scale;
            if (k + 1 < cps.size()) w += f.kerning(cps[k], cps[k + 1]) * scale;
        }
        return w;
    };
    float lh = lineHeight_ > 0 ? lineHeight_ : f.getLineHeight() * scale;
    float textH = measureLines(advanceOf, lh);
    float W = getContentSize().width, H = getContentSize().height;
    float top = alignedTop(H, textH);
    for (size_t i = 0; i < lines_.size(); ++i) {
        float lw = lineWidths_[i];
        float pen = alignedLineX(W, lw);
        float lineTop = top - i * lh;
        std::vector<uint32_t> cps;
        std::vector<size_t> offs;
        decodeUTF8(lines_[i], cps, offs);
        for (size_t k = 0; k < cps.size(); ++k) {
            const auto* g = f.glyph(cps[k]);
            Letter L;
            L.page = g ? g->page : 0;
            L.visible = g && g->rect.size.width > 0 && g->rect.size.height > 0;
            if (g) {
                float gx = pen + (g->xOffset + bmOffset_.x) * scale;
                float gy = lineTop - (g->yOffset + bmOffset_.y + g->rect.size.height) * scale;
                L.rect = Rect(gx, gy, g->rect.size.width * scale, g->rect.size.height * scale);
                L.texRect = g->rect;
                pen += g->xAdvance * scale;
            } else {
                L.rect = Rect(pen, lineTop - lh, 0, lh);
            }
            if (k + 1 < cps.size()) pen += f.kerning(cps[k], cps[k + 1]) * scale;
            letters_.push_back(L);
            if (!L.visible) continue;
            Texture2D* page = f.getPage(L.page);
            float tw = static_cast<float>(page->getPixelsWide()), th = static_cast<float>(page->getPixelsHigh());
            Quad q;
            q.rect = L.rect;
            q.texture = page;
            float l = L.texRect.getMinX() / tw, r = L.texRect.getMaxX() / tw;
            float t = L.texRect.getMinY() / th, b = L.texRect.getMaxY() / th;
            q.uv[0] = Vec2(l, b);
            q.uv[1] = Vec2(r, b);
            q.uv[2] = Vec2(l, t);
            q.uv[3] = Vec2(r, t);
            quads_.push_back(q);
        }
    }
}

void Label::renderTTF() {
    textureDirty_ = false;
    texture_.reset();
    if (lines_.empty() || texLocal_.size.width <= 0 || texLocal_.size.height <= 0) return;
    int px = std::max(1, static_cast<int>(std::lround(ttf_.fontSize)));
    TTF_Font* font = fontFor(resolvedFont_, px, ttf_.bold, 0);
    if (!font) return;
    TTF_Font* outlineFont = outlineSize_ > 0 ? fontFor(resolvedFont_, px, ttf_.bold, outlineSize_) : nullptr;
    int W = static_cast<int>(texLocal_.size.width), H = static_cast<int>(texLocal_.size.height);
    if (static_cast<int64_t>(W) * H > (1 << 24)) {
        logPrint(LogPriority::Warn, "render", "label text too large to draw (%d x %d)", W, H);
        return;
    }
    SDL_Surface* pic = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, SDL_PIXELFORMAT_BGRA32);
    if (!pic) return;
    SDL_FillRect(pic, nullptr, 0);
    float lh = lineHeight_ > 0 ? lineHeight_ : static_cast<float>(TTF_FontLineSkip(font));
    float boxH = contentSize_.height, boxW = contentSize_.width;
    float textH = lines_.size() * lh;
    float top = vAlign_ == TextVAlignment::TOP      ? boxH
                : vAlign_ == TextVAlignment::CENTER ? boxH - (boxH - textH) * 0.5f
                                                    : textH;
    int o = outlineSize_;
    int sx = shadow_ ? static_cast<int>(std::lround(shadowOffset_.width)) : 0;
    int sy = shadow_ ? static_cast<int>(std::lround(shadowOffset_.height)) : 0;
    int glyphH = TTF_FontHeight(font);
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].empty()) continue;
        float lw = lineWidths_[i];
        float x = hAlign_ == TextHAlignment::LEFT ? 0 : hAlign_ == TextHAlignment::CENTER ? (boxW - lw) * 0.5f : boxW - lw;
        float lineTop = top - i * lh;
        int dx = static_cast<int>(std::floor(x + padLeft_));
        int dy = static_cast<int>(std::floor((boxH + padTop_) - lineTop + (lh - glyphH) * 0.5f));
        SDL_Surface* body = renderLine(font, lines_[i], textColor_);
        SDL_Surface* ring = outlineFont ? renderLine(outlineFont, lines_[i], outlineColor_) : nullptr;
        if (shadow_) {
            SDL_Surface* shade = renderLine(ring ? outlineFont : font, lines_[i], shadowColor_);
            if (shade) blendOver(pic, shade, dx + sx - (ring ? o : 0), dy - sy - (ring ? o : 0), shadowColor_.a);
            if (shade) SDL_FreeSurface(shade);
        }
        if (ring) {
            blendOver(pic, ring, dx - o, dy - o, outlineColor_.a);
            SDL_FreeSurface(ring);
        }
        if (body) {
            blendOver(pic, body, dx, dy, textColor_.a);
            SDL_FreeSurface(body);
        }
    }
    texture_ = Texture2D::createWithSurface(pic);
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
    if (type_ == LabelType::BMFONT && bm_ && bmSize_ > 0 && bm_->getFontSize() > 0) scale = bmSize_ / bm_->getFontSize();
    s->setScale(scale);
    s->setPosition(Vec2(L.rect.getMidX(), L.rect.getMidY()));
}

void Label::updateLetterSprites() {
    if (type_ != LabelType::BMFONT && textureDirty_) renderTTF();
    for (size_t i = 0; i < letterSprites_.size(); ++i) {
        Sprite* s = letterSprites_[i].get();
        if (i < letters_.size()) {
            setLetterSpriteGeometry(s, letters_[i]);
        } else {
            s->setVisible(false);
        }
    }
    while (letterSprites_.size() < letters_.size()) {
        RefPtr<Sprite> s = Sprite::create();
        setLetterSpriteGeometry(s, letters_[letterSprites_.size()]);
        addChildHelper(s, 0, INVALID_TAG, "", false);
        letterSprites_.push_back(s);
    }
}

Sprite* Label::getLetter(int index) {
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
        renderTTF();
        worldDirty_ = true;
    }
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
