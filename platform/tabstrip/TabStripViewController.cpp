/*
 * Runs a horizontally paging strip of child controllers and keeps the bar of titles in step with
 * it. viewDidLoad builds the bar and the scroll container from one list of pages, so a cell and
 * its page share an index. Once loaded, a tap or a call to moveToViewController merely scrolls the
 * container; scrollViewDidScroll then works out the current page from the offset, attaches the
 * pages in sight, sends the appearance transitions and updates the indicator. Layout passes of the
 * container refit the pages, with relayingOut_ set so that they are not mistaken for scrolling.
 */
#include "tabstrip/TabStripViewController.h"

#include <algorithm>
#include <cmath>

#include "uikit/UIGestureRecognizer.h"

namespace TabStrip {

using UIKit::CGFloat;

// The paging scroll view of the pages: it refits them at each of its own layout passes, so the strip
// keeps working when a subclass skips the controller's layout hooks.
class PageContainerView : public UIKit::UIScrollView {
  public:
    using UIScrollView::UIScrollView;
    // Weak because the controller owns the container; a strong pointer back would keep both alive
    // for good.
    std::weak_ptr<TabStripViewController> owner;
    void layoutSubviews() override {
        UIScrollView::layoutSubviews();
        if (auto strip = owner.lock())
            strip->layoutPages();
    }
};

void TabStripViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    pages_ = viewControllers();
    auto root = view();
    const auto b = root->bounds();
    const CGFloat barHeight = settings.buttonBarHeight;

    buttonBar_ = UIKit::make<ButtonBarView>(UIKit::CGRect{0, 0, b.size.width, barHeight});
    buttonBar_->setAutoresizingMask(UIKit::UIViewAutoresizingFlexibleWidth);
    buttonBar_->setBackgroundColor(settings.buttonBarBackgroundColor);
    buttonBar_->selectedBarHeight = settings.selectedBarHeight;
    buttonBar_->selectedBar()->setBackgroundColor(settings.selectedBarBackgroundColor);
    std::vector<std::shared_ptr<ButtonBarCell>> cells;
    // The controller owns the bar, the bar its cells, and the cells these tap handlers, so a
    // strong capture would close a cycle.
    std::weak_ptr<TabStripViewController> weak = selfAs<TabStripViewController>();
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        auto cell = UIKit::make<ButtonBarCell>();
        cell->setBackgroundColor(settings.buttonBarItemBackgroundColor);
        // A page that is no provider still gets a cell, without a text, so that the later cells
        // keep the index of their page.
        if (auto provider = std::dynamic_pointer_cast<IndicatorInfoProvider>(pages_[i]))
            cell->label()->setText(provider->indicatorInfo().title);
        cell->label()->setFont(settings.buttonBarItemFont);
        cell->label()->setTextColor(settings.buttonBarItemTitleColor);
        int index = static_cast<int>(i);
        cell->addGestureRecognizer(std::make_shared<UIKit::UITapGestureRecognizer>([weak, index](auto&) {
            if (auto self = weak.lock())
                self->moveToViewController(index, true);
        }));
        cells.push_back(cell);
    }
    buttonBar_->setCells(std::move(cells));
    root->addSubview(buttonBar_);

    auto container = UIKit::make<PageContainerView>(
        UIKit::CGRect{0, barHeight, b.size.width, std::max<CGFloat>(0, b.size.height - barHeight)});
    container->owner = weak;
    container_ = container;
    container_->setAutoresizingMask(UIKit::UIViewAutoresizingFlexibleWidth |
                                    UIKit::UIViewAutoresizingFlexibleHeight);
    container_->setPagingEnabled(true);
    container_->showsHorizontalScrollIndicator = false;
    container_->setContentSize({b.size.width * static_cast<double>(pages_.size()), 0});
    root->addSubview(container_);

    // The starting page may have been noted before the number of pages was known, so it is fitted
    // here: 7 with three pages becomes 2.
    currentIndex_ = pages_.empty() ? 0 : std::clamp(currentIndex_, 0, static_cast<int>(pages_.size()) - 1);
    buttonBar_->moveSelectedBar(currentIndex_, currentIndex_, 0);
    if (!pages_.empty()) {
        showPage(currentIndex_);
        container_->setContentOffset({pageWidth() * currentIndex_, 0});
    }
    // Set last, so that placing the container on the starting page is not reported as a scroll.
    container_->setDelegate(selfAs<TabStripViewController>());
}

// Going from a width of 300 to 500 on page 2, the old offset of 600 would read as page 1.2 and
// round to page 1. The offset is set to 1000 instead, and relayingOut_ keeps scrollViewDidScroll
// from reacting in the meantime.
void TabStripViewController::layoutPages() {
    if (!container_ || relayingOut_)
        return;
    relayingOut_ = true;
    const auto c = container_->bounds();
    container_->setContentSize({c.size.width * static_cast<double>(pages_.size()), 0});
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        const auto& page = pages_[i];
        // isViewLoaded is asked first because view() would load a page that has not been shown
        // yet.
        if (page->isViewLoaded() && page->view()->superview() == container_)
            page->view()->setFrame({c.size.width * static_cast<double>(i), 0, c.size.width, c.size.height});
    }
    // During a drag or its run-out the offset belongs to the user's movement; putting it back on
    // the current page would break that off.
    if (!container_->isDragging() && !container_->isDecelerating())
        container_->setContentOffset({c.size.width * currentIndex_, c.origin.y});
    relayingOut_ = false;
}

CGFloat TabStripViewController::pageWidth() const {
    return container_ ? container_->bounds().size.width : 0;
}

// Attaches the page as a child and loads its view on first use. Calling it again just refits the
// view, so callers need not check whether the page is already shown; an index out of range is
// ignored.
void TabStripViewController::showPage(int index) {
    if (index < 0 || index >= static_cast<int>(pages_.size()))
        return;
    auto page = pages_[static_cast<std::size_t>(index)];
    if (page->parent().get() != this)
        addChild(page);
    auto pageView = page->view();
    const auto c = container_->bounds();
    pageView->setFrame({c.size.width * index, 0, c.size.width, c.size.height});
    pageView->setAutoresizingMask(UIKit::UIViewAutoresizingFlexibleHeight);
    if (pageView->superview() != container_)
        container_->addSubview(pageView);
}

// A neighbour that a drag has brought partly into view is attached as well, but it is left out
// here until it becomes the current page.
std::vector<std::shared_ptr<UIKit::UIViewController>> TabStripViewController::childrenForAppearance() const {
    if (currentIndex_ < 0 || currentIndex_ >= static_cast<int>(pages_.size()))
        return {};
    const auto& page = pages_[static_cast<std::size_t>(currentIndex_)];
    if (page->isViewLoaded() && page->parent().get() == this)
        return {page};
    return {};
}

// On a loaded strip currentIndex_ is not set here: it follows from the offset in
// scrollViewDidScroll, which needs the old value to tell which page is left. The index noted
// before loading is clamped in viewDidLoad.
void TabStripViewController::moveToViewController(int index, bool animated) {
    if (!isViewLoaded() || !container_) {
        currentIndex_ = index;
        return;
    }
    if (pages_.empty())
        return;
    index = std::clamp(index, 0, static_cast<int>(pages_.size()) - 1);
    showPage(index);
    // Holds just while setContentOffset runs, so that a transition sent from within that call is
    // marked as animated.
    animatingMove_ = animated;
    container_->setContentOffset({pageWidth() * index, container_->contentOffset().y}, animated);
    animatingMove_ = false;
}

void TabStripViewController::scrollViewDidScroll(UIKit::UIScrollView& scrollView) {
    if (&scrollView != container_.get() || pages_.empty() || relayingOut_)
        return;
    const CGFloat width = pageWidth();
    if (width <= 0)
        return;
    const int last = static_cast<int>(pages_.size()) - 1;
    // The place in units of pages. Clamping hides the bounce past either end: an offset of -50
    // counts as page 0.
    const double position = std::clamp(scrollView.contentOffset().x / width, 0.0, static_cast<double>(last));
    const int old = currentIndex_;
    int from, to;
    double progress;
    // Both branches measure progress away from the page being left. With page 1 current, position
    // 1.25 gives 1 to 2 at 0.25, and 0.75 gives 1 to 0 at 0.25. Once 1.6 has made page 2 current,
    // 1.7 is read as 2 to 1 at 0.3, which puts the selected bar at the same spot as 1 to 2 at 0.7
    // would.
    if (position >= old) {
        from = static_cast<int>(std::floor(position));
        to = std::min(from + 1, last);
        progress = position - from;
        if (progress == 0)
            to = from;
    } else {
        from = static_cast<int>(std::ceil(position));
        to = std::max(from - 1, 0);
        progress = from - position;
        if (progress == 0)
            to = from;
    }
    // From page 0, an offset exactly on page 2 gives from = to = 2; it is reported as 0 to 2 at
    // progress 1, so that the indicator still learns which page was left.
    if (from != old && to == from) {  // a jump straight to a page
        from = old;
        progress = 1;
    }
    // The page changes at the halfway point: 1.49 is still page 1, 1.5 is page 2.
    const int now = std::clamp(static_cast<int>(std::lround(position)), 0, last);
    const bool changed = now != old;
    if (progress > 0)
        showPage(to);
    if (changed) {
        showPage(now);
        const auto& leaving = pages_[static_cast<std::size_t>(old)];
        const auto& entering = pages_[static_cast<std::size_t>(now)];
        const bool visible = appearanceState() == AppearanceState::appeared;
        if (visible) {
            leaving->beginAppearanceTransition(false, animatingMove_);
            entering->beginAppearanceTransition(true, animatingMove_);
        }
        // Changed between the begin and end calls, so code run by the former still reads the old
        // index and code run by the latter the new one.
        currentIndex_ = now;
        if (visible) {
            leaving->endAppearanceTransition();
            entering->endAppearanceTransition();
        }
    }
    if (isProgressiveIndicator)
        updateIndicatorProgressive(from, to, progress, changed);
    else if (changed)
        updateIndicator(old, now);
}

// An override that does not call this base gets neither the move of the selected bar nor the
// changeCurrentIndexProgressive callback.
void TabStripViewController::updateIndicatorProgressive(int fromIndex, int toIndex, double progress,
                                                        bool indexWasChanged) {
    buttonBar_->moveSelectedBar(fromIndex, toIndex, progress);
    if (changeCurrentIndexProgressive)
        changeCurrentIndexProgressive(buttonBar_->cell(fromIndex).get(), buttonBar_->cell(toIndex).get(),
                                      progress, indexWasChanged, true);
}

void TabStripViewController::updateIndicator(int, int toIndex) {
    buttonBar_->moveSelectedBar(toIndex, toIndex, 0);
}

}  // namespace TabStrip
