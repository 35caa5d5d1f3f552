/*
 * Draws nodes into an off-screen target and copies the result into a texture that a child sprite
 * shows. A picture is made by begin or beginWithClear, then visitNode for the wanted nodes, then
 * end; drawing_ makes calls out of that order do nothing. The texture changes only in end, while
 * saveToFile reads the target's own surface. Screen capture uses a separate target that lives for
 * one capture.
 */
#include "engine/render/render_texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

#include "engine/base/log.h"
#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/render/asset_path.h"
#include "engine/render/png_file.h"

namespace eng {

namespace {
// Recomputes the cached world transforms of a tree in its real place after
// it was drawn somewhere else.
void restoreTransforms(Node* node) {
    // Visiting with a renderer that draws nothing refreshes the transforms without adding pixels.
    // A node without a parent starts from identity.
    NullRenderer null;
    AffineTransform parent = node->getParent() ? node->getParent()->getNodeToWorldTransform() : AffineTransform::IDENTITY;
    node->visit(&null, parent, VISIT_TRANSFORM_DIRTY);
}
}  // namespace

RefPtr<RenderTexture> RenderTexture::create(int w, int h) {
    RefPtr<RenderTexture> rt = RefPtr<RenderTexture>::adopt(new RenderTexture());
    if (!rt->initWithSize(w, h)) return nullptr;
    return rt;
}

RenderTexture::~RenderTexture() = default;

bool RenderTexture::initWithSize(int w, int h) {
    target_ = OffscreenRenderer::create(w, h);
    if (!target_) return false;
    target_->setWorldView(Rect(0, 0, static_cast<float>(w), static_cast<float>(h)));
    std::vector<uint8_t> empty(static_cast<size_t>(w) * h * 4, 0);
    texture_ = Texture2D::createWithBGRA(empty.data(), empty.size(), w, h);
    if (!texture_) return false;
    sprite_ = Sprite::createWithTexture(texture_);
    anchor_ = Vec2(0.5f, 0.5f);
    setContentSize(Size(static_cast<float>(w), static_cast<float>(h)));
    sprite_->setPosition(w / 2.0f, h / 2.0f);
    addChild(sprite_);
    // Start transparent.
    target_->setClearColor(Color4B(0, 0, 0, 0));
    // An empty frame clears the target, so a first begin, which keeps the old pixels, starts from
    // transparency and matches the zeroed texture.
    target_->beginFrame();
    target_->endFrame();
    return true;
}

void RenderTexture::begin() {
    if (drawing_) return;
    drawing_ = true;
    // The flag stays set on the target between frames, so both begin variants set it.
    target_->setClearOnBegin(false);
    target_->beginFrame();
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    if (drawing_) return;
    drawing_ = true;
    target_->setClearColor(Color4F(r, g, b, a).toColor4B());
    target_->setClearOnBegin(true);
    target_->beginFrame();
}

void RenderTexture::visitNode(Node* node) {
    if (!drawing_ || !node) return;
    // Identity as the parent transform puts a node at (10, 20) there in the picture, wherever its
    // parent is. This visit overwrites the cached world transforms, hence the restoring pass after
    // it.
    node->visit(target_.get(), AffineTransform::IDENTITY, VISIT_TRANSFORM_DIRTY);
    restoreTransforms(node);
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    target_->endFrame();
    SDL_Surface* src = target_->getSurface();
    // Rows are copied one by one because the two pitches may differ; w * 4 bytes of a row are
    // pixels.
    uint8_t* dst = texture_->getMutablePixels();
    // Same 32-bit layout (B, G, R, A in memory): copy rows.
    for (int y = 0; y < src->h; ++y)
        std::memcpy(dst + static_cast<size_t>(y) * texture_->getPitch(),
                    static_cast<uint8_t*>(src->pixels) + static_cast<size_t>(y) * src->pitch,
                    static_cast<size_t>(src->w) * 4);
    texture_->markContentChanged();
}

// A whole drawing pass without nodes, so the texture is updated too; call it outside an open
// begin/end pair.
void RenderTexture::clear(float r, float g, float b, float a) {
    beginWithClear(r, g, b, a);
    end();
}

std::string RenderTexture::pathForName(const std::string& fileName) {
    if (!fileName.empty() && fileName[0] == '/') return fileName;
    return render_detail::writablePath() + fileName;
}

bool RenderTexture::saveToFile(const std::string& fileName, bool isRGBA,
                               std::function<void(RenderTexture*, const std::string&)> callback) {
    if (fileName.empty()) return false;
    std::string path = pathForName(fileName);
    bool ok;
    if (isRGBA) {
        ok = render_detail::savePNG(target_->getSurface(), path);
    } else {
        // RGB24 has no alpha channel, so transparency is dropped. A failed conversion gives null,
        // which savePNG turns into false.
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(target_->getSurface(), SDL_PIXELFORMAT_RGB24, 0);
        ok = render_detail::savePNG(rgb, path);
        if (rgb) SDL_FreeSurface(rgb);
    }
    if (ok && callback) callback(this, path);
    return ok;
}

namespace utils {

void captureScreen(std::function<void(bool ok, const std::string& path)> callback, const std::string& filename) {
    // The work may run after this function has returned, so callback and filename are captured by
    // value.
    Director::getInstance()->runOnFrameThread([callback, filename] {
        Director* d = Director::getInstance();
        std::string path = RenderTexture::pathForName(filename);
        Scene* scene = d->getRunningScene();
        Size size = d->getVisibleSize();
        // Adding 0.5 before the cast rounds to the nearest pixel: 719.6 gives 720.
        auto target = OffscreenRenderer::create(static_cast<int>(size.width + 0.5f), static_cast<int>(size.height + 0.5f));
        bool ok = false;
        if (scene && target && !filename.empty()) {
            target->beginFrame();
            scene->visit(target.get(), AffineTransform::IDENTITY, VISIT_TRANSFORM_DIRTY);
            target->endFrame();
            ok = target->saveToPNG(path);
        }
        if (!ok) logPrint(LogPriority::Warn, "render", "screen capture failed: %s", path.c_str());
        // Called on failure too, unlike saveToFile's callback, with the path that was tried.
        if (callback) callback(ok, path);
    });
}

}  // namespace utils

}  // namespace eng
