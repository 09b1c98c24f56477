/*
 * Shows a list of videos in one table and plays the tapped one on the parent video screen. The
 * list comes in through onloadDataFinish, is filtered in place by reloadVideos, and is then read
 * by row index in the table callbacks. List and view may arrive in either order, so both
 * onloadDataFinish and viewDidLoad end in reloadVideos.
 */
#include "players/TabVideoListViewController.h"

#include "browse/RowViews.h"
#include "browse/VideoTypeTwoTableViewCell.h"
#include "players/PlayerVideoViewController.h"
#include "shell/BaseViewController.h"
#include "shell/InterfaceFiles.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {
constexpr const char* kVideoCategory = "1";
constexpr const char* kRow = "VideoTypeTwoTableViewCell";
}  // namespace

TabVideoListViewController::TabVideoListViewController(const std::shared_ptr<BaseViewController>& parent,
                                                       std::shared_ptr<TabEntity> tabEntity,
                                                       bool reloadsRelated)
    : TabBaseViewController(parent, std::move(tabEntity)), reloadsRelated_(reloadsRelated) {}

void TabVideoListViewController::loadView() {
    // Registered once per nib name. The builder captures nothing and gets its page as an argument,
    // so it can serve later pages too. It has to be in place before the base loadView runs.
    if (!UINib::hasBuilder(nibName()))
        UINib::registerOwned<TabVideoListViewController>(
            nibName(), [](const std::shared_ptr<TabVideoListViewController>& page) {
                auto root = make<UIView>(CGRect{0, 0, 375, 400});
                root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
                root->setBackgroundColor(UIColor::white());
                auto table = make<UITableView>(root->bounds());
                table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                           UIViewAutoresizingFlexibleHeight);
                table->setBackgroundColor(UIColor::white());
                table->setRowHeight(RowViews::videoRowHeight);
                root->addSubview(table);
                // The page holds the table weakly; the root view, as its superview, keeps it
                // alive.
                if (page)
                    page->tableViewSong = table;
                return root;
            });
    TabBaseViewController::loadView();
}

void TabVideoListViewController::viewDidLoad() {
    TabBaseViewController::viewDidLoad();
    reloadVideos();
}

void TabVideoListViewController::onloadDataFinish(const SongList& list) {
    songEntityArray = list;
    reloadVideos();
}

void TabVideoListViewController::reloadVideos() {
    // Null and non-video entries go even while no view is loaded, so the row callbacks can index
    // the array directly: a video, a null and a song leave one row.
    std::erase_if(songEntityArray,
                  [](const auto& entry) { return !entry || entry->catId != kVideoCategory; });
    // With no table yet, the filtered list just waits for viewDidLoad.
    auto table = isViewLoaded() ? tableViewSong.lock() : nullptr;
    if (!table)
        return;
    table->separatorColor = UIColor::clear();
    // The cell class is registered before reloadData makes the table ask for rows.
    InterfaceFiles::registerMissing<VideoTypeTwoTableViewCell>();
    serveCells(*table, kRow, kRow, selfAs<TabVideoListViewController>());
    table->reloadData();
}

long TabVideoListViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(songEntityArray.size());
}

std::shared_ptr<UITableViewCell> TabVideoListViewController::cellForRowAt(UITableView& table,
                                                                          const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kRow, indexPath);
    auto row = std::dynamic_pointer_cast<VideoTypeTwoTableViewCell>(cell);
    // A row outside the list gets its cell back unconfigured instead of reading past the array.
    if (row && indexPath.row >= 0 && static_cast<std::size_t>(indexPath.row) < songEntityArray.size())
        row->configure(parenViewController.lock(), songEntityArray[static_cast<std::size_t>(indexPath.row)],
                       true);
    return cell ? cell : make<UITableViewCell>();
}

void TabVideoListViewController::didSelectRowAt(UITableView&, const IndexPath& indexPath) {
    // The tap does nothing when the parent is gone or is not a video player screen.
    auto screen = std::dynamic_pointer_cast<PlayerVideoViewController>(parenViewController.lock());
    if (!screen || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= songEntityArray.size())
        return;
    screen->playVideo(songEntityArray[static_cast<std::size_t>(indexPath.row)], reloadsRelated_);
}

}  // namespace lvt
