// RenderTexture: an off-screen picture that nodes are drawn into (begin,
// visit nodes, end), shown by its own sprite and saved as PNG. Screen capture
// draws the running scene into such a picture and writes it to a file.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "engine/render/sdl_renderer.h"
#include "engine/render/sprite.h"

namespace eng {

class RenderTexture : public Node {
public:
    const char* getTypeName() const override { return "RenderTexture"; }
    // w x h pixels (and points); null for a size of 0 or too large.
    static RefPtr<RenderTexture> create(int w, int h);
    bool init() override { return true; }
    bool initWithSize(int w, int h);
    ~RenderTexture() override;

    // Starts drawing into the picture, keeping what it holds.
    void begin();
    // Starts drawing after clearing to a colour (0..1 components).
    void beginWithClear(float r, float g, float b, float a);
    // Draws a node (and its children) into the picture: the node's own
    // position and transform are taken in the picture's space, (0, 0) at its
    // bottom-left corner; its real transforms are restored afterwards.
    void visitNode(Node* node);
    // Ends drawing; the sprite shows the new picture.
    void end();
    void clear(float r, float g, float b, float a);

    Sprite* getSprite() const { return sprite_.get(); }
    Texture2D* getTexture() const { return texture_.get(); }
    // Saves as PNG: a bare name goes to the writable directory, an absolute
    // path is used as given. The callback gets the full path.
    bool saveToFile(const std::string& fileName, bool isRGBA = true,
                    std::function<void(RenderTexture*, const std::string&)> callback = nullptr);
    // The full path saveToFile writes for a name.
    static std::string pathForName(const std::string& fileName);

private:
    std::unique_ptr<OffscreenRenderer> target_;
    RefPtr<Texture2D> texture_;
    RefPtr<Sprite> sprite_;
    bool drawing_ = false;
};

namespace utils {
// Captures the running scene after the current frame (on the frame thread)
// and writes it as PNG: a bare name goes to the writable directory. The
// callback gets whether it worked and the full path.
void captureScreen(std::function<void(bool ok, const std::string& path)> callback, const std::string& filename);
}  // namespace utils

}  // namespace eng
