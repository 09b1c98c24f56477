/*
 * Runs a pager with a tab strip over a fixed list of pages, and can fold the strip away to give
 * its room to the pages. Strip settings are applied before the base class loads its view, and
 * frames are adjusted after it. Both kinds of indicator update end in one report to the owner,
 * which is held weakly.
 */
#include "shell/ParentTabViewController.h"

#include "shell/ConstantsColor.h"
#include "shell/ConstantsSize.h"
#include "uikit/UIFont.h"

namespace lvt {

using namespace UIKit;

ParentTabViewController::ParentTabViewController(std::vector<std::shared_ptr<TabEntity>> tabs,
                                                 std::vector<std::shared_ptr<UIViewController>> pages,
                                                 bool hidden)
    : tabList(std::move(tabs)), tabViewController(std::move(pages)), isHiddenTab(hidden) {}

ParentTabViewController::ParentTabViewController(const NSCoder& coder) : TabStripViewController(coder) {}

std::vector<std::shared_ptr<UIViewController>> ParentTabViewController::viewControllers() {
    return tabViewController;
}

// Moves through the pages from 0 without animation, then settles on finalPage. With 4 pages and
// final page 0 the moves are 0, 1, 2, 3, 0. The moves can reach the owner as tab changes, so it
// has to tell them from the user's own.
void ParentTabViewController::visitPages(std::size_t pageCount, int finalPage) {
    for (std::size_t i = 0; i < pageCount; ++i)
        moveToViewController(static_cast<int>(i), false);
    moveToViewController(finalPage, false);
}

void ParentTabViewController::applyStripSettings() {
    settings.buttonBarBackgroundColor = UIColor::clear();
    settings.buttonBarItemBackgroundColor = UIColor::clear();
    settings.selectedBarHeight = 2;
    settings.selectedBarBackgroundColor = ConstantsColor::primary();
    settings.buttonBarItemFont = UIFont::systemFont(13);
    settings.buttonBarHeight = ConstantsSize::tabBarHeight;
    changeCurrentIndexProgressive = [](TabStrip::ButtonBarCell* oldCell, TabStrip::ButtonBarCell* newCell,
                                       double, bool changeCurrentIndex, bool) {
        // Calls that do not change the current index leave the colours alone. Either cell may be
        // null, so both are tested before use.
        if (!changeCurrentIndex)
            return;
        for (auto* cell : {oldCell, newCell})
            if (cell)
                cell->label()->setTextColor(ConstantsColor::tabTitle());
    };
}

void ParentTabViewController::viewDidLoad() {
    applyStripSettings();
    TabStripViewController::viewDidLoad();
    auto bar = buttonBarView();
    auto container = containerView();
    bar->setBackgroundColor(ConstantsColor::tabBarBackground());
    if (!isHiddenTab) {
        container->setBounces(false);
        return;
    }
    bar->setBackgroundColor(UIColor::clear());
    CGRect barFrame = bar->frame();
    CGFloat barHeight = barFrame.size.height;
    // The bar's frame was read before this shrinks it, because the container takes over its
    // position and height. With a bar at 0 of height 40 and pages at 40 of height 500, the pages
    // move to 0 and become 540 high.
    bar->setFrame({barFrame.origin.x, barFrame.origin.y, 0, 0});
    CGRect pages = container->frame();
    container->setFrame({pages.origin.x, barFrame.origin.y, pages.size.width, pages.size.height + barHeight});
    container->setBackgroundColor(UIColor::clear());
    bar->setBackgroundColor(UIColor::red());
}

void ParentTabViewController::updateIndicatorProgressive(int fromIndex, int toIndex, double progress,
                                                         bool indexWasChanged) {
    TabStripViewController::updateIndicatorProgressive(fromIndex, toIndex, progress, indexWasChanged);
    // The report goes out whatever the progress is, so an owner may hear the same pair of indexes
    // more than once during one swipe.
    report(fromIndex, toIndex);
}

void ParentTabViewController::updateIndicator(int fromIndex, int toIndex) {
    report(fromIndex, toIndex);
}

void ParentTabViewController::report(int fromIndex, int toIndex) {
    // With no owner set, or one already released, the change goes unreported.
    if (auto owner = tabChangeProtocol.lock())
        owner->onTabChanged(fromIndex, toIndex);
}

}  // namespace lvt
