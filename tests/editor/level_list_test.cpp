// The editor's package and level list: what each button does to the lists,
// the choices and the level files; moving levels with the edge values of the
// boxes; gift flags; switching folders; failed writes shown in red; and the
// items staying right after the records they stand for were replaced.
#include "editor_fixture.h"

namespace editor_test {
namespace {

class LevelList : public EditorTest {
protected:
    void openList() {
        openEditor();
        press("SELECT LEVEL");
        frames(40);
        ASSERT_TRUE(list()->isVisible());
    }
    // Item titles of a list.
    static std::vector<std::string> titles(eng::ui::ListView* l) {
        std::vector<std::string> out;
        for (eng::ui::Widget* w : l->getItems())
            if (auto* b = dynamic_cast<eng::ui::Button*>(w)) out.push_back(b->getTitleText());
        return out;
    }
    // Titles of the red items.
    static std::vector<std::string> red(eng::ui::ListView* l) {
        std::vector<std::string> out;
        for (eng::ui::Widget* w : l->getItems())
            if (auto* b = dynamic_cast<eng::ui::Button*>(w);
                b && b->getTitleColor() == eng::Color3B(255, 0, 0))
                out.push_back(b->getTitleText());
        return out;
    }
    // Taps an item of a list as a person would.
    void choose(eng::ui::ListView* l, size_t i) {
        ASSERT_LT(i, l->getItems().size());
        tap(centreOf(l->getItems()[i]));
        frames(1);
    }
    void typeInto(eng::ui::TextField* box, const std::string& text) { box->setString(text); }
    // Which buttons beside the always-enabled ones act.
    std::string enabled() const {
        std::string out;
        auto add = [&](ButtonOpacity* b, const char* name) {
            if (b->isEnabled()) out += std::string(out.empty() ? "" : ",") + name;
        };
        add(list()->getAddLevelButton(), "add level");
        add(list()->getRemovePackageButton(), "remove package");
        add(list()->getRemoveLevelButton(), "remove level");
        add(list()->getLoadLevelButton(), "load");
        return out;
    }
    eng::Label* notice() const { return list()->getNotice(); }
    // Presses the list's button; a red notice starting with the text shows.
    void expectRedNotice(const char* button, const std::string& start) {
        SCOPED_TRACE(button);
        notice()->setVisible(false);
        press(button, list());
        EXPECT_TRUE(notice()->isVisible());
        EXPECT_EQ(notice()->getTextColor(), eng::Color4B(255, 0, 0, 255));
        EXPECT_EQ(notice()->getString().rfind(start, 0), 0u) << notice()->getString();
    }
};

TEST_F(LevelList, AStoreWithoutPackagesShowsTwoEmptyLists) {
    // Just the bare folder exists, without an info file or package files, so the list has to open
    // with nothing to read.
    fs::create_directories(folder / "levels");
    openList();
    EXPECT_TRUE(list()->getPackageList()->getItems().empty());
    EXPECT_TRUE(list()->getLevelList()->getItems().empty());
    EXPECT_EQ(enabled(), "");
    EXPECT_TRUE(list()->getAddPackageButton()->isEnabled());
    EXPECT_TRUE(list()->getMoveLevelButton()->isEnabled());
    EXPECT_TRUE(list()->getLoadPathButton()->isEnabled());
    // The disabled buttons do nothing.
    press("ADD NEW LEVEL", list());
    press("REMOVE PACKAGE", list());
    // Unlike the two buttons above, this one is enabled even here, so the press covers a move with
    // no level chosen.
    press("Move Level", list());
    EXPECT_TRUE(list()->getPackageList()->getItems().empty());
}

TEST_F(LevelList, ChoosingAPackageChoosesItsFirstLevelAndFillsTheBoxes) {
    // One number per package: package 0 gets 2 levels, package 1 gets 3. The levels are named
    // after their origin, "p1 l2" being level 2 of package 1, which lets tests follow a level
    // after its index changes.
    writeCounts({2, 3});
    openList();
    EXPECT_EQ(titles(list()->getPackageList()), (std::vector<std::string>{"Package 0", "Package 1"}));
    choose(list()->getPackageList(), 1);
    EXPECT_EQ(titles(list()->getLevelList()), (std::vector<std::string>{"Level 0", "Level 1", "Level 2"}));
    EXPECT_EQ(red(list()->getPackageList()), (std::vector<std::string>{"Package 1"}));
    EXPECT_EQ(red(list()->getLevelList()), (std::vector<std::string>{"Level 0"}));
    EXPECT_EQ(list()->getPackageIdBox()->getString(), "1");
    EXPECT_EQ(list()->getLevelIdBox()->getString(), "0");
    EXPECT_EQ(enabled(), "add level,remove package,remove level,load");
    choose(list()->getLevelList(), 2);
    EXPECT_EQ(red(list()->getLevelList()), (std::vector<std::string>{"Level 2"}));
    EXPECT_EQ(list()->getLevelIdBox()->getString(), "2");
    // The title "Level 2" only tells the position; the name proves that the record behind the
    // choice belongs to package 1.
    EXPECT_EQ(list()->getSelectedLevel()->name, "p1 l2");
}

TEST_F(LevelList, AddingAPackageThenALevelWritesBothFiles) {
    writeCounts({2, 1});
    openList();
    press("ADD NEW PACKAGE", list());
    EXPECT_EQ(titles(list()->getPackageList()).back(), "Package 2");
    EXPECT_EQ(red(list()->getPackageList()), (std::vector<std::string>{"Package 2"}));
    EXPECT_TRUE(list()->getLevelList()->getItems().empty());
    EXPECT_EQ(enabled(), "add level,remove package");
    EXPECT_TRUE(fs::exists(pac(2)));
    // The info file holds one level count per package, so the new empty package appears as a
    // trailing 0 rather than being left out.
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{2, 1, 0}));

    press("ADD NEW LEVEL", list());
    EXPECT_EQ(titles(list()->getLevelList()), (std::vector<std::string>{"Level 0"}));
    EXPECT_EQ(red(list()->getLevelList()), (std::vector<std::string>{"Level 0"}));
    EXPECT_EQ(enabled(), "add level,remove package,remove level,load");
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{2, 1, 1}));
    // Read back from the file, so the checks below cover what was saved: a new level starts with
    // the default board, no pieces and the gift flag off.
    std::unique_ptr<SPackage> onDisk = packageOnDisk(2);
    ASSERT_EQ(onDisk->levels.size(), 1u);
    EXPECT_EQ(onDisk->levels.at(0)->boardMatrix, defaultBoard());
    EXPECT_TRUE(onDisk->levels.at(0)->blocks.empty());
    EXPECT_FALSE(onDisk->levels.at(0)->isRewardGift);
}

TEST_F(LevelList, RemovingAPackageMovesTheLaterOnesDownAndChoosesNothing) {
    writeCounts({1, 2, 3});
    openList();
    choose(list()->getPackageList(), 1);
    press("REMOVE PACKAGE", list());
    EXPECT_EQ(titles(list()->getPackageList()), (std::vector<std::string>{"Package 0", "Package 1"}));
    EXPECT_EQ(list()->getSelectedPackageId(), -1);
    EXPECT_EQ(enabled(), "");
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{1, 3}));
    // Titles are numbered by position and would look right even if the wrong package had gone. The
    // names show that the former package 2 now sits in the file of package 1.
    EXPECT_EQ(names(packageOnDisk(1).get()), (std::vector<std::string>{"p2 l0", "p2 l1", "p2 l2"}));
    // The removal cleared the choice, so a package must be chosen again. That also chooses its
    // first level, which is why the next press removes "p2 l0".
    choose(list()->getPackageList(), 1);
    press("REMOVE LEVEL", list());
    EXPECT_EQ(titles(list()->getLevelList()), (std::vector<std::string>{"Level 0", "Level 1"}));
    EXPECT_EQ(names(packageOnDisk(1).get()), (std::vector<std::string>{"p2 l1", "p2 l2"}));
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{1, 2}));
}

TEST_F(LevelList, MoveLevelPutsTheLevelWhereTheBoxesSay) {
    struct Case {
        const char* name;
        int fromPackage, fromLevel;
        std::string packageBox, levelBox;
        std::vector<std::string> package0, package1;  // names afterwards
    };
    // Builds the expected names of package 0 from the original level numbers, listed in their new
    // order.
    auto eight = [](std::vector<int> order) {
        std::vector<std::string> out;
        for (int i : order) out.push_back("p0 l" + std::to_string(i));
        return out;
    };
    const std::vector<std::string> two = {"p1 l0", "p1 l1"};
    // The place counts after the level has been taken out. For 2 to 5, removing 2 leaves 0 1 3 4 5
    // 6 7, and inserting at index 5 gives 0 1 3 4 5 2 6 7. A place past the end appends. In the
    // last case "x1" reads as 0, so the level stays in package 0 and lands at index 3.
    const Case cases[] = {
        {"within the package, 2 to 5", 0, 2, "0", "5", eight({0, 1, 3, 4, 5, 2, 6, 7}), two},
        {"beyond the end", 0, 2, "0", "99", eight({0, 1, 3, 4, 5, 6, 7, 2}), two},
        {"a negative place counts as 0", 0, 2, "0", "-3", eight({2, 0, 1, 3, 4, 5, 6, 7}), two},
        {"backwards, 6 to 1", 0, 6, "0", "1", eight({0, 6, 1, 2, 3, 4, 5, 7}), two},
        {"to the other package", 0, 2, "1", "1", eight({0, 1, 3, 4, 5, 6, 7}), {"p1 l0", "p0 l2", "p1 l1"}},
        {"the boxes as the choice filled them", 0, 2, "0", "2", eight({0, 1, 2, 3, 4, 5, 6, 7}), two},
        {"a package that does not exist", 0, 2, "7", "0", eight({0, 1, 2, 3, 4, 5, 6, 7}), two},
        {"a box that holds no number", 0, 2, "x1", "3", eight({0, 1, 3, 2, 4, 5, 6, 7}), two},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Every case counts from the untouched 8 and 2 levels, so scene, director, store and files
        // are all cleared before new files are written. Anything kept from the case before would
        // shift the expected order.
        editorScene = nullptr;
        eng::Director::getInstance()->reset();
        PuzzleStoringManager::resetForTests();
        fs::remove_all(folder / "levels");
        writeCounts({8, 2});
        openList();
        choose(list()->getPackageList(), size_t(k.fromPackage));
        choose(list()->getLevelList(), size_t(k.fromLevel));
        // Typed after both choices, since choosing the level has just filled the boxes with its
        // own package and index.
        typeInto(list()->getPackageIdBox(), k.packageBox);
        typeInto(list()->getLevelIdBox(), k.levelBox);
        press("Move Level", list());
        EXPECT_EQ(names(packageOnDisk(0).get()), k.package0);
        EXPECT_EQ(names(packageOnDisk(1).get()), k.package1);
        // The store's own copy must show the same order as the file, or a later save could bring
        // the old order back.
        EXPECT_EQ(names(store()->loadPackage(0, false)), k.package0);
        // The counts follow from the expected names: the move to the other package turns 8 and 2
        // into 7 and 3.
        EXPECT_EQ(infoOnDisk(), (std::vector<int>{int(k.package0.size()), int(k.package1.size())}));
        for (int p = 0; p < 2; ++p) {
            std::unique_ptr<SPackage> onDisk = packageOnDisk(p);
            // A level carries its index as its id too, so a move has to renumber the levels it
            // shifts, in the source as well as in the target package.
            for (const auto& [index, level] : onDisk->levels) EXPECT_EQ(level->id, index);
        }
        // After a move the chosen package's list is rebuilt with its first
        // level chosen; a refused move leaves the choice.
        const bool moved = k.package0 != eight({0, 1, 2, 3, 4, 5, 6, 7});
        // Whether a move took place is derived from the expected order of package 0. Moving level
        // 2 onto its own place therefore counts as no move, and "Level 2" stays red.
        EXPECT_EQ(red(list()->getLevelList()), (std::vector<std::string>{moved ? "Level 0" : "Level 2"}));
        // Holds for the refused move as well: a package that does not exist leaves everything in
        // place without a message.
        EXPECT_FALSE(notice()->isVisible());
    }
}

TEST_F(LevelList, TheNumberBoxesReadTheirLeadingNumber) {
    struct Case {
        const char* text;
        int value;
    };
    // An optional sign and the digits after it count, up to the first other character; with no
    // digits the value is 0. Leading blanks are not skipped, unlike with atoi, so " 4" gives 0. A
    // number too large for an int stops at INT32_MAX.
    const Case cases[] = {{"5", 5},     {"-3", -3}, {"+7", 7},
                          {"12ab", 12}, {"ab", 0},  {"", 0},
                          {"-", 0},     {" 4", 0},  {"99999999999", INT32_MAX}};
    for (const Case& k : cases) EXPECT_EQ(LayerSelectLevel::leadingNumber(k.text), k.value) << k.text;
}

TEST_F(LevelList, AGiftBoxFlipsTheFlagAndSavesWithoutChangingTheChoice) {
    writeCounts({3});
    openList();
    choose(list()->getPackageList(), 0);
    choose(list()->getLevelList(), 2);
    // Takes the box of level 1 while level 2 is chosen, so a tap that also selected the item would
    // show up in the checks below.
    auto* box = dynamic_cast<eng::ui::CheckBox*>(
        list()->getLevelList()->getItems()[1]->getChildByTag(LayerSelectLevel::kCheckBoxTag));
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isSelected());
    tap(centreOf(box));
    frames(1);
    EXPECT_TRUE(box->isSelected());
    EXPECT_TRUE(packageOnDisk(0)->levels.at(1)->isRewardGift);
    EXPECT_TRUE(store()->getIsRewardGift(0, 1));
    EXPECT_EQ(red(list()->getLevelList()), (std::vector<std::string>{"Level 2"}));
    EXPECT_EQ(list()->getSelectedLevelId(), 2);
    // The second tap checks that the box toggles and that clearing the flag is saved too, not just
    // setting it.
    tap(centreOf(box));
    frames(1);
    EXPECT_FALSE(box->isSelected());
    EXPECT_FALSE(packageOnDisk(0)->levels.at(1)->isRewardGift);
}

TEST_F(LevelList, LoadHidesTheListAndTheEditorShowsTheLevel) {
    writeCounts({2, 3});
    openList();
    choose(list()->getPackageList(), 1);
    choose(list()->getLevelList(), 2);
    press("LOAD", list());
    frames(40);
    EXPECT_FALSE(list()->isVisible());
    EXPECT_EQ(coordinator()->getCurrentEditPackageId(), 1);
    EXPECT_EQ(coordinator()->getCurrentEditLevelId(), 2);
    EXPECT_EQ(table()->getBlocks().size(), 3u);  // level 2 holds 1 + 2 % 3 pieces
    // Only "LOAD" closes it: a tap on the backdrop does nothing.
    press("SELECT LEVEL");
    frames(40);
    tap(eng::Vec2(kW / 2, 20));
    frames(40);
    EXPECT_TRUE(list()->isVisible());
}

TEST_F(LevelList, ItemsAndChoicesSurviveASaveThatReplacesTheirRecords) {
    writeCounts({4});
    openList();
    choose(list()->getPackageList(), 0);
    choose(list()->getLevelList(), 2);
    press("LOAD", list());
    frames(40);
    // The editor saves level 2: the store replaces its record.
    SLevel* before = store()->loadLevel(0, 2);
    press("EDIT BOARD");
    press("EDIT BOARD MATRIX");
    // Works on the cell at row 14, column 0, which holds 0 afterwards. That cell marks the saved
    // record in the rest of the test.
    stroke({{14, 0}});
    press("CONFIRM");
    // Compares addresses only. The old pointer must not be read here, as its record has been
    // replaced.
    EXPECT_NE(store()->loadLevel(0, 2), before);
    press("BACK");
    press("SELECT LEVEL");
    frames(40);
    // The same level is chosen again, looked up afresh.
    EXPECT_EQ(list()->getSelectedLevelId(), 2);
    // Same address, not just equal content: the choice has to resolve to the store's current
    // record.
    EXPECT_EQ(list()->getSelectedLevel(), store()->loadLevel(0, 2));
    EXPECT_EQ(list()->getSelectedLevel()->boardMatrix[14][0], 0);
    // The gift box of its item, built before the save, marks the saved record.
    auto* saved = dynamic_cast<eng::ui::CheckBox*>(
        list()->getLevelList()->getItems()[2]->getChildByTag(LayerSelectLevel::kCheckBoxTag));
    ASSERT_NE(saved, nullptr);
    tap(centreOf(saved));
    frames(1);
    EXPECT_TRUE(packageOnDisk(0)->levels.at(2)->isRewardGift);
    // Had the box written through the record from before the save, the file would have lost the
    // edited cell.
    EXPECT_EQ(packageOnDisk(0)->levels.at(2)->boardMatrix[14][0], 0);
    // Moving it uses the saved record, name and all.
    typeInto(list()->getLevelIdBox(), "0");
    // The package box still holds "0" from the choice, so level 2 goes to the front of its own
    // package and levels 0 and 1 move up by one.
    press("Move Level", list());
    std::unique_ptr<SPackage> onDisk = packageOnDisk(0);
    EXPECT_EQ(names(onDisk.get()), (std::vector<std::string>{"p0 l2", "p0 l0", "p0 l1", "p0 l3"}));
    EXPECT_EQ(onDisk->levels.at(0)->boardMatrix[14][0], 0);
    // The gift box of an item stands for its level, whatever happened before.
    auto* box = dynamic_cast<eng::ui::CheckBox*>(
        list()->getLevelList()->getItems()[3]->getChildByTag(LayerSelectLevel::kCheckBoxTag));
    // Moving level 2 to the front leaves index 3 alone, so this item must still mark "p0 l3".
    tap(centreOf(box));
    frames(1);
    EXPECT_TRUE(packageOnDisk(0)->levels.at(3)->isRewardGift);
    EXPECT_EQ(packageOnDisk(0)->levels.at(3)->name, "p0 l3");
}

TEST_F(LevelList, AFolderTypedWithoutItsSeparatorIsReadAndWrittenInPlace) {
    writeCounts({2});
    std::string other = (folder / "other").string();  // no trailing separator
    writePackages(
        [] {
            // Filled by push_back, because an initializer list would have to copy the unique_ptrs.
            // Three packages here against one in the first folder make it plain which folder was
            // read.
            std::vector<std::vector<std::unique_ptr<SLevel>>> p(3);
            for (int i = 0; i < 3; ++i) p[size_t(i)].push_back(rowLevel(0, 1, "other " + std::to_string(i)));
            return p;
        }(),
        other + "/");
    openList();
    typeInto(list()->getPathBox(), other);
    tap(centreOf(list()->getLoadPathButton()));
    EXPECT_EQ(store()->getEditorPath(), other + "/");
    EXPECT_EQ(titles(list()->getPackageList()),
              (std::vector<std::string>{"Package 0", "Package 1", "Package 2"}));
    EXPECT_EQ(list()->getSelectedPackageId(), -1);
    choose(list()->getPackageList(), 2);
    EXPECT_EQ(list()->getSelectedLevel()->name, "other 2");
    press("ADD NEW LEVEL", list());
    // Written beside what was read, not into "otherlvs" and not into the first folder.
    EXPECT_EQ(PuzzleStoringManager::valueMapToPackage(eng::FileUtils::getInstance()->getValueMapFromFile(
                                                          other + "/lvs/tarvolin.puzzle.pac2.plist"))
                  ->levels.size(),
              2u);
    EXPECT_FALSE(fs::exists(other + "lvs"));
    // The first folder still lists its single package of 2 levels, so the added level was not
    // written there.
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{2}));

    // A folder that does not exist yet gets its "lvs" folder and starts
    // empty: the packages of the folder before it are neither listed nor
    // counted into its info file.
    std::string fresh = (folder / "fresh").string();
    typeInto(list()->getPathBox(), fresh);
    tap(centreOf(list()->getLoadPathButton()));
    // Switching alone already writes the info file, before any package is added.
    EXPECT_TRUE(fs::exists(fresh + "/lvs/tarvolin.puzzle.info.plist"));
    EXPECT_TRUE(list()->getPackageList()->getItems().empty());
    EXPECT_EQ(store()->getTotalPackages(), 0);
    press("ADD NEW PACKAGE", list());
    EXPECT_EQ(titles(list()->getPackageList()), (std::vector<std::string>{"Package 0"}));
    // A single entry of 0 stands for one package without levels. Packages carried over from the
    // previous folder would add further entries.
    EXPECT_EQ(
        eng::FileUtils::getInstance()->getValueVectorFromFile(fresh + "/lvs/tarvolin.puzzle.info.plist"),
        eng::ValueVector{eng::Value(0)});
    EXPECT_TRUE(fs::exists(fresh + "/lvs/tarvolin.puzzle.pac0.plist"));
    EXPECT_FALSE(notice()->isVisible());

    // A folder that cannot be written is not switched to.
    fs::path blocked = folder / "blocked";
    // With a plain file at this path no folder can be created below it. The temporary stream
    // closes at the end of the statement, so the file is in place before the button is tapped.
    std::ofstream(blocked.string()) << "a file, not a folder";
    typeInto(list()->getPathBox(), blocked.string());
    tap(centreOf(list()->getLoadPathButton()));
    EXPECT_TRUE(notice()->isVisible());
    EXPECT_EQ(notice()->getString(), "COULD NOT WRITE THE LEVEL FILES IN " + blocked.string());
    // After the refusal both the path and the list still belong to the folder used before.
    EXPECT_EQ(store()->getEditorPath(), fresh + "/");
    EXPECT_EQ(titles(list()->getPackageList()), (std::vector<std::string>{"Package 0"}));
}

TEST_F(LevelList, AFailedWriteIsShownInRedAndLogged) {
    writeCounts({3});
    openList();
    choose(list()->getPackageList(), 0);
    // A folder where the info file should be makes its replacement fail.
    fs::remove(infoFile());
    fs::create_directories(infoFile() / "blocker");
    std::vector<std::string> lines;
    eng::setLogSink(
        [&](eng::LogPriority, const std::string&, const std::string& text) { lines.push_back(text); });
    for (const char* button : {"ADD NEW LEVEL", "REMOVE LEVEL"})
        expectRedNotice(button, "COULD NOT WRITE THE LEVEL FILES");
    eng::setLogSink(nullptr);
    bool logged = false;
    for (const auto& l : lines) logged |= l.rfind("cpp ##### PuzzleStoringManager cannot write", 0) == 0;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(fs::is_directory(infoFile() / "blocker"));
    // The editor's "CONFIRM" on a level of that package is reported the same way.
    choose(list()->getLevelList(), 0);
    press("LOAD", list());
    frames(40);
    press("EDIT BOARD");
    press("EDIT BOARD CELLS");
    press("CONFIRM");
    EXPECT_TRUE(coordinator()->getMessageLabel()->isVisible());
    EXPECT_EQ(coordinator()->getMessageLabel()->getString(),
              "LEVEL NOT SAVED: COULD NOT WRITE THE LEVEL FILES");
    EXPECT_EQ(coordinator()->getMessageLabel()->getTextColor(), eng::Color4B(255, 0, 0, 255));
    // The notice fades after a while.
    seconds(editor_ui::kNoticeSeconds + 0.6);
    EXPECT_FALSE(coordinator()->getMessageLabel()->isVisible());
}

// A package file that does not parse is listed in red, and no button
// writes over it: what the designer made stays on disk byte for byte.
TEST_F(LevelList, ADamagedPackageFileIsListedInRedAndNeverWrittenOver) {
    writeCounts({2, 2});
    const std::string whole = test_support::readFile(pac(1));
    const std::string damaged = whole.substr(0, whole.size() / 2);
    std::ofstream(pac(1), std::ios::binary | std::ios::trunc) << damaged;
    const std::string info = test_support::readFile(infoFile());
    openList();
    EXPECT_EQ(titles(list()->getPackageList()), (std::vector<std::string>{"Package 0", "Package 1 DAMAGED"}));
    EXPECT_EQ(red(list()->getPackageList()), (std::vector<std::string>{"Package 1 DAMAGED"}));
    const std::string refusal = "NOTHING WRITTEN: " + pac(1).string() + " could not be read (";

    choose(list()->getPackageList(), 1);
    EXPECT_EQ(list()->getSelectedPackageId(), 1);
    EXPECT_TRUE(list()->getLevelList()->getItems().empty());
    EXPECT_EQ(notice()->getString().rfind(refusal, 0), 0u) << notice()->getString();
    // Every button that would write it says so in red and writes nothing.
    for (const char* button : {"ADD NEW LEVEL", "REMOVE PACKAGE"}) {
        expectRedNotice(button, refusal);
        EXPECT_EQ(test_support::readFile(pac(1)), damaged);
        EXPECT_EQ(test_support::readFile(infoFile()), info);
    }
    EXPECT_EQ(red(list()->getPackageList()), (std::vector<std::string>{"Package 1 DAMAGED"}));

    // Removing package 0 would write package 1's file under index 0, and a
    // level moved into package 1 would be written into it: both refused.
    choose(list()->getPackageList(), 0);
    expectRedNotice("REMOVE PACKAGE", refusal);
    typeInto(list()->getPackageIdBox(), "1");
    expectRedNotice("Move Level", refusal);
    EXPECT_EQ(names(packageOnDisk(0).get()), (std::vector<std::string>{"p0 l0", "p0 l1"}));
    EXPECT_EQ(test_support::readFile(pac(1)), damaged);
    EXPECT_EQ(test_support::readFile(infoFile()), info);

    // The other packages are worked on as ever; the info file keeps the
    // damaged package in its place with its count.
    typeInto(list()->getPackageIdBox(), "0");
    press("ADD NEW LEVEL", list());
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{3, 2}));
    press("ADD NEW PACKAGE", list());
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(titles(list()->getPackageList()),
              (std::vector<std::string>{"Package 0", "Package 1 DAMAGED", "Package 2"}));
    EXPECT_EQ(test_support::readFile(pac(1)), damaged);

    // Repaired and read again, it is an ordinary package.
    std::ofstream(pac(1), std::ios::binary | std::ios::trunc) << whole;
    typeInto(list()->getPathBox(), levelsBase());
    tap(centreOf(list()->getLoadPathButton()));
    EXPECT_EQ(titles(list()->getPackageList()),
              (std::vector<std::string>{"Package 0", "Package 1", "Package 2"}));
    choose(list()->getPackageList(), 1);
    press("ADD NEW LEVEL", list());
    EXPECT_EQ(names(packageOnDisk(1).get()), (std::vector<std::string>{"p1 l0", "p1 l1", ""}));
}

// An info file that does not parse would make the folder look empty, and a
// new package would be written over package 0: the folder stays read-only
// until the file is repaired or another folder is loaded.
TEST_F(LevelList, ADamagedInfoFileKeepsTheFolderReadOnly) {
    writeCounts({2});
    const std::string package = test_support::readFile(pac(0));
    const std::string damaged = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><integer>2</in";
    std::ofstream(infoFile(), std::ios::binary | std::ios::trunc) << damaged;
    openList();
    const std::string refusal = infoFile().string() + " could not be read (";
    EXPECT_TRUE(list()->getPackageList()->getItems().empty());
    EXPECT_TRUE(notice()->isVisible());
    EXPECT_EQ(notice()->getString().rfind("READ-ONLY FOLDER: " + refusal, 0), 0u) << notice()->getString();
    expectRedNotice("ADD NEW PACKAGE", "NOTHING WRITTEN: " + refusal);
    EXPECT_TRUE(list()->getPackageList()->getItems().empty());
    // The store itself refuses too, whoever asks.
    EXPECT_EQ(store()->addNewPackage(), nullptr);
    EXPECT_EQ(store()->lastChangeRefusal().rfind(refusal, 0), 0u);
    EXPECT_EQ(test_support::readFile(infoFile()), damaged);
    EXPECT_EQ(test_support::readFile(pac(0)), package);
    EXPECT_FALSE(fs::exists(pac(1)));

    // Another folder is worked on as ever...
    const std::string other = (folder / "other").string();
    typeInto(list()->getPathBox(), other);
    tap(centreOf(list()->getLoadPathButton()));
    press("ADD NEW PACKAGE", list());
    EXPECT_EQ(titles(list()->getPackageList()), (std::vector<std::string>{"Package 0"}));
    // ...and the first one, repaired and loaded again, too.
    ASSERT_TRUE(eng::FileUtils::getInstance()->writeValueVectorToFile(eng::ValueVector{eng::Value(2)},
                                                                      infoFile().string()));
    typeInto(list()->getPathBox(), levelsBase());
    tap(centreOf(list()->getLoadPathButton()));
    EXPECT_EQ(titles(list()->getPackageList()), (std::vector<std::string>{"Package 0"}));
    press("ADD NEW PACKAGE", list());
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{2, 0}));
    EXPECT_EQ(test_support::readFile(pac(0)), package);
}

}  // namespace
}  // namespace editor_test
