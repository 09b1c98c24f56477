/*
 * Turns the home reply into the rows of one table. onloadDataFinish filters the reply's list into
 * songNewEntityArray and reloads the table; the row count, the cells and the taps then read that
 * same array, so a row's index is its place in the filtered list and not in the reply. Playing is
 * left to the parent screen, which is held weakly and may be gone.
 */
#include "browse/TabSongNewViewController.h"

#include "browse/PageViews.h"
#include "browse/RowViews.h"
#include "browse/SongTypeTwoTableViewCell.h"
#include "shell/BaseViewController.h"
#include "shell/InterfaceFiles.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

TabSongNewViewController::TabSongNewViewController(const std::shared_ptr<BaseViewController>& parent,
                                                   std::shared_ptr<TabEntity> tab)
    : RefreshingPage(parent, std::move(tab)) {
    InterfaceFiles::registerMissing<TabSongNewViewController, SongTypeTwoTableViewCell>();
}

void TabSongNewViewController::onloadDataFinish(const std::shared_ptr<HomeEntity>& entity) {
    if (!entity)
        return;
    // Kept before the list is checked, so a reply without new songs still becomes the held reply
    // while the earlier rows stay.
    homeEntity = entity;
    if (!homeEntity->data || !homeEntity->data->musicNewTab)
        return;
    songNewEntityArray.clear();
    // Nulls go too: five entries with one null and one of catId "1" give three rows.
    for (const auto& song : *homeEntity->data->musicNewTab)
        if (song && song->catId != "1")
            songNewEntityArray.push_back(song);
    if (auto table = tableViewSongNew.lock()) {
        auto self = selfAs<TabSongNewViewController>();
        table->separatorColor = UIColor::clear();
        serveCells(*table, "SongTypeTwoTableViewCell", "SongTypeTwoTableViewCell", self);
        table->reloadData();
    }
}

long TabSongNewViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(songNewEntityArray.size());
}

std::shared_ptr<UITableViewCell> TabSongNewViewController::cellForRowAt(UITableView& table,
                                                                        const IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell("SongTypeTwoTableViewCell", indexPath);
    auto row = std::dynamic_pointer_cast<SongTypeTwoTableViewCell>(cell);
    // Both checks are needed: the cast fails for a cell of another class, and itemAt gives null
    // when it finds no entry.
    if (const auto* song = itemAt(songNewEntityArray, indexPath); row && song)
        row->configure(parenViewController.lock(), *song);
    return cell;
}

void TabSongNewViewController::didSelectRowAt(UITableView&, const IndexPath& indexPath) {
    auto parent = parenViewController.lock();
    const auto* song = itemAt(songNewEntityArray, indexPath);
    if (!parent || !song)
        return;
    parent->playSong(*song, ListentType::clickItemSingle, std::nullopt, true, true);
}

void TabSongNewViewController::registerInterfaceFile() {
    PageViews::registerTablePage(&TabSongNewViewController::tableViewSongNew, RowViews::songRowHeight);
}

}  // namespace lvt
