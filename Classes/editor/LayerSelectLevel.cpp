/*
 * Shows the level store's packages and levels as two lists and turns taps on them into changes of
 * the store. A tap on a list item runs a selection handler, which turns the item's tag into
 * selectedPackage or selectedLevel; the button handlers work from those two indices. A handler
 * that edits the store first asks refused(), then makes the change, passes the outcome to
 * reportWrite() and rebuilds the list concerned. Rebuilding drops the old choice, so a handler
 * that wants a certain item chosen selects it afterwards.
 */
#include "editor/LayerSelectLevel.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "board/BoardCom.h"
#include "editor/EditorWidgets.h"
#include "editor/SceneEditor.h"
#include "engine/render/layer_color.h"
#include "services/MultiLanguageManager.h"
#include "services/PuzzleStoringManager.h"
#include "services/Util.h"

namespace {

// The item width and the places of the add and remove buttons are derived from the list width, so
// they follow when it changes.
constexpr float kListWidth = 200;
constexpr float kListGap = 10;
constexpr float kItemHeight = 40;
const eng::Color3B kBlack(0, 0, 0);
// The name of an item whose package file could not be read.
constexpr const char* kDamagedItemName = "damaged";

PuzzleStoringManager* store() {
    return PuzzleStoringManager::getInstance();
}

// Makes a deep copy, block by block, because the blocks are held by unique_ptr. Moving a level
// inserts such a copy, so a field added to SLevel or SBlock must be copied here too or a move
// loses it.
std::unique_ptr<SLevel> copyLevel(const SLevel& level) {
    auto copy = std::make_unique<SLevel>();
    copy->id = level.id;
    copy->isRewardGift = level.isRewardGift;
    copy->name = level.name;
    copy->description = level.description;
    copy->boardMatrix = level.boardMatrix;
    for (const auto& block : level.blocks) {
        // An empty block slot is dropped, so the copy can hold fewer blocks than the original.
        if (!block) continue;
        auto b = std::make_unique<SBlock>();
        b->id = block->id;
        b->matrix = block->matrix;
        b->hintAddtionCoordinateX = block->hintAddtionCoordinateX;
        b->hintAddtionCoordinateY = block->hintAddtionCoordinateY;
        copy->blocks.push_back(std::move(b));
    }
    return copy;
}

// A number box: a white field with black text, digits only.
eng::RefPtr<eng::ui::TextField> makeBox(const eng::Size& size, const eng::Vec2& pos, bool numeric,
                                        int maxLength, const std::string& placeholder) {
    // The font takes 55% of the box height, at most 24: a box 40 high gets 22, and one 60 high
    // would get 33 and is held to 24.
    auto box = eng::ui::TextField::create(placeholder, "", std::min(24.f, size.height * 0.55f));
    if (!box) return nullptr;
    box->setBackgroundImage("yC0rv.png");
    box->setContentSize(size);
    box->setTextColor(eng::Color4B(0, 0, 0, 255));
    // A maxLength of 0 leaves the length unset, as the folder box needs.
    if (maxLength > 0) box->setMaxLength(maxLength);
    if (numeric) box->setInputMode(eng::ui::TextField::InputMode::NUMERIC);
    box->setPosition(pos);
    return box;
}

}  // namespace

eng::RefPtr<LayerSelectLevel> LayerSelectLevel::create() {
    return eng::makeRef<LayerSelectLevel>();
}

LayerSelectLevel::~LayerSelectLevel() = default;

// Reads "12ab" as 12, "-7" as -7, and "abc", a lone sign or an empty box as 0. A caller therefore
// cannot tell a missing number from a typed 0.
int LayerSelectLevel::leadingNumber(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    bool digits = false;
    // The cast is needed because isdigit is undefined for negative char values, which bytes
    // outside ASCII can have.
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        digits = true;
        // Capping at 2147483648 in every round keeps value * 10 from overflowing, however many
        // digits follow. The cap is one above INT32_MAX so that -2147483648 can still be reached;
        // a positive value at the cap is brought down to 2147483647 by the final clamp.
        value = std::min<long long>(value * 10 + (text[i] - '0'), 1LL << 31);
    }
    if (!digits) return 0;
    value = negative ? -value : value;
    return int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// ---- layout ----

bool LayerSelectLevel::init() {
    bool ok = BasePopup::init();
    if (!ok) return false;
    const float W = visibleSize.width, H = visibleSize.height;
    const eng::Vec2 o = visibleOrigin;
    // The lists start 190 below the top edge (60 to the heading, 130 more to the list), so this
    // height leaves 160 under them for the remove buttons. A visible height of 1136 gives lists
    // 786 high.
    const float listHeight = H - 350;

    // An opaque sheet under the lists, so the editor behind does not show
    // through them.
    auto sheet = eng::LayerColor::create(eng::Color4B(18, 22, 48, 255), W, H);
    sheet->setPosition(o);
    addChild(sheet);

    // Returns where the label stands, or the requested place when no label could be made, so the
    // layout built on it goes on either way.
    auto listLabel = [&](const eng::Vec2& pos, const std::string& font, const std::string& text) {
        auto label =
            Util::createLabel(pos, font, text, 36, eng::TextHAlignment::LEFT, eng::TextVAlignment::CENTER);
        if (label) {
            label->setAnchorPoint(eng::Vec2(0, 0.5f));
            addChild(label);
        }
        return label ? label->getPosition() : pos;
    };
    // Takes the top left corner, while the list is placed by its bottom left one, hence the height
    // subtracted from the position. The handler is a member function pointer, so both lists share
    // this code.
    auto makeList = [&](const eng::Vec2& topLeft,
                        void (LayerSelectLevel::*handler)(eng::Ref*, eng::ui::ListView::EventType)) {
        auto list = eng::ui::ListView::create();
        list->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
        list->setContentSize(eng::Size(kListWidth, listHeight));
        list->setItemsMargin(kListGap);
        list->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
        list->setBackGroundColor(eng::Color3B(150, 150, 150));
        list->setPosition(topLeft - eng::Vec2(0, listHeight));
        list->addEventListener([this, handler](eng::Ref* sender, eng::ui::ListView::EventType type) {
            (this->*handler)(sender, type);
        });
        addChild(list);
        return list;
    };
    // Gives null when the button cannot be created. The handler is called on this popup, which is
    // also the button's parent.
    auto button = [&](const char* picture, const eng::Vec2& pos, float scale, const char* title, float size,
                      void (LayerSelectLevel::*handler)(eng::Ref*), bool enabled) -> ButtonOpacity* {
        eng::RefPtr<ButtonOpacity> b = editor_ui::createButton(
            picture, pos, scale, title, size, [this, handler](eng::Ref* sender) { (this->*handler)(sender); },
            "");
        if (!b) return nullptr;
        b->setEnabled(enabled);
        addChild(b);
        return b;
    };

    eng::Vec2 packagesAt = listLabel(o + eng::Vec2(100, H - 60), editor_ui::kHeadlineFont, "PACKAGES");
    eng::Vec2 packageTop = packagesAt + eng::Vec2(0, -130);
    packageList = makeList(packageTop, &LayerSelectLevel::onSelectedPackage);
    eng::Vec2 levelsAt =
        listLabel(packagesAt + eng::Vec2(400, 0),
                  MultiLanguageManager::getInstance()->getCurrentLanguageFontFile(), "LEVELS");
    eng::Vec2 levelTop = levelsAt + eng::Vec2(0, -130);
    levelList = makeList(levelTop, &LayerSelectLevel::onSelectedLevel);

    // The add buttons stand centred over their lists, the remove buttons under them.
    const eng::Vec2 overList(kListWidth / 2, 60), underList(kListWidth / 2, -listHeight - 70);
    // The buttons that need a chosen package or level start disabled, and the selection handlers
    // enable them. "Move Level" starts enabled and checks the choice itself when tapped.
    loadLevelButton = button("btngreen.png", o + eng::Vec2(W - 200, 500), 1.5f, "LOAD", 30,
                             &LayerSelectLevel::onLoadLevelClicked, false);
    addPackageButton = button("btngreen.png", packageTop + overList, 1, "ADD NEW PACKAGE", 20,
                              &LayerSelectLevel::onAddNewPackageClicked, true);
    addLevelButton = button("btngreen.png", levelTop + overList, 1, "ADD NEW LEVEL", 20,
                            &LayerSelectLevel::onAddNewLevelClicked, false);
    removePackageButton = button("btnbrown.png", packageTop + underList, 1, "REMOVE PACKAGE", 20,
                                 &LayerSelectLevel::onRemovePackageClicked, false);
    removeLevelButton = button("btnbrown.png", levelTop + underList, 1, "REMOVE LEVEL", 20,
                               &LayerSelectLevel::onRemoveLevelClicked, false);

    auto boxLabel = [&](const eng::Vec2& pos, const char* text) {
        auto label = Util::createLabel(pos, editor_ui::kHeadlineFont, text, 20, eng::TextHAlignment::RIGHT,
                                       eng::TextVAlignment::CENTER);
        if (label) {
            label->setAnchorPoint(eng::Vec2(1, 0.5f));
            addChild(label);
        }
    };
    const eng::Vec2 packageLabelAt = o + eng::Vec2(900, 1000), levelLabelAt = o + eng::Vec2(900, 900);
    boxLabel(packageLabelAt, "PACKAGE: ");
    // Three characters at most, so the largest number that can be typed is 999.
    if (auto box = makeBox(eng::Size(100, 40), packageLabelAt + eng::Vec2(80, 0), true, 3, "")) {
        packageIdBox = box;
        addChild(box);
    }
    boxLabel(levelLabelAt, "LEVEL: ");
    if (auto box = makeBox(eng::Size(100, 40), levelLabelAt + eng::Vec2(80, 0), true, 3, "")) {
        levelIdBox = box;
        addChild(box);
    }
    moveLevelButton = button("btnbrown.png", levelLabelAt + eng::Vec2(0, -120), 1, "Move Level", 20,
                             &LayerSelectLevel::onMoveLevelClicked, true);
    // The folder box stands right of the level list's foot, clear of it.
    if (auto box =
            makeBox(eng::Size(400, 60), o + eng::Vec2(1000, 150), false, 0, "folder of the level files")) {
        pathBox = box;
        addChild(box);
    }
    loadPathButton = button("btnbrown.png", o + eng::Vec2(1000, 80), 0.8f, "LOAD", 20,
                            &LayerSelectLevel::onLoadFromNewPathClicked, true);

    if (auto n = editor_ui::createNotice(o + eng::Vec2(W - 350, 800), 600, 30)) {
        notice = n;
        addChild(n, 10);
    }
    // Comes last because it fills the lists, disables buttons and may write to the notice, all of
    // which must have been set up by then.
    reloadPackagesUI();
    return ok;
}

// ---- items ----

eng::RefPtr<eng::ui::Button> LayerSelectLevel::makeItem(const std::string& title, int index) {
    // The tag carries the store's index, not the row. If package 1 has no file, package 2 stands
    // in row 1 with tag 2, so handlers must read the tag.
    auto item = eng::ui::Button::create();
    item->setTitleFontSize(25);
    item->setTitleColor(kBlack);
    item->setTitleText(title);
    item->setContentSize(eng::Size(kListWidth - 20, kItemHeight));
    item->setTag(index);
    return item;
}

void LayerSelectLevel::colourItems(eng::ui::ListView* list, eng::ui::Widget* chosen) {
    // A package that could not be read stays red, chosen or not.
    for (eng::ui::Widget* w : list->getItems())
        if (auto* item = dynamic_cast<eng::ui::Button*>(w))
            item->setTitleColor(w == chosen || w->getName() == kDamagedItemName ? editor_ui::kRed : kBlack);
}

// Searches by tag because row and index can differ. An index that no item carries, such as -1,
// leaves the selection as it is.
void LayerSelectLevel::selectItemFor(eng::ui::ListView* list, int index) {
    const auto& items = list->getItems();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->getTag() == index) {
            list->selectItem(ssize_t(i));
            return;
        }
    }
}

// Asks the store at each call, so the pointer is meant for immediate use and should not be kept
// across a change. It is null for a damaged package even though selectedPackage is set.
SPackage* LayerSelectLevel::getSelectedPackage() const {
    return selectedPackage < 0 ? nullptr : store()->loadPackage(selectedPackage, false);
}

SLevel* LayerSelectLevel::getSelectedLevel() const {
    return selectedPackage < 0 || selectedLevel < 0 ? nullptr
                                                    : store()->loadLevel(selectedPackage, selectedLevel);
}

// Must be asked before the change is made. An empty reason from the store means the change may go
// ahead.
bool LayerSelectLevel::refused(int package, bool laterPackagesToo) {
    const std::string why = store()->writeRefusal(package, laterPackagesToo);
    if (why.empty()) return false;
    editor_ui::showNotice(notice, "NOTHING WRITTEN: " + why, editor_ui::kRed);
    return true;
}

// Tells two failures apart: a change the store refused, shown with its reason, and a write that
// failed, shown with the folder. Call it straight after the change, since it reads the store's
// record of the last one. It returns its argument unchanged and shows nothing on success.
bool LayerSelectLevel::reportWrite(bool written) {
    if (!written && !store()->lastChangeRefusal().empty()) {
        editor_ui::showNotice(notice, "NOTHING WRITTEN: " + store()->lastChangeRefusal(), editor_ui::kRed);
    } else if (!written) {
        std::string folder =
            store()->getEditorPath().empty() ? "the game's own folder" : store()->getEditorPath();
        editor_ui::showNotice(notice, "COULD NOT WRITE THE LEVEL FILES IN " + folder, editor_ui::kRed);
    }
    return written;
}

// ---- the lists ----

void LayerSelectLevel::reloadPackagesUI() {
    packageList->removeAllItems();
    levelList->removeAllItems();
    // The indices belong to the lists just emptied, so both are cleared before the store is read
    // again.
    selectedPackage = -1;
    selectedLevel = -1;
    for (ButtonOpacity* b : {removePackageButton, loadLevelButton, addLevelButton, removeLevelButton})
        if (b) b->setEnabled(false);
    store()->loadAllPackages(false);
    // Only packages whose file is in the store's folder get an item; one
    // whose file could not be read is listed in red, to be repaired.
    for (int index = 0; index < store()->getTotalPackages(); ++index) {
        // An index that is neither loadable nor damaged gets no item, so the list can skip
        // numbers.
        if (store()->loadPackage(index, false)) {
            packageList->pushBackCustomItem(makeItem("Package " + std::to_string(index), index));
        } else if (store()->isPackageDamaged(index)) {
            auto item = makeItem("Package " + std::to_string(index) + " DAMAGED", index);
            // colourItems recognises a damaged package by this name and keeps it red after another
            // item is chosen.
            item->setName(kDamagedItemName);
            item->setTitleColor(editor_ui::kRed);
            item->setTitleFontSize(19);  // the longer title fits the item
            packageList->pushBackCustomItem(item);
        }
    }
    packageList->doLayout();
    if (store()->isInfoDamaged())
        editor_ui::showNotice(notice, "READ-ONLY FOLDER: " + store()->writeRefusal(-1), editor_ui::kRed);
}

eng::ui::Widget* LayerSelectLevel::chosenItem(eng::ui::ListView* list, eng::ui::ListView::EventType type) {
    // Only the end of a selection counts.
    if (type != eng::ui::ListView::EventType::ON_SELECTED_ITEM_END) return nullptr;
    // Callers must allow for null, which also stands for an event that is not the end of a
    // selection.
    return list->getItem(list->getCurSelectedIndex());
}

void LayerSelectLevel::onSelectedPackage(eng::Ref*, eng::ui::ListView::EventType type) {
    eng::ui::Widget* item = chosenItem(packageList, type);
    if (!item) return;
    addLevelButton->setEnabled(true);
    removePackageButton->setEnabled(true);
    const int index = item->getTag();
    const bool damaged = store()->isPackageDamaged(index);
    // A damaged package stays selected, so that its add and remove buttons reach refused() and
    // show the reason. An index the store can no longer supply becomes -1, and those buttons then
    // do nothing.
    selectedPackage = damaged || store()->loadPackage(index, false) ? index : -1;
    // The number boxes follow the choice, so a move starts from the level's present place and the
    // user edits only what should differ.
    packageIdBox->setString(std::to_string(index));
    if (damaged) {
        // Nothing of it can be shown; its buttons say why they do nothing.
        levelList->removeAllItems();
        loadLevelButton->setEnabled(false);
        removeLevelButton->setEnabled(false);
        selectedLevel = -1;
        // Only the notice is wanted here, so the result is ignored.
        refused(index);
    } else {
        reloadLevelsBaseOnCurrentPackage();
    }
    colourItems(packageList, item);
}

void LayerSelectLevel::reloadLevelsBaseOnCurrentPackage() {
    // With no readable package the list is left as it is.
    SPackage* package = getSelectedPackage();
    if (!package) return;
    // Copied for the check box callbacks, which must name the package their level was listed from
    // whatever is chosen at the time of the tap.
    const int packageIndex = selectedPackage;
    levelList->removeAllItems();
    loadLevelButton->setEnabled(false);
    selectedLevel = -1;
    for (const auto& [index, level] : package->levels) {
        if (!level) continue;
        auto item = makeItem("Level " + std::to_string(index), index);
        auto box = eng::ui::CheckBox::create("bg_checkbox.png", "Check-icon.png");
        if (box) {
            // The item is 180 wide and 40 high, so the box sits near its right end at half height.
            box->setPosition(eng::Vec2(150, 20));
            box->setScale(0.25f);
            box->setSelected(level->isRewardGift);
            box->setTag(kCheckBoxTag);
            // The tap is the box's alone: the level chosen in the list stays.
            box->setPropagateTouchEvents(false);
            // The listener belongs to the box, so it captures a plain pointer; a counted reference
            // to the box inside its own listener would keep the box alive for ever.
            eng::ui::CheckBox* raw = box;
            const int levelIndex = index;
            box->addClickEventListener([this, raw, packageIndex, levelIndex](eng::Ref*) {
                // The box still shows its state before this tap.
                store()->setIsRewardGiftLevel(packageIndex, levelIndex, !raw->isSelected());
                reportWrite(store()->lastChangeWritten());
            });
            item->addChild(box);
        }
        levelList->pushBackCustomItem(item);
    }
    levelList->doLayout();
    // The first level is chosen at once, and onSelectedLevel then sets selectedLevel and enables
    // the buttons. For an empty package only the remove button still has to be disabled, as the
    // load button was disabled above.
    if (!levelList->getItems().empty())
        levelList->selectItem(0);
    else
        removeLevelButton->setEnabled(false);
}

void LayerSelectLevel::onSelectedLevel(eng::Ref*, eng::ui::ListView::EventType type) {
    eng::ui::Widget* item = chosenItem(levelList, type);
    if (!item) return;
    removeLevelButton->setEnabled(true);
    loadLevelButton->setEnabled(true);
    const int index = item->getTag();
    // Set only when the store can supply the level, so a stale item leaves -1 and the load, remove
    // and move handlers stop at their null checks.
    selectedLevel = selectedPackage >= 0 && store()->loadLevel(selectedPackage, index) ? index : -1;
    levelIdBox->setString(std::to_string(index));
    colourItems(levelList, item);
}

// ---- packages ----

void LayerSelectLevel::onAddNewPackageClicked(eng::Ref*) {
    if (refused(-1)) return;
    SPackage* package = store()->addNewPackage();
    // The id is taken before the reload, after which the package pointer is no longer used. A
    // failed addition gives -1, which selects nothing.
    const int id = package ? package->id : -1;
    reportWrite(store()->lastChangeWritten());
    reloadPackagesUI();
    selectItemFor(packageList, id);
}

// With packages 0 to 3, removing 1 writes 2 as 1 and 3 as 2, so an unreadable file of package 2 or
// 3 blocks the removal as well.
void LayerSelectLevel::onRemovePackageClicked(eng::Ref*) {
    // Every later package is written again under the index below its own.
    if (selectedPackage < 0 || refused(selectedPackage, true)) return;
    if (!getSelectedPackage()) return;
    store()->removePackage(selectedPackage);
    reportWrite(store()->lastChangeWritten());
    reloadPackagesUI();
}

// ---- levels ----

void LayerSelectLevel::onAddNewLevelClicked(eng::Ref*) {
    // The refusal is asked before the record is looked up: a damaged package has no record, and
    // the null check alone would end without a notice.
    if (selectedPackage < 0 || refused(selectedPackage)) return;
    SPackage* package = getSelectedPackage();
    if (!package) return;
    std::unique_ptr<TableMatrix> board(BoardCom::createBoardMatrixForDefaultBoard());
    // The count serves as the new level's index, which appends it: with levels 0 to 4 it becomes
    // 5.
    const int n = int(package->levels.size());
    store()->saveOrAddLevel(selectedPackage, n, *board, {});
    reportWrite(store()->lastChangeWritten());
    reloadLevelsBaseOnCurrentPackage();
    // The reload has chosen the first level, so the new one is selected after it.
    selectItemFor(levelList, n);
}

// Once the level is out, the reload chooses the package's first remaining level.
void LayerSelectLevel::onRemoveLevelClicked(eng::Ref*) {
    if (selectedPackage < 0 || refused(selectedPackage)) return;
    if (!getSelectedPackage() || !getSelectedLevel()) return;
    store()->removeLevel(selectedPackage, selectedLevel);
    reportWrite(store()->lastChangeWritten());
    reloadLevelsBaseOnCurrentPackage();
}

// Moves the chosen level to the package and place typed in the number boxes. Nothing happens
// without a chosen level, when the boxes still name its present place, or when the target package
// does not exist.
void LayerSelectLevel::onMoveLevelClicked(eng::Ref*) {
    SLevel* level = getSelectedLevel();
    if (!getSelectedPackage() || !level) return;
    const int target = leadingNumber(packageIdBox->getString());
    // A negative or unreadable place becomes 0, the front of the package.
    int place = std::max(0, leadingNumber(levelIdBox->getString()));
    if (target == selectedPackage && leadingNumber(levelIdBox->getString()) == selectedLevel) return;
    // Both packages are written, one losing the level and the other gaining it, so either can
    // block the move.
    if (refused(selectedPackage) || refused(target)) return;
    // A package held in memory or readable from its file.
    auto held = store()->loadAllPackages(false);
    auto found = held.find(target);
    if (found == held.end() || !found->second) return;

    // The copy goes in first and the original comes out after, so a failed
    // write can leave the level twice on disk but never lose it. Within one
    // package the place counts without the moved level.
    const int source = selectedPackage, from = selectedLevel;
    // For levels A B C D, moving B from 1 to 2 inserts at 3, giving A B C B D, and removes at 1,
    // leaving A C B D. Moving D from 3 to 1 inserts at 1, giving A D B C D, and the original,
    // pushed up by one, is removed at 4. Between two packages neither index shifts.
    int removeAt = from;
    if (target == source) {
        if (place > from)
            ++place;
        else
            removeAt = from + 1;
    }
    // The level pointer is not used after this call, since the insertion may change the records it
    // points into.
    store()->insertLevel(target, place, copyLevel(*level), true);
    // Read before the removal, which replaces the store's record of the last change.
    bool written = store()->lastChangeWritten();
    store()->removeLevel(source, removeAt);
    written = store()->lastChangeWritten() && written;
    reportWrite(written);
    reloadLevelsBaseOnCurrentPackage();
}

// ---- files and loading ----

void LayerSelectLevel::onLoadFromNewPathClicked(eng::Ref*) {
    // An empty box skips the preparation and sets an empty path, which reportWrite names as the
    // game's own folder.
    const std::string folder = pathBox->getString();
    // A folder without level files starts empty, not with the packages of
    // the folder before it; one that cannot be written is not switched to.
    if (!folder.empty() && !store()->prepareEditorFolder(folder)) {
        editor_ui::showNotice(notice, "COULD NOT WRITE THE LEVEL FILES IN " + folder, editor_ui::kRed);
        return;
    }
    // The path must be set before the reload, which reads the packages from it and clears a choice
    // made in the previous folder.
    store()->setEditorPath(folder);
    reloadPackagesUI();
}

void LayerSelectLevel::onLoadLevelClicked(eng::Ref*) {
    // Both records are looked up again, so a level that is gone by now neither loads nor closes
    // the popup.
    if (!getSelectedPackage() || !getSelectedLevel()) return;
    if (sceneEditor) sceneEditor->loadLevel(selectedPackage, selectedLevel);
    hide();
}

void LayerSelectLevel::show() {
    BasePopup::show();
    // Records may have changed while the popup was hidden. The level index is cleared and its row
    // selected again so that onSelectedLevel checks it against the store; with no row selected it
    // stays -1.
    if (selectedPackage < 0) return;
    selectedLevel = -1;
    ssize_t current = levelList->getCurSelectedIndex();
    if (current >= 0) levelList->selectItem(current);
}
