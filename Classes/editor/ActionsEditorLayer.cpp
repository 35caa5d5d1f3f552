/*
 * Builds the editor's button panel from four views laid over each other: a menu, a board editor, a
 * block editor and a confirm view. init creates them all, and the goto methods switch by showing
 * one and hiding the rest. An editing button opens the confirm view and hands its action to the
 * game editor layer; CONFIRM saves the level and goes back to the editor view remembered in
 * currentContainer. Work on the level itself is passed on to layerGameEditor or its table layer,
 * and without them those calls are left out.
 */
#include "editor/ActionsEditorLayer.h"

#include <cstdio>
#include <initializer_list>

#include "editor/EditorWidgets.h"
#include "editor/LayerGameEditor.h"
#include "editor/TableEditorLayer.h"
#include "engine/core/director.h"

namespace {

// Every place of the panel is worked out from the visible area divided by the
// layout divisor: the anchor A sits two thirds of the way across and up.
eng::Vec2 anchorOf(const eng::Size& size, const eng::Vec2& origin, float divisor) {
    return eng::Vec2(origin.x + size.width / divisor, origin.y + size.height / divisor);
}

// The titles stand near the top edge, over the column of buttons (half the
// height above the anchor would put them above the window).
eng::Vec2 titleOf(const eng::Size& size, const eng::Vec2& origin, float divisor) {
    return eng::Vec2(anchorOf(size, origin, divisor).x, origin.y + size.height - 62);
}

std::string tilePicture(CellColorType color) {
    char name[32];
    std::snprintf(name, sizeof name, "tile_%d.png", int(color) - 1);
    return name;
}

}  // namespace

// ---- confirm view ----

eng::RefPtr<ConfirmContainer> ConfirmContainer::create() {
    return eng::makeRef<ConfirmContainer>();
}

ConfirmContainer::~ConfirmContainer() = default;

bool ConfirmContainer::init() {
    if (!eng::Node::init()) return false;
    auto* director = eng::Director::getInstance();
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();
    eng::Vec2 a = anchorOf(visibleSize, visibleOrigin, layoutDivisor);
    if (auto label =
            editor_ui::createLabel(titleOf(visibleSize, visibleOrigin, layoutDivisor), "EDIT BOARD", 56)) {
        actionLabel = label;
        addChild(label);
    }
    auto button = editor_ui::createButton("btngreen.png", a, 1, "CONFIRM", editor_ui::kButtonTitleSize,
                                          [this](eng::Ref*) {
                                              // Tested at the press, because the panel sets the
                                              // handler only after this view has been built.
                                              if (onConfirmClick) onConfirmClick();
                                          });
    if (button) {
        confirmButton = button;
        addChild(button);
    }
    return true;
}

void ConfirmContainer::changeLabelTxt(const std::string& text) {
    if (actionLabel) actionLabel->setString(text);
}

// ---- the panel ----

eng::RefPtr<ActionsEditorLayer> ActionsEditorLayer::create() {
    return eng::makeRef<ActionsEditorLayer>();
}

ActionsEditorLayer::~ActionsEditorLayer() = default;

eng::Vec2 ActionsEditorLayer::at(float dx, float dy) const {
    return anchorOf(visibleSize, visibleOrigin, layoutDivisor) + eng::Vec2(dx, dy);
}

eng::Vec2 ActionsEditorLayer::titlePlace() const {
    return titleOf(visibleSize, visibleOrigin, layoutDivisor);
}

// "BACK" stands at the foot of its column, below everything else in it.
eng::Vec2 ActionsEditorLayer::backPlace() const {
    return at(-5, -600);
}

bool ActionsEditorLayer::init() {
    if (!eng::Layer::init()) return false;
    auto* director = eng::Director::getInstance();
    // The container builders below place their buttons through at() and titlePlace(), which read
    // these two fields, so they must be set first.
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();

    eng::RefPtr<eng::Node> menu = initMenuContainer();
    eng::RefPtr<eng::Node> boardEditor = initBoardEditorContainer();
    eng::RefPtr<eng::Node> blockEditor = initBlockEditorContainer();
    menu->setName(kMenuName);
    boardEditor->setName(kBoardEditorName);
    blockEditor->setName(kBlockEditorName);
    addChild(menu);
    addChild(boardEditor);
    addChild(blockEditor);
    // The members are plain pointers. The nodes must already be children here, since the local
    // references end with this function.
    menuContainer = menu;
    boardEditorContainer = boardEditor;
    blockEditorContainer = blockEditor;

    eng::RefPtr<ConfirmContainer> confirm = ConfirmContainer::create();
    if (!confirm) return false;
    confirm->setName(kConfirmName);
    addChild(confirm);
    confirmContainer = confirm;
    confirmContainer->setOnConfirmClick([this] { onConfirmEdit(); });
    return true;
}

// Hides the views other than the menu. The pointers are used untested, so init must have succeeded
// before the layer enters.
void ActionsEditorLayer::onEnter() {
    eng::Layer::onEnter();
    confirmContainer->setVisible(false);
    boardEditorContainer->setVisible(false);
    blockEditorContainer->setVisible(false);
}

// Looked up at each press instead of being stored, so the editor layer may be set after the
// buttons are built. Callers must expect null.
TableEditorLayer* ActionsEditorLayer::tableLayer() const {
    return layerGameEditor ? layerGameEditor->getTableEditorLayer() : nullptr;
}

eng::RefPtr<eng::Node> ActionsEditorLayer::initMenuContainer() {
    auto node = eng::Node::create();
    const float s = editor_ui::kButtonTitleSize;
    // The helper borrows node and s by reference and is used only inside this method, while each
    // button's handler holds its own copy of fn and so stays valid afterwards.
    auto add = [&](const char* picture, const eng::Vec2& pos, const char* title, std::function<void()> fn) {
        if (auto b = editor_ui::createButton(picture, pos, 1.3f, title, s, [fn](eng::Ref*) { fn(); }))
            node->addChild(b);
    };
    add("btngreen.png", at(0, 200), "EDIT BOARD", [this] { gotoEditBoardUI(); });
    add("btngreen.png", at(0, 0), "EDIT BLOCKS", [this] {
        gotoEditBlockUI();
        // Block 0 is chosen here and not in gotoEditBlockUI, because that method also runs after a
        // confirm and then leaves the current block as it is.
        if (TableEditorLayer* table = tableLayer()) table->setCurrentEditBlock(0);
    });
    add("btnbrown.png", at(0, -200), "SELECT LEVEL", [this] {
        if (layerGameEditor) layerGameEditor->selectLevel();
    });
    add("", at(0, -400), "AUTO PLAY", [this] {
        if (layerGameEditor) layerGameEditor->autoPlayCurrentEditLevel();
    });
    return node;
}

// Shared frame of both editor views: title, BACK, one button per action and a colour button. The
// colour is taken by reference and its address is kept in a handler, so it must be a field that
// lives as long as the button.
eng::RefPtr<eng::Node> ActionsEditorLayer::initEditorContainer(const char* title,
                                                               std::initializer_list<EditButton> actions,
                                                               CellColorType& color, const char* colorName) {
    auto node = eng::Node::create();
    const float s = editor_ui::kButtonTitleSize;
    if (auto label = editor_ui::createLabel(titlePlace(), title, 56)) node->addChild(label);
    if (auto back = editor_ui::createButton("btnbrown.png", backPlace(), 1, "BACK", s,
                                            [this](eng::Ref*) { gotoMenuUI(); }))
        node->addChild(back);
    for (const EditButton& e : actions) {
        // The list elements are gone once the container is built, so the handler takes copies.
        // Copying the title pointer is enough because the callers pass string literals.
        const char* name = e.title;
        EditorActions a = e.action;
        auto b =
            editor_ui::createButton("btngreen.png", at(0, e.dy), 1.3f, name, s, [this, name, a](eng::Ref*) {
                gotoConfirmUI(name);
                if (layerGameEditor) layerGameEditor->changeEditorAction(a);
            });
        if (b) node->addChild(b);
    }
    // The colour button shows the current colour; a press takes the next one.
    eng::RefPtr<ButtonOpacity> button =
        editor_ui::createButton(tilePicture(color), at(0, -500), 1, "", s, nullptr);
    if (button) {
        // The handler is stored in the button itself; a counted reference there would keep the
        // button alive for good, so it captures a plain pointer.
        ButtonOpacity* raw = button;
        CellColorType* field = &color;
        button->addClickEventListener([this, raw, field](eng::Ref*) { nextColor(*field, raw); });
        button->setName(colorName);
        node->addChild(button);
    }
    return node;
}

eng::RefPtr<eng::Node> ActionsEditorLayer::initBoardEditorContainer() {
    return initEditorContainer(
        "EDIT BOARD",
        {{150, "EDIT BOARD MATRIX", editBoardMatrix}, {-150, "EDIT BOARD CELLS", editBoardCells}},
        newCellBoardColor, "newCellBoardColor");
}

eng::RefPtr<eng::Node> ActionsEditorLayer::initBlockEditorContainer() {
    eng::RefPtr<eng::Node> node = initEditorContainer("EDIT BLOCKS",
                                                      {{200, "EDIT BLOCK CELLS", editBlockCells},
                                                       {0, "EDIT BLOCK HINT", editBlockHint},
                                                       {-200, "EDIT BLOCK POS", editBlockPosition}},
                                                      newBlockColor, "newBlockColor");
    const float s = editor_ui::kButtonTitleSize;
    // Turns a TableEditorLayer method into a click handler. The method pointer is captured by
    // value, so the handler can outlive this function, and a press without a table layer does
    // nothing.
    auto onTable = [this](void (TableEditorLayer::*op)()) {
        return [this, op](eng::Ref*) {
            if (TableEditorLayer* table = tableLayer()) (table->*op)();
        };
    };
    struct Row {
        const char* picture;
        float dx, dy;
        const char* title;
        void (TableEditorLayer::*op)();
    };
    for (const Row& r :
         {Row{"", 150, -300, "NEXT", &TableEditorLayer::nextCurrentEditBlock},
          Row{"", 0, -300, "HINT", &TableEditorLayer::showHint},
          Row{"", -150, -300, "PREV", &TableEditorLayer::previousCurrentEditBlock},
          Row{"btngreen.png", 150, -450, "ADD BLOCK", &TableEditorLayer::addNewBlock},
          Row{"btnbrown.png", -150, -450, "REMOVE BLOCK", &TableEditorLayer::removeCurrentEditBlock}}) {
        if (auto b = editor_ui::createButton(r.picture, at(r.dx, r.dy), 1, r.title, s, onTable(r.op)))
            node->addChild(b);
    }
    return node;
}

void ActionsEditorLayer::nextColor(CellColorType& color, ButtonOpacity* button) {
    // Wraps within 1 to 8: 3 goes to 4 and shows tile_3.png, 8 goes to 1 and shows tile_0.png. The
    // parameter is a reference, so the panel's own field changes.
    color = color == 8 ? 1 : color + 1;
    if (button) button->loadTextureNormal(tilePicture(color), eng::ui::TextureResType::PLIST);
}

// ---- switching views ----

void ActionsEditorLayer::showOnly(eng::Node* container) {
    // The cast gives the list one element type, which the loop needs. Views not yet made are
    // skipped, and a null argument would hide all four.
    for (eng::Node* n : {menuContainer, boardEditorContainer, blockEditorContainer,
                         static_cast<eng::Node*>(confirmContainer)})
        if (n) n->setVisible(n == container);
}

void ActionsEditorLayer::gotoMenuUI() {
    if (layerGameEditor) layerGameEditor->changeEditorAction(editNone);
    if (TableEditorLayer* table = tableLayer()) {
        table->blurBoard(true);
        table->setCurrentEditBlock(-1);
    }
    showOnly(menuContainer);
}

void ActionsEditorLayer::gotoEditBoardUI() {
    if (layerGameEditor) layerGameEditor->changeEditorAction(editNone);
    if (TableEditorLayer* table = tableLayer()) table->blurBoard(false);
    showOnly(boardEditorContainer);
    // Kept for onConfirmEdit; the menu and the confirm view leave it alone, so it names the editor
    // view opened last.
    currentContainer = boardEditorContainer;
}

void ActionsEditorLayer::gotoEditBlockUI() {
    if (layerGameEditor) layerGameEditor->changeEditorAction(editNone);
    showOnly(blockEditorContainer);
    currentContainer = blockEditorContainer;
}

void ActionsEditorLayer::gotoConfirmUI(const std::string& text) {
    showOnly(confirmContainer);
    if (confirmContainer) confirmContainer->changeLabelTxt(text);
}

void ActionsEditorLayer::onConfirmEdit() {
    // Saving comes first because both goto methods reset the action to editNone, so the level is
    // saved while the confirmed action is still set.
    if (layerGameEditor) layerGameEditor->saveCurrentEditingLevel();
    if (currentContainer == boardEditorContainer)
        gotoEditBoardUI();
    else
        gotoEditBlockUI();
}
