/*
 * Shows a list of songs or videos with check boxes and deletes the ticked ones or adds them to a
 * playlist. loadRows fills rows from the favourites, the history, the downloads or the songs an
 * offline playlist lacks; for songs going into an online playlist the rows come from a search
 * instead. The table, the check boxes and both actions work on that one vector. An action copies
 * the ticked rows, asks for confirmation, changes the store or calls the service, tells the opener
 * through a handler and closes. Asynchronous answers reach the pop-up through weak pointers or a
 * search generation number.
 */
#include "library/PopupRemoveMultipleSongViewController.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "account/SongLikeService.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/SongHistoryService.h"
#include "database/SongTitles.h"
#include "foundation/FreedMemory.h"
#include "hud/ToastManager.h"
#include "library/SongCheckTableViewCell.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/PlaylistOnlineDetailService.h"
#include "service/StringUtils.h"
#include "shell/ConstantsColor.h"
#include "shell/InterfaceFiles.h"
#include "shell/UIViewControllerExtension.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ProcessView.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UILabel.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

const std::string kCheckCellIdentifier = "SongCheckTableViewCell";
// A list at least this long hands the memory its rows held back to the system when it closes.
constexpr std::size_t kLargeChooser = 1000;

// Takes the stored rows by value so that their strings can be moved out. A row made here is known
// by its database id and has a null entry, so code that needs the song's entity must check for
// that.
std::vector<ChooserRow> storedRows(SongTitles::Rows stored) {
    std::vector<ChooserRow> rows;
    rows.reserve(stored.size());
    for (auto& row : stored)
        rows.push_back({std::move(row.title), std::move(row.artist), row.id, nullptr, false, false});
    return rows;
}

// Rows pointing to the service's entries.
std::vector<ChooserRow> entryRows(const std::vector<std::shared_ptr<SongEntity>>& entries) {
    // The id is 0 because these songs are known by their entry and not by a database record. Null
    // entries are dropped, so the result can be shorter than the input.
    std::vector<ChooserRow> rows;
    rows.reserve(entries.size());
    for (const auto& entry : entries)
        if (entry)
            rows.push_back({entry->musicTitle, entry->musicArtist, 0, entry, false, false});
    return rows;
}

}  // namespace

PopupRemoveMultipleSongViewController::PopupRemoveMultipleSongViewController() {
    InterfaceFiles::registerMissing<PopupRemoveMultipleSongViewController>();
}

// rows is a member and is destroyed only after this body ends, so its size can still be read here:
// 1000 rows make the call, 999 do not.
PopupRemoveMultipleSongViewController::~PopupRemoveMultipleSongViewController() {
    if (rows.size() >= kLargeChooser)
        Foundation::FreedMemory::returnSoon();
}

void PopupRemoveMultipleSongViewController::viewDidLoad() {
    // Set before the base class's viewDidLoad runs, so that the value is already in place for it.
    isPopup = true;
    BaseViewController::viewDidLoad();
    auto self = selfAs<PopupRemoveMultipleSongViewController>();
    if (auto table = tableView.lock()) {
        table->separatorColor = UIColor::clear();
        // The cells must be registered before loadRows, which reloads the table: cellForRowAt
        // dequeues by this identifier.
        serveCells(*table, kCheckCellIdentifier, kCheckCellIdentifier, self);
    }
    loadRows();
    const bool online = playlistE && playlistE->isPlaylistOnline;
    if (auto field = txtSearch.lock()) {
        field->setDelegate(self);
        field->setHidden(!online);
        // The list begins right under the search field, or under the title row where the field is hidden.
        if (auto table = tableView.lock()) {
            // The bottom edge stays and only the top moves. With the interface file's numbers the
            // table ends at 617 and the field spans 64 to 114, so online the table is 503 high
            // from 114, and otherwise 553 high from 64.
            CGRect frame = table->frame();
            const CGFloat bottom = frame.maxY();
            frame.origin.y = online ? field->frame().maxY() : field->frame().minY();
            frame.size.height = bottom - frame.origin.y;
            table->setFrame(frame);
        }
    }
    // Hiding a view does not take away its height in the layout, so the constraint is set to 0 as
    // well.
    if (auto height = txtSearchHeightConstraint.lock())
        height->setConstant(online ? 50 : 0);
    // The view owns the recognizer and the recognizer owns this closure, so a strong pointer to
    // the view would keep all three alive for good.
    std::weak_ptr<UIView> root = view();
    auto tap = std::make_shared<UITapGestureRecognizer>([root](UIGestureRecognizer&) {
        if (auto v = root.lock())
            v->endEditing(true);
    });
    // Without this, a recognized tap would cancel the touch for the views below, and rows and
    // buttons would miss it while the tap ends editing.
    tap->cancelsTouchesInView = false;
    view()->addGestureRecognizer(tap);
}

// Refills rows from the source for the page and the media type, then picks the button strip. Every
// listentType other than clickItemMp3 counts as video. The old rows go first, so a case that
// assigns nothing leaves an empty list.
void PopupRemoveMultipleSongViewController::loadRows() {
    const bool songs = listentType == ListentType::clickItemMp3;
    rows.clear();
    switch (songPageDevice) {
        case SongPageDevice::like: {
            // The liked list is optional; while it has no value the chooser is empty. These rows
            // carry entries, which removeChosen needs for the unlike keys.
            auto service = SongLikeService::shared();
            const auto& list = songs ? service->musicLiked() : service->videoLiked();
            rows = entryRows(list.value_or(SongList{}));
            break;
        }
        case SongPageDevice::history:
            rows = storedRows(SongTitles::history(!songs));
            break;
        // Videos come from the downloads whatever the playlist is. Songs are listed only for an
        // offline playlist, without those it already holds; for an online playlist, or with no
        // playlist set, the list stays empty until a search fills it.
        case SongPageDevice::playlist:
            if (!songs)
                rows = storedRows(SongTitles::downloads(true));
            else if (playlistE && !playlistE->isPlaylistOnline)
                rows = storedRows(SongTitles::notInPlaylist(playlistE->id));
            break;
        case SongPageDevice::offline:
        case SongPageDevice::none:
            rows = storedRows(SongTitles::downloads(!songs));
            break;
    }
    // The two strips lie at the same place, so exactly one is to be shown: adding for a playlist,
    // deleting for every other page.
    const bool adding = songPageDevice == SongPageDevice::playlist;
    if (auto strip = viewAddPlaylist.lock())
        strip->setHidden(!adding);
    if (auto strip = viewDelete.lock())
        strip->setHidden(adding);
    reloadTable();
}

void PopupRemoveMultipleSongViewController::reloadTable() {
    if (auto table = tableView.lock())
        table->reloadData();
}

void PopupRemoveMultipleSongViewController::btnBackTouchUpInside(UIButton&) {
    close();
}

void PopupRemoveMultipleSongViewController::checkBoxAllValueChange(CheckboxButton&) {
    setAllChecked();
}

void PopupRemoveMultipleSongViewController::btnDeleteTouchUpInside(UIButton&) {
    deleteChosen();
}

void PopupRemoveMultipleSongViewController::btnAddPlaylistTouchUpInside(UIButton&) {
    addChosen();
}

void PopupRemoveMultipleSongViewController::txtSearchEditingChanged(UITextField& sender) {
    searchSongs(sender.text());
}

bool PopupRemoveMultipleSongViewController::textFieldShouldReturn(UITextField& field) {
    field.resignFirstResponder();
    return true;
}

// Copies the state of the check-all box to every row that can be chosen; a box that no longer
// exists counts as off. Rows with a hidden box keep their state, since they can't be picked.
void PopupRemoveMultipleSongViewController::setAllChecked() {
    auto all = chkCheckAll.lock();
    isCheckedAll = all && all->on();
    for (auto& row : rows)
        if (!row.boxHidden)
            row.checked = isCheckedAll;
    reloadTable();
}

// The row number is checked because rows can be replaced by a shorter list. Unticking one row also
// clears the check-all box, as the claim that all are ticked no longer holds; ticking the last
// open row does not set it.
void PopupRemoveMultipleSongViewController::setRowChecked(long row, bool on) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows.size())
        return;
    rows[static_cast<std::size_t>(row)].checked = on;
    if (!on)
        if (auto all = chkCheckAll.lock())
            all->setOn(false);
}

// Runs on every edit of the field, so each text replaces the search before it: the running request
// is cancelled and a new generation begins. Blank text starts no search.
void PopupRemoveMultipleSongViewController::searchSongs(const std::string& text) {
    if (StringUtils::isBlank(text))
        return;
    std::make_shared<ProcessView>(view())->showLoading("");
    if (request) {
        request->cancel();
        request.reset();
    }
    // The reply carries the number its search began with. If a new search raises the counter from
    // 4 to 5, a late reply with 4 no longer matches and is dropped, even if the cancel came too
    // late to stop it.
    const unsigned generation = ++searchGeneration_;
    request = ServiceHttpClient::get(ConstantsJson::searchUrl(text));
    request->deliverTo(
        selfAs<PopupRemoveMultipleSongViewController>(),
        [generation](PopupRemoveMultipleSongViewController& self, const Tasks::Task<std::string>& reply) {
            self.onSearchReply(reply, generation);
        });
}

void PopupRemoveMultipleSongViewController::onSearchReply(const Tasks::Task<std::string>& reply,
                                                          unsigned generation) {
    if (generation != searchGeneration_)
        return;  // a newer search is running and owns the indicator
    // This comes after the generation check because an outdated reply would otherwise drop the
    // request of the newer search.
    request.reset();
    const auto entity = reply.isSucceeded() ? JsonMapper::map<SearchEntity>(reply.result()) : nullptr;
    // The old rows are cleared only once a usable result is here, so a failed or unreadable reply
    // leaves the list as it was. A valid reply with no songs does empty it.
    if (entity && entity->data && entity->data->music) {
        searchEntity = entity;
        rows.clear();
        for (const auto& song : entity->data->music->data) {
            if (!song || song->catId == "1")
                continue;
            ChooserRow row{song->musicTitle, song->musicArtist, 0, song, false, false};
            // A song the playlist already holds, matched by musicId, stays in the list without a
            // box. setAllChecked and chosenRows skip such rows, so it is not added twice.
            row.boxHidden =
                std::any_of(songListOfPLaylist.begin(), songListOfPLaylist.end(),
                            [&](const auto& held) { return held && held->musicId == song->musicId; });
            rows.push_back(std::move(row));
        }
        reloadTable();
    }
    std::make_shared<ProcessView>(view())->hideLoading();
}

// Returns copies in list order, which stay valid when rows is later cleared or refilled. An entry
// is shared with its row, not cloned.
std::vector<ChooserRow> PopupRemoveMultipleSongViewController::chosenRows() const {
    std::vector<ChooserRow> chosen;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(chosen),
                 [](const ChooserRow& row) { return row.checked && !row.boxHidden; });
    return chosen;
}

Tasks::Task<bool> PopupRemoveMultipleSongViewController::confirm(const std::vector<std::string>& lines) {
    auto dialog = make<DialogBoxHelper>(view(), DialogBoxHelper::kDefaultTitle, view()->bounds());
    // The source is put in place before the dialog is built, and the returned task belongs to it,
    // so the caller's continuation gets the answer given through this source.
    dialog->_taskCompletionSource = Tasks::TaskCompletionSource<bool>();
    for (const auto& line : lines)
        dialog->addMessage(line, UIColor::black(), DialogBoxHelper::kMessageFontSize);
    dialog->build(DialogBoxHelper::kConfirmation, 30);
    return dialog->_taskCompletionSource->task();
}

void PopupRemoveMultipleSongViewController::deleteChosen() {
    std::vector<ChooserRow> chosen = chosenRows();
    // Stops before the dialog, so nobody is asked to confirm an empty choice.
    if (chosen.empty()) {
        processView->showMessage(kNothingToDelete, false, 0, 2);
        return;
    }
    std::vector<std::string> lines;
    if (songPageDevice == SongPageDevice::history) {
        lines = {"Bạn có chắc muốn xóa những bài hát này khỏi lịch sử không?"};
    } else if (songPageDevice == SongPageDevice::like) {
        lines = {"Bạn có chắc muốn xóa những bài hát này khỏi yêu thích không?"};
    } else {
        // This text also covers downloaded songs, whose deletion reaches further than the list on
        // screen, hence the added sentence about playlists.
        lines = {
            "Bạn có chắc muốn xóa những bài hát này không?<br> Bài hát cũng sẽ được xóa khỏi mọi playlist!"};
    }
    std::weak_ptr<PopupRemoveMultipleSongViewController> weakSelf =
        selfAs<PopupRemoveMultipleSongViewController>();
    // The closure owns the rows chosen when the button was pressed, so later changes to the list
    // do not alter what is deleted. A failed task, a refusal or a pop-up that is gone by then
    // deletes nothing.
    confirm(lines).continueWith([weakSelf, chosen = std::move(chosen)](const Tasks::Task<bool>& answer) {
        auto self = weakSelf.lock();
        if (self && answer.isSucceeded() && answer.result()) {
            self->removeChosen(chosen);
        }
    });
}

void PopupRemoveMultipleSongViewController::removeChosen(const std::vector<ChooserRow>& chosen) {
    std::weak_ptr<PopupRemoveMultipleSongViewController> weakSelf =
        selfAs<PopupRemoveMultipleSongViewController>();
    // The common end of every deletion: tell the opener, close, then report what stayed. It holds
    // the pop-up weakly because unlike replies may arrive after it is gone, in which case nothing
    // is done.
    auto finish = [weakSelf](bool someNotRemoved = false) {
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (self->onDeleteSongCompleteHandler)
            self->onDeleteSongCompleteHandler(self->listentType);
        // Said over the list the pop-up closes onto, which still shows what was not removed.
        auto opener = self->presentingViewController();
        // The opener is fetched before this call, since a dismissed controller no longer has a
        // presenting one to ask for.
        self->close();
        if (someNotRemoved && opener)
            std::make_shared<ProcessView>(opener->view())
                ->showMessage(kNotRemovedFromFavourites, false, 0, 2);
    };
    if (songPageDevice == SongPageDevice::like) {
        // A favourite is unliked by the key its heart uses; one without a key cannot be. The opener reloads
        // from the service's state, so it waits for every unlike.
        SongList keyed;
        for (const ChooserRow& row : chosen)
            if (row.entry && !row.entry->keyId().empty())
                keyed.push_back(row.entry);
        // With three rows chosen and one lacking a key, keyed holds two and this is true, so the
        // message appears even if both unlikes succeed.
        const bool someNotRemoved = keyed.size() < chosen.size();
        // With no request to send, no continuation would ever call finish, so it is called here.
        if (keyed.empty())
            return finish(someNotRemoved);
        // An unlike the service refuses leaves its song in the list, and is told as one without a key is.
        auto remaining = std::make_shared<std::size_t>(keyed.size());
        auto notRemoved = std::make_shared<bool>(someNotRemoved);
        // The counter holds the full number before the first request goes out, so a reply that
        // comes at once cannot end the work early. Two songs count 2, 1, 0, and only the reply
        // that reaches 0 calls finish. The counter and the flag are shared pointers because each
        // continuation has its own copy of the closure.
        for (const auto& song : keyed) {
            SongLikeService::shared()
                ->unlike(song->keyId(), song->kindText())
                .continueWith([remaining, notRemoved, finish](const auto& done) {
                    *notRemoved = *notRemoved || !done.isSucceeded();
                    if (--*remaining == 0)
                        finish(*notRemoved);
                });
        }
        return;
    }
    // These rows came from stored records, so rowId names the one to delete. The history page
    // removes only the history record; the other pages remove the downloaded song itself.
    for (const ChooserRow& row : chosen)
        if (songPageDevice == SongPageDevice::history)
            SongHistoryService::shared()->deleteById(row.rowId);
        else
            OfflineSongService::shared()->deleteSong(row.rowId);
    finish();
}

void PopupRemoveMultipleSongViewController::addChosen() {
    std::vector<ChooserRow> chosen = chosenRows();
    if (chosen.empty()) {
        processView->showMessage(kNothingToAdd, false, 0, 2);
        return;
    }
    std::weak_ptr<PopupRemoveMultipleSongViewController> weakSelf =
        selfAs<PopupRemoveMultipleSongViewController>();
    confirm({"Bạn có chắc muốn thêm những bài hát này vào playlist không?"})
        .continueWith([weakSelf, chosen = std::move(chosen)](const Tasks::Task<bool>& answer) {
            auto self = weakSelf.lock();
            // The playlist is checked again here because addOnline and addOffline use playlistE
            // without a test of their own.
            if (!self || !answer.isSucceeded() || !answer.result() || !self->playlistE) {
                return;
            }
            if (self->playlistE->isPlaylistOnline) {
                self->addOnline(chosen);
            } else {
                self->addOffline(chosen);
            }
        });
}

// Sends one request per chosen song. It expects playlistE to be set, which addChosen has checked.
void PopupRemoveMultipleSongViewController::addOnline(const std::vector<ChooserRow>& chosen) {
    UIViewControllerExtension::showLoadingToast(*this);
    std::weak_ptr<PopupRemoveMultipleSongViewController> weakSelf =
        selfAs<PopupRemoveMultipleSongViewController>();
    for (const ChooserRow& row : chosen) {
        // The song's ids for the request come from the entry, which search results carry; a row
        // without one has nothing to send.
        if (!row.entry)
            continue;
        const SongEntity& song = *row.entry;
        const std::string url =
            ConstantsJson::addMusicToPlaylistUrl(GlobalEntity::currentSid(), playlistE->playlistId,
                                                 song.musicId, song.musicArtistId, song.musicArtist);
        PlaylistOnlineDetailService::shared().addMusic(url).continueWith(
            [weakSelf](const Tasks::Task<Json>& done) {
                auto self = weakSelf.lock();
                if (!self) {
                    return;
                }
                if (auto navigation = self->navigationController()) {
                    HUD::hideToastActivity(navigation->view());
                }
                // Each song has its own reply, so this can be reached several times; closing_ lets
                // only the first call dismiss the pop-up.
                self->close();
                if (done.isSucceeded() && self->onAddSongToPlaylistCompleteHandler) {
                    self->onAddSongToPlaylistCompleteHandler(self->listentType);
                }
            });
    }
}

// Links each chosen record to the playlist by the two database ids. That works because the rows
// for an offline playlist come from stored records and so have a real rowId. The opener is told
// before the pop-up closes.
void PopupRemoveMultipleSongViewController::addOffline(const std::vector<ChooserRow>& chosen) {
    for (const ChooserRow& row : chosen)
        PlaylistDetailService::shared()->insert(playlistE->id, row.rowId);
    if (onAddSongToPlaylistCompleteHandler)
        onAddSongToPlaylistCompleteHandler(listentType);
    close();
}

void PopupRemoveMultipleSongViewController::close() {
    // Closing can be asked for more than once, for instance by the back button and then by a
    // service reply. Only the first call dismisses.
    if (closing_)
        return;
    closing_ = true;
    dismiss(true);
}

long PopupRemoveMultipleSongViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(rows.size());
}

std::shared_ptr<UITableViewCell> PopupRemoveMultipleSongViewController::cellForRowAt(
    UITableView& table, const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SongCheckTableViewCell>(
        table.dequeueReusableCell(kCheckCellIdentifier, indexPath));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // A row past the end of the list gets its cell back unbound instead of reading outside the
    // vector.
    if (cell && row < rows.size()) {
        cell->bind(indexPath, rows[row]);
        // Gives the cell a way back to the controller that holds its row's state.
        cell->parrentViewController = selfAs<PopupRemoveMultipleSongViewController>();
    }
    return cell;
}

// Registers the row's interface along with the page's own. The page is laid out on a 375 by 667
// design, and the autoresizing masks fit it to other sizes. From top to bottom the parts meet
// without gaps: the title row ends at 64, the search field at 114, the table at 617 and the strip
// at 667.
void PopupRemoveMultipleSongViewController::registerInterfaceFile() {
    SongCheckTableViewCell::registerInterfaceFile();
    UINib::registerOwned<PopupRemoveMultipleSongViewController>(
        [](const std::shared_ptr<PopupRemoveMultipleSongViewController>& popup) {
            // A page of its own over the screen that opened it: drawn whole, nothing of that screen
            // showing through, at any screen's size.
            auto root = make<UIView>(CGRect{0, 0, 375, 667});
            root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            root->setBackgroundColor(UIColor::white());
            auto back = make<UIButton>(CGRect{8, 20, 80, 44});
            back->setTitle("Quay lại");
            back->setTitleColor(ConstantsColor::primary());
            auto title = make<UILabel>(CGRect{96, 20, 183, 44});
            title->setText("Chọn bài hát");
            title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            auto all = make<CheckboxButton>(CGRect{335, 32, 20, 20});
            all->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
            auto search = make<UITextField>(CGRect{16, 64, 343, 50});
            search->placeholder = "Tìm bài hát";
            search->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            auto searchHeight = search->heightAnchor().constraint(50);
            // The field has to own the constraint, since the pop-up keeps only a weak pointer to
            // it for viewDidLoad to change.
            search->addConstraint(searchHeight);
            auto table = make<UITableView>(CGRect{0, 114, 375, 503});
            table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            table->setRowHeight(SongCheckTableViewCell::kHeight);
            // Builds a bottom bar filled by one button and returns both, as loadRows hides the bar
            // while the button needs its own target. The flexible top margin keeps the bar at the
            // bottom edge when the page grows.
            auto strip = [](const std::string& text) {
                auto bar = make<UIView>(CGRect{0, 617, 375, 50});
                bar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                         UIViewAutoresizingFlexibleTopMargin);
                bar->setBackgroundColor(ConstantsColor::primary());
                auto button = make<UIButton>(bar->bounds());
                button->setTitle(text);
                button->setAutoresizingMask(UIViewAutoresizingFlexibleWidth |
                                            UIViewAutoresizingFlexibleHeight);
                bar->addSubview(button);
                return std::pair{bar, button};
            };
            auto [deleteStrip, deleteButton] = strip("Xóa");
            auto [addStrip, addButton] = strip("Thêm vào playlist");
            // The root view now owns these parts, so the weak pointers set below stay valid as
            // long as the view does.
            addSubviews(*root, {back, title, all, search, table, deleteStrip, addStrip});
            // Without a controller the view is still built and returned, only with nothing
            // connected to it.
            if (popup) {
                popup->btnBack = back;
                popup->chkCheckAll = all;
                popup->txtSearch = search;
                popup->txtSearchHeightConstraint = searchHeight;
                popup->tableView = table;
                popup->viewDelete = deleteStrip;
                popup->btnDelete = deleteButton;
                popup->viewAddPlaylist = addStrip;
                popup->btnAddPlaylist = addButton;
                back->addTarget(popup, &PopupRemoveMultipleSongViewController::btnBackTouchUpInside,
                                UIControlEventTouchUpInside);
                all->addTarget(popup, &PopupRemoveMultipleSongViewController::checkBoxAllValueChange,
                               UIControlEventValueChanged);
                deleteButton->addTarget(popup, &PopupRemoveMultipleSongViewController::btnDeleteTouchUpInside,
                                        UIControlEventTouchUpInside);
                addButton->addTarget(popup,
                                     &PopupRemoveMultipleSongViewController::btnAddPlaylistTouchUpInside,
                                     UIControlEventTouchUpInside);
                // Editing changed fires for each change of the text, so the search follows the
                // typing and does not wait for the return key, which only puts the keyboard away.
                search->addTarget(popup, &PopupRemoveMultipleSongViewController::txtSearchEditingChanged,
                                  UIControlEventEditingChanged);
            }
            return root;
        });
}

}  // namespace lvt
