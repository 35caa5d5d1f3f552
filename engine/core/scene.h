// Scene: the root of a screen's node tree, sized to the visible area.
// Layer: a plain full-screen container node.
#pragma once

#include "engine/core/node.h"

namespace eng {

class Scene : public Node {
public:
    static RefPtr<Scene> create();
    Scene();
    bool init() override;
    const char* getTypeName() const override { return "Scene"; }
};

class Layer : public Node {
public:
    static RefPtr<Layer> create();
    Layer();
    bool init() override;
    const char* getTypeName() const override { return "Layer"; }
};

}  // namespace eng
