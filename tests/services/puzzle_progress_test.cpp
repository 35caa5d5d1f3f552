// Puzzle progress rules: package unlocks and states, level states, finishing a
// level, the next level, and the cloud merge rule, each as a table of cases.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "services/PuzzleProgress.h"
#include "services/test_printers.h"

namespace {

// Level counts and gift levels of a made-up set of packages.
class TableCatalog : public LevelCatalog {
public:
    // counts gives the number of levels by package index and gifts holds (package, level) pairs.
    // With the default empty set no level carries a gift, so tests of star rules can leave gifts
    // out.
    TableCatalog(std::vector<int32_t> counts, std::set<std::pair<int, int>> gifts = {})
        : counts_(std::move(counts)), gifts_(std::move(gifts)) {}
    int32_t packageCount() const override { return static_cast<int32_t>(counts_.size()); }
    // An index outside the table answers 0. The range test has to come before the cast, because a
    // negative p would turn into a huge unsigned index.
    int32_t levelCount(int32_t p) const override {
        return p >= 0 && p < packageCount() ? counts_[static_cast<std::size_t>(p)] : 0;
    }
    bool isRewardGift(int32_t p, int32_t l) const override { return gifts_.count({p, l}) != 0; }
    // Sums the levels of the packages before p: with {10, 12, 8}, package 2 needs 10 + 12 = 22.
    // The sum also stops at the end of the table, so package 3 gives 30, and a negative p gives 0.
    // The star total alone therefore cannot rule out an index that does not exist.
    int32_t starsToUnlock(int32_t p) const override {
        int32_t sum = 0;
        for (int32_t i = 0; i < p && i < packageCount(); ++i) sum += counts_[static_cast<std::size_t>(i)];
        return sum;
    }
    // A package that does not exist answers -1 here but 0 in levelCount, so it stays distinct from
    // an existing package without levels.
    int32_t loadedLevelCount(int32_t p) const override {
        return p >= 0 && p < packageCount() ? levelCount(p) : -1;
    }

private:
    std::vector<int32_t> counts_;
    std::set<std::pair<int, int>> gifts_;
};

// Adds one chapter per entry, in package order, and leaves the other fields as dataUserInfo
// constructs them. An empty list gives a record without chapters, which several tables below use
// as a case.
dataUserInfo withStars(std::vector<int32_t> stars) {
    dataUserInfo r;
    for (int32_t s : stars) r.chapters.push_back({s});
    return r;
}

}  // namespace

// The total over the packages is compared with starsToUnlock, and reaching it exactly is enough:
// {10, 11, 0} has 21 stars and misses package 2 by one, {10, 12, 0} has 22 and opens it. Package 0
// needs 0 stars and is open even without chapters. In {0, 0, 0, 30} the 30 stars belong to a
// fourth chapter that the catalog does not have, so the total is 0.
TEST(PuzzleProgress, PackagesUnlockWhenTotalStarsReachTheLevelsBeforeThem) {
    TableCatalog catalog({10, 12, 8});
    EXPECT_EQ(catalog.starsToUnlock(0), 0);
    EXPECT_EQ(catalog.starsToUnlock(1), 10);
    EXPECT_EQ(catalog.starsToUnlock(2), 22);
    struct Case {
        std::vector<int32_t> stars;
        bool open0, open1, open2;
    } cases[] = {
        {{}, true, false, false},        {{9, 0, 0}, true, false, false},
        {{10, 0, 0}, true, true, false}, {{10, 11, 0}, true, true, false},
        {{10, 12, 0}, true, true, true}, {{0, 0, 0, 30}, true, false, false},
    };
    for (const auto& c : cases) {
        dataUserInfo r = withStars(c.stars);
        EXPECT_EQ(PuzzleProgress::isPackageUnlocked(r, catalog, 0), c.open0);
        EXPECT_EQ(PuzzleProgress::isPackageUnlocked(r, catalog, 1), c.open1);
        EXPECT_EQ(PuzzleProgress::isPackageUnlocked(r, catalog, 2), c.open2);
        // One past the last package and any negative index stay locked.
        EXPECT_FALSE(PuzzleProgress::isPackageUnlocked(r, catalog, 3));
        EXPECT_FALSE(PuzzleProgress::isPackageUnlocked(r, catalog, -1));
        // The lowest index is tried as well because negating it or subtracting from it would
        // overflow.
        EXPECT_FALSE(PuzzleProgress::isPackageUnlocked(r, catalog, INT32_MIN));
    }
}

// Completed means that the stars of the package equal its level count exactly, 10 of 10. With {10,
// 5, 0} the total of 15 opens package 1 (needs 10) but not package 2 (needs 22). Indexes outside
// the catalog are locked, however many stars there are.
TEST(PuzzleProgress, PackageStatesFollowUnlockAndCompletion) {
    TableCatalog catalog({10, 12, 8});
    struct Case {
        std::vector<int32_t> stars;
        int32_t package;
        int32_t state;
    } cases[] = {
        {{10, 5, 0}, 0, PACKAGE_STATE_COMPLETED},
        {{10, 5, 0}, 1, PACKAGE_STATE_UNLOCKED},
        {{10, 5, 0}, 2, PACKAGE_STATE_LOCKED},
        {{11, 12, 0}, 0, PACKAGE_STATE_UNLOCKED},  // more stars than levels is not completed
        {{10, 12, 8}, 2, PACKAGE_STATE_COMPLETED},
        {{10, 12, 8}, 3, PACKAGE_STATE_LOCKED},
        {{10, 12, 8}, -1, PACKAGE_STATE_LOCKED},
        {{}, 0, PACKAGE_STATE_UNLOCKED},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PuzzleProgress::packageState(withStars(c.stars), catalog, c.package), c.state)
            << "package " << c.package;
    }
}

TEST(PuzzleProgress, StarsOutsideTheChapterListCountZero) {
    TableCatalog catalog({10, 12});
    dataUserInfo r = withStars({4, 6, 100});
    // The record has three chapters, so -1 and 3 lie just outside the list on either side.
    EXPECT_EQ(PuzzleProgress::starsIn(r, -1), 0);
    EXPECT_EQ(PuzzleProgress::starsIn(r, 3), 0);
    // starsIn is not given the catalog and reads the chapter as it stands, though only two
    // packages exist. allStars does get the catalog and stops at its count: 4 + 6 = 10.
    EXPECT_EQ(PuzzleProgress::starsIn(r, 2), 100);
    // Entries past the package count do not add to the total.
    EXPECT_EQ(PuzzleProgress::allStars(r, catalog), 10);
}

// The order of precedence is completed, gift, current, locked. Three stars complete levels 0 to 2
// and make level 3 current; levels 5 and 6 would be locked but show their gifts.
TEST(PuzzleProgress, LevelStatesShowGiftsAheadOfEverythingNotCompleted) {
    TableCatalog catalog({10}, {{0, 2}, {0, 5}, {0, 6}});
    dataUserInfo r = withStars({3});
    std::vector<int32_t> expected = {
        LEVEL_STATE_COMPLETED, LEVEL_STATE_COMPLETED, LEVEL_STATE_COMPLETED,  // level 2 is a gift but done
        LEVEL_STATE_CURRENT,   LEVEL_STATE_LOCKED,    LEVEL_STATE_GIFT,       // gift two levels ahead
        LEVEL_STATE_GIFT,      LEVEL_STATE_LOCKED,    LEVEL_STATE_LOCKED,    LEVEL_STATE_LOCKED,
    };
    for (int32_t l = 0; l < 10; ++l)
        EXPECT_EQ(PuzzleProgress::levelState(r, catalog, 0, l), expected[l]) << l;
    // The next level carrying a gift shows the gift.
    EXPECT_EQ(PuzzleProgress::levelState(withStars({5}), catalog, 0, 5), LEVEL_STATE_GIFT);
}

// A level is playable when its index is not above the stars of its package: with 2 stars, levels 0
// and 1 are done and level 2 is next. Level 0 of package 1 meets that rule with 0 stars, yet stays
// closed because the package needs 10 stars and the total is 2.
TEST(PuzzleProgress, CompletedLevelsAndTheNextOnePlayOnlyInOpenPackages) {
    TableCatalog catalog({10, 12});
    dataUserInfo r = withStars({2, 0});
    EXPECT_TRUE(PuzzleProgress::isLevelUnlocked(r, catalog, 0, 0));
    EXPECT_TRUE(PuzzleProgress::isLevelUnlocked(r, catalog, 0, 2));
    EXPECT_FALSE(PuzzleProgress::isLevelUnlocked(r, catalog, 0, 3));
    EXPECT_FALSE(PuzzleProgress::isLevelUnlocked(r, catalog, 1, 0));
    EXPECT_FALSE(PuzzleProgress::isLevelUnlocked(r, catalog, -1, 0));
}

// The level must equal the current star count, the package must be open, and both must exist.
// Level 8 of package 2 equals its 8 stars but lies past the last level, 7. Package 1 with only
// {10} is open, but it has no chapter and the call must not add one.
TEST(PuzzleProgress, FinishLevelRaisesStarsOnlyForTheNextLevelOfAnOpenPackage) {
    TableCatalog catalog({10, 12, 8});
    struct Case {
        const char* what;
        std::vector<int32_t> stars;
        int32_t package, level;
        bool changes;
    } cases[] = {
        {"next level of an open package", {10, 3, 0}, 1, 3, true},
        {"a completed level again", {10, 3, 0}, 1, 2, false},
        {"a level ahead", {10, 3, 0}, 1, 5, false},
        {"a locked package", {9, 0, 0}, 1, 0, false},
        {"the last level", {9, 0, 0}, 0, 9, true},
        {"past the last level", {10, 12, 8}, 2, 8, false},
        {"a package without a chapter entry", {10}, 1, 0, false},
        {"a negative package", {10, 3, 0}, -1, 0, false},
        {"a package past the count", {10, 12, 8, 0}, 3, 0, false},
    };
    for (const auto& c : cases) {
        dataUserInfo r = withStars(c.stars);
        // Copied before the call so that the record as a whole is compared: a refused finish must
        // change nothing, and an accepted one only a single star count.
        dataUserInfo before = r;
        EXPECT_EQ(PuzzleProgress::finishLevel(r, catalog, c.package, c.level), c.changes) << c.what;
        if (c.changes) {
            // Indexed only for the cases that change something, since others use package -1 or a
            // package without a chapter. The star count goes up by one, for example from 3 to 4.
            before.chapters[static_cast<std::size_t>(c.package)].numberStar += 1;
        }
        EXPECT_EQ(r, before) << c.what;
    }
}

// New chapters are appended with 0 stars and existing ones keep theirs. A count below the present
// length changes nothing.
TEST(PuzzleProgress, InitPackageLengthensButNeverShortens) {
    dataUserInfo r = withStars({1, 2, 3, 4, 5});
    PuzzleProgress::initPackage(r, 3);
    EXPECT_EQ(r.chapters.size(), 5u);
    PuzzleProgress::initPackage(r, 7);
    EXPECT_EQ(r, withStars({1, 2, 3, 4, 5, 0, 0}));
    // A negative count has to be handled as signed; converted to an unsigned size first, -4 would
    // ask for an enormous list.
    PuzzleProgress::initPackage(r, -4);
    EXPECT_EQ(r.chapters.size(), 7u);
}

// Within a package the answer is level + 1 if that level is playable; after the last level it is
// level 0 of the next package, if that is open and has levels. With 2 stars, level 1 leads to
// level 2, but level 2 leads nowhere because level 3 is locked. INT32_MAX is there because adding
// 1 to it would overflow.
TEST(PuzzleProgress, NextLevelAnswersWithinAndAcrossPackages) {
    TableCatalog catalog({5, 4, 0});
    struct Case {
        const char* what;
        std::vector<int32_t> stars;
        int32_t package, level;
        bool exists;
        int32_t nextPackage, nextLevel;
    } cases[] = {
        {"later level already open", {2, 0, 0}, 0, 1, true, 0, 2},
        {"later level still locked", {2, 0, 0}, 0, 2, false, 0, 0},
        {"last level, next package open", {5, 0, 0}, 0, 4, true, 1, 0},
        {"last level, next package locked", {4, 0, 0}, 0, 4, false, 0, 0},
        {"last level of the last package with levels, next has none", {5, 4, 0}, 1, 3, false, 0, 0},
        {"beyond the package", {5, 0, 0}, 0, 7, false, 0, 0},
        {"main menu selection", {5, 0, 0}, -1, -1, false, 0, 0},
        {"huge level index", {5, 0, 0}, 0, INT32_MAX, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Both outputs start at 0, which is also what the cases without a next level expect to
        // find afterwards.
        int32_t p = 0, l = 0;
        EXPECT_EQ(PuzzleProgress::nextLevel(withStars(c.stars), catalog, c.package, c.level, p, l), c.exists)
            << c.what;
        EXPECT_EQ(p, c.nextPackage) << c.what;
        EXPECT_EQ(l, c.nextLevel) << c.what;
    }
    // The very last package.
    TableCatalog two({3, 3});
    int32_t p = 0, l = 0;
    // The 6 stars would meet starsToUnlock(2), which is 3 + 3, so only the missing package stops
    // the answer.
    EXPECT_FALSE(PuzzleProgress::nextLevel(withStars({3, 3}), two, 1, 2, p, l));
}

// Chapters are merged index by index up to the longer list: {3, 1} with {2, 4, 7} gives {3, 4, 7}.
// Hints are not compared, so a cloud value of 0 replaces a local 5.
TEST(PuzzleProgress, MergeTakesCloudHintsAndTheLargerOfEverythingElse) {
    auto rec = [](int32_t hint, int32_t gold, int32_t hs, int32_t win, int32_t lose,
                  std::vector<int32_t> stars) {
        dataUserInfo r = withStars(std::move(stars));
        r.freeHint = hint;
        r.gold = gold;
        r.hsClassic = hs;
        r.winCount = win;
        r.loseCount = lose;
        return r;
    };
    struct Case {
        const char* what;
        dataUserInfo local, cloud, merged;
    } cases[] = {
        {"cloud list longer", rec(5, 100, 700, 1, 4, {3, 1}), rec(2, 300, 500, 1, 6, {2, 4, 7}),
         rec(2, 300, 700, 1, 6, {3, 4, 7})},
        {"local list longer", rec(5, 100, 700, 1, 4, {3, 1, 9, 2}), rec(2, 300, 500, 1, 6, {4}),
         rec(2, 300, 700, 1, 6, {4, 1, 9, 2})},
        {"cloud empty list", rec(5, 1, 2, 3, 4, {3}), rec(0, 0, 0, 0, 0, {}), rec(0, 1, 2, 3, 4, {3})},
        {"both empty lists", rec(1, 1, 1, 1, 1, {}), rec(9, 0, 0, 0, 0, {}), rec(9, 1, 1, 1, 1, {})},
        {"negative values compare signed", rec(1, -5, -1, 0, 0, {-2}), rec(1, -7, -3, 0, 0, {-9}),
         rec(1, -5, -1, 0, 0, {-2})},
        {"cloud hints win even when smaller", rec(40, 0, 0, 0, 0, {}), rec(3, 0, 0, 0, 0, {}),
         rec(3, 0, 0, 0, 0, {})},
    };
    for (const auto& c : cases) EXPECT_EQ(PuzzleProgress::mergeRecords(c.local, c.cloud), c.merged) << c.what;
}
