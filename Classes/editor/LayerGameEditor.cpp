/*
 * Coordinates the level editor: it builds the button panel and the table layer, hands both a
 * pointer to itself, and passes requests between them, the editor scene and the level store. The
 * package and level ids set by loadLevel are the shared state that saving, auto play and test play
 * work on. Those three first ask requireLevel whether the store can load that level, and stop with
 * a red notice if it cannot. Loading and action changes use both child layers without a null
 * check, so init must have succeeded first.
 */
#include "editor/LayerGameEditor.h"

#include <string>

#include "editor/ActionsEditorLayer.h"
#include "editor/EditorWidgets.h"
#include "editor/SceneEditor.h"
#include "engine/base/log.h"
#include "engine/core/director.h"
#include "gameplay/SceneGameplay.h"
#include "services/GameManager.h"
#include "services/PuzzleStoringManager.h"

eng::RefPtr<LayerGameEditor> LayerGameEditor::create() {
    return eng::makeRef<LayerGameEditor>();
}

LayerGameEditor::~LayerGameEditor() = default;

bool LayerGameEditor::init() {
    if (!eng::Layer::init()) return false;
    auto panel = ActionsEditorLayer::create();
    if (!panel) return false;
    panel->setPosition(eng::Vec2(300, 0));
    panel->setLayerGameEditor(this);
    addChild(panel);
    actionsEditorLayer = panel;

    auto table = TableEditorLayer::create();
    if (!table) return false;
    table->setLayerGameEditor(this);
    addChild(table);
    tableEditorLayer = table;

    // Test play and the notices share the margin left of the table.
    auto* director = eng::Director::getInstance();
    const eng::Size size = director->getVisibleSize();
    const eng::Vec2 origin = director->getVisibleOrigin();
    // The table is taken as 10 columns of 56 units, centred in the view. At a visible width of
    // 1920 the margin is (1920 - 560) / 2 = 680, so the button and the notice centre on 340 and
    // the notice wraps at 620.
    const float margin = (size.width - TableMatrix::kCols * 56.f) / 2;
    auto button = editor_ui::createButton("", origin + eng::Vec2(margin / 2, 110), 1.3f, "TEST ON DEVICE",
                                          editor_ui::kButtonTitleSize,
                                          [this](eng::Ref* sender) { testOnDeviceScreen(sender); });
    if (button) {
        button->setName(kTestPlayName);
        addChild(button);
        testPlayButton = button;
    }
    if (auto notice =
            editor_ui::createNotice(origin + eng::Vec2(margin / 2, size.height / 2), margin - 60, 36)) {
        addChild(notice, 10);
        messageLabel = notice;
    }
    return true;
}

void LayerGameEditor::showMessage(const std::string& text, const eng::Color3B& color) {
    editor_ui::showNotice(messageLabel, text, color);
}

bool LayerGameEditor::requireLevel(int package, int level) {
    if (PuzzleStoringManager::getInstance()->loadLevel(package, level)) return true;
    eng::log("cpp ##### LayerGameEditor no level %d of package %d", level, package);
    showMessage("NO LEVEL " + std::to_string(level) + " IN PACKAGE " + std::to_string(package),
                editor_ui::kRed);
    return false;
}

void LayerGameEditor::loadLevel(int package, int level) {
    currentEditPackageId = package;
    currentEditLevelId = level;
    // The ids are already set here because the table layer's load takes no arguments. On failure
    // requireLevel is called for its notice alone; the ids keep the requested level and the menu
    // still opens.
    if (!tableEditorLayer->loadLevel()) requireLevel(package, level);
    actionsEditorLayer->gotoMenuUI();
}

void LayerGameEditor::saveCurrentEditingLevel() {
    if (!tableEditorLayer->getTableEditorCom()->getBoard()) return;
    // Only a level that was loaded is saved: a board left from another level
    // must not become a new level at an index the package does not have.
    if (!requireLevel(currentEditPackageId, currentEditLevelId)) return;
    if (tableEditorLayer->saveCurrentEditLevel()) return;
    // An empty reason is reported as a failed write; any other text is shown after the "LEVEL NOT
    // SAVED: " prefix.
    const std::string& refusal = PuzzleStoringManager::getInstance()->lastChangeRefusal();
    showMessage(refusal.empty() ? "LEVEL NOT SAVED: COULD NOT WRITE THE LEVEL FILES" : "LEVEL NOT SAVED: " + refusal,
                editor_ui::kRed);
}

void LayerGameEditor::selectLevel() {
    if (sceneEditor) sceneEditor->selectLevel();
}

void LayerGameEditor::changeEditorAction(EditorActions action) {
    // Stored before the call below, which is not told the action.
    editorAction = action;
    tableEditorLayer->changeEditBlockAction();
}

void LayerGameEditor::autoPlayCurrentEditLevel() {
    if (!requireLevel(currentEditPackageId, currentEditLevelId)) return;
    if (sceneEditor) sceneEditor->autoPlayLevel(currentEditPackageId, currentEditLevelId);
}

void LayerGameEditor::testOnDeviceScreen(eng::Ref*) {
    auto* director = eng::Director::getInstance();
    if (!director->hasView()) return;
    if (!requireLevel(currentEditPackageId, currentEditLevelId)) return;
    GameManager* game = GameManager::getInstance();
    // Mode, package and level are set before the gameplay scene is created, so they are in place
    // while it builds.
    game->setCurrentGameMode(GAME_MODE_PUZZLE);
    game->setCurrentPackage(currentEditPackageId);
    game->setCurrentLevel(currentEditLevelId);
    // The level is played as the store holds it, that is as last saved; the
    // editor scene goes with the replacement.
    director->replaceScene(SceneGameplay::create());
}
