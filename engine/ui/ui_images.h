// Picture helpers the widgets share: a sprite from an image file or a sprite
// frame, chosen by the texture source.
#pragma once

#include <string>

#include "engine/core/node.h"
#include "engine/ui/widget.h"

namespace eng::ui::detail {

// A sprite of the picture; null when the name is empty or nothing of that
// name exists.
RefPtr<Node> makeImageNode(const std::string& name, TextureResType type);
// A plain rectangle in its colour (white until coloured).
RefPtr<Node> makePlainNode(const Size& size);

}  // namespace eng::ui::detail
