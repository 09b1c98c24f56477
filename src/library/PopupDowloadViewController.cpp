/*
 * Offers the qualities in which a song or video can be fetched and hands the chosen one to the
 * download queue. Each appearance rebuilds the rows from a fixed table of qualities, and a tap
 * moves the single mark among them. Confirming checks the folder, the sign-in, duplicates and the
 * network in turn, and ends in enqueue. The downloads screen, reached through the app delegate,
 * owns both the queue and the list of queued records. If the listener must first agree to mobile
 * data, the prepared transfer waits in pending_ for the answer.
 */
#include "library/PopupDowloadViewController.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "database/OfflineSongService.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/URL.h"
#include "foundation/URLEncoding.h"
#include "library/DowloadingViewController.h"
#include "library/DownLoadTableViewCell.h"
#include "service/GlobalEntity.h"
#include "service/StringUtils.h"
#include "shell/AppDelegate.h"
#include "shell/BaseViewController.h"
#include "shell/InterfaceFiles.h"
#include "shell/Libs.h"
#include "shell/PlayerMp3ViewControllerBase.h"
#include "shell/Service.h"
#include "shell/UIColorExtension.h"
#include "ui/DialogBoxHelper.h"
#include "ui/ProcessView.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

const std::string kCellIdentifier = "DownLoadTableViewCell";

// One quality that may be offered. The member pointers let a single loop read the address (a
// method) and the size (a field) of whichever file a line stands for. The bitrate is text because
// it is stored in the record and compared in that form.
struct QualityLine {
    const char* typeFile;
    const char* bitrate;
    std::string (SongEntity::*url)() const;
    std::string SongEntity::*size;
    const char* colour;
};

// The order is part of the meaning: buildDownloadOptions compares a line's position with the saved
// preference, so moving a line or inserting one in the middle changes what an existing preference
// selects.
const QualityLine kSongLines[] = {
    {"MP3 128kbps", "128", &SongEntity::fileUrl, &SongEntity::musicFileSize, "#92d94a"},
    {"MP3 320kbps", "320", &SongEntity::file320Url, &SongEntity::music320FileSize, "#4A90E2"},
    {"M4A 500kbps", "500", &SongEntity::fileM4aUrl, &SongEntity::musicM4aFileSize, "#f5a725"},
    {"FLAC Lossless", "1000", &SongEntity::fileLossLessUrl, &SongEntity::musicLossLessFileSize, "#FF2D55"},
    {"M4A 32kbps", "32", &SongEntity::file32Url, &SongEntity::music32FileSize, "#000000"},
};

// Videos reuse the song fields with other meanings: file32Url is the 360p file here but the 32kbps
// one for a song, and file320Url is 720p. The order counts as it does for songs.
const QualityLine kVideoLines[] = {
    {"MP4 360p", "360", &SongEntity::file32Url, &SongEntity::music32FileSize, "#92d94a"},
    {"MP4 480p", "480", &SongEntity::fileUrl, &SongEntity::musicFileSize, "#4A90E2"},
    {"MP4 720p", "720", &SongEntity::file320Url, &SongEntity::music320FileSize, "#f5a725"},
    {"MP4 1080p", "1080", &SongEntity::fileM4aUrl, &SongEntity::musicM4aFileSize, "#FF2D55"},
};

// Compared as text with typeFile, so it must stay equal to the label in the table.
const char* kMobileOnlyRow = "M4A 32kbps";

// Only a file the queue can fetch makes a row.
bool isFetchable(const std::string& url) {
    if (StringUtils::isBlank(url))
        return false;
    // Text that does not parse, or has no scheme, such as a relative path, makes no row.
    auto parsed = Foundation::URL::fromString(url);
    if (!parsed || !parsed->scheme())
        return false;
    // Lower-cased first, so that "HTTPS" passes too. The lambda takes unsigned char because
    // std::tolower is undefined for negative values.
    std::string scheme = *parsed->scheme();
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return scheme == "http" || scheme == "https";
}

// 500 and 1000 come from the song table, 720 and 1080 from the video table. A quality added there
// needs no sign-in unless its bitrate is listed here as well.
bool needsSignIn(const std::string& bitrate) {
    return bitrate == "500" || bitrate == "1000" || bitrate == "720" || bitrate == "1080";
}

bool isSignedIn() {
    auto user = GlobalEntity::currentUser();
    // A user object is not enough: one with a blank sid counts as signed out.
    return user && !StringUtils::isBlank(user->sid());
}

// The stored record: the item's fields that the library keeps, with the chosen bitrate and file.
std::shared_ptr<SongEntity> recordFrom(const SongEntity& item) {
    // Starts from a new entity and not from a copy, so what is not listed here, such as the file
    // sizes, keeps its default. A further field that the library should keep must be added to this
    // list. The bitrate and local paths are filled in by confirmDownload.
    auto record = std::make_shared<SongEntity>();
    record->catId = item.catId;
    record->musicId = item.musicId;
    record->musicTitle = item.musicTitle;
    record->musicTitleUrl = item.musicTitleUrl;
    record->musicAlbum = item.musicAlbum;
    record->musicArtist = item.musicArtist;
    record->musicComposer = item.musicComposer;
    record->musicLyric = item.musicLyric;
    record->fullUrl = item.fullUrl;
    record->musicDownloads = item.musicDownloads;
    record->musicListen = item.musicListen;
    record->musicLength = item.musicLength;
    record->previewUrl = item.previewUrl;
    record->previewImg = item.previewImg;
    record->musicImg = item.musicImg;
    record->videoPreview = item.videoPreview;
    record->coverImg = item.coverImg;
    record->thumbnailUrl = item.thumbnailUrl;
    record->thumbnail = item.thumbnail;
    record->videoThumbnail = item.videoThumbnail;
    return record;
}

std::shared_ptr<DowloadingViewController> downloadsScreen() {
    auto app = AppDelegate::shared();
    // Null when there is no app delegate or its controller is of another type; the callers then
    // stop without queueing anything.
    return app ? std::dynamic_pointer_cast<DowloadingViewController>(app->dowloadingViewController) : nullptr;
}

}  // namespace

PopupDowloadViewController::PopupDowloadViewController() {
    InterfaceFiles::registerMissing<PopupDowloadViewController>();
}

// Gives the extension without its dot, or an empty text when there is none that can be used. For
// "a/v1.2/song.mp3?k=1" the query is cut first, then the folders, and "mp3" is left.
std::string PopupDowloadViewController::fileExtension(const std::string& urlText) {
    std::string path = urlText.substr(0, urlText.find_first_of("?#"));
    const auto slash = path.rfind('/');
    // Folders go before the dot is looked for; otherwise "v1.2/song" would yield "2/song".
    if (slash != std::string::npos)
        path = path.substr(slash + 1);
    const auto dot = path.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string extension = path.substr(dot + 1);
    // The result becomes part of a local file name, so anything longer than ten characters or not
    // purely alphanumeric is dropped.
    if (extension.size() > 10)
        return {};
    for (unsigned char c : extension)
        if (!std::isalnum(c))
            return {};
    return extension;
}

void PopupDowloadViewController::viewWillAppear(bool animated) {
    PopupDowloadViewControllerBase::viewWillAppear(animated);
    auto label = lblSongName.lock();
    // The entity has to be set before the sheet appears; without it the title and rows are left
    // untouched.
    if (!label || !entity)
        return;
    label->setText(entity->musicTitle);
    buildDownloadOptions();
}

void PopupDowloadViewController::buildDownloadOptions() {
    // Cleared on each call, as the sheet can appear more than once. With no entity the list stays
    // empty and the table shows no rows.
    downloadEntityArray.clear();
    if (entity) {
        const bool video = entity->catId == "1";
        const int64_t preferred =
            video ? GlobalEntity::musicBitrateVideoDownload() : GlobalEntity::musicBitrateMp3Download();
        std::span<const QualityLine> lines =
            video ? std::span<const QualityLine>(kVideoLines) : std::span<const QualityLine>(kSongLines);
        // Counts only the rows that are shown under a number: without a 128kbps file, the 320kbps
        // row becomes "Download 1". The mobile row has its own title and does not advance the
        // count.
        int number = 0;
        for (std::size_t position = 0; position < lines.size(); ++position) {
            const QualityLine& line = lines[position];
            const std::string url = ((*entity).*(line.url))();
            if (!isFetchable(url))
                continue;
            std::string typeTitle;
            if (!video && std::string(line.typeFile) == kMobileOnlyRow)
                typeTitle = "Mobile Download";
            else
                typeTitle = "Download " + std::to_string(++number);
            // The mark compares the position in the quality table, not the row on screen. A
            // preference of 1 therefore means 320kbps for a song, even when the 128kbps line was
            // skipped and 320kbps is the first row.
            downloadEntityArray.push_back(std::make_shared<DownLoadEntity>(
                entity->musicTitle, entity->musicArtist, line.bitrate, url, typeTitle, line.typeFile,
                (*entity).*(line.size), static_cast<int64_t>(position) == preferred,
                UIColorExtension::fromHex(line.colour).cgColor()));
        }
    }
    // The preferred quality may have no file or be out of range; the first row is then marked, so
    // a list that is not empty has a choice from the start.
    const bool anyChosen = std::any_of(downloadEntityArray.begin(), downloadEntityArray.end(),
                                       [](const auto& r) { return r->isCheck; });
    if (!anyChosen && !downloadEntityArray.empty())
        downloadEntityArray.front()->isCheck = true;
    if (auto table = tableView.lock()) {
        table->separatorColor.reset();
        serveCells(*table, kCellIdentifier, kCellIdentifier, selfAs<PopupDowloadViewController>());
        table->reloadData();
    }
}

long PopupDowloadViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(downloadEntityArray.size());
}

std::shared_ptr<UITableViewCell> PopupDowloadViewController::cellForRowAt(UITableView& table,
                                                                          const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<DownLoadTableViewCell>(
        table.dequeueReusableCell(kCellIdentifier, indexPath));
    // A negative row turns into a huge unsigned number, so the single comparison below rejects it
    // too.
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (cell && row < downloadEntityArray.size()) {
        cell->configure(*downloadEntityArray[row]);
        cell->setBackgroundColor(UIColor::clear());
    }
    return cell;
}

// Works like a set of radio buttons: all marks are cleared before one is set, because
// confirmDownload takes the first marked row it finds.
void PopupDowloadViewController::didSelectRowAt(UITableView& table, const IndexPath& indexPath) {
    for (const auto& row : downloadEntityArray)
        row->isCheck = false;
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (row < downloadEntityArray.size())
        downloadEntityArray[row]->isCheck = true;
    table.reloadData();
}

void PopupDowloadViewController::btnCancelPopupDownloadTouchUpInside(UIButton&) {
    // The popup that the opener holds is what gets dismissed, so without an opener the button does
    // nothing.
    if (auto opener = baseViewController.lock(); opener && opener->popupDowloadViewController)
        opener->popupDowloadViewController->dismiss(
            true, [] {});
}

void PopupDowloadViewController::btnConfirmPopupDownloadTouchUpInside(UIButton&) {
    confirmDownload();
}

// Chooses the view that is in front to carry the question: the full player while it is shown,
// otherwise the opener. With neither, the host passed on is null.
Tasks::Task<bool> PopupDowloadViewController::confirm(const std::string& message) {
    auto player = BaseViewController::sharedPlayerMp3();
    auto opener = baseViewController.lock();
    std::shared_ptr<UIView> host;
    if (player && player->isShowPlayerMp3)
        host = player->view();
    else if (opener)
        host = opener->view();
    return DialogBoxHelper::showConfirmation(host, message);
}

// Closes the sheet first, so the messages that follow go to the opener. Then each check can end
// the request, and nothing is added to the queue or its list before they have all passed. The
// checks that need no answer from the listener about mobile data come before that question, so
// nobody is asked about a song that would be refused anyway.
void PopupDowloadViewController::confirmDownload() {
    auto opener = baseViewController.lock();
    if (opener && opener->popupDowloadViewController)
        opener->popupDowloadViewController->dismiss(true);
    if (!entity)
        return;
    auto& files = Foundation::FileManager::defaultManager();
    const auto mp3Folder = files.documentsDirectory() / "mp3";
    // Tested before a transfer exists, so that a folder that cannot be written is reported now and
    // not after the whole file has been fetched.
    if (const auto why = files.cannotWriteIn(mp3Folder)) {
        Foundation::Log::error("library", "The folder for downloads cannot be written: " + why.message());
        // Asked again, a folder that may not be written fails alike: the listener is told the song cannot
        // be stored rather than asked to try again.
        if (opener)
            Libs::showMessage(opener, Foundation::FileManager::isLasting(why) ? kCannotStore : kFolderFailed);
        return;
    }
    auto chosen = std::find_if(downloadEntityArray.begin(), downloadEntityArray.end(),
                               [](const auto& r) { return r->isCheck; });
    if (chosen == downloadEntityArray.end())
        return;
    // A copy, so that later steps do not depend on the list, which is rebuilt whenever the sheet
    // appears.
    const DownLoadEntity row = **chosen;

    if (auto user = GlobalEntity::currentUser())
        user->refreshProfileIfNeeded();
    // Ends the request whatever the answer: agreeing only opens the sign-in, and the listener has
    // to ask for the download again afterwards.
    if (needsSignIn(row.musicBitrate) && !isSignedIn()) {
        std::weak_ptr<BaseViewController> weakOpener = opener;
        confirm(kSignInNeeded).continueWith([weakOpener](const Tasks::Task<bool>& answer) {
            if (!answer.isSucceeded() || !answer.result())
                return;
            // The player is closed before the sign-in screen is pushed by the opener, which would
            // otherwise lie behind it.
            if (auto player = BaseViewController::sharedPlayerMp3())
                player->dismiss(true);
            if (auto o = weakOpener.lock())
                o->pushLoginOnMainQueue();
        });
        return;
    }

    // A new UUID names the file, so two items with the same title cannot overwrite each other. The
    // cover takes the same UUID, in its own folder.
    const std::string uuid = Foundation::UUID::uuidString();
    const std::string fileName = uuid + "." + fileExtension(row.urlDownload);
    auto screen = downloadsScreen();
    if (!screen)
        return;
    screen->queue();

    auto record = recordFrom(*entity);
    record->musicBitrate = row.musicBitrate;
    // Relative to Documents. It must agree with the "mp3" folder and the file name that enqueue
    // gives the queue, or the record would point to a file that is not there.
    record->localUrl = "mp3/" + fileName;
    record->localFileName = fileName;
    const std::string cover =
        record->catId == "1" ? Service::videoImageUrl(*record) : Service::songImageUrl(*record);
    // Without a cover address localImg is not set, so the record does not name an image that will
    // not exist.
    if (!StringUtils::isBlank(cover))
        record->localImg = "images/" + uuid + "." + fileExtension(cover);

    // The id, artist and bitrate must all match, so the same song may be queued again in another
    // quality. The library check below uses the same three values for songs already stored.
    for (const auto& queued : screen->downloadingSongEntityArray) {
        if (queued->musicId == entity->musicId && queued->musicArtist == entity->musicArtist &&
            queued->musicBitrate == row.musicBitrate) {
            if (opener)
                Libs::showMessage(opener, kAlreadyQueued);
            return;
        }
    }
    if (OfflineSongService::shared()->existsSong(record->musicId, record->musicArtist, row.musicBitrate)) {
        if (opener)
            Libs::showMessage(opener, kAlreadyStored);
        return;
    }

    Pending pending{record, fileName, row.urlDownload};
    // With the setting on, the network is not looked at. With it off, 4G, 3G and 2G lead to the
    // question, and an unknown network type goes straight to the queue.
    if (!GlobalEntity::isCheckDownload3G()) {
        const auto network = Libs::networkType();
        if (network && (*network == "4G" || *network == "3G" || *network == "2G")) {
            // Kept in the sheet while the dialog is open. The continuation holds the sheet weakly,
            // so if the sheet is gone by then, nothing is queued.
            pending_ = pending;
            std::weak_ptr<PopupDowloadViewController> self = selfAs<PopupDowloadViewController>();
            confirm(kMobileDataQuestion).continueWith([self](const Tasks::Task<bool>& answer) {
                if (auto sheet = self.lock())
                    sheet->enqueueAfterCellularConfirm(answer.isSucceeded() && answer.result());
            });
            return;
        }
    }
    enqueue(pending, record->musicTitle + " - " + record->musicArtist);
}

void PopupDowloadViewController::enqueueAfterCellularConfirm(bool confirmed) {
    // Moving out of an optional leaves it holding a moved-from value, so the reset is needed to
    // make it empty. A refusal drops the transfer as well, and a second call finds nothing to
    // queue.
    auto pending = std::move(pending_);
    pending_.reset();
    if (!confirmed || !pending)
        return;
    const auto& record = *pending->record;
    // The event text ends with the bitrate on this path, unlike the one for a download that needed
    // no question.
    enqueue(*pending, record.musicTitle + " - " + record.musicArtist + " - " + record.musicBitrate);
}

void PopupDowloadViewController::enqueue(const Pending& pending, const std::string& action) {
    // Looked up again because a dialog may have been open since confirmDownload found it.
    auto screen = downloadsScreen();
    if (!screen)
        return;
    sendEvent(kAnalyticsCategory, action);
    // The duplicate check in confirmDownload reads this list; without the entry the same song
    // could be queued twice. The record and the transfer carry the same file name, so the two
    // additions belong together.
    screen->downloadingSongEntityArray.push_back(pending.record);
    const auto folder = Foundation::FileManager::defaultManager().documentsDirectory() / "mp3";
    // The title goes with the transfer, so that a later run can name a song that did not finish.
    screen->queue()->addDownloadTask(pending.fileName, pending.url, folder.string(),
                                     pending.record->musicTitle);
    auto app = AppDelegate::shared();
    // The app's shared overlay is preferred. If there is none, one is made over the opener's view,
    // or over the sheet's own when the opener is gone.
    std::shared_ptr<ProcessView> overlay = app ? app->processView : nullptr;
    if (!overlay) {
        auto opener = baseViewController.lock();
        overlay = std::make_shared<ProcessView>(opener ? opener->view() : view());
    }
    overlay->showMessage(kQueued, false, 0, 2);
    // Asking a controller for its view would load it, so a downloads screen that has not been
    // opened yet is left alone.
    if (screen->isViewLoaded()) {
        if (auto table = screen->tableView())
            table->reloadData();
    }
}

void PopupDowloadViewController::registerInterfaceFile() {
    // The sheet's table dequeues this cell by identifier, so the cell's interface is registered
    // along with the sheet's.
    DownLoadTableViewCell::registerInterfaceFile();
    UINib::registerOwned<PopupDowloadViewController>(
        [](const std::shared_ptr<PopupDowloadViewController>& sheet) {
            auto root = make<UIView>(CGRect{0, 0, 375, 358});
            root->setBackgroundColor(UIColor::white());
            root->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            auto title = make<UILabel>(CGRect{16, 12, 343, 30});
            // Falls back to the system font at the same size when the named one is not available.
            title->setFont(UIFont::named("SFProDisplay-Bold", 17).value_or(UIFont::systemFont(17)));
            title->setTextAlignment(NSTextAlignment::center);
            title->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
            // In the 358-point design the table covers 50 to 298, and the buttons start 8 points
            // below it. Its flexible height takes up any difference in the sheet's height, while
            // the flexible top margins keep the buttons at the bottom.
            auto table = make<UITableView>(CGRect{0, 50, 375, 248});
            table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            auto cancel = make<UIButton>(CGRect{16, 306, 164, 40});
            cancel->setTitle("Huỷ");
            cancel->setTitleColor(UIColor::black());
            cancel->setBackgroundColor(UIColorExtension::fromHex("#ededed"));
            // The two buttons share the sheet's width, whatever it is.
            cancel->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin |
                                        UIViewAutoresizingFlexibleWidth |
                                        UIViewAutoresizingFlexibleRightMargin);
            auto download = make<UIButton>(CGRect{195, 306, 164, 40});
            download->setTitle("Tải về");
            download->setTitleColor(UIColor::white());
            download->setBackgroundColor(UIColorExtension::fromHex("#FF2D55"));
            download->setAutoresizingMask(UIViewAutoresizingFlexibleTopMargin |
                                          UIViewAutoresizingFlexibleWidth |
                                          UIViewAutoresizingFlexibleLeftMargin);
            // The root owns these views; the sheet reaches them through the fields set below,
            // which viewWillAppear and buildDownloadOptions lock before use.
            addSubviews(*root, {title, table, cancel, download});
            if (sheet) {
                sheet->lblSongName = title;
                sheet->tableView = table;
                sheet->btnCancelTouchInside = cancel;
                sheet->btnDownloadTouchInside = download;
                cancel->addTarget(sheet, &PopupDowloadViewController::btnCancelPopupDownloadTouchUpInside,
                                  UIControlEventTouchUpInside);
                download->addTarget(sheet, &PopupDowloadViewController::btnConfirmPopupDownloadTouchUpInside,
                                    UIControlEventTouchUpInside);
            }
            return root;
        });
}

}  // namespace lvt
