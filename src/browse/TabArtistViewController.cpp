/*
 * Shows an artist's songs in a table whose row 0 is a title, so song n stands in row n + 1. The
 * interface builder creates the header group and wires the outlets; viewDidLoad then registers the
 * two row types and connects the table. Later changes to playlistSong appear only when the table
 * is reloaded, which this code does once, at load.
 */
#include "browse/TabArtistViewController.h"

#include "browse/PlaylistTitleMp3SectionTableViewCell.h"
#include "players/ArtistHeaderView.h"
#include "players/SongTypePlayListMp3TableViewCell.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

// Each string serves both as the interface file's name and as the reuse identifier, so
// registration and dequeuing must share it.
constexpr const char* kRowId = "SongTypePlayListMp3TableViewCell";
constexpr const char* kTitleId = "PlaylistTitleMp3SectionTableViewCell";

}  // namespace

void TabArtistViewController::viewDidLoad() {
    TabBaseViewController::viewDidLoad();
    if (auto table = playlist.lock()) {
        table->registerNib(UINib::nibNamed(kRowId), kRowId);
        table->registerNib(UINib::nibNamed(kTitleId), kTitleId);
        auto self = selfAs<TabArtistViewController>();
        table->setDataSource(self);
        table->setDelegate(self);
        table->reloadData();
    }
}

// The title row counts even without songs: no list gives 1 row, a list of 3 gives 4.
long TabArtistViewController::numberOfRowsInSection(UITableView&, long) {
    return playlistSong ? static_cast<long>(playlistSong->size()) + 1 : 1;
}

std::shared_ptr<UITableViewCell> TabArtistViewController::cellForRowAt(UITableView& table,
                                                                       const IndexPath& indexPath) {
    if (indexPath.row == 0) {
        auto title = std::dynamic_pointer_cast<PlaylistTitleMp3SectionTableViewCell>(
            table.dequeueReusableCell(kTitleId, indexPath));
        // A cell of another type, or none, is replaced by a plain one, so the table still gets a
        // cell.
        if (!title)
            return make<UITableViewCell>();
        if (auto label = title->lblPlaylistTitle.lock()) {
            label->setText(kListTitle);
            // The page is dark: the title reads in white, as the songs' titles do.
            label->setTextColor(UIColor::white());
            // Centres the label vertically in the title row, keeping its left edge and size: a
            // label 21 high gets y = (25 - 21) / 2 = 2.
            CGRect frame = label->frame();
            label->setFrame({frame.origin.x, (kTitleRowHeight - frame.size.height) / 2, frame.size.width,
                             frame.size.height});
        }
        return title;
    }
    auto row = std::dynamic_pointer_cast<SongTypePlayListMp3TableViewCell>(
        table.dequeueReusableCell(kRowId, indexPath));
    if (!row)
        return make<UITableViewCell>();
    // Row 1 shows song 0. The title row has returned above, so the subtraction cannot go below
    // zero for a valid row. An index past the list configures the row with null.
    const auto index = static_cast<std::size_t>(indexPath.row - 1);
    row->configure(playlistSong && index < playlistSong->size() ? (*playlistSong)[index] : nullptr);
    return row;
}

std::optional<CGFloat> TabArtistViewController::heightForRowAt(UITableView&, const IndexPath& indexPath) {
    return indexPath.row == 0 ? kTitleRowHeight : SongTypePlayListMp3TableViewCell::kRowHeight;
}

void TabArtistViewController::registerInterfaceFile() {
    SongTypePlayListMp3TableViewCell::registerInterfaceFile();
    // The title cell's builder is registered only when none exists, which leaves one set up
    // elsewhere in place.
    if (!UINib::hasBuilder(kTitleId))
        PlaylistTitleMp3SectionTableViewCell::registerInterfaceFile();
    UINib::registerOwned<TabArtistViewController>([](const std::shared_ptr<TabArtistViewController>& page) {
        constexpr CGFloat w = 375, h = 331;
        constexpr unsigned fill = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
        auto root = make<UIView>(CGRect{0, 0, w, h});
        root->setAutoresizingMask(fill);
        root->setBackgroundColor(UIColor::fromRGB(0x2C2C2C));
        auto group = make<UIView>(CGRect{0, 0, w, 96});
        // The group stretches in width only and keeps its height of 96, while the root stretches
        // both ways.
        group->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        root->addSubview(group);
        auto header = ArtistHeaderView::build(*group, *root, w, h);
        if (page) {
            page->artistProfileViewGroup = group;
            header.wire(*page);
        }
        return root;
    });
}

}  // namespace lvt
