// Picture and font helpers the widgets share: a sprite from an image file or
// a sprite frame, chosen by the texture source; the kind of a font name.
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
// A ".ttf" file name (any case) names a TrueType font; anything else is
// taken as a system font name.
bool isTrueTypeName(const std::string& name);

}  // namespace eng::ui::detail
