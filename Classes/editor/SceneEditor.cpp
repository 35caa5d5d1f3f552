/*
 * Builds the three editor layers and passes requests between them, so that the list and the
 * editing layer need only know the scene. The list and the editing layer are required and are used
 * without a check, so init must have succeeded before any request arrives.
 */
#include "editor/SceneEditor.h"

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

    // The automatic check is optional: without it the scene still starts, and autoPlayLevel does
    // nothing.
    if (auto check = LayerAutoPlay::create()) {
        addChild(check, 3);
        layerAutoPlay = check;
    }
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
    // The qualified call runs the base version of show, bypassing an override in LayerAutoPlay.
    layerAutoPlay->BasePopup::show();
}
