/*
 * Builds the editor's three layers and forwards requests between them, so that the list and the
 * coordinator reach each other only through this scene.
 */
#include "editor/SceneEditor.h"

#include <algorithm>

#include "editor/LayerAutoPlay.h"
#include "editor/LayerGameEditor.h"
#include "editor/LayerSelectLevel.h"

eng::RefPtr<SceneEditor> SceneEditor::create() {
    return eng::makeRef<SceneEditor>();
}

SceneEditor::~SceneEditor() = default;

bool SceneEditor::init() {
    if (!eng::Scene::init()) return false;
    auto list = LayerSelectLevel::create();
    if (!list) return false;
    list->setSceneEditor(this);
    addChild(list, 2);
    layerSelectLevel = list;

    auto editor = LayerGameEditor::create();
    if (!editor) return false;
    editor->setSceneEditor(this);
    addChild(editor, 1);
    layerGameEditor = editor;

    // The check is optional: without it the scene still opens, and autoPlayLevel does nothing.
    if (auto check = LayerAutoPlay::create()) {
        addChild(check, 3);
        layerAutoPlay = check;
    }
    areaLayout.follow([this](const VisibleArea& area, const VisibleArea&) {
        const VisibleArea& built = areaLayout.builtOn();
        // The smaller ratio makes both sides fit: a view built at 1800 by 1136 and shown at 900 by
        // 1136 is scaled by 0.5.
        const float scale = std::min(area.size.width / built.size.width, area.size.height / built.size.height);
        // Scaled about the scene's corner, which stands at its position.
        setAnchorPoint(eng::Vec2::ZERO);
        setScale(scale);
        // The built centre, scaled from the corner, lands on the new area's centre.
        setPosition(area.centre() - built.centre() * scale);
    });
    return true;
}

void SceneEditor::loadLevel(int package, int level) {
    layerGameEditor->loadLevel(package, level);
}

void SceneEditor::selectLevel() {
    layerSelectLevel->show();
}

void SceneEditor::autoPlayLevel(int package, int level) {
    if (!layerAutoPlay) return;
    layerAutoPlay->loadLevel(package, level);
    layerAutoPlay->BasePopup::show();
}
