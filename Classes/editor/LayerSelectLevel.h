// The level editor's package and level list: lists the level store's
// packages and the chosen package's levels; adds and removes packages and
// levels, moves a level to another place or package, marks gift levels,
// switches the folder the level files are read from and written to, and
// loads the chosen level into the editor. Every change is written at once by
// the store; a write that fails is shown in red. A package file that could
// not be read is listed in red and never written; a damaged info file makes
// the folder read-only; each refusal names the file. Items and choices hold
// package and level indices and look the records up when they are used, so
// a save that replaces a record never leaves them pointing at a freed one.
#pragma once

#include <string>

#include "engine/render/label.h"
#include "engine/ui/check_box.h"
#include "engine/ui/list_view.h"
#include "engine/ui/text_field.h"
#include "services/PuzzleLevelTypes.h"
#include "ui/BasePopup.h"
#include "ui/ButtonOpacity.h"

class SceneEditor;

class LayerSelectLevel : public BasePopup {
public:
    static constexpr int kCheckBoxTag = 7;

    static eng::RefPtr<LayerSelectLevel> create();
    ~LayerSelectLevel() override;
    const char* getTypeName() const override { return "LayerSelectLevel"; }
    // Builds the lists, buttons and boxes, hidden, and lists the packages.
    bool init() override;
    using BasePopup::show;
    // Shows the popup and takes the chosen level afresh from the store.
    void show() override;

    void reloadPackagesUI();
    void reloadLevelsBaseOnCurrentPackage();
    void onSelectedPackage(eng::Ref* sender, eng::ui::ListView::EventType type);
    void onSelectedLevel(eng::Ref* sender, eng::ui::ListView::EventType type);
    void onAddNewPackageClicked(eng::Ref* sender);
    void onRemovePackageClicked(eng::Ref* sender);
    void onAddNewLevelClicked(eng::Ref* sender);
    void onRemoveLevelClicked(eng::Ref* sender);
    void onMoveLevelClicked(eng::Ref* sender);
    void onLoadFromNewPathClicked(eng::Ref* sender);
    void onLoadLevelClicked(eng::Ref* sender);

    virtual SceneEditor* getSceneEditor() const { return sceneEditor; }
    virtual void setSceneEditor(SceneEditor* scene) { sceneEditor = scene; }

    // The chosen package and level (-1: none) and their records as the store
    // holds them now (null: none).
    int getSelectedPackageId() const { return selectedPackage; }
    int getSelectedLevelId() const { return selectedLevel; }
    SPackage* getSelectedPackage() const;
    SLevel* getSelectedLevel() const;

    eng::ui::ListView* getPackageList() const { return packageList; }
    eng::ui::ListView* getLevelList() const { return levelList; }
    ButtonOpacity* getLoadLevelButton() const { return loadLevelButton; }
    ButtonOpacity* getAddPackageButton() const { return addPackageButton; }
    ButtonOpacity* getAddLevelButton() const { return addLevelButton; }
    ButtonOpacity* getRemovePackageButton() const { return removePackageButton; }
    ButtonOpacity* getRemoveLevelButton() const { return removeLevelButton; }
    ButtonOpacity* getMoveLevelButton() const { return moveLevelButton; }
    ButtonOpacity* getLoadPathButton() const { return loadPathButton; }
    eng::ui::TextField* getPackageIdBox() const { return packageIdBox; }
    eng::ui::TextField* getLevelIdBox() const { return levelIdBox; }
    eng::ui::TextField* getPathBox() const { return pathBox; }
    eng::Label* getNotice() const { return notice; }

    // The leading decimal number of a box's text (an optional sign, then
    // digits); 0 when the text does not start with one.
    static int leadingNumber(const std::string& text);

private:
    eng::RefPtr<eng::ui::Button> makeItem(const std::string& title, int index);
    // The item a finished selection chose; null for the start of one.
    static eng::ui::Widget* chosenItem(eng::ui::ListView* list, eng::ui::ListView::EventType type);
    // Titles the chosen item red and every other black.
    static void colourItems(eng::ui::ListView* list, eng::ui::Widget* chosen);
    // Selects the item standing for that index, if there is one.
    static void selectItemFor(eng::ui::ListView* list, int index);
    // A red notice when the store could not write what the last change
    // needed, or refused the change.
    bool reportWrite(bool written);
    // A red notice naming the file that could not be read, when a change
    // that writes the package (-1: the info file only; laterPackagesToo:
    // and every package after it) must not be made; true then.
    bool refused(int package, bool laterPackagesToo = false);

    int selectedPackage = -1;
    int selectedLevel = -1;
    eng::ui::ListView* packageList = nullptr;  // children of the popup
    eng::ui::ListView* levelList = nullptr;
    ButtonOpacity* loadLevelButton = nullptr;
    ButtonOpacity* addPackageButton = nullptr;
    ButtonOpacity* addLevelButton = nullptr;
    ButtonOpacity* removePackageButton = nullptr;
    ButtonOpacity* removeLevelButton = nullptr;
    eng::ui::TextField* packageIdBox = nullptr;
    eng::ui::TextField* levelIdBox = nullptr;
    ButtonOpacity* moveLevelButton = nullptr;
    eng::ui::TextField* pathBox = nullptr;
    ButtonOpacity* loadPathButton = nullptr;
    eng::Label* notice = nullptr;
    SceneEditor* sceneEditor = nullptr;
};
