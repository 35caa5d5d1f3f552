// The level editor's button panel: a menu (edit the board, edit the pieces,
// choose a level, check it), a board editor and a block editor (pieces are
// "blocks" in every name and title), and the confirm view shown while an
// edit action is in force, whose "CONFIRM" saves the level. It also keeps
// the colours of new board cells and new pieces. It edits nothing itself:
// every action goes to the coordinator or to the editor table layer.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "board/BoardTypes.h"
#include "editor/TableEditorLayer.h"
#include "engine/core/scene.h"
#include "engine/render/label.h"
#include "ui/ButtonOpacity.h"

class LayerGameEditor;

// The confirm view: the name of the action in force and one "CONFIRM" button.
class ConfirmContainer : public eng::Node {
public:
    static eng::RefPtr<ConfirmContainer> create();
    ~ConfirmContainer() override;
    const char* getTypeName() const override { return "ConfirmContainer"; }
    bool init() override;

    void changeLabelTxt(const std::string& text);
    virtual std::function<void()> getOnConfirmClick() const { return onConfirmClick; }
    virtual void setOnConfirmClick(std::function<void()> fn) { onConfirmClick = std::move(fn); }

    eng::Label* getActionLabel() const { return actionLabel; }
    ButtonOpacity* getConfirmButton() const { return confirmButton; }

private:
    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;
    eng::Label* actionLabel = nullptr;       // child
    ButtonOpacity* confirmButton = nullptr;  // child
    float layoutDivisor = 1.5f;
    std::function<void()> onConfirmClick;
};

class ActionsEditorLayer : public eng::Layer {
public:
    // Names of the containers, for finding them in the tree.
    static constexpr const char* kMenuName = "menuContainer";
    static constexpr const char* kBoardEditorName = "boardEditorContainer";
    static constexpr const char* kBlockEditorName = "blockEditorContainer";
    static constexpr const char* kConfirmName = "confirmContainer";

    static eng::RefPtr<ActionsEditorLayer> create();
    ~ActionsEditorLayer() override;
    const char* getTypeName() const override { return "ActionsEditorLayer"; }
    // Builds the four containers; false, building nothing, when the layer's
    // own set-up fails, and false when the confirm view cannot be built.
    bool init() override;
    // Only the menu shows when the panel enters the screen.
    void onEnter() override;

    eng::RefPtr<eng::Node> initMenuContainer();
    eng::RefPtr<eng::Node> initBoardEditorContainer();
    eng::RefPtr<eng::Node> initBlockEditorContainer();

    // Back to the menu: no edit action, the board dimmed, no piece selected.
    void gotoMenuUI();
    // The board editor with the board at full opacity.
    void gotoEditBoardUI();
    // The block editor; the board's dimming stays as it is.
    void gotoEditBlockUI();
    // The confirm view naming the action.
    void gotoConfirmUI(const std::string& text);

    virtual LayerGameEditor* getLayerGameEditor() const { return layerGameEditor; }
    virtual void setLayerGameEditor(LayerGameEditor* editor) { layerGameEditor = editor; }
    virtual CellColorType getNewBlockColor() const { return newBlockColor; }
    virtual void setNewBlockColor(CellColorType c) { newBlockColor = c; }
    virtual CellColorType getNewCellBoardColor() const { return newCellBoardColor; }
    virtual void setNewCellBoardColor(CellColorType c) { newCellBoardColor = c; }

    eng::Node* getMenuContainer() const { return menuContainer; }
    eng::Node* getBoardEditorContainer() const { return boardEditorContainer; }
    eng::Node* getBlockEditorContainer() const { return blockEditorContainer; }
    ConfirmContainer* getConfirmContainer() const { return confirmContainer; }
    eng::Node* getCurrentContainer() const { return currentContainer; }

private:
    // One edit-action button of an editor container.
    struct EditButton {
        float dy;
        const char* title;
        EditorActions action;
    };
    // A board or block editor container: its title, "BACK", the edit-action
    // buttons and the colour button of the field.
    eng::RefPtr<eng::Node> initEditorContainer(const char* title, std::initializer_list<EditButton> actions,
                                               CellColorType& color, const char* colorName);
    // "CONFIRM": saves the level and returns to the editor the action came from.
    void onConfirmEdit();
    // One step of the colour cycle 8, 1, 2, ..., 8 on the field and the button's picture.
    void nextColor(CellColorType& color, ButtonOpacity* button);
    // Shows one container (or the confirm view) and hides the others.
    void showOnly(eng::Node* container);
    // The table layer of the coordinator, if any.
    class TableEditorLayer* tableLayer() const;
    // A place of the panel: the anchor A moved by (dx, dy).
    eng::Vec2 at(float dx, float dy) const;
    eng::Vec2 titlePlace() const;
    eng::Vec2 backPlace() const;

    eng::Size visibleSize;
    eng::Vec2 visibleOrigin;
    eng::Node* currentContainer = nullptr;
    eng::Node* menuContainer = nullptr;
    eng::Node* boardEditorContainer = nullptr;
    eng::Node* blockEditorContainer = nullptr;
    ConfirmContainer* confirmContainer = nullptr;
    float layoutDivisor = 1.5f;
    LayerGameEditor* layerGameEditor = nullptr;
    CellColorType newBlockColor = 8;
    CellColorType newCellBoardColor = 8;
};
