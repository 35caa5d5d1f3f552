// PageView: page bookkeeping, swipe turning and the indicator.
#include "engine/ui/page_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/touch.h"
#include "engine/ui/page_view_indicator.h"

namespace eng::ui {

// Lays pages out in a row, one view width apart, and shows one by moving the inner container left.
// Changes to the pages or the size end in layoutPages, which jumps to the current page without an
// event. Turns, whether by call or by swipe, go through turnTo, which updates the index, slides,
// refreshes the indicator and may report. The page pointers are raw, and currentIndex_ becomes -1
// when the last page is removed.
RefPtr<PageView> PageView::create() {
    return makeRef<PageView>();
}

PageView::PageView() = default;
PageView::~PageView() = default;

bool PageView::init() {
    if (!ScrollView::init()) return false;
    ScrollView::setDirection(Direction::HORIZONTAL);
    // Pages settle by sliding, not by gliding.
    setInertiaScrollEnabled(false);
    setBounceEnabled(true);
    return true;
}

void PageView::addPage(Layout* page) {
    insertPage(page, static_cast<ssize_t>(pages_.size()));
}

void PageView::insertPage(Layout* page, ssize_t index) {
    // A page that already has a parent is ignored.
    if (!page || page->getParent()) return;
    index = std::clamp<ssize_t>(index, 0, static_cast<ssize_t>(pages_.size()));
    inner_->addChild(page);
    pages_.insert(pages_.begin() + index, page);
    // The first page becomes current. Later, a page inserted at or before the current one pushes
    // the index up, so the same page stays in view: current 1 with an insert at 0 becomes 2.
    if (currentIndex_ < 0)
        currentIndex_ = 0;
    else if (index <= currentIndex_ && pages_.size() > 1)
        ++currentIndex_;
    layoutPages();
}

void PageView::removePageAtIndex(ssize_t index) {
    Layout* page = getItem(index);
    if (!page) return;
    // Leaves the vector before removeChild, which may free the page.
    pages_.erase(pages_.begin() + index);
    inner_->removeChild(page, true);
    // With three pages and the last one current, removing any page makes the index 1. Removing
    // current page 0 keeps index 0, so the next page takes its place.
    if (pages_.empty())
        currentIndex_ = -1;
    else if (index < currentIndex_ || currentIndex_ >= static_cast<ssize_t>(pages_.size()))
        --currentIndex_;
    layoutPages();
}

void PageView::removePage(Layout* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it != pages_.end()) removePageAtIndex(static_cast<ssize_t>(it - pages_.begin()));
}

void PageView::removeAllPages() {
    pages_.clear();
    inner_->removeAllChildrenWithCleanup(true);
    currentIndex_ = -1;
    layoutPages();
}

Layout* PageView::getItem(ssize_t index) const {
    if (index < 0 || index >= static_cast<ssize_t>(pages_.size())) return nullptr;
    return pages_[static_cast<size_t>(index)];
}

void PageView::setContentSize(const Size& size) {
    ScrollView::setContentSize(size);
    layoutPages();
}

void PageView::layoutPages() {
    if (!inner_) return;
    float w = contentSize_.width;
    for (size_t i = 0; i < pages_.size(); ++i) {
        Layout* p = pages_[i];
        // The anchor offset, scaled, puts the page's lower left corner on its slot: with width
        // 300, page 2 and an anchor offset of 150 at scale 1, x is 750. A page's own width doesn't
        // affect the spacing.
        Vec2 a = p->getAnchorPointInPoints();
        p->setPosition(Vec2(w * static_cast<float>(i) + a.x * std::fabs(p->getScaleX()),
                            a.y * std::fabs(p->getScaleY())));
    }
    setInnerContainerSize(Size(w * static_cast<float>(pages_.size()), contentSize_.height));
    // A slide still running would carry the container away from the position set next.
    stopAutoScroll();
    // Page 2 at width 300 puts the container at x = -600; with no pages it goes to 0.
    moveInnerContainer(Vec2(currentIndex_ > 0 ? -w * static_cast<float>(currentIndex_) : 0.0f, 0));
    refreshIndicator();
}

void PageView::setCurrentPageIndex(ssize_t index) {
    if (!getItem(index)) return;
    turnTo(index, 0, false);
}

void PageView::scrollToPage(ssize_t index, float seconds) {
    if (!getItem(index)) return;
    turnTo(index, seconds, true);
}

void PageView::turnTo(ssize_t index, float seconds, bool notify) {
    // Compared before the index is overwritten. Turning to the current page still scrolls back to
    // it but reports nothing.
    bool changed = index != currentIndex_;
    currentIndex_ = index;
    scrollToPosition(Vec2(-contentSize_.width * static_cast<float>(index), 0), seconds, true);
    refreshIndicator();
    if (changed && notify && pageCallback_) {
        // The callback comes last, so the listener already reads the new index, although the slide
        // may still be running. The held reference and the copied callback let it release the view
        // or replace itself.
        RefPtr<Widget> keep(this);
        auto cb = pageCallback_;
        cb(this, EventType::TURNING);
    }
}

void PageView::handleReleaseLogic(Touch* touch) {
    if (!pressed_) return;
    // The swipe state is read before the base handles the release, so nothing the base resets can
    // change the decision below.
    bool scrolled = touchScrolled_;
    Vec2 v = releaseVelocity();
    float dx = touch->getLocation().x - pressPosition_.x;
    // The base settles the drag; the page then slides where it belongs.
    ScrollView::handleReleaseLogic(touch);
    if (pages_.empty()) return;
    ssize_t target = currentIndex_;
    if (scrolled) {
        // Without a custom threshold, a quarter of the width is needed: at width 300 a drag of -80
        // passes 75 and goes to the next page. A shorter drag turns the page only if it was fast
        // enough and longer than twice the scroll threshold.
        float threshold = customThreshold_ > 0 ? customThreshold_ : contentSize_.width / 4;
        bool flick = std::fabs(v.x) > kFlickSpeed && std::fabs(dx) > kScrollThreshold * 2;
        if (std::fabs(dx) > threshold || flick) target += dx < 0 ? 1 : -1;
    }
    // Past either end the target stays on the first or last page, and the call below slides the
    // container back there.
    target = std::clamp<ssize_t>(target, 0, static_cast<ssize_t>(pages_.size()) - 1);
    turnTo(target, kPageSlideSeconds, true);
}

// ---- indicator ----

void PageView::setIndicatorEnabled(bool enabled) {
    if (enabled == (indicator_ != nullptr)) return;
    if (enabled) {
        auto ind = PageViewIndicator::create();
        if (!ind) return;
        indicator_ = ind.get();
        indicator_->setPosition(indicatorPosition_);
        // The child list keeps the indicator alive once the local reference ends; indicator_ is a
        // raw pointer, so it is cleared when the child is removed.
        addProtectedChild(indicator_, 10000);
        refreshIndicator();
    } else {
        removeProtectedChild(indicator_);
        indicator_ = nullptr;
    }
}

void PageView::setIndicatorPosition(const Vec2& position) {
    // The position is remembered for an indicator enabled later. The other indicator settings are
    // dropped while there is none, so enable it before setting them.
    indicatorPosition_ = position;
    if (indicator_) indicator_->setPosition(position);
}

void PageView::setIndicatorSpaceBetweenIndexNodes(float space) {
    if (indicator_) indicator_->setSpaceBetweenIndexNodes(space);
}

void PageView::setIndicatorIndexNodesScale(float scale) {
    if (indicator_) indicator_->setIndexNodesScale(scale);
}

void PageView::setIndicatorIndexNodesTexture(const std::string& name, TextureResType type) {
    if (indicator_) indicator_->setIndexNodesTexture(name, type);
}

void PageView::setIndicatorIndexNodesColor(const Color3B& color) {
    if (indicator_) indicator_->setIndexNodesColor(color);
}

void PageView::setIndicatorSelectedIndexColor(const Color3B& color) {
    if (indicator_) indicator_->setSelectedIndexColor(color);
}

void PageView::setIndicatorIndexNodesOpacity(uint8_t opacity) {
    if (indicator_) indicator_->setIndexNodesOpacity(opacity);
}

void PageView::refreshIndicator() {
    if (!indicator_) return;
    // The page count goes in first, so the index that follows refers to the current set of pages.
    // That index is -1 once all pages are removed.
    indicator_->reset(pages_.size());
    indicator_->indicate(currentIndex_);
}

}  // namespace eng::ui
