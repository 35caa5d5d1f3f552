// The puzzle level files and the level store: reading, writing, round trips,
// refusal of mismatched or malformed files, and every editor operation with
// the info file it leaves behind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "services/PuzzleStoringManager.h"

namespace fs = std::filesystem;

namespace {

// Tests PuzzleStoringManager in two parts: the static conversions between packages and value maps,
// then the store with its editor operations on real files. Each test gets a temporary asset root,
// writes numbered package files and an info file listing the level count of each package, and only
// then creates the store, which reads them at creation. Levels carry a marker in one board cell,
// so a test can tell which level moved where after renumbering. Results are checked both in memory
// and on disk, because an operation may change one without the other.
std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// 19 rows of 10 columns, the size that grid texts decode to.
TableMatrix zeros() {
    return TableMatrix(19, std::vector<int16_t>(10, 0));
}

// Builds a level with a 4 by 4 square of ones in rows 6 to 9 and columns 2 to 5, plus one block.
// The id also goes into the name and description, so level 1 is called "level 1".
std::unique_ptr<SLevel> makeLevel(int32_t id, int16_t marker, bool gift = false) {
    auto level = std::make_unique<SLevel>();
    level->id = id;
    level->isRewardGift = gift;
    level->name = "level " + std::to_string(id);
    level->description = "about " + std::to_string(id);
    level->boardMatrix = zeros();
    for (int r = 6; r < 10; ++r)
        for (int c = 2; c < 6; ++c) level->boardMatrix[r][c] = 1;
    // Set after the loop, since the loop also fills this cell. Tests read `boardMatrix[6][2]` to
    // recognise a level whose id has changed.
    level->boardMatrix[6][2] = marker;
    auto block = std::make_unique<SBlock>();
    block->id = 0;
    block->matrix = zeros();
    block->matrix[1][0] = 4;
    block->hintAddtionCoordinateX = 2;
    block->hintAddtionCoordinateY = 5;
    level->blocks.push_back(std::move(block));
    return level;
}

// Each test gets an asset root of its own holding "lvs/".
class LevelStoreTest : public ::testing::Test {
protected:
    // The process id and test name keep the folders of parallel runs apart. The asset root is set
    // before the store is dropped, so the first `getInstance()` in a test reads from this folder.
    void SetUp() override {
        root = fs::temp_directory_path() / ("tarvolin_lvs_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "lvs");
        eng::FileUtils::getInstance()->resetForTests();
        eng::FileUtils::getInstance()->setAssetRoot(root.string());
        PuzzleStoringManager::resetForTests();
    }
    // The singletons are reset here too, so the next test does not inherit a store or an asset
    // root that points to the deleted folder.
    void TearDown() override {
        PuzzleStoringManager::resetForTests();
        eng::FileUtils::getInstance()->resetForTests();
        fs::remove_all(root);
    }

    fs::path lvs(const std::string& name) const { return root / "lvs" / name; }
    // The number in the file name is the package index and must equal the id inside the file; the
    // store refuses a mismatch.
    fs::path pac(int i) const { return lvs("tarvolin.puzzle.pac" + std::to_string(i) + ".plist"); }
    fs::path infoFile() const { return lvs("tarvolin.puzzle.info.plist"); }

    // Writes packages with the given level counts (levels marked by package
    // and index), then opens the store on them.
    PuzzleStoringManager* storeWith(const std::vector<int>& counts) {
        // All files have to exist before the `getInstance()` at the end, because the store reads
        // them only when it is created. A test that changes files afterwards must reset the store.
        auto* files = eng::FileUtils::getInstance();
        eng::ValueVector info;
        for (std::size_t p = 0; p < counts.size(); ++p) {
            SPackage package;
            package.id = static_cast<int32_t>(p);
            package.name = "package " + std::to_string(p);
            // Markers run from 2 to 9 and then repeat: level 0 gets 2, level 7 gets 9, level 8
            // gets 2 again. They are unique only within the first eight levels of a package.
            for (int l = 0; l < counts[p]; ++l)
                package.levels[l] = makeLevel(l, static_cast<int16_t>(2 + (l % 8)));
            EXPECT_TRUE(files->writeValueMapToFile(PuzzleStoringManager::packageToValueMap(package),
                                                   pac(static_cast<int>(p)).string()));
            // The info file is a plain list in which the position is the package index and the
            // value its level count.
            info.emplace_back(counts[p]);
        }
        EXPECT_TRUE(files->writeValueVectorToFile(info, infoFile().string()));
        return PuzzleStoringManager::getInstance();
    }

    // Reads the file rather than asking the store, so it shows what was really written.
    std::vector<int> infoOnDisk() const {
        std::vector<int> out;
        for (const auto& v : eng::FileUtils::getInstance()->getValueVectorFromFile(infoFile().string()))
            out.push_back(v.asInt());
        return out;
    }

    // Returns the ids in map order and checks on the way that each level sits under its own id,
    // which every renumbering has to restore.
    std::vector<int32_t> levelIds(SPackage* p) const {
        std::vector<int32_t> ids;
        for (const auto& [index, level] : p->levels) {
            EXPECT_EQ(index, level->id);
            ids.push_back(level->id);
        }
        return ids;
    }

    fs::path root;
};

}  // namespace

// ---- files ----

TEST_F(LevelStoreTest, APackageRoundTripsThroughItsFile) {
    SPackage package;
    package.id = 0;
    package.name = "Warm <Up> & more";
    package.description = "first";
    package.levels[0] = makeLevel(0, 5, true);
    package.levels[1] = makeLevel(1, 9);
    // The last cell of the grid lands in the last nibbles of the twelfth word.
    package.levels[1]->boardMatrix[18][9] = 7;
    package.levels[1]->blocks[0]->hintAddtionCoordinateX = 3;
    package.levels[1]->blocks[0]->hintAddtionCoordinateY = 7;
    package.levels[1]->blocks.push_back(std::make_unique<SBlock>());
    package.levels[1]->blocks[1]->id = 1;
    package.levels[1]->blocks[1]->matrix = zeros();
    package.levels[1]->blocks[1]->hintAddtionCoordinateX = -2.5f;

    auto* files = eng::FileUtils::getInstance();
    ASSERT_TRUE(
        files->writeValueMapToFile(PuzzleStoringManager::packageToValueMap(package), pac(0).string()));
    // The raw text is searched because the round trip alone would not show the number format:
    // whole hint offsets are written as 3 and 7, without a fraction.
    std::string text = readText(pac(0));
    EXPECT_NE(text.find("<real>3</real>"), std::string::npos);
    EXPECT_NE(text.find("<real>7</real>"), std::string::npos);

    auto back = PuzzleStoringManager::valueMapToPackage(files->getValueMapFromFile(pac(0).string()));
    EXPECT_EQ(back->id, 0);
    EXPECT_EQ(back->name, package.name);
    EXPECT_EQ(back->description, "first");
    // An ASSERT, since the loop below dereferences levels 0 and 1 and must not run if either is
    // missing.
    ASSERT_EQ(back->levels.size(), 2u);
    for (int l = 0; l < 2; ++l) {
        const SLevel& a = *package.levels[l];
        const SLevel& b = *back->levels[l];
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.isRewardGift, a.isRewardGift);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.description, a.description);
        EXPECT_EQ(b.boardMatrix, a.boardMatrix);
        // Again an ASSERT: the inner loop indexes both block lists by the length of the first.
        ASSERT_EQ(b.blocks.size(), a.blocks.size());
        for (std::size_t i = 0; i < a.blocks.size(); ++i) {
            EXPECT_EQ(b.blocks[i]->id, a.blocks[i]->id);
            EXPECT_EQ(b.blocks[i]->matrix, a.blocks[i]->matrix);
            EXPECT_FLOAT_EQ(b.blocks[i]->hintAddtionCoordinateX, a.blocks[i]->hintAddtionCoordinateX);
            EXPECT_FLOAT_EQ(b.blocks[i]->hintAddtionCoordinateY, a.blocks[i]->hintAddtionCoordinateY);
        }
    }
    // Row 18, column 9 is cell 18 * 10 + 9 = 189, the last of 190, so a grid text that ends too
    // early would lose it.
    EXPECT_EQ(back->levels[1]->boardMatrix[18][9], 7);
}

TEST_F(LevelStoreTest, APackageWithoutLevelsIsWrittenWithAnEmptyArray) {
    SPackage package;
    package.id = 4;
    eng::ValueMap map = PuzzleStoringManager::packageToValueMap(package);
    // The key must be present even with nothing to list, so an empty package differs from a map
    // without levels.
    ASSERT_EQ(map.count("levels"), 1u);
    EXPECT_EQ(map["levels"].getType(), eng::Value::Type::VECTOR);
    EXPECT_TRUE(map["levels"].asValueVector().empty());
    EXPECT_TRUE(PuzzleStoringManager::valueMapToPackage(map)->levels.empty());
}

TEST_F(LevelStoreTest, ALaterLevelWithTheSameIdReplacesTheEarlierOne) {
    eng::ValueVector levels;
    for (int id : {0, 1, 1}) {
        eng::ValueMap l;
        l["id"] = id;
        // The name uses the list size before the append, giving n0, n1 and n2. Both n1 and n2
        // carry id 1.
        l["name"] = "n" + std::to_string(levels.size());
        levels.emplace_back(std::move(l));
    }
    eng::ValueMap map;
    map["levels"] = std::move(levels);
    auto package = PuzzleStoringManager::valueMapToPackage(map);
    ASSERT_EQ(package->levels.size(), 2u);
    // n2 comes later in the list, so it wins, and the package ends up with two levels instead of
    // three.
    EXPECT_EQ(package->levels[1]->name, "n2");
}

TEST_F(LevelStoreTest, GridTextsDecodeToFullGridsWhateverTheirLength) {
    eng::ValueMap block;
    // A word of 1 fills a single cell with 1. The two extra words are 15, so reading them would
    // put other values into the grid and fail the checks below.
    block["matrix"] = "1,1,1,1,1,1,1,1,1,1,1,1,15,15";  // fourteen words
    eng::ValueMap level;
    // An empty text must still give the full grid of zeros, as other code may index any row and
    // column.
    level["boardMatrix"] = "";
    level["blocks"] = eng::ValueVector{eng::Value(block)};
    eng::ValueMap map;
    map["levels"] = eng::ValueVector{eng::Value(level)};
    auto package = PuzzleStoringManager::valueMapToPackage(map);
    // The level map has no id, so the level is found under the default 0.
    const SLevel& l = *package->levels.at(0);
    EXPECT_EQ(l.boardMatrix, zeros());
    const TableMatrix& m = l.blocks.at(0)->matrix;
    ASSERT_EQ(m.size(), 19u);
    int ones = 0;
    for (const auto& row : m)
        for (int16_t v : row) {
            EXPECT_TRUE(v == 0 || v == 1);
            ones += v;
        }
    EXPECT_EQ(ones, 12);  // one cell per word, only the first twelve words
}

TEST_F(LevelStoreTest, MalformedEntriesReadAsNothingAndMissingValuesAsDefaults) {
    eng::ValueMap goodLevel;
    goodLevel["id"] = 2;
    // Neither a number nor a text is a block, so both are dropped and the level itself survives
    // without blocks.
    goodLevel["blocks"] = eng::ValueVector{eng::Value(7), eng::Value("x")};
    eng::ValueMap map;
    map["id"] = "3";
    // Only the middle entry is a map. The number and the nested list are skipped without using up
    // a level index.
    map["levels"] = eng::ValueVector{eng::Value(5), eng::Value(goodLevel), eng::Value(eng::ValueVector{})};
    auto package = PuzzleStoringManager::valueMapToPackage(map);
    EXPECT_EQ(package->id, 3);  // a text holding a number reads as that number
    ASSERT_EQ(package->levels.size(), 1u);
    EXPECT_TRUE(package->levels.at(2)->blocks.empty());
    EXPECT_FALSE(package->levels.at(2)->isRewardGift);
    EXPECT_TRUE(PuzzleStoringManager::valueMapToPackage(eng::ValueMap{})->levels.empty());
}

// ---- the store ----

TEST_F(LevelStoreTest, TheStoreReadsEveryPackageAtCreation) {
    auto* store = storeWith({10, 12, 8});
    EXPECT_EQ(store->getTotalPackages(), 3);
    // Twelve is the count of package 1; the indices on either side of the valid range, -1 and 3,
    // answer 0 instead of failing.
    EXPECT_EQ(store->getTotalLevelsOfPackage(1), 12);
    EXPECT_EQ(store->getTotalLevelsOfPackage(-1), 0);
    EXPECT_EQ(store->getTotalLevelsOfPackage(3), 0);
    ASSERT_NE(store->loadLevel(2, 7), nullptr);
    EXPECT_EQ(store->loadLevel(2, 7)->id, 7);
    // Package 2 has eight levels, so 7 is the last index and 8 already gives null.
    EXPECT_EQ(store->loadLevel(2, 8), nullptr);
    EXPECT_EQ(store->loadPackage(2, false)->levels.size(), 8u);
    EXPECT_EQ(store->loadLevel(5, 0), nullptr);
    EXPECT_EQ(store->loadLevel(-1, 0), nullptr);
    EXPECT_EQ(store->getNumberStarToUnlock(0), 0);
    EXPECT_EQ(store->getNumberStarToUnlock(1), 10);
    // The stars needed are the level counts of all earlier packages added up: 10 + 12 = 22 for
    // package 2, and 0 for the first one or a negative index.
    EXPECT_EQ(store->getNumberStarToUnlock(2), 22);
    EXPECT_EQ(store->getNumberStarToUnlock(-3), 0);
}

TEST_F(LevelStoreTest, NoInfoFileMeansNoPackages) {
    auto* store = PuzzleStoringManager::getInstance();
    // A missing info file is an ordinary empty store: lookups answer null or false, so callers
    // have to check the pointers.
    EXPECT_EQ(store->getTotalPackages(), 0);
    EXPECT_EQ(store->loadPackage(0, false), nullptr);
    EXPECT_EQ(store->loadLevel(0, 0), nullptr);
    EXPECT_FALSE(store->getIsRewardGift(0, 0));
}

TEST_F(LevelStoreTest, APackageFileWhoseIdDoesNotMatchItsNameIsRefused) {
    storeWith({3, 3});
    // Package file 1 claims to be package 0.
    fs::copy_file(pac(0), pac(1), fs::copy_options::overwrite_existing);
    // `storeWith` has already created a store from the good files, so it must be dropped for the
    // swapped file to be read.
    PuzzleStoringManager::resetForTests();
    std::vector<std::string> lines;
    // Installed before `getInstance()` because the refusal is logged while the store is being
    // created.
    eng::setLogSink(
        [&](eng::LogPriority, const std::string&, const std::string& text) { lines.push_back(text); });
    auto* store = PuzzleStoringManager::getInstance();
    // The sink holds a reference to the local `lines`, so it has to be removed before the test
    // returns.
    eng::setLogSink(nullptr);
    EXPECT_NE(store->loadPackage(0, false), nullptr);
    EXPECT_EQ(store->loadPackage(1, false), nullptr);
    EXPECT_EQ(store->loadLevel(1, 0), nullptr);
    EXPECT_EQ(store->getTotalPackages(), 2);  // the info file still counts it
    bool logged = false;
    for (const auto& l : lines)
        logged |= l.rfind("cpp ##### PuzzleStoringManager loadPackage refused", 0) == 0;
    EXPECT_TRUE(logged);
}

// A package file that exists but cannot be read is never written over,
// whatever asks; the other packages are changed as ever, and the info file
// keeps the damaged package in its place.
TEST_F(LevelStoreTest, APackageFileThatCannotBeReadIsNeverWrittenOver) {
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"not XML", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>id</key><integer>1"},
        {"an array at the root", "<plist version=\"1.0\"><array><integer>1</integer></array></plist>"},
        {"the id of another package", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleStoringManager::resetForTests();
        storeWith({2, 3, 1});
        if (c.text.empty())
            fs::copy_file(pac(0), pac(1), fs::copy_options::overwrite_existing);
        else
            std::ofstream(pac(1), std::ios::binary | std::ios::trunc) << c.text;
        const std::string damaged = readText(pac(1));
        PuzzleStoringManager::resetForTests();
        auto* store = PuzzleStoringManager::getInstance();
        EXPECT_TRUE(store->isPackageDamaged(1));
        EXPECT_FALSE(store->isPackageDamaged(0));
        EXPECT_EQ(store->writeRefusal(0), "");
        EXPECT_EQ(store->writeRefusal(1).rfind(pac(1).string() + " could not be read (", 0), 0u)
            << store->writeRefusal(1);
        // Removing package 0 would write package 1's file under index 0.
        EXPECT_EQ(store->writeRefusal(0, true), store->writeRefusal(1));
        store->removePackage(0);
        EXPECT_FALSE(store->lastChangeWritten());
        EXPECT_EQ(store->lastChangeRefusal(), store->writeRefusal(1));
        store->removePackage(1);
        EXPECT_FALSE(store->lastChangeWritten());
        EXPECT_EQ(readText(pac(1)), damaged);
        EXPECT_EQ(infoOnDisk(), (std::vector<int>{2, 3, 1}));
        // Package 2 is after it: removing that one moves nothing over it.
        store->insertLevel(0, 9, makeLevel(0, 5), true);
        EXPECT_TRUE(store->lastChangeWritten());
        EXPECT_EQ(infoOnDisk(), (std::vector<int>{3, 3, 1}));
        store->removePackage(2);
        EXPECT_TRUE(store->lastChangeWritten());
        EXPECT_EQ(infoOnDisk(), (std::vector<int>{3, 3}));
        EXPECT_EQ(readText(pac(1)), damaged);
    }
}

TEST_F(LevelStoreTest, AnInfoFileThatCannotBeReadMakesTheFolderReadOnly) {
    storeWith({2});
    std::ofstream(infoFile(), std::ios::binary | std::ios::trunc) << "<plist><array><integer>2";
    const std::string package = readText(pac(0));
    PuzzleStoringManager::resetForTests();
    auto* store = PuzzleStoringManager::getInstance();
    EXPECT_TRUE(store->isInfoDamaged());
    EXPECT_EQ(store->getTotalPackages(), 0);
    EXPECT_EQ(store->addNewPackage(), nullptr);
    EXPECT_EQ(store->lastChangeRefusal().rfind(infoFile().string() + " could not be read (", 0), 0u);
    EXPECT_EQ(readText(pac(0)), package);
    EXPECT_EQ(readText(infoFile()), "<plist><array><integer>2");
}

TEST_F(LevelStoreTest, APackageWhoseFileWasDeletedIsNotAnsweredThoughStillHeld) {
    auto* store = storeWith({3, 3});
    fs::remove(pac(1));
    // `loadPackage` looks for the file even when the package is in memory, and a missing file
    // turns the answer into null.
    EXPECT_EQ(store->loadPackage(1, false), nullptr);
    EXPECT_FALSE(store->getIsRewardGift(1, 0));
    // `loadAllPackages` does not make that check and still lists package 1, so the two calls can
    // disagree.
    EXPECT_EQ(store->loadAllPackages(false).count(1), 1u);
}

TEST_F(LevelStoreTest, GiftFlagsComeFromTheLevels) {
    auto* store = storeWith({3});
    store->setIsRewardGiftLevel(0, 1, true);
    EXPECT_TRUE(store->lastChangeWritten());
    EXPECT_TRUE(store->getIsRewardGift(0, 1));
    EXPECT_FALSE(store->getIsRewardGift(0, 0));
    // Level 9 does not exist; the question is answered with false and must not create it.
    EXPECT_FALSE(store->getIsRewardGift(0, 9));
    // The new store has only the files to read from, which proves that the flag was written and
    // not just set in memory.
    PuzzleStoringManager::resetForTests();
    EXPECT_TRUE(PuzzleStoringManager::getInstance()->getIsRewardGift(0, 1));
}

TEST_F(LevelStoreTest, StarsToUnlockKeepTheLevelCountsOfTheirFirstUse) {
    auto* store = storeWith({2, 2});
    // This first call fixes the counts used for unlocking; it has to come before the level is
    // added.
    EXPECT_EQ(store->getNumberStarToUnlock(1), 2);
    store->saveOrAddLevel(0, 2, zeros(), {});
    EXPECT_EQ(store->getTotalLevelsOfPackage(0), 3);
    // With current counts this would be 3. The sum stays at 2 although `getTotalLevelsOfPackage`
    // already reports the added level.
    EXPECT_EQ(store->getNumberStarToUnlock(1), 2);
}

// ---- editor operations ----

TEST_F(LevelStoreTest, RemovingAPackageMovesTheLaterOnesDownAndLeavesTheOldLastFile) {
    auto* store = storeWith({10, 12, 8});
    // Packages 1 and 2 become 0 and 1, so counts of 10, 12 and 8 turn into 12 and 8.
    store->removePackage(0);
    EXPECT_TRUE(store->lastChangeWritten());
    EXPECT_EQ(store->getTotalPackages(), 2);
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{12, 8}));
    // The old last file stays behind, but the info file now counts two packages, so it no longer
    // belongs to the store.
    EXPECT_TRUE(fs::exists(pac(2)));
    auto* files = eng::FileUtils::getInstance();
    // The id inside each moved file has to be rewritten along with its name, or the next start
    // would refuse the package as a mismatch.
    EXPECT_EQ(files->getValueMapFromFile(pac(0).string())["id"].asInt(), 0);
    EXPECT_EQ(files->getValueMapFromFile(pac(0).string())["levels"].asValueVector().size(), 12u);
    EXPECT_EQ(files->getValueMapFromFile(pac(1).string())["id"].asInt(), 1);
    EXPECT_EQ(files->getValueMapFromFile(pac(1).string())["levels"].asValueVector().size(), 8u);
    EXPECT_EQ(store->loadPackage(1, false)->id, 1);
    // Out-of-range indices change nothing.
    store->removePackage(2);
    store->removePackage(-1);
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{12, 8}));
}

TEST_F(LevelStoreTest, AddingAPackageAppendsAnEmptyOne) {
    auto* store = storeWith({10, 12, 8});
    SPackage* added = store->addNewPackage();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->id, 3);
    EXPECT_TRUE(added->levels.empty());
    // The new package is listed with a count of 0; without that entry a later start would not know
    // about it.
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{10, 12, 8, 0}));
    EXPECT_TRUE(fs::exists(pac(3)));
    SPackage* reread = store->loadPackage(3, true);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->id, 3);
    EXPECT_TRUE(reread->levels.empty());
    EXPECT_EQ(store->getTotalLevelsOfPackage(3), 0);
}

TEST_F(LevelStoreTest, InsertingALevelRenumbersTheLaterOnes) {
    auto* store = storeWith({3, 5});
    // The id 42 is discarded: the position decides, and the level becomes 1. Markers 2, 3, 4 turn
    // into 2, 9, 3, 4.
    store->insertLevel(0, 1, makeLevel(42, 9), true);
    SPackage* p = store->loadPackage(0, false);
    EXPECT_EQ(levelIds(p), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(p->levels[1]->boardMatrix[6][2], 9);
    EXPECT_EQ(p->levels[2]->boardMatrix[6][2], 3);  // formerly level 1
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{4, 5}));
    EXPECT_EQ(PuzzleStoringManager::valueMapToPackage(
                  eng::FileUtils::getInstance()->getValueMapFromFile(pac(0).string()))
                  ->levels.size(),
              4u);

    // A position past the end appends; without saving the package file keeps its old content.
    store->insertLevel(1, 99, makeLevel(0, 8), false);
    // Position 99 in a package of five levels becomes index 5, so the ids stay without gaps.
    EXPECT_EQ(levelIds(store->loadPackage(1, false)), (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    // The info file is written even when saving is off. It says 6 while the package file still
    // holds 5, until that package is written.
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{4, 6}));
    EXPECT_EQ(
        eng::FileUtils::getInstance()->getValueMapFromFile(pac(1).string())["levels"].asValueVector().size(),
        5u);

    // A null level and an unknown package are both ignored, and the counts on disk stay as they
    // were.
    store->insertLevel(0, 0, nullptr, true);
    store->insertLevel(7, 0, makeLevel(0, 2), true);
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{4, 6}));
}

TEST_F(LevelStoreTest, RemovingALevelMovesTheLaterOnesDown) {
    auto* store = storeWith({3});
    // Markers 2, 3, 4 become 3 and 4, and the remaining levels are renumbered from 0.
    store->removeLevel(0, 0);
    SPackage* p = store->loadPackage(0, false);
    EXPECT_EQ(levelIds(p), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(p->levels[0]->boardMatrix[6][2], 3);  // formerly level 1
    EXPECT_EQ(p->levels[1]->boardMatrix[6][2], 4);  // formerly level 2
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{2}));
    // Neither level 5 nor package 3 exists, so both calls have to leave the info file alone.
    store->removeLevel(0, 5);
    store->removeLevel(3, 0);
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{2}));
}

TEST_F(LevelStoreTest, SavingOverALevelKeepsItsGiftAndEmptiesItsTexts) {
    auto* store = storeWith({3});
    // The flag is set first, because saving takes no gift argument and has to carry it over from
    // the level it replaces.
    store->setIsRewardGiftLevel(0, 1, true);
    TableMatrix board = zeros();
    board[7][3] = 1;
    std::vector<std::unique_ptr<SBlock>> pieces;
    pieces.push_back(std::make_unique<SBlock>());
    pieces.back()->matrix = zeros();
    SLevel* saved = store->saveOrAddLevel(0, 1, board, std::move(pieces));
    ASSERT_NE(saved, nullptr);
    // The returned pointer is the store's own level and not a copy, so the store keeps ownership.
    EXPECT_EQ(saved, store->loadLevel(0, 1));
    EXPECT_TRUE(saved->isRewardGift);
    // Called without texts, saving clears the old name and description. A caller who wants to keep
    // them has to pass them in.
    EXPECT_EQ(saved->name, "");
    EXPECT_EQ(saved->description, "");
    EXPECT_EQ(saved->boardMatrix, board);
    EXPECT_EQ(saved->blocks.size(), 1u);
    // A new level is not a gift, and the package grows.
    SLevel* added = store->saveOrAddLevel(0, 3, board, {});
    ASSERT_NE(added, nullptr);
    EXPECT_FALSE(added->isRewardGift);
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{4}));
    // An unknown package gives null; saving a level does not create the package for it.
    EXPECT_EQ(store->saveOrAddLevel(9, 0, board, {}), nullptr);
    PuzzleStoringManager::resetForTests();
    SLevel* reread = PuzzleStoringManager::getInstance()->loadLevel(0, 1);
    ASSERT_NE(reread, nullptr);
    EXPECT_TRUE(reread->isRewardGift);
    EXPECT_EQ(reread->boardMatrix, board);
}

TEST_F(LevelStoreTest, LookingUpAMissingLevelChangesNothing) {
    auto* store = storeWith({3});
    EXPECT_EQ(store->loadLevel(0, 3), nullptr);
    EXPECT_EQ(store->loadLevel(0, -1), nullptr);
    // The levels sit in a map, where access by `[]` would insert an empty entry. A failed lookup
    // must not make the package grow that way.
    EXPECT_EQ(store->loadPackage(0, false)->levels.size(), 3u);
}

TEST_F(LevelStoreTest, TheEditorPathPointsReadsAndWritesElsewhere) {
    auto* store = storeWith({3, 3});
    fs::path other = root / "work";
    fs::create_directories(other / "lvs");
    {
        SPackage p;
        p.id = 0;
        p.levels[0] = makeLevel(0, 6);
        eng::FileUtils::getInstance()->writeValueMapToFile(
            PuzzleStoringManager::packageToValueMap(p), (other / "lvs/tarvolin.puzzle.pac0.plist").string());
        eng::FileUtils::getInstance()->writeValueVectorToFile(
            eng::ValueVector{eng::Value(1)}, (other / "lvs/tarvolin.puzzle.info.plist").string());
    }
    // Without the trailing separator, as an editor user may type it.
    store->setEditorPath(other.string());
    EXPECT_EQ(store->getInfoFileName(), (other / "lvs/tarvolin.puzzle.info.plist").string());
    // The switch reads the new folder at once: one package with one level replaces the two shipped
    // ones.
    EXPECT_EQ(store->getTotalPackages(), 1);
    EXPECT_EQ(store->loadPackage(0, false)->levels.size(), 1u);
    // Appended after the single package of the new folder, so it gets index 1 and its file goes
    // under the editor path.
    store->addNewPackage();
    EXPECT_TRUE(fs::exists(other / "lvs/tarvolin.puzzle.pac1.plist"));
    // The shipped files are untouched.
    EXPECT_EQ(infoOnDisk(), (std::vector<int>{3, 3}));

    // A folder without level files keeps what the store held before.
    fs::create_directories(root / "empty");
    store->setEditorPath((root / "empty").string());
    // These are the two packages held for the previous folder, the one found there and the one
    // added. The switch finds nothing to replace them with.
    EXPECT_EQ(store->getTotalPackages(), 2);
    EXPECT_EQ(store->loadAllPackages(false).size(), 2u);
    EXPECT_EQ(store->loadPackage(0, false), nullptr);  // its file is not under this folder

    // A fresh folder gets its "lvs" folder on the first write.
    fs::path fresh = root / "fresh";
    // This time the path ends in a separator, and both forms must lead to the same file names.
    store->setEditorPath(fresh.string() + "/");
    store->addNewPackage();
    EXPECT_TRUE(store->lastChangeWritten());
    EXPECT_TRUE(fs::exists(fresh / "lvs/tarvolin.puzzle.info.plist"));
}

TEST_F(LevelStoreTest, AFolderWithFewerPackagesHoldsOnlyItsOwnAfterTheSwitch) {
    auto* store = storeWith({3, 3, 3});
    fs::path other = root / "two";
    fs::create_directories(other / "lvs");
    for (int p = 0; p < 2; ++p) {
        SPackage package;
        package.id = p;
        package.levels[0] = makeLevel(0, 7);
        eng::FileUtils::getInstance()->writeValueMapToFile(
            PuzzleStoringManager::packageToValueMap(package),
            (other / ("lvs/tarvolin.puzzle.pac" + std::to_string(p) + ".plist")).string());
    }
    // The info file lists two packages of one level each, one package fewer than the store holds
    // at this point.
    eng::FileUtils::getInstance()->writeValueVectorToFile(eng::ValueVector{eng::Value(1), eng::Value(1)},
                                                          (other / "lvs/tarvolin.puzzle.info.plist").string());
    store->setEditorPath(other.string());
    // Package 2 of the first folder is gone: it is neither listed nor
    // counted into the new folder's info file by the next write.
    EXPECT_EQ(store->loadAllPackages(false).size(), 2u);
    store->saveOrAddLevel(0, 1, zeros(), {});
    std::vector<int> counts;
    for (const auto& v : eng::FileUtils::getInstance()->getValueVectorFromFile(
             (other / "lvs/tarvolin.puzzle.info.plist").string()))
        counts.push_back(v.asInt());
    // Package 0 grew from one level to two and package 1 kept its one. A leftover package 2 would
    // show up here as a third entry.
    EXPECT_EQ(counts, (std::vector<int>{2, 1}));
    EXPECT_FALSE(fs::exists(other / "lvs/tarvolin.puzzle.pac2.plist"));
}

TEST_F(LevelStoreTest, SavingALevelWithItsTextsKeepsThemInOneWrite) {
    auto* store = storeWith({2});
    // `old` points to a level owned by the store. The save below replaces that level, so the
    // pointer must not be used afterwards.
    SLevel* old = store->loadLevel(0, 1);
    ASSERT_NE(old, nullptr);
    // The texts and the board may be the replaced level's own.
    SLevel* saved = store->saveOrAddLevel(0, 1, old->boardMatrix, {}, old->name, old->description);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->name, "level 1");
    EXPECT_EQ(saved->description, "about 1");
    // The marker of level 1 is 2 + 1 = 3, which shows that the board was carried over before the
    // old level went away.
    EXPECT_EQ(saved->boardMatrix[6][2], 3);
    // Read back from the file after that single call, so the texts were part of the same write and
    // needed no second one.
    auto onDisk = PuzzleStoringManager::valueMapToPackage(
        eng::FileUtils::getInstance()->getValueMapFromFile(pac(0).string()));
    EXPECT_EQ(onDisk->levels.at(1)->name, "level 1");
}

TEST_F(LevelStoreTest, AFailedWriteIsReportedAndLeavesTheMemoryChanged) {
    auto* store = storeWith({3});
    // A folder where the package file should be makes its replacement fail.
    fs::remove(pac(0));
    // The inner folder keeps the blocking folder from being empty, so a file cannot simply take
    // its place. It also lets the test check that nothing was deleted.
    fs::create_directories(pac(0) / "blocker");
    std::vector<std::string> lines;
    eng::setLogSink(
        [&](eng::LogPriority, const std::string&, const std::string& text) { lines.push_back(text); });
    store->removeLevel(0, 0);
    eng::setLogSink(nullptr);
    EXPECT_FALSE(store->lastChangeWritten());
    // The removal stays in memory, 3 levels down to 2, although the file was not written. Memory
    // and disk differ until a later write succeeds.
    EXPECT_EQ(store->getTotalLevelsOfPackage(0), 2);
    EXPECT_TRUE(fs::is_directory(pac(0) / "blocker"));
    bool logged = false;
    for (const auto& l : lines) logged |= l.rfind("cpp ##### PuzzleStoringManager cannot write", 0) == 0;
    EXPECT_TRUE(logged);
    // The next change that writes fine reports success again.
    store->saveOrAddLevel(0, 5, zeros(), {});
    // The blocking folder is still there, so this change fails as well and the flag stays false.
    EXPECT_FALSE(store->lastChangeWritten());
    fs::remove_all(pac(0));
    store->saveOrAddLevel(0, 5, zeros(), {});
    // The flag follows the latest change only. With the path free again, the write goes through
    // and the earlier failures no longer show.
    EXPECT_TRUE(store->lastChangeWritten());
}
