/*
 * Lays out the local library's pager, moves its page area as the listener changes page and
 * refreshes the lists after songs are removed. The interface builder at the end creates the edit
 * strip and wires its button, and viewDidLoad then fits the strip beside the titles.
 * adjustPageArea remembers the page in front in focusedTabIndex, and the edit button reads it to
 * choose what the removal list shows. When that list reports back, reloadAfterRemoval refreshes
 * pages by their position, so the order of the tabs matters here.
 */
#include "library/ParentPlaylistTabViewController.h"

#include "browse/TabAlbumViewController.h"
#include "browse/TabSongViewController.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "shell/ConstantsColor.h"
#include "shell/InterfaceFiles.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

namespace lvt {

using namespace UIKit;

ParentPlaylistTabViewController::ParentPlaylistTabViewController(
    std::vector<std::shared_ptr<TabEntity>> tabs, std::vector<std::shared_ptr<UIViewController>> pages,
    bool hidden)
    : ParentTabViewController(std::move(tabs), std::move(pages), hidden) {
    InterfaceFiles::registerMissing<ParentPlaylistTabViewController>();
}

void ParentPlaylistTabViewController::viewDidLoad() {
    ParentTabViewController::viewDidLoad();
    view()->setUserInteractionEnabled(true);
    auto bar = buttonBarView();
    auto container = containerView();
    // Without a strip, or with the tabs hidden, the title bar keeps its full width.
    if (auto strip = viewbtnUpdate.lock(); strip && !isHiddenTab) {
        // The edit strip takes the end of the title strip.
        CGRect barFrame = bar->frame();
        // A 375-point bar at x 0 shrinks to 279, and the strip then starts at its new right edge,
        // 279. A bar narrower than the strip ends at width 0, not at a negative one.
        barFrame.size.width = std::max<CGFloat>(0, barFrame.size.width - kEditStripWidth);
        bar->setFrame(barFrame);
        strip->setFrame({barFrame.maxX(), barFrame.origin.y, kEditStripWidth, barFrame.size.height});
        strip->setBackgroundColor(bar->backgroundColor());
        // Raised above its siblings so that no overlapping view covers the button or takes its
        // touches.
        view()->bringSubviewToFront(strip);
    }
    container->setBounces(false);
    containerViewFrame = container->frame();
    container->setFrame(*containerViewFrame);
}

void ParentPlaylistTabViewController::viewWillAppear(bool) {}

void ParentPlaylistTabViewController::viewDidLayoutSubviews() {}

void ParentPlaylistTabViewController::viewDidAppear(bool) {
    const CGRect frame = containerView()->frame();
    xStart = frame.origin.x;
    yStart = frame.origin.y;
    widthStart = frame.size.width;
    heightStart = frame.size.height;
    if (BaseViewController::isPlaybackStarted())
        heightStart += kPageAreaStep;
    isViewDidAppear = true;
}

void ParentPlaylistTabViewController::updateIndicatorProgressive(int fromIndex, int toIndex, double progress,
                                                                 bool indexWasChanged) {
    // The base call comes first, then the page area moves, and the owner is told last.
    // indexWasChanged is not consulted here, so the owner also hears updates in which the page has
    // not changed.
    TabStripViewController::updateIndicatorProgressive(fromIndex, toIndex, progress, indexWasChanged);
    adjustPageArea(toIndex);
    if (auto owner = tabChangeProtocol.lock())
        owner->onTabChanged(fromIndex, toIndex);
}

// Works from the stored reference and not from the current frame, so repeated calls for one page
// do not add up. Take a page area at y 100 measured 500 high. Before playback, page 0 keeps 100
// and 500, while page 2 gets y 50 and height 550, so the bottom stays at 600. With playback
// started the reference height is 550: page 0 takes the 50 off again, and page 2 only moves up.
void ParentPlaylistTabViewController::adjustPageArea(int toIndex) {
    // Until viewDidAppear has run the reference is all zeros, and using it would collapse the page
    // area. focusedTabIndex is left alone as well.
    if (toIndex < 0 || !isViewDidAppear)
        return;
    focusedTabIndex = toIndex;
    const bool started = BaseViewController::isPlaybackStarted();
    CGRect frame{xStart, yStart, widthStart, heightStart};
    if (toIndex <= 1) {
        if (started)
            frame.size.height -= kPageAreaStep;
    } else {
        frame.origin.y -= kPageAreaStep;
        if (!started)
            frame.size.height += kPageAreaStep;
    }
    containerView()->setFrame(frame);
}

// Only the first two pages have a removal list: 0 for songs and 1 for videos. On a later page the
// tap does nothing.
void ParentPlaylistTabViewController::btnUpdateTouchUpInside(UIButton&) {
    if (focusedTabIndex < 0)
        return;
    ListentType playType;
    if (focusedTabIndex == 0)
        playType = ListentType::clickItemMp3;
    else if (focusedTabIndex == 1)
        playType = ListentType::clickItemVideoSingle;
    else
        return;
    auto popup = make<PopupRemoveMultipleSongViewController>();
    popup->listentType = playType;
    popup->songPageDevice = songPageDevice;
    // The popup keeps this handler, so a strong pointer in it would keep the pager alive for as
    // long as the popup lives.
    std::weak_ptr<ParentPlaylistTabViewController> weak = selfAs<ParentPlaylistTabViewController>();
    popup->onDeleteSongCompleteHandler = [weak](ListentType type) {
        if (auto self = weak.lock())
            self->reloadAfterRemoval(type);
    };
    popup->presenterPlayerMp3Hidden->presentViewController(selfAs<UIViewController>(), popup, true);
}

// Removing videos touches page 1 only. Removing songs refreshes page 0 and also the album grid at
// 2 and the list at 3, where the pager has them.
void ParentPlaylistTabViewController::reloadAfterRemoval(ListentType playType) {
    // A position past the end gives null, which the casts below turn into a skipped reload, as
    // they do for a page of another type.
    auto page = [this](std::size_t index) {
        return index < tabViewController.size() ? tabViewController[index] : nullptr;
    };
    auto reloadList = [&page](std::size_t index) {
        if (auto list = std::dynamic_pointer_cast<TabSongViewController>(page(index)))
            list->loadData();
    };
    if (playType == ListentType::clickItemVideoSingle) {
        reloadList(1);
    } else if (playType == ListentType::clickItemMp3) {
        reloadList(0);
        if (tabViewController.size() > 2) {
            if (auto grid = std::dynamic_pointer_cast<TabAlbumViewController>(page(2)))
                grid->setupCollection();
        }
        if (tabViewController.size() >= 4)
            reloadList(3);
    }
}

void ParentPlaylistTabViewController::registerInterfaceFile() {
    UINib::registerOwned<ParentPlaylistTabViewController>(
        [](const std::shared_ptr<ParentPlaylistTabViewController>& pager) {
            auto root = make<UIView>(UIScreen::main().bounds());
            root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            root->setBackgroundColor(UIColor::white());
            auto strip =
                make<UIView>(CGRect{root->bounds().size.width - kEditStripWidth, 0, kEditStripWidth, 50});
            // The flexible left margin holds the strip to the right edge when the root changes
            // width.
            strip->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
            auto edit = make<UIButton>(CGRect{0, 0, kEditStripWidth, 50});
            edit->setTitle("Chỉnh sửa");
            edit->setTitleColor(ConstantsColor::primary());
            edit->titleLabel()->setFont(UIFont::systemFont(13));
            edit->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            strip->addSubview(edit);
            root->addSubview(strip);
            auto width = strip->widthAnchor().constraint(kEditStripWidth);
            strip->addConstraint(width);
            // The pager's fields are weak: the view tree owns the strip, so it must be added to
            // the root before this function returns.
            if (pager) {
                pager->viewbtnUpdate = strip;
                pager->viewUpdateContraints = width;
                edit->addTarget(pager, &ParentPlaylistTabViewController::btnUpdateTouchUpInside,
                                UIControlEventTouchUpInside);
            }
            return root;
        });
}

}  // namespace lvt
