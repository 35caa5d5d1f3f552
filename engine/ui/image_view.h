// ImageView: a widget showing one picture (a file or a sprite frame); its size
// follows the picture.
#pragma once

#include <string>

#include "engine/render/sprite.h"
#include "engine/ui/widget.h"

namespace eng::ui {

class ImageView : public Widget {
public:
    static RefPtr<ImageView> create();
    static RefPtr<ImageView> create(const std::string& name, TextureResType type = TextureResType::LOCAL);
    const char* getTypeName() const override { return "ImageView"; }

    // False (and an empty view) when the picture is missing.
    bool loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    Sprite* getRenderer() const { return sprite_.get(); }
    const std::string& getFileName() const { return name_; }

protected:
    RefPtr<Sprite> sprite_;
    std::string name_;
};

}  // namespace eng::ui
