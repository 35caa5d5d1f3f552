// The puzzle chooser played as a player does: the page it opens on, the
// package rows by star count with the unlock rule, the locked-package
// notice, the level boxes by state with their pages and places, swipes and
// taps, the ways back by button and key, the Enter shortcut that completes
// the next level, and the invitation banner.
#include "chooser_fixture.h"
#include "menus/SceneMainMenu.h"
#include "online/SceneMultiplayer.h"
#include "ui/PopupConfirm.h"

using choosertest::ChooserTest;

namespace {

// Plays the puzzle chooser through taps, touches and key events, steps the frames on, and reads
// the result from the screen, the player record and the game manager. A test sets level counts and
// stars before open(package, level), because the rows and boxes it then reads depend on them. The
// two pages stand side by side in one container: x 0 shows the packages, minus one window width
// the levels. Stars and levels share one count, so a package with 23 stars has levels 0 to 22 done
// and level 23 next.
class PuzzleChooser : public ChooserTest {};

}  // namespace

// ---- opening ----

TEST_F(PuzzleChooser, FromTheMainMenuItOpensOnThePackagesPageWithTheCountersFilled) {
    useLevels({10, 12, 8});
    // A selection counts only when both halves are set. With either one at -1 the chooser opens on
    // the packages page, so {-1, 3} and {2, -1} must behave just like {-1, -1}.
    const struct { int package, level; } selections[] = {{-1, -1}, {-1, 3}, {2, -1}};
    for (const auto& s : selections) {
        SCOPED_TRACE(::testing::Message() << s.package << "," << s.level);
        setStars({10, 5, 1});
        record().gold = 345;
        ASSERT_TRUE(open(s.package, s.level));
        // At once, before any frame: no slide.
        EXPECT_TRUE(onPacksPage());
        EXPECT_EQ(containerX(), 0);
        // The position is read again after 40 frames because a slide that starts with the first
        // update would pass the check made before any frame.
        frames(40);
        EXPECT_EQ(containerX(), 0);
        // The counter adds up all packages: 10 + 5 + 1 = 16.
        EXPECT_EQ(pageText("totalstarlb"), "16");
        EXPECT_EQ(pageText("coinlb"), "345");
        EXPECT_EQ(pageText("titlepackage"),
                  MultiLanguageManager::getInstance()->getPuzzleDatalanguage().PuzzleTitle);
        // Package 0's levels wait behind it; the back key and Enter act on it.
        EXPECT_EQ(chooser()->getOpenedPackage(), 0);
        EXPECT_EQ(chooser()->getLevelCells().size(), 10u);
        // The levels page lies one window width to the right inside the container, so moving the
        // container to minus that width brings it into view.
        EXPECT_EQ(chooser()->getLevelsPage()->getPositionX(), windowWidth());
    }
}

// Opening on a package's levels leaves the packages page unfilled until the player goes back. The
// test therefore pins both states: the untouched rows first, then the filled ones after the back
// key.
TEST_F(PuzzleChooser, BackFromALevelItOpensOnThatPackagesLevelsAndFillsThePackagesOnlyOnTheWayBack) {
    useLevels({20, 20, 45, 10});
    setStars({20, 20, 23, 0});
    record().gold = 70;
    ASSERT_TRUE(open(2, 5));
    EXPECT_TRUE(onLevelsPage());
    EXPECT_EQ(containerX(), -windowWidth());
    frames(40);
    EXPECT_EQ(containerX(), -windowWidth());
    EXPECT_EQ(chooser()->getOpenedPackage(), 2);
    EXPECT_EQ(chooser()->getLevelCells().size(), 45u);
    // With 23 stars the next level is index 23, and at twenty levels a page 23 / 20 gives page 1.
    EXPECT_EQ(chooser()->getLevelsPageView()->getCurrentPageIndex(), 1);
    auto* title = dynamic_cast<eng::Label*>(chooser()->getLevelsPage()->getChildByName("leveltitle"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->getString(),
              MultiLanguageManager::getInstance()->getPuzzleDatalanguage().Packages[2].PackageTitle);
    // The packages page still shows what it was built with.
    EXPECT_EQ(pageText("totalstarlb"), "0");
    EXPECT_EQ(pageText("coinlb"), "0");
    // Every row still has its lock and its star parts visible together. A filled row shows either
    // the lock or the star parts, so seeing both proves that the filling has not run yet.
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(rowText(p, "chaptertotalstartlb"), "0");
        for (const char* part : {"sprlock", "sprstar", "sprstarbg", "chaptertotalstartlb"})
            EXPECT_TRUE(rowPart(p, part)->isVisible()) << part;
    }

    key(eng::KeyCode::KEY_BACK);
    EXPECT_TRUE(onPacksPage());
    // The texts are read straight after the key, before the slide has ended, so the page comes
    // into view with its values already right. The total is 20 + 20 + 23 + 0 = 63.
    EXPECT_EQ(pageText("totalstarlb"), "63");
    EXPECT_EQ(pageText("coinlb"), "70");
    EXPECT_EQ(rowText(2, "chaptertotalstartlb"), "23/45");
    // At 0.2 seconds the container must be strictly between the two pages, which shows a real
    // slide and not a jump. After 0.55 seconds in all it must rest at exactly 0.
    seconds(0.2);
    EXPECT_LT(containerX(), 0);
    EXPECT_GT(containerX(), -windowWidth());
    seconds(0.35);
    EXPECT_EQ(containerX(), 0);
    EXPECT_EQ(clicks(), 0);
}

TEST_F(PuzzleChooser, ASelectionOfAPackageThatNoLongerExistsOpensAnEmptyLevelsPageAndBackStillWorks) {
    // A selection left from before the level files changed.
    useLevels({4, 4});
    // With two packages the valid indexes are 0 and 1. Here 2 is just past the end, 9 is far past
    // it, and -5 is negative without being the -1 that means no selection. All three must lead to
    // the empty levels page.
    for (int package : {2, 9, -5}) {
        SCOPED_TRACE(package);
        setStars({4, 1});
        ASSERT_TRUE(open(package, 0));
        frames(2);
        EXPECT_TRUE(onLevelsPage());
        EXPECT_TRUE(chooser()->getLevelCells().empty());
        EXPECT_EQ(chooser()->getLevelsPageView()->getPageCount(), 0u);
        // Enter finds no level to complete there; the record keeps its stars.
        key(eng::KeyCode::KEY_ENTER);
        // The size is checked as well as the stars, since Enter with an index such as 9 must not
        // make the record grow to reach it.
        EXPECT_EQ(record().chapters.size(), 2u);
        EXPECT_EQ(record().chapters[0].numberStar, 4);
        EXPECT_EQ(record().chapters[1].numberStar, 1);
        key(eng::KeyCode::KEY_BACK);
        EXPECT_TRUE(onPacksPage());
        EXPECT_EQ(rowText(1, "chaptertotalstartlb"), "1/4");
        // Package 0 has all 4 of its stars, so row 1 is open. Tapping it must fill the levels page
        // that was empty a moment ago.
        tap(row(1));
        EXPECT_EQ(chooser()->getOpenedPackage(), 1);
        EXPECT_EQ(chooser()->getLevelCells().size(), 4u);
    }
}

// ---- the packages page ----

TEST_F(PuzzleChooser, PackageRowsFollowTheStarsOfEveryEarlierPackage) {
    // With 20, 20 and 40 levels, package 1 opens once the first 20 stars are there and package 2
    // once the first 40 are. The case with 20 and 19 stars stops one short of that second step and
    // keeps package 2 locked.
    useLevels({20, 20, 40});
    const char* N = "package_normal.png";
    const char* D = "package_done.png";
    const char* L = "package_locked.png";
    // The art column gives the expected state of each row and the progress column its text. Locked
    // rows get a progress text too, such as 5/20 for a package that kept its stars, although the
    // label is hidden.
    const struct {
        std::vector<int> stars;
        int total;
        const char* art[3];
        const char* progress[3];
    } cases[] = {
        {{0, 0, 0}, 0, {N, L, L}, {"0/20", "0/20", "0/40"}},
        {{12, 0, 0}, 12, {N, L, L}, {"12/20", "0/20", "0/40"}},
        // Stars kept in a package that is locked again do not open it.
        {{12, 5, 0}, 17, {N, L, L}, {"12/20", "5/20", "0/40"}},
        {{20, 0, 0}, 20, {D, N, L}, {"20/20", "0/20", "0/40"}},
        {{20, 19, 0}, 39, {D, N, L}, {"20/20", "19/20", "0/40"}},
        {{20, 20, 0}, 40, {D, D, N}, {"20/20", "20/20", "0/40"}},
        {{20, 20, 40}, 80, {D, D, D}, {"20/20", "20/20", "40/40"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "stars " << c.stars[0] << "," << c.stars[1] << "," << c.stars[2]);
        setStars(c.stars);
        ASSERT_TRUE(open(-1, -1));
        EXPECT_EQ(pageText("totalstarlb"), std::to_string(c.total));
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(p);
            EXPECT_EQ(row(p)->getNormalFile(), c.art[p]);
            EXPECT_EQ(rowText(p, "chaptertotalstartlb"), c.progress[p]);
            // The lock and the star parts are opposites, so one flag taken from the expected
            // picture decides both: a locked row shows only the lock, an open or finished row only
            // the star parts.
            const bool locked = std::string(c.art[p]) == L;
            EXPECT_EQ(rowPart(p, "sprlock")->isVisible(), locked);
            for (const char* part : {"sprstar", "sprstarbg", "chaptertotalstartlb"})
                EXPECT_EQ(rowPart(p, part)->isVisible(), !locked) << part;
        }
    }
}

// The record starts with two chapters for five packages. Showing the page extends the record
// itself, not just the display, so later code can index a chapter for each package.
TEST_F(PuzzleChooser, ARecordWithFewerChaptersThanPackagesIsPaddedWhenThePageShows) {
    useLevels({3, 3, 3, 3, 3});
    setStars({3, 1});
    ASSERT_TRUE(open(-1, -1));
    EXPECT_EQ(record().chapters.size(), 5u);
    EXPECT_EQ(rowText(1, "chaptertotalstartlb"), "1/3");
    // Package 1 has only 1 of its 3 stars, so package 2 and those after it are locked. Their added
    // chapters count as 0 stars.
    for (int p = 2; p < 5; ++p) {
        EXPECT_EQ(rowText(p, "chaptertotalstartlb"), "0/3");
        EXPECT_TRUE(rowPart(p, "sprlock")->isVisible());
        EXPECT_EQ(row(p)->getNormalFile(), "package_locked.png");
    }
}

TEST_F(PuzzleChooser, RowsHangFromTheTopOfTheListAndTheListIsNeverShorterThanTheView) {
    // The expected heights follow 155 per package less 5, but never less than the view's 850. Five
    // packages would need 770 and get 850, six need 925 and nine need 1390.
    const struct {
        int packages;
        float innerHeight;
    } cases[] = {{1, 850}, {5, 850}, {6, 925}, {9, 1390}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.packages);
        useLevels(std::vector<int>(static_cast<size_t>(c.packages), 4));
        ASSERT_TRUE(open(-1, -1));
        eng::ui::ScrollView* list = chooser()->getPacksScrollView();
        EXPECT_EQ(list->getContentSize(), eng::Size(600, 850));
        EXPECT_EQ(list->getInnerContainerSize().height, c.innerHeight);
        for (int p = 0; p < c.packages; ++p) {
            // Positions count from the bottom of the inner container, so the rows have to be
            // placed from its height downwards. With six packages the first row is at 925 - 80 =
            // 845 and the last at 845 - 5 * 155 = 70.
            EXPECT_EQ(row(p)->getPositionY(), c.innerHeight - 80 - 155.f * p);
            EXPECT_EQ(row(p)->getPositionX(), row(p)->getContentSize().width / 2);
        }
        // A fresh list shows its first row at the top.
        const eng::Vec2 first =
            row(0)->convertToWorldSpace(eng::Vec2(0, row(0)->getContentSize().height / 2));
        // The row and the top of the view are compared in world points, because a list taller than
        // its view could have the right inner positions and still be scrolled to the wrong end.
        const eng::Vec2 viewTop = list->convertToWorldSpace(eng::Vec2(0, 850));
        EXPECT_FLOAT_EQ(viewTop.y - first.y, 80);
    }
}

TEST_F(PuzzleChooser, ALockedPackageOnlyShowsItsNoticeAndAnOpenOneSlidesItsLevelsIn) {
    useLevels({6, 8, 5});
    setStars({6, 2, 0});
    ASSERT_TRUE(open(-1, -1));
    frames(2);
    // The cells are kept as pointers, so the later comparison checks that a tap on a locked row
    // leaves the levels page behind it as it was, not merely that it has the same number of cells.
    const std::vector<eng::Node*> cellsBefore = chooser()->getLevelCells();

    tap(row(2));
    EXPECT_EQ(clicks(), 1);
    // The chooser gives no access to the notice, so it is looked up by type among the chooser's
    // direct children.
    PopupConfirm* notice = nullptr;
    for (eng::Node* child : chooser()->getChildren())
        if (auto* p = dynamic_cast<PopupConfirm*>(child)) notice = p;
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getPopupType(), CONFIRM_PACK_LOCKED);
    EXPECT_EQ(notice->getLocalZOrder(), LayerPuzzleMenu::kLockedPopupZ);
    EXPECT_EQ(notice->getTitleLabel()->getString(),
              LanguageManager::getInstance()->getStringForKey("popupconfirm_packlocked_title"));
    EXPECT_TRUE(onPacksPage());
    EXPECT_EQ(chooser()->getLevelCells(), cellsBefore);
    EXPECT_EQ(chooser()->getOpenedPackage(), 0);
    EXPECT_EQ(record().chapters[2].numberStar, 0);
    // Its one button closes it.
    seconds(0.5);
    // The wait before this lets the notice finish appearing, so that its button can take the tap.
    // Once closed, the notice must be gone from the children and not just hidden, or the search
    // below would still find it.
    ASSERT_EQ(notice->getButtons().size(), 1u);
    tap(notice->getButtons()[0].get());
    seconds(0.5);
    for (eng::Node* child : chooser()->getChildren()) EXPECT_EQ(dynamic_cast<PopupConfirm*>(child), nullptr);

    // Package 0 has 6 of 6 stars, so row 1 is open. The chooser counts as being on the levels page
    // as soon as the row is tapped, while the container is still on its way; the state and the
    // position are therefore checked apart.
    tap(row(1));
    EXPECT_TRUE(onLevelsPage());
    EXPECT_EQ(chooser()->getOpenedPackage(), 1);
    EXPECT_EQ(chooser()->getLevelCells().size(), 8u);
    seconds(0.25);
    EXPECT_LT(containerX(), 0);
    EXPECT_GT(containerX(), -windowWidth());
    seconds(0.3);
    EXPECT_EQ(containerX(), -windowWidth());
}

// ---- the levels page ----

TEST_F(PuzzleChooser, LevelBoxesShowTheirStateAndOnlyPlayableOnesAreEnabled) {
    useLevels({45});
    // 23 stars split the boxes in three: indexes 0 to 22 are completed, 23 is the next level and
    // 24 to 44 are locked.
    setStars({23});
    ASSERT_TRUE(open(0, 0));
    for (int i = 0; i < 45; ++i) {
        SCOPED_TRACE(i);
        eng::ui::Button* b = box(i);
        ASSERT_TRUE(b);
        auto* number = dynamic_cast<eng::Label*>(cell(i)->getChildByName("levelnumlb"));
        ASSERT_TRUE(number);
        // Indexes start at 0 and the printed numbers at 1, so box 0 reads 1 and box 44 reads 45.
        EXPECT_EQ(number->getString(), std::to_string(i + 1));
        EXPECT_FALSE(shown(i, "levelgift"));
        if (i < 23) {
            EXPECT_EQ(b->getNormalFile(), "lv_box_star.png");
            EXPECT_EQ(b->getPressedFile(), "lv_box_star_click.png");
            EXPECT_TRUE(b->isEnabled());
            EXPECT_TRUE(shown(i, "levelnumlb"));
            EXPECT_TRUE(shown(i, "starspr"));
        } else if (i == 23) {
            EXPECT_EQ(b->getNormalFile(), "lv_box_normal.png");
            EXPECT_EQ(b->getPressedFile(), "lv_box_normal_click.png");
            EXPECT_TRUE(b->isEnabled());
            EXPECT_TRUE(shown(i, "levelnumlb"));
            EXPECT_FALSE(shown(i, "starspr"));
        } else {
            EXPECT_EQ(b->getNormalFile(), "lv_box_locked.png");
            // A locked box is a disabled button, which draws its disabled picture, so that one has
            // to be the locked art as well as the normal one.
            EXPECT_EQ(b->getDisabledFile(), "lv_box_locked.png");
            EXPECT_FALSE(b->isEnabled());
            EXPECT_FALSE(shown(i, "levelnumlb"));
            EXPECT_FALSE(shown(i, "starspr"));
        }
    }
}

TEST_F(PuzzleChooser, AGiftLevelShowsItsBoxUntilItIsNextThenItsNumberThenItsStars) {
    // The second argument names the gift levels by package: here index 30 of package 0.
    useLevels({45}, {{0, {30}}});
    // The star counts walk level 30 through its states. At 23 and 29 it is still locked, at 30 it
    // is the next level and at 31 it is completed. When it becomes playable it keeps the gift art
    // but swaps the gift icon for its number.
    const struct {
        int stars;
        const char* art;
        bool enabled, number, gift, stars3;
    } cases[] = {
        {23, "lv_box_gift.png", false, false, true, false},
        {29, "lv_box_gift.png", false, false, true, false},
        {30, "lv_box_gift.png", true, true, false, false},
        {31, "lv_box_star.png", true, true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stars);
        setStars({c.stars});
        ASSERT_TRUE(open(0, 0));
        eng::ui::Button* b = box(30);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->getNormalFile(), c.art);
        EXPECT_EQ(b->isEnabled(), c.enabled);
        EXPECT_EQ(shown(30, "levelnumlb"), c.number);
        EXPECT_EQ(shown(30, "levelgift"), c.gift);
        EXPECT_EQ(shown(30, "starspr"), c.stars3);
        // A disabled gift box shows its pressed picture under the gift icon.
        if (!c.enabled) {
            EXPECT_EQ(b->getDisabledFile(), "lv_box_gift_click.png");
        }
    }
}

TEST_F(PuzzleChooser, LevelsFillPagesOfTwentyInReadingOrderOnAFixedGrid) {
    useLevels({45});
    ASSERT_TRUE(open(0, 0));
    eng::ui::PageView* view = chooser()->getLevelsPageView();
    ASSERT_EQ(view->getPageCount(), 3u);
    EXPECT_EQ(view->getContentSize(), eng::Size(640, 1036));
    EXPECT_EQ(view->getPosition(), eng::Vec2(0, 50));
    // Columns are 134 points apart from 117, and rows 146 apart from 813 downwards, since y grows
    // upwards.
    const float columns[] = {117, 251, 385, 519};
    const float rows[] = {813, 667, 521, 375, 229};
    // As an example, level 27 belongs on page 27 / 20 = 1, in column 27 % 4 = 3 at x 519, and in
    // row (27 % 20) / 4 = 1 at y 667.
    for (int i = 0; i < 45; ++i) {
        SCOPED_TRACE(i);
        eng::Node* c = cell(i);
        ASSERT_TRUE(c);
        eng::Node* grid = c->getParent();
        // The page the cell stands on, and its place in page points.
        auto* page = dynamic_cast<eng::ui::Layout*>(grid->getParent());
        EXPECT_EQ(page, view->getItem(i / 20));
        // A cell is placed inside a grid node that has its own offset on the page, so the two
        // positions are added to get page points.
        const eng::Vec2 at = grid->getPosition() + c->getPosition();
        EXPECT_EQ(at.x, columns[i % 4]);
        EXPECT_EQ(at.y, rows[(i % 20) / 4]);
        // Stars along the bottom of the box, number a little above its centre.
        const float boxHeight = box(i)->getContentSize().height;
        // The cell's origin is the centre of its box, so the bottom edge is at minus half the box
        // height and the stars sit 25 above it.
        EXPECT_EQ(c->getChildByName("starspr")->getPositionY(), 25 - boxHeight / 2);
        EXPECT_EQ(c->getChildByName("levelnumlb")->getPosition(), eng::Vec2(0, 8));
    }
    // The third page: 41 to 44 along its top row, 45 alone below 41.
    std::vector<int> onThird;
    for (eng::Node* c : chooser()->getLevelCells())
        if (c->getParent()->getParent() == view->getItem(2)) onThird.push_back(c->getTag());
    EXPECT_EQ(onThird, (std::vector<int>{40, 44, 41, 42, 43}));  // made column by column
    // Cells were made column by column on each page.
    EXPECT_EQ(chooser()->getLevelCells()[0]->getTag(), 0);
    // Column 0 holds levels 0, 4, 8, 12 and 16, so the second cell made is level 4 and the sixth
    // is level 1. The position in getLevelCells is not the level number; the tag is.
    EXPECT_EQ(chooser()->getLevelCells()[1]->getTag(), 4);
    EXPECT_EQ(chooser()->getLevelCells()[5]->getTag(), 1);
}

TEST_F(PuzzleChooser, TheLevelsPageOpensOnThePageOfTheNextLevel) {
    // The page is the star count divided by twenty: 19 gives 0, 20 gives 1 and 44 gives 2. With
    // all 45 done the result is still 2, which exists because the last page is only part full.
    // With 40 of 40 it would be 2 as well, but there are only pages 0 and 1.
    const struct {
        int levels, stars;
        ssize_t page;
    } cases[] = {
        {45, 0, 0},
        {45, 19, 0},
        {45, 20, 1},
        {45, 23, 1},
        {45, 44, 2},
        {45, 45, 2},
        // Complete with a full last page: there is no next page, the first stays.
        {40, 40, 0},
        {20, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.stars << " of " << c.levels);
        useLevels({c.levels});
        setStars({c.stars});
        ASSERT_TRUE(open(0, 0));
        EXPECT_EQ(chooser()->getLevelsPageView()->getCurrentPageIndex(), c.page);
    }
}

TEST_F(PuzzleChooser, ASwipeTurnsThePageAndNeverStartsALevel) {
    useLevels({45});
    // With 22 stars, box 22 is the next level and the view opens on page 1, so there is a page on
    // either side to swipe to.
    setStars({22});
    ASSERT_TRUE(open(0, 0));
    frames(2);
    eng::ui::PageView* view = chooser()->getLevelsPageView();
    ASSERT_EQ(view->getCurrentPageIndex(), 1);
    // The finger lands on a playable box and swipes across the page.
    auto swipe = [&](int level, float dx) {
        // The swipe must begin on a box that could start a level; on a disabled one the test would
        // prove nothing.
        ASSERT_TRUE(box(level)->isEnabled());
        eng::Vec2 at = centreOf(box(level));
        input()->touchBegan(0, at);
        // The 300 points are covered in ten moves of 30, one a frame, as a finger would do it. The
        // half second after the release lets the page settle before its index is read.
        for (int k = 0; k < 10; ++k) {
            frames(1);
            at.x += dx / 10;
            input()->touchMoved(0, at);
        }
        frames(1);
        input()->touchEnded(0, at);
        seconds(0.5);
    };
    swipe(22, 300);  // the current box, to the previous page
    EXPECT_EQ(view->getCurrentPageIndex(), 0);
    swipe(5, -300);  // a completed box, to the next page
    EXPECT_EQ(view->getCurrentPageIndex(), 1);
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(running(), menu.get());
    // open(0, 0) left the current level at 0, so a level started by either swipe would show here
    // as 22 or 5.
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 0);
    // A tap on the same box still starts its level.
    tap(box(22));
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 22);
}

TEST_F(PuzzleChooser, TappingAPlayableBoxStartsThatLevelAndALockedBoxDoesNothing) {
    // The shipped levels: package 0 has gifts at levels 5 and 10.
    setStars({3});
    // With 3 stars, level 3 is next and level 1 is completed, so both start. Levels 4 and 5 are
    // still locked.
    const struct {
        int level;
        bool starts;
    } cases[] = {{5, false}, {4, false}, {3, true}, {1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Sounds stay recorded from one round to the next, so they are cleared to let each case
        // count its own clicks.
        eng::AudioEngine::clearRecord();
        ASSERT_TRUE(open(0, 7));
        seconds(0.6);
        tap(box(c.level));
        EXPECT_EQ(clicks(), c.starts ? 1 : 0);
        // The click is heard with the tap, but the new scene is the running one only after the
        // change of scenes, so the scene is read 0.6 seconds later.
        seconds(0.6);
        if (!c.starts) {
            EXPECT_EQ(running(), menu.get());
            // The chooser was opened with level 7, which none of the cases taps. Finding 7 again
            // shows that the locked box left the selection alone.
            EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 7);
            continue;
        }
        auto* game = dynamic_cast<SceneGameplay*>(running());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(GameManager::getInstance()->getCurrentGameMode(), GAME_MODE_PUZZLE);
        EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), 0);
        EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), c.level);
        // Blocks on the table show that the level's own data was loaded, not just that the
        // gameplay scene was opened.
        EXPECT_FALSE(game->getLayerGameplay()->getTable()->getBlocks().empty());
    }
}

TEST_F(PuzzleChooser, ABoxOfAPackageOpenedFromTheListStartsALevelOfThatPackage) {
    // A package opened from the packages page: its boxes start its levels.
    useLevels({4, 6});
    setStars({4, 2});
    // Opened without a selection, the game manager has no package yet, so the 1 expected at the
    // end can only come from the tapped row.
    ASSERT_TRUE(open(-1, -1));
    tap(row(1));
    seconds(0.6);
    tap(box(2));
    seconds(0.6);
    ASSERT_NE(dynamic_cast<SceneGameplay*>(running()), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), 1);
    EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), 2);
}

// ---- back ----

TEST_F(PuzzleChooser, BackGoesToThePackagesThenToANewMainMenuTheButtonWithAClickTheKeyWithout) {
    useLevels({5, 5});
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "key" : "button");
        eng::AudioEngine::clearRecord();
        setStars({5, 1});
        // Opening on a package's levels puts two steps between the player and the main menu: first
        // to the packages page in the same scene, then to a new scene.
        ASSERT_TRUE(open(1, 2));
        frames(2);
        auto back = [&] {
            if (byKey)
                key(eng::KeyCode::KEY_BACK);
            else
                tap(chooser()->getBackButton());
        };
        back();
        EXPECT_TRUE(onPacksPage());
        EXPECT_EQ(clicks(), byKey ? 0 : 1);
        seconds(0.6);
        EXPECT_EQ(containerX(), 0);
        EXPECT_EQ(running(), menu.get());

        back();
        EXPECT_EQ(clicks(), byKey ? 0 : 2);
        seconds(0.6);
        auto* main = dynamic_cast<SceneMainMenu*>(running());
        ASSERT_NE(main, nullptr);
        // The chooser is gone and the menu keeps the online-room slot.
        menu.reset();
        // The main menu takes the listener slot while the chooser scene is still alive. When the
        // chooser is then destroyed it must not empty a slot that is no longer its own.
        EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(), static_cast<MultiPlayerListener*>(main));
        // Leaving clears the selection to -1, which makes a chooser opened from the main menu
        // start on its packages page.
        EXPECT_EQ(GameManager::getInstance()->getCurrentPackage(), -1);
        EXPECT_EQ(GameManager::getInstance()->getCurrentLevel(), -1);
    }
}

TEST_F(PuzzleChooser, TheBackButtonStaysInPlaceOnBothPages) {
    ASSERT_TRUE(open(-1, -1));
    eng::ui::Widget* back = chooser()->getBackButton();
    ASSERT_TRUE(back);
    // The button belongs to the chooser and not to the sliding container, so it keeps its place
    // when the pages move.
    EXPECT_EQ(back->getParent(), chooser());
    const eng::Vec2 place = back->getPosition();
    EXPECT_EQ(place, eng::Vec2(0, 1136 - 150));
    EXPECT_EQ(back->getAnchorPoint(), eng::Vec2(0, 0.5f));
    tap(row(0));
    seconds(0.6);
    EXPECT_TRUE(onLevelsPage());
    EXPECT_EQ(back->getPosition(), place);
    // Drawn over both pages: it comes after their container.
    EXPECT_EQ(chooser()->getChildren().back(), back);
}

// ---- the Enter shortcut ----

TEST_F(PuzzleChooser, EnterCompletesTheNextLevelOfTheOpenedPackageAndSavesOnThisDeviceOnly) {
    useLevels({10, 10});
    setStars({10, 5});
    // The player counts as signed in, so the absence of a cloud save checked below is a decision
    // of the shortcut and not a result of being signed out.
    answer(NativeUtils::kClassName, "isSignedIn", true);
    ASSERT_TRUE(open(1, 0));
    seconds(0.6);

    key(eng::KeyCode::KEY_ENTER);
    EXPECT_EQ(record().chapters[1].numberStar, 6);
    // The stored text is read back into a record, so the star is checked in what was saved as well
    // as in memory.
    EXPECT_EQ(GameDataManager::getInstance()->deserializeDataIn(stored("userdata")).chapters[1].numberStar,
              6);
    // The event carries the index of the level just completed, 5, and not the new star count of 6.
    EXPECT_EQ(trackedCount("EvtPuzzleReachLevel_1_5"), 1);
    // The boxes change without reopening the page: 5 gains its stars, 6 becomes playable and 7
    // stays locked.
    EXPECT_TRUE(shown(5, "starspr"));
    EXPECT_EQ(box(6)->getNormalFile(), "lv_box_normal.png");
    EXPECT_TRUE(box(6)->isEnabled());
    EXPECT_FALSE(box(7)->isEnabled());
    EXPECT_TRUE(host.callsOf("inCloudSaveOrUpdate").empty());

    // All done: a further Enter changes nothing but still saves.
    for (int k = 6; k < 10; ++k) key(eng::KeyCode::KEY_ENTER);
    EXPECT_EQ(record().chapters[1].numberStar, 10);
    // Blanking the stored record first means that whatever is found there afterwards was written
    // by the next Enter.
    UserDefaultEnc::getInstance()->setStringForKey("userdata", "");
    const dataUserInfo before = record();
    key(eng::KeyCode::KEY_ENTER);
    EXPECT_EQ(record(), before);
    EXPECT_FALSE(stored("userdata").empty());
    EXPECT_EQ(trackedCount("EvtPuzzleReachLevel_1_9"), 1);
    EXPECT_TRUE(onLevelsPage());
}

TEST_F(PuzzleChooser, EnterOnThePackagesPageCompletesALevelOfTheOpenedPackageAndRefreshesTheCounters) {
    useLevels({3, 4});
    setStars({2, 0});
    ASSERT_TRUE(open(-1, -1));
    EXPECT_EQ(pageText("totalstarlb"), "2");
    // Package 0 is the opened one behind the packages page, so Enter gives it its third star. That
    // completes it at 3/3 and unlocks package 1, and both rows change at once.
    key(eng::KeyCode::KEY_ENTER);
    EXPECT_TRUE(onPacksPage());
    EXPECT_EQ(pageText("totalstarlb"), "3");
    EXPECT_EQ(rowText(0, "chaptertotalstartlb"), "3/3");
    EXPECT_EQ(row(0)->getNormalFile(), "package_done.png");
    EXPECT_EQ(row(1)->getNormalFile(), "package_normal.png");
    EXPECT_FALSE(rowPart(1, "sprlock")->isVisible());
}

TEST_F(PuzzleChooser, KeysActWhenTheyAreLetGo) {
    useLevels({5, 5});
    setStars({5, 1});
    ASSERT_TRUE(open(1, 0));
    seconds(0.6);
    // The key is held for two frames without effect, since the chooser acts on the release. The
    // same is checked for the back key below.
    input()->keyPressed(eng::KeyCode::KEY_ENTER);
    frames(2);
    EXPECT_EQ(record().chapters[1].numberStar, 1);
    input()->keyReleased(eng::KeyCode::KEY_ENTER);
    frames(1);
    EXPECT_EQ(record().chapters[1].numberStar, 2);

    input()->keyPressed(eng::KeyCode::KEY_BACK);
    frames(2);
    EXPECT_TRUE(onLevelsPage());
    input()->keyReleased(eng::KeyCode::KEY_BACK);
    frames(1);
    EXPECT_TRUE(onPacksPage());
}

TEST_F(PuzzleChooser, OtherKeysAndTheDesktopReturnKeyDoNothing) {
    useLevels({5});
    setStars({1});
    ASSERT_TRUE(open(0, 0));
    seconds(0.6);
    for (eng::KeyCode code : {eng::KeyCode::KEY_RETURN, eng::KeyCode::KEY_SPACE, eng::letterKey('e')})
        key(code);
    EXPECT_EQ(record().chapters[0].numberStar, 1);
    // Enter saves even when there is nothing left to complete, so an empty store shows that these
    // keys never reached the shortcut at all.
    EXPECT_TRUE(stored("userdata").empty());
    EXPECT_TRUE(onLevelsPage());
    EXPECT_EQ(running(), menu.get());
}

// ---- the scene ----

TEST_F(PuzzleChooser,
       TheSceneHoldsTheChooserTheBannerAndTheOnlineSlotAndOpensTheMatchOnAnAcceptedInvitation) {
    ASSERT_TRUE(open(-1, -1));
    EXPECT_EQ(chooser()->getParent(), menu.get());
    EXPECT_EQ(chooser()->getLocalZOrder(), ScenePuzzleMenu::kChooserZ);
    PopupInvitation* banner = PopupInvitation::getInstance();
    EXPECT_EQ(banner->getParent(), menu.get());
    EXPECT_EQ(banner->getLocalZOrder(), ScenePuzzleMenu::kBannerZ);
    EXPECT_EQ(MultiPlayerHelpers::getInstance()->getListener(),
              static_cast<MultiPlayerListener*>(menu.get()));
    EXPECT_NE(menu->getBottomOverlay(), nullptr);
    EXPECT_EQ(menu->getTopOverlay(), nullptr);

    // Both host events are sent before a frame runs, so the banner is checked only after the next
    // frame. It must then be showing or still hold an invitation, because onAccept below acts on
    // it.
    HostCallbacks::nativeInvitationReceived("inv-7", "Oleg");
    HostCallbacks::nativeInvitationRemoved("inv-7");
    frames(1);
    EXPECT_TRUE(logged("cpp ScenePuzzleMenu onPvPInvitationReceived inv-7"));
    ASSERT_TRUE(banner->getNotifyNode()->isVisible() || !banner->getInvitations().empty());
    banner->onAccept();
    seconds(0.6);
    EXPECT_NE(dynamic_cast<SceneMultiplayer*>(running()), nullptr);
}
