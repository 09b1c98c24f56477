/*
 * Gives pager pages their shared behaviour: joining the parent's data listeners, taking the
 * drawer's pan gesture, counting load-more drags and passing on reload requests. The parent is
 * held weakly and locked at each use, so a page that outlives it skips the work that needs it.
 */
#include "browse/TabBaseViewController.h"

#include "browse/SearchDetailViewController.h"
#include "foundation/Log.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"
#include "shell/LeftMenuViewController.h"
#include "sidedrawer/SideDrawerController.h"

namespace lvt {

using namespace UIKit;

TabBaseViewController::TabBaseViewController(const std::shared_ptr<BaseViewController>& parent,
                                             std::shared_ptr<TabEntity> tab, std::optional<ListentType> type)
    : parenViewController(parent), listentType(type), tabEntity(std::move(tab)) {}

// Joining needs a shared pointer to the page itself, which does not exist yet while the
// constructor runs, so it happens here. The cast picks out the pages that also implement the data
// protocol.
void TabBaseViewController::didInit() {
    UIViewController::didInit();
    auto page = std::dynamic_pointer_cast<OnloadDataFinishProtocol>(selfAs<UIViewController>());
    auto parent = parenViewController.lock();
    if (page && parent)
        parent->listOnloadDataFinishProtocol.push_back(page);
}

// Returns a reference to the left menu's own slot, so assigning to the result changes what the
// menu sees.
std::weak_ptr<UIViewController>& TabBaseViewController::panGesturePage() {
    return LeftMenuViewController::drawerPanPage();
}

TabStrip::IndicatorInfo TabBaseViewController::indicatorInfo() const {
    return {tabEntity ? tabEntity->tabName : std::string()};
}

void TabBaseViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    takeDrawerPanGesture();
}

// Does nothing unless the page is at position 0 and its view lies inside the drawer's. Whether the
// drawer's view is loaded is tested before view() is called on it, so that the check does not
// itself load the view.
void TabBaseViewController::takeDrawerPanGesture() {
    if (!tabEntity || tabEntity->position != 0)
        return;
    auto app = AppDelegate::shared();
    auto drawer = app ? app->sideDrawerController() : nullptr;
    if (!drawer || !drawer->panGesture() || !drawer->isViewLoaded() ||
        !view()->isDescendant(drawer->view().get()))
        return;
    panGesturePage() = selfAs<UIViewController>();
    view()->addGestureRecognizer(drawer->panGesture());
}

void TabBaseViewController::scrollViewDidEndDragging(UIScrollView& scrollView, bool) {
    loadMoreIfAtBottom(scrollView);
}

void TabBaseViewController::loadMoreIfAtBottom(UIScrollView& scrollView) {
    const CGFloat visible = scrollView.frame().size.height;
    const CGFloat content = scrollView.contentSize().height;
    // The end is in view once the frame reaches past the content left below the offset. With a
    // frame of 600 and content of 1000, offset 400 still returns (600 <= 600) and 401 goes on.
    // Content shorter than the frame passes at offset 0.
    if (visible <= content - scrollView.contentOffset().y)
        return;
    // Only the search results load more; a page whose request is on its way waits for it.
    auto results = std::dynamic_pointer_cast<SearchDetailViewController>(parenViewController.lock());
    // Returning before the counter rises keeps repeated drags during one request from skipping a
    // page number.
    if (results && results->isLoading(*this))
        return;
    ++currentIndex;
    if (results)
        results->loadTabPage();
}

void TabBaseViewController::followPan(UIGestureRecognizer& gesture, bool openMenu, const std::string& what) {
    if (gesture.state() == UIGestureRecognizerState::began) {
        auto app = openMenu ? AppDelegate::shared() : nullptr;
        if (auto drawer = app ? app->sideDrawerController() : nullptr)
            drawer->showLeftView(true);
    } else if (gesture.state() == UIGestureRecognizerState::changed) {
        const CGPoint at = gesture.location(view());
        Foundation::Log::info("browse", what + " at " + std::to_string(at.x) + ", " + std::to_string(at.y));
    }
}

// Without a parent or a listener the pull is only logged.
void TabBaseViewController::askParentToReload() {
    Foundation::Log::info("browse", "pull to refresh");
    auto parent = parenViewController.lock();
    auto listener = parent ? parent->onRefeshDataProtocol.lock() : nullptr;
    if (listener)
        listener->onRefeshData();
}

}  // namespace lvt
