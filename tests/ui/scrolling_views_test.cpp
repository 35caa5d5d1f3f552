// Scroll, list and page views driven by touches through the headless director:
// swipes scroll and never click, inertia and bounce, list layout and
// selection, page turning and jumps.
#include "engine/ui/list_view.h"
#include "engine/ui/page_view.h"
#include "engine/ui/page_view_indicator.h"
#include "engine/ui/scroll_view.h"
#include "ui_fixture.h"

using namespace eng;
using namespace eng::ui;
using uitest::Recorder;
using uitest::UiTest;

namespace {

RefPtr<Widget> makeItem(float w, float h) {
    auto item = Widget::create();
    item->setContentSize(Size(w, h));
    item->setTouchEnabled(true);
    return item;
}

// A 600 x 850 vertical scroll view at (20, 100) with a 600 x 2000 container.
RefPtr<ScrollView> makeScroll(Node* parent) {
    auto sv = ScrollView::create();
    sv->setDirection(ScrollView::Direction::VERTICAL);
    sv->setContentSize(Size(600, 850));
    sv->setPosition(Vec2(20, 100));
    sv->setInnerContainerSize(Size(600, 2000));
    parent->addChild(sv);
    return sv;
}

}  // namespace

// ---- scroll view ----

TEST_F(UiTest, ScrollViewStartsAtTheTopOfItsContent) {
    auto sv = makeScroll(scene);
    EXPECT_EQ(sv->getInnerContainerSize(), Size(600, 2000));
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, 850 - 2000);
    // Smaller content is stretched to the view.
    sv->setInnerContainerSize(Size(100, 100));
    EXPECT_EQ(sv->getInnerContainerSize(), Size(600, 850));
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, 0);
}

TEST_F(UiTest, SwipeOverAButtonInAScrollViewScrollsAndDoesNotClick) {
    auto sv = makeScroll(scene);
    auto button = makeItem(200, 100);
    button->setPosition(Vec2(300, 1500));  // world (320, 100 + 850 - 2000 + 1500) = (320, 450)
    sv->addChild(button, 0, 7);
    EXPECT_EQ(sv->getChildByTag(7), button.get());
    Recorder rec;
    rec.attach(button);
    float startY = sv->getInnerContainerPosition().y;
    // Swipe upwards across the button.
    drag(Vec2(320, 450), Vec2(320, 600), 30);
    EXPECT_EQ(rec.clicks(), 0) << rec.log;
    EXPECT_EQ(rec.log.back(), 'C');
    EXPECT_GT(sv->getInnerContainerPosition().y, startY + 100);
    // A plain tap on the button, now higher on the screen, still clicks.
    frames(120);  // let the glide settle
    float buttonY = button->convertToWorldSpaceAR(Vec2()).y;
    tap(320, buttonY);
    EXPECT_EQ(rec.clicks(), 1) << rec.log;
}

TEST_F(UiTest, SmallJitterOnAButtonInAScrollViewStillClicks) {
    auto sv = makeScroll(scene);
    auto button = makeItem(200, 100);
    button->setPosition(Vec2(300, 1900));
    sv->addChild(button);
    Recorder rec;
    rec.attach(button);
    float startY = sv->getInnerContainerPosition().y;
    down(320, 850);
    move(320, 855);
    move(321, 858);
    up(321, 858);
    EXPECT_EQ(rec.clicks(), 1);
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, startY);
}

TEST_F(UiTest, ScrollViewGlidesOnAfterAFastSwipeAndStopsAtTheEdge) {
    auto sv = makeScroll(scene);
    drag(Vec2(320, 300), Vec2(320, 500), 4);  // 200 points in 4 frames
    float released = sv->getInnerContainerPosition().y;
    EXPECT_TRUE(sv->isAutoScrolling());
    frames(10);
    float later = sv->getInnerContainerPosition().y;
    EXPECT_GT(later, released);
    frames(600);
    EXPECT_FALSE(sv->isAutoScrolling());
    EXPECT_LE(sv->getInnerContainerPosition().y, 0.0f);
    EXPECT_GE(sv->getInnerContainerPosition().y, 850.0f - 2000.0f);
}

TEST_F(UiTest, ScrollViewWithBounceSpringsBackAfterADragPastTheTop) {
    auto sv = makeScroll(scene);
    sv->setBounceEnabled(true);
    // At the top already: dragging down pulls the content past its top edge.
    down(320, 800);
    for (int i = 1; i <= 20; ++i) {
        frames(1);
        move(320, 800 - 10.0f * i);
    }
    frames(30);  // hold still, so the release carries no speed
    EXPECT_LT(sv->getInnerContainerPosition().y, 850.0f - 2000.0f - 30);
    up(320, 600);
    frames(60);
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, 850.0f - 2000.0f);
}

TEST_F(UiTest, ScrollViewWithoutBounceNeverLeavesItsRange) {
    auto sv = makeScroll(scene);
    drag(Vec2(320, 800), Vec2(320, 500), 20);
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, 850.0f - 2000.0f);
    sv->jumpToBottom();
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, 0);
    sv->jumpToPercentVertical(50);
    EXPECT_FLOAT_EQ(sv->getInnerContainerPosition().y, (850.0f - 2000.0f) / 2);
}

TEST_F(UiTest, HorizontalScrollViewIgnoresVerticalSwipes) {
    auto sv = makeScroll(scene);
    sv->setDirection(ScrollView::Direction::HORIZONTAL);
    sv->setInnerContainerSize(Size(2000, 850));
    Vec2 start = sv->getInnerContainerPosition();
    drag(Vec2(320, 300), Vec2(320, 600), 20);
    EXPECT_EQ(sv->getInnerContainerPosition(), start);
    drag(Vec2(500, 300), Vec2(200, 300), 20);
    EXPECT_LT(sv->getInnerContainerPosition().x, start.x - 200);
}

// ---- list view ----

TEST_F(UiTest, ListViewStacksItemsFromTheTopWithMarginAndGravity) {
    auto list = ListView::create();
    list->setContentSize(Size(200, 500));
    list->setItemsMargin(10);
    scene->addChild(list);
    for (int i = 0; i < 3; ++i) list->pushBackCustomItem(makeItem(100, 80));
    auto first = list->getItem(0);
    EXPECT_FLOAT_EQ(first->getPositionY(), 500 - 40);
    EXPECT_FLOAT_EQ(list->getItem(1)->getPositionY(), 500 - 80 - 10 - 40);
    EXPECT_FLOAT_EQ(first->getPositionX(), 100);  // centred by default
    list->setGravity(ListView::Gravity::LEFT);
    EXPECT_FLOAT_EQ(first->getPositionX(), 50);
    list->setGravity(ListView::Gravity::RIGHT);
    EXPECT_FLOAT_EQ(first->getPositionX(), 150);

    // Insert at the front, remove from the middle; the rest move up.
    auto inserted = makeItem(100, 30);
    list->insertCustomItem(inserted, 0);
    EXPECT_EQ(list->getIndex(inserted), 0);
    EXPECT_EQ(list->getIndex(first), 1);
    EXPECT_FLOAT_EQ(first->getPositionY(), 500 - 30 - 10 - 40);
    list->removeItem(1);
    EXPECT_EQ(list->getItems().size(), 3u);
    EXPECT_EQ(list->getIndex(first), -1);
    EXPECT_FLOAT_EQ(list->getItem(1)->getPositionY(), 500 - 30 - 10 - 40);
    list->removeItem(99);
    EXPECT_EQ(list->getItems().size(), 3u);
    list->removeAllItems();
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getChildrenCount(), 0u);
}

TEST_F(UiTest, ListViewContainerGrowsWithItsItems) {
    auto list = ListView::create();
    list->setContentSize(Size(200, 500));
    list->setItemsMargin(10);
    scene->addChild(list);
    for (int i = 0; i < 10; ++i) list->pushBackCustomItem(makeItem(100, 80));
    EXPECT_FLOAT_EQ(list->getInnerContainerSize().height, 10 * 80 + 9 * 10);
    // The first item shows at the top of the view.
    EXPECT_FLOAT_EQ(list->getItem(0)->convertToWorldSpaceAR(Vec2()).y, 500 - 40);
}

TEST_F(UiTest, ListViewReportsASelectionWhenATapEndsOnAnItem) {
    auto list = ListView::create();
    list->setContentSize(Size(200, 500));
    scene->addChild(list);
    for (int i = 0; i < 10; ++i) list->pushBackCustomItem(makeItem(200, 100));
    std::vector<std::pair<ListView::EventType, ssize_t>> events;
    list->addEventListener([&](Ref* sender, ListView::EventType t) {
        events.emplace_back(t, static_cast<ListView*>(sender)->getCurSelectedIndex());
    });
    tap(100, 250);  // the third item from the top: y 200 to 300
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(ListView::EventType::ON_SELECTED_ITEM_START, ssize_t(2)));
    EXPECT_EQ(events[1], std::make_pair(ListView::EventType::ON_SELECTED_ITEM_END, ssize_t(2)));

    // A swipe starts a selection but never ends one, and scrolls the list.
    events.clear();
    float before = list->getInnerContainerPosition().y;
    drag(Vec2(100, 250), Vec2(100, 400), 20);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, ListView::EventType::ON_SELECTED_ITEM_START);
    EXPECT_GT(list->getInnerContainerPosition().y, before);

    // Selecting by program reports the end at once; a missing item does nothing.
    events.clear();
    list->selectItem(4);
    list->selectItem(40);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(ListView::EventType::ON_SELECTED_ITEM_END, ssize_t(4)));
}

TEST_F(UiTest, ListViewItemsOutsideTheViewCannotBeTouched) {
    auto list = ListView::create();
    list->setContentSize(Size(200, 300));
    list->setPosition(Vec2(0, 200));
    scene->addChild(list);
    for (int i = 0; i < 5; ++i) list->pushBackCustomItem(makeItem(200, 100));
    Recorder rec;
    rec.attach(list->getItem(3));  // below the view: world y 100 to 200
    tap(100, 150);
    EXPECT_EQ(rec.log, "");
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
}

// ---- page view ----

namespace {

RefPtr<PageView> makePages(Node* parent, int count) {
    auto pv = PageView::create();
    pv->setContentSize(Size(640, 1036));
    pv->setPosition(Vec2(0, 50));
    for (int i = 0; i < count; ++i) {
        auto page = Layout::create();
        page->setContentSize(Size(640, 1036));
        pv->addPage(page);
    }
    parent->addChild(pv);
    return pv;
}

}  // namespace

TEST_F(UiTest, PageViewTurnsOnASwipePastTheThreshold) {
    auto pv = makePages(scene, 3);
    int turns = 0;
    pv->addEventListener([&](Ref*, PageView::EventType) { ++turns; });
    EXPECT_EQ(pv->getCurrentPageIndex(), 0);

    // A slow drag shorter than the threshold slides back.
    drag(Vec2(400, 500), Vec2(300, 500), 60);
    frames(30);
    EXPECT_EQ(pv->getCurrentPageIndex(), 0);
    EXPECT_EQ(turns, 0);
    EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, 0);

    // A slow drag past the threshold turns to the next page.
    drag(Vec2(500, 500), Vec2(200, 500), 60);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1);
    EXPECT_EQ(turns, 1);
    frames(30);
    EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, -640);

    // A quick flick turns too, back to the first page.
    drag(Vec2(200, 500), Vec2(280, 500), 3);
    EXPECT_EQ(pv->getCurrentPageIndex(), 0);
    EXPECT_EQ(turns, 2);

    // There is no page before the first one.
    drag(Vec2(100, 500), Vec2(500, 500), 30);
    frames(30);
    EXPECT_EQ(pv->getCurrentPageIndex(), 0);
    EXPECT_EQ(turns, 2);
    EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, 0);
}

TEST_F(UiTest, PageViewJumpsWithoutAnimationAndIgnoresIndicesOutOfRange) {
    auto pv = makePages(scene, 3);
    int turns = 0;
    pv->addEventListener([&](Ref*, PageView::EventType) { ++turns; });
    pv->jumpToPage(2);
    EXPECT_EQ(pv->getCurrentPageIndex(), 2);
    EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, -1280);
    for (ssize_t bad : {ssize_t(-1), ssize_t(3), ssize_t(100)}) {
        pv->jumpToPage(bad);
        EXPECT_EQ(pv->getCurrentPageIndex(), 2);
        EXPECT_FLOAT_EQ(pv->getInnerContainerPosition().x, -1280);
    }
    EXPECT_EQ(turns, 0);
    // An empty page view has no current page and jumps nowhere.
    auto empty = makePages(scene, 0);
    empty->jumpToPage(0);
    EXPECT_EQ(empty->getCurrentPageIndex(), -1);
}

TEST_F(UiTest, ButtonOnAPageDoesNotClickWhenThePageIsSwiped) {
    auto pv = makePages(scene, 2);
    auto button = makeItem(200, 200);
    button->setPosition(Vec2(320, 500));
    pv->getItem(0)->addChild(button);
    Recorder rec;
    rec.attach(button);
    drag(Vec2(320, 550), Vec2(20, 550), 30);
    EXPECT_EQ(rec.clicks(), 0);
    EXPECT_EQ(pv->getCurrentPageIndex(), 1);
    pv->jumpToPage(0);
    tap(320, 550);
    EXPECT_EQ(rec.clicks(), 1);
}

TEST_F(UiTest, PageViewIndicatorFollowsThePages) {
    auto pv = makePages(scene, 3);
    pv->setIndicatorEnabled(true);
    pv->setIndicatorPosition(Vec2(320, 110));
    pv->setIndicatorSpaceBetweenIndexNodes(0);
    pv->setIndicatorIndexNodesScale(0.7f);
    pv->setIndicatorIndexNodesColor(Color3B::WHITE);
    pv->setIndicatorSelectedIndexColor(Color3B::WHITE);
    auto* ind = pv->getIndicator();
    ASSERT_NE(ind, nullptr);
    EXPECT_EQ(ind->getIndexNodes().size(), 3u);
    // The indicator is drawn by the view but is not one of its children.
    EXPECT_EQ(pv->getInnerContainer()->getChildrenCount(), 3u);
    auto* n0 = ind->getIndexNodes()[0];
    auto* n1 = ind->getIndexNodes()[1];
    EXPECT_FLOAT_EQ(n1->getPositionX() - n0->getPositionX(), n0->getContentSize().width * 0.7f);
    EXPECT_EQ(ind->getCurrentIndexNode()->getPosition(), n0->getPosition());
    pv->jumpToPage(2);
    EXPECT_EQ(ind->getCurrentIndexNode()->getPosition(), ind->getIndexNodes()[2]->getPosition());
    auto page = Layout::create();
    page->setContentSize(Size(640, 1036));
    pv->addPage(page);
    EXPECT_EQ(ind->getIndexNodes().size(), 4u);
}
