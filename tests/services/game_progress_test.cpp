// The progress rules and the game selection over real level files: package
// and level states through GameDataManager, finishing a level with its
// analytics event, and the next puzzle level of GameManager.
#include <gtest/gtest.h>

#include "services/services_fixture.h"
#include "services/test_printers.h"

namespace {

// The selection in GameManager is shared between tests, so it is reset on both sides of each one.
// The reset runs after the base set-up and before the base tear-down, while the services of the
// base fixture are in place.
class GameProgress : public ServicesFixture {
protected:
    void SetUp() override {
        ServicesFixture::SetUp();
        GameManager::resetForTests();
    }
    void TearDown() override {
        GameManager::resetForTests();
        ServicesFixture::TearDown();
    }
};

}  // namespace

TEST_F(GameProgress, PackageStatesFollowTheStarsOverRealLevelFiles) {
    auto* gdm = freshRecord();
    gdm->userData = makeRecord(0, 0, 0, 0, 0, {10, 5, 0});
    // The total is the sum over the chapter list: 10 + 5 + 0 = 15.
    EXPECT_EQ(gdm->getAllStarCollected(), 15);
    EXPECT_EQ(gdm->getPackageState(0), PACKAGE_STATE_COMPLETED);
    EXPECT_EQ(gdm->getPackageState(1), PACKAGE_STATE_UNLOCKED);
    EXPECT_EQ(gdm->getPackageState(2), PACKAGE_STATE_LOCKED);
    // The record has three chapters, so 3 lies just past the end and -1 before the start. Both
    // have to answer locked.
    EXPECT_EQ(gdm->getPackageState(3), PACKAGE_STATE_LOCKED);
    EXPECT_EQ(gdm->getPackageState(-1), PACKAGE_STATE_LOCKED);
    EXPECT_TRUE(gdm->isPackageCompleted(0));
    EXPECT_FALSE(gdm->isPackageUnlocked(2));
    // Just the second count changes, from 5 to 12, and that is enough to open package 2.
    gdm->userData = makeRecord(0, 0, 0, 0, 0, {10, 12, 0});
    EXPECT_TRUE(gdm->isPackageUnlocked(2));
}

TEST_F(GameProgress, LevelStatesReadTheGiftFlagsOfTheLevelFiles) {
    // One package of six levels, with the gift flag on levels 1 and 4.
    withPackages({6}, {{0, 1}, {0, 4}});
    auto* gdm = freshRecord();
    gdm->userData = makeRecord(0, 0, 0, 0, 0, {2});
    // With two stars, levels 0 and 1 are completed and level 2 is current. Completed wins over the
    // gift flag on level 1, while level 4 shows its gift although it lies beyond the current
    // level. Levels 3 and 5 carry no flag and stay locked.
    int expected[] = {LEVEL_STATE_COMPLETED, LEVEL_STATE_COMPLETED, LEVEL_STATE_CURRENT,
                      LEVEL_STATE_LOCKED,    LEVEL_STATE_GIFT,      LEVEL_STATE_LOCKED};
    for (int l = 0; l < 6; ++l) EXPECT_EQ(gdm->getLevelState(0, l), expected[l]) << l;
    EXPECT_TRUE(gdm->isLevelUnlocked(0, 2));
    EXPECT_FALSE(gdm->isLevelUnlocked(0, 3));
}

TEST_F(GameProgress, FinishingTheNextLevelRaisesStarsAndSendsItsEventOnce) {
    auto* gdm = freshRecord();
    gdm->userData = makeRecord(0, 0, 0, 0, 0, {10, 3, 0});
    // Three stars mean levels 0 to 2 are done, so level 3 is the one whose finish counts and lifts
    // the total to 4. The event name below carries the same zero-based package and level.
    gdm->finishLevel(1, 3);
    EXPECT_EQ(gdm->getStartCollectedIn(1), 4);
    auto events = host.callsOf("googleTracking");
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(events[0].args.size(), 5u);
    EXPECT_EQ(events[0].args[0].text, "");
    EXPECT_EQ(events[0].args[1].text, "GamePlay");
    EXPECT_EQ(events[0].args[2].text, "Button");
    EXPECT_EQ(events[0].args[3].text, "EvtPuzzleReachLevel_1_3");
    EXPECT_EQ(events[0].args[4].i, 0);
    // Level 2 lies below the four stars already held, so replaying it must neither add a star nor
    // send an event. The call list keeps earlier calls, so a size of 1 further down still means
    // the first event alone.
    gdm->finishLevel(1, 2);
    gdm->finishLevel(2, 0);  // still locked
    EXPECT_EQ(host.callsOf("googleTracking").size(), 1u);
    EXPECT_EQ(gdm->userData, makeRecord(0, 0, 0, 0, 0, {10, 4, 0}));
    // Finishing never saves.
    EXPECT_EQ(UserDefaultEnc::getInstance()->getStringForKey("userdata", "none"), "none");
}

TEST_F(GameProgress, InitPackageLengthensTheChapterList) {
    auto* gdm = freshRecord();
    gdm->userData = makeRecord(0, 0, 0, 0, 0, {1});
    gdm->initPackage(3);
    EXPECT_EQ(gdm->userData.chapters.size(), 3u);
    // Asking for fewer packages than the list holds leaves it at 3, so chapters with stars are not
    // cut off.
    gdm->initPackage(2);
    EXPECT_EQ(gdm->userData.chapters.size(), 3u);
}

TEST_F(GameProgress, AFreshSelectionIsClassicPackageZeroLevelZeroOffline) {
    auto* gm = GameManager::getInstance();
    EXPECT_EQ(gm->getCurrentGameMode(), GAME_MODE_CLASSIC);
    EXPECT_EQ(gm->getCurrentPackage(), 0);
    EXPECT_EQ(gm->getCurrentLevel(), 0);
    EXPECT_FALSE(gm->getIsMultiPlayerGame());
    gm->setCurrentGameMode(GAME_MODE_PUZZLE);
    // The setters keep -1 as given instead of clamping it; the next test uses that pair as the
    // main menu selection.
    gm->setCurrentPackage(-1);
    gm->setCurrentLevel(-1);
    gm->setIsMultiPlayerGame(true);
    EXPECT_EQ(gm->getCurrentGameMode(), GAME_MODE_PUZZLE);
    EXPECT_EQ(gm->getCurrentPackage(), -1);
    EXPECT_EQ(gm->getCurrentLevel(), -1);
    EXPECT_TRUE(gm->getIsMultiPlayerGame());
}

TEST_F(GameProgress, TheNextLevelFollowsWithinAndAcrossPackages) {
    withPackages({5, 4, 0});
    auto* gdm = freshRecord();
    auto* gm = GameManager::getInstance();
    // When there is no next level, nextPackage and nextLevel repeat the starting pair. With stars
    // {2, 0, 0} level 2 is the current one, so the step from 1 to 2 works and the step from 2 to 3
    // does not. Five stars finish package 0 and lead from its level 4 to package 1, level 0; four
    // stars leave that package closed.
    struct Case {
        const char* what;
        std::vector<int32_t> stars;
        int package, level;
        bool exists;
        int nextPackage, nextLevel;
    } cases[] = {
        {"a later open level", {2, 0, 0}, 0, 1, true, 0, 2},
        {"a later locked level", {2, 0, 0}, 0, 2, false, 0, 2},
        {"the last level with the next package open", {5, 0, 0}, 0, 4, true, 1, 0},
        {"the last level with the next package locked", {4, 0, 0}, 0, 4, false, 0, 4},
        {"the next package has no levels", {5, 4, 0}, 1, 3, false, 1, 3},
        {"the last package", {5, 4, 0}, 2, 0, false, 2, 0},
        {"the main menu selection", {5, 4, 0}, -1, -1, false, -1, -1},
    };
    for (const auto& c : cases) {
        gdm->userData = makeRecord(0, 0, 0, 0, 0, c.stars);
        gm->setCurrentPackage(c.package);
        gm->setCurrentLevel(c.level);
        // With true the call just answers whether a next level exists, and the selection must stay
        // put. The same question with false, asked second, also moves the selection, which is why
        // each pass sets package and level again.
        EXPECT_EQ(gm->nextLevelPuzzleMode(true), c.exists) << c.what;
        EXPECT_EQ(gm->getCurrentPackage(), c.package) << c.what;
        EXPECT_EQ(gm->getCurrentLevel(), c.level) << c.what;
        EXPECT_EQ(gm->nextLevelPuzzleMode(false), c.exists) << c.what;
        EXPECT_EQ(gm->getCurrentPackage(), c.nextPackage) << c.what;
        EXPECT_EQ(gm->getCurrentLevel(), c.nextLevel) << c.what;
    }
}
