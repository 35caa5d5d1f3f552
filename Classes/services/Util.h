// Static factories every screen uses to make its nodes the same way: sprites
// from a picture name (an image file when one exists by that name, else a
// sprite frame), the table-space cell size and the back-key listener.
// The label and button factories in the current language join this class.
#pragma once

#include <functional>
#include <string>

#include "services/EngineSeams.h"

class Util {
public:
    // A new sprite at the position, or null for an empty name or a picture
    // that is neither a file nor a loaded sprite frame.
    static eng::RefPtr<eng::Sprite> createSprite(const std::string& name,
                                                 const eng::Vec2& pos = eng::Vec2::ZERO);
    // 0 when a file of that name exists, else 1 (a sprite frame).
    static int getTextureResType(const std::string& name);
    static int getDefaultTextureResType() { return 0; }
    // The sprite shows the image file of that name when one exists, else the
    // sprite frame. False when neither could be shown (the sprite keeps its
    // picture).
    static bool changeTexture(eng::Sprite* sprite, const std::string& name);
    // One cell of table space: 56 x 56 points.
    static eng::Size getCellSize() { return eng::Size(56, 56); }
    // A keyboard listener on the node that runs the callback when the back key
    // is released.
    static eng::EventListenerKeyboard* registerKeyBack(eng::Node* node, std::function<void()> callback);

    // ---- labels and buttons in the current language ----
};

class ResourcesUtils {
public:
    // An untextured sprite of the rectangle's size in a plain colour.
    static eng::RefPtr<eng::Sprite> createColorSprite(const eng::Rect& rect, const eng::Color3B& color,
                                                      const eng::Vec2& pos);
};
