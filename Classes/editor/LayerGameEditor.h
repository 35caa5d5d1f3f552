// The level editor's coordinator: the layer that holds the actions panel and
// the editor table layer, the edited package and level and the current
// editor action, and that passes requests between the panel, the table and
// the editor scene. It also offers test play of the edited level in the
// gameplay scene and shows, in red, what failed (a write, a missing level).
#pragma once

#include <cstdint>
#include <string>

#include "editor/TableEditorLayer.h"
#include "engine/core/scene.h"
#include "engine/render/label.h"
#include "ui/ButtonOpacity.h"

class ActionsEditorLayer;
class SceneEditor;

class LayerGameEditor : public eng::Layer {
public:
    static constexpr const char* kTestPlayName = "testOnDevice";

    static eng::RefPtr<LayerGameEditor> create();
    ~LayerGameEditor() override;
    const char* getTypeName() const override { return "LayerGameEditor"; }
    // The actions panel at (300, 0), the table layer and the test-play
    // button; false when the panel or the table layer cannot be set up.
    bool init() override;

    // Loads the level into the table and puts the panel back to its menu.
    void loadLevel(int package, int level);
    // "CONFIRM": the table's level goes to the level store; a failed write
    // is shown in red.
    void saveCurrentEditingLevel();
    // "SELECT LEVEL": the package and level list.
    void selectLevel();
    void changeEditorAction(EditorActions action);
    // "AUTO PLAY": the check on the edited level, as the store holds it.
    void autoPlayCurrentEditLevel();
    // "TEST ON DEVICE": the edited level, as last saved, in the gameplay scene.
    void testOnDeviceScreen(eng::Ref* sender);

    // A notice in the editor's left margin (red for what failed).
    void showMessage(const std::string& text, const eng::Color3B& color);
    // A red notice naming a level the store cannot supply; false then.
    bool requireLevel(int package, int level);

    virtual int getCurrentEditPackageId() const { return currentEditPackageId; }
    virtual void setCurrentEditPackageId(int id) { currentEditPackageId = id; }
    virtual int getCurrentEditLevelId() const { return currentEditLevelId; }
    virtual void setCurrentEditLevelId(int id) { currentEditLevelId = id; }
    virtual ActionsEditorLayer* getActionsEditorLayer() const { return actionsEditorLayer; }
    virtual void setActionsEditorLayer(ActionsEditorLayer* layer) { actionsEditorLayer = layer; }
    virtual TableEditorLayer* getTableEditorLayer() const { return tableEditorLayer; }
    virtual void setTableEditorLayer(TableEditorLayer* layer) { tableEditorLayer = layer; }
    virtual SceneEditor* getSceneEditor() const { return sceneEditor; }
    virtual void setSceneEditor(SceneEditor* scene) { sceneEditor = scene; }
    virtual EditorActions getEditorAction() const { return editorAction; }
    virtual void setEditorAction(EditorActions action) { editorAction = action; }

    eng::Label* getMessageLabel() const { return messageLabel; }
    ButtonOpacity* getTestPlayButton() const { return testPlayButton; }

private:
    int currentEditPackageId = 0;
    int currentEditLevelId = 0;
    ActionsEditorLayer* actionsEditorLayer = nullptr;  // child
    TableEditorLayer* tableEditorLayer = nullptr;      // child
    SceneEditor* sceneEditor = nullptr;
    EditorActions editorAction = editNone;
    ButtonOpacity* testPlayButton = nullptr;  // child
    eng::Label* messageLabel = nullptr;       // child
};
