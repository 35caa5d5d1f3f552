// PageView: horizontal pages (layouts) side by side, one view wide each. A
// swipe past the turn threshold (or a quick flick) slides to the next or the
// previous page and reports a page turn; a shorter drag slides back. Pages can
// be jumped to without animation; indices outside the pages are ignored.
// An optional indicator shows one dot per page with the current one marked.
#pragma once

#include <sys/types.h>

#include "engine/ui/scroll_view.h"

namespace eng::ui {

class PageViewIndicator;

class PageView : public ScrollView {
public:
    enum class EventType { TURNING };
    using PageEventCallback = std::function<void(Ref* sender, EventType type)>;

    // Seconds a page takes to slide into place.
    static constexpr float kPageSlideSeconds = 0.3f;
    // A release faster than this (design points per second) turns the page
    // even before the threshold.
    static constexpr float kFlickSpeed = 500.0f;

    static RefPtr<PageView> create();
    PageView();
    ~PageView() override;
    bool init() override;
    const char* getTypeName() const override { return "PageView"; }

    void addPage(Layout* page);
    // An index past the end appends.
    void insertPage(Layout* page, ssize_t index);
    void removePage(Layout* page);
    void removePageAtIndex(ssize_t index);
    void removeAllPages();
    const std::vector<Layout*>& getPages() const { return pages_; }
    Layout* getItem(ssize_t index) const;
    size_t getPageCount() const { return pages_.size(); }

    ssize_t getCurrentPageIndex() const { return currentIndex_; }
    // Shows page index at once, without a slide and without a turn event.
    // An index outside the pages changes nothing.
    void setCurrentPageIndex(ssize_t index);
    void jumpToPage(ssize_t index) { setCurrentPageIndex(index); }
    // Slides to page index; a turn event when the page changes.
    void scrollToPage(ssize_t index, float seconds = kPageSlideSeconds);

    // Drag distance that turns the page; 0 (the default) means a quarter
    // of the view's width.
    void setCustomScrollThreshold(float threshold) { customThreshold_ = threshold; }
    float getCustomScrollThreshold() const { return customThreshold_; }

    void addEventListener(PageEventCallback callback) { pageCallback_ = std::move(callback); }
    void addScrollViewEventListener(EventCallback callback) {
        ScrollView::addEventListener(std::move(callback));
    }

    // ---- indicator ----
    void setIndicatorEnabled(bool enabled);
    bool isIndicatorEnabled() const { return indicator_ != nullptr; }
    // In the page view's own coordinates.
    void setIndicatorPosition(const Vec2& position);
    const Vec2& getIndicatorPosition() const { return indicatorPosition_; }
    void setIndicatorSpaceBetweenIndexNodes(float space);
    void setIndicatorIndexNodesScale(float scale);
    void setIndicatorIndexNodesTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
    void setIndicatorIndexNodesColor(const Color3B& color);
    void setIndicatorSelectedIndexColor(const Color3B& color);
    void setIndicatorIndexNodesOpacity(uint8_t opacity);
    PageViewIndicator* getIndicator() const { return indicator_; }

    void setContentSize(const Size& size) override;
    void setDirection(Direction) override {}  // always horizontal

protected:
    void handleReleaseLogic(Touch* touch) override;
    void layoutPages();
    void refreshIndicator();
    void turnTo(ssize_t index, float seconds, bool notify);

    std::vector<Layout*> pages_;  // children of the inner container
    ssize_t currentIndex_ = -1;
    float customThreshold_ = 0;
    PageEventCallback pageCallback_;
    PageViewIndicator* indicator_ = nullptr;  // a protected child
    Vec2 indicatorPosition_;
};

}  // namespace eng::ui
