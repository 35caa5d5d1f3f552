// The level editor's screen: the package and level list (z 2), the editing
// coordinator (z 1) and the automatic check (z 3), with the requests that
// pass between them. No screen of the game opens it; the desktop program's
// --editor option does.
#pragma once

#include "engine/core/scene.h"
#include "ui/VisibleArea.h"

class LayerSelectLevel;
class LayerGameEditor;
class LayerAutoPlay;

class SceneEditor : public eng::Scene {
public:
    // The visible width the editor is laid out for (the height is the
    // design's 1136 points): the table in the middle, the list and notices
    // on the left, the actions panel on the right.
    static constexpr float kDesignWidth = 1800;

    static eng::RefPtr<SceneEditor> create();
    ~SceneEditor() override;
    const char* getTypeName() const override { return "SceneEditor"; }
    // False when the list or the coordinator cannot be set up.
    bool init() override;

    // The list's "LOAD".
    void loadLevel(int package, int level);
    // The panel's "SELECT LEVEL".
    void selectLevel();
    // The panel's "AUTO PLAY".
    void autoPlayLevel(int package, int level);

    LayerSelectLevel* getLayerSelectLevel() const { return layerSelectLevel; }
    LayerGameEditor* getLayerGameEditor() const { return layerGameEditor; }
    LayerAutoPlay* getLayerAutoPlay() const { return layerAutoPlay; }

private:
    LayerSelectLevel* layerSelectLevel = nullptr;  // children of the scene
    LayerGameEditor* layerGameEditor = nullptr;
    LayerAutoPlay* layerAutoPlay = nullptr;
    // The editor is laid out once, on the area it was made on; when the
    // visible area changes the whole view is scaled evenly to fit in it and
    // centred.
    AreaLayout areaLayout;
};
