/*
 * Shows the playback settings, saves each change at once, and offers two library jobs: copying the
 * device's songs and playlists into the offline database and clearing the listening history. The
 * settings live in GlobalEntity, not in the screen, so showSettingValues can redraw everything
 * from there at any time. A table of quality lists drives both the summary texts and the rows of
 * the quality popup, whose result leads back to showSettingValues. The library jobs run only after
 * a confirmed dialog and report through the process overlay. The layout is built in code at the
 * end and ties views to outlets and handlers by position.
 */
#include "account/SettingViewController.h"

#include <set>
#include <vector>

#include "account/AccountForm.h"
#include "account/PopupSettingViewController.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "mediaplayer/MPMediaLibrary.h"
#include "service/GlobalEntity.h"
#include "service/StringUtils.h"
#include "shell/AppDelegate.h"
#include "shell/ConstantsColor.h"
#include "shell/InterfaceFiles.h"
#include "shell/LeftMenuViewController.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIFontExtension.h"
#include "sidedrawer/SideDrawerController.h"
#include "ui/DialogBoxHelper.h"
#include "uikit/UIImageView.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"
#include "uikit/UIScrollView.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr const char* kCategory = "account";

struct QualityChoice {
    const char* name;     // the popup's row
    const char* summary;  // what the settings row says of it
};

// A choice's position in `choices` is the number that gets stored, so inserting or reordering
// entries changes the meaning of settings already saved. `stored` is a function and not a value
// because the table is built once, while the setting has to be read afresh each time.
struct QualityList {
    const char* title;
    const char* heading;
    std::vector<QualityChoice> choices;  // by stored value
    int64_t (*stored)();
};

// The lists stand in the order of SettingClickType, whose number is the index. A stored number has
// a meaning only within its own list: 3 is "M4A 32kbps" for listening to songs but "FLAC LossLess"
// for downloading them, where 32kbps is 4.
const QualityList& qualityList(SettingClickType type) {
    // By click type.
    static const QualityList lists[] = {
        {"Chọn chất lượng nghe bài hát",
         "Chất lượng nhạc",
         {{"MP3 128kbps", "128kbps"},
          {"MP3 320kbps", "320kbps"},
          {"M4A 500kbps", "500kbps"},
          {"M4A 32kbps", "32kbps"}},
         &GlobalEntity::musicBitrateMp3},
        {"Chọn chất lượng nghe video",
         "Chất lượng video",
         {{"MP4 360p", "360p"}, {"MP4 480p", "480p"}, {"MP4 720p", "720p"}, {"MP4 1080p", "1080p"}},
         &GlobalEntity::musicBitrateVideo},
        {"Chọn chất lượng tải bài hát",
         "Chất lượng tải về bài hát",
         {{"MP3 128kbps", "128kbps"},
          {"MP3 320kbps", "320kbps"},
          {"M4A 500kbps", "500kbps"},
          {"FLAC LossLess", "Lossless"},
          {"M4A 32kbps", "32kbps"}},
         &GlobalEntity::musicBitrateMp3Download},
        {"Chọn chất lượng tải video",
         "Chất lượng tải về video",
         {{"MP4 360p", "360p"}, {"MP4 480p", "480p"}, {"MP4 720p", "720p"}, {"MP4 1080p", "1080p"}},
         &GlobalEntity::musicBitrateVideoDownload},
    };
    const auto index = static_cast<std::size_t>(type);
    // A type outside the table gets the first list, so the reference returned is valid in every
    // case.
    return index < std::size(lists) ? lists[index] : lists[0];
}

// Gives the two lines of a settings row. A stored 1 for video makes the heading "Chất lượng video"
// and a sentence ending in "480p"; a number outside the list leaves the sentence without a quality
// instead of reading past the end.
std::string summaryText(SettingClickType type) {
    const auto& list = qualityList(type);
    const auto value = list.stored();
    std::string text = std::string(list.heading) + "\nBạn đang chọn chất lượng mặc định là ";
    if (value >= 0 && value < static_cast<int64_t>(list.choices.size()))
        text += list.choices[static_cast<std::size_t>(value)].summary;
    return text;
}

// A missing text and a blank one both become an empty string, so callers can compare and test them
// alike.
std::string trimmedText(const std::optional<std::string>& text) {
    return text ? std::string(StringUtils::trimmed(*text)) : std::string();
}

}  // namespace

SettingViewController::SettingViewController()
    : presenterPopup([](float rows) {
          // Evaluated each time a popup opens, not when the screen is made, so it uses the bottom
          // inset of the screen then current. Four rows give 4 * 50 + 108 = 308 plus the inset,
          // five give 358; the 50 has to match PopupSettingViewController::kRowHeight.
          auto current = BaseViewController::currentBaseViewController();
          const CGFloat height = rows * 50 + 108 + (current ? current->bottomSafeHeight : 0);
          auto presenter = Presenter::bottomSheet(height);
          presenter->dismissOnSwipe = false;
          return presenter;
      }) {
    InterfaceFiles::registerMissing<SettingViewController>();
}

void SettingViewController::viewDidLoad() {
    SettingViewControllerBase::viewDidLoad();
    setupBackHeader(false);
    showSettingValues();
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    menuValue = "setting";
    if (appDelegate.lock()) {
        if (auto app = AppDelegate::shared(); app && app->leftViewController)
            app->leftViewController->setActiveMenu();
        sendScreenView("Màn hình cài đặt");
    }
}

// A UIKit gesture recognizer belongs to one view at a time, and adding it here takes it from the
// view that had it. It is therefore claimed again at each appearance, after another screen may
// have taken it.
void SettingViewController::viewDidAppear(bool animated) {
    SettingViewControllerBase::viewDidAppear(animated);
    if (auto drawer = SideDrawer::sideMenuController(*this); drawer && drawer->panGesture())
        view()->addGestureRecognizer(drawer->panGesture());
}

// Reads every value again from GlobalEntity and skips outlets that are not there. Each switch is
// paired with its own getter, so a new switch needs a line here as well as a box and a handler in
// the layout.
void SettingViewController::showSettingValues() {
    const std::pair<std::weak_ptr<CheckboxButton>, bool> switches[] = {
        {chkListent3g, GlobalEntity::isCheckListen3G()},
        {chkDownload3g, GlobalEntity::isCheckDownload3G()},
        {chkHeadPhone, GlobalEntity::isCheckHeadphone()},
        {chkSaveHistory, GlobalEntity::isCheckSaveHistory()},
    };
    for (const auto& [box, on] : switches)
        if (auto b = box.lock())
            b->setOn(on);
    for (auto type : {SettingClickType::isMp3Listent, SettingClickType::isVideoListent,
                      SettingClickType::isMp3Download, SettingClickType::isVideoDownload})
        if (auto label = qualityLabel(type))
            label->setText(summaryText(type));
}

// In the order of the rows on the screen. An entry is null when its box does not exist.
std::array<std::shared_ptr<CheckboxButton>, 4> SettingViewController::switches() const {
    return {chkListent3g.lock(), chkDownload3g.lock(), chkHeadPhone.lock(), chkSaveHistory.lock()};
}

// The one place that ties a quality type to its views; qualityRow and qualityLabel each take one
// half of the pair.
std::pair<std::weak_ptr<UIView>, std::weak_ptr<UILabel>> SettingViewController::qualityOutlets(
    SettingClickType type) const {
    switch (type) {
        case SettingClickType::isMp3Listent:
            return {viewMusicBitrateMp3Listen, lblListenMp3MusicBitrate};
        case SettingClickType::isVideoListent:
            return {viewMusicBitrateVideoListen, lblListenVideoMusicBitrate};
        case SettingClickType::isMp3Download:
            return {viewMusicBitrateMp3Download, lblMp3DownloadMusicBitrate};
        case SettingClickType::isVideoDownload:
            return {viewMusicBitrateVideoDownload, lblVideoDownloadMusicBitrate};
    }
    // Reached only by a value that is none of the enumerators; both halves are then empty and lock
    // to null. The switch has no default, so a compiler can warn when a new type has no case.
    return {};
}

std::shared_ptr<UIView> SettingViewController::qualityRow(SettingClickType type) const {
    return qualityOutlets(type).first.lock();
}

std::shared_ptr<UILabel> SettingViewController::qualityLabel(SettingClickType type) const {
    return qualityOutlets(type).second.lock();
}

// The result itself is not needed, since all values are read again; if nothing was stored, the
// same texts are simply set once more.
void SettingViewController::onReturnResult(bool) {
    showSettingValues();
}

// This handler and the three after it store the new state as soon as a box changes, so nothing is
// left to save when the screen closes.
void SettingViewController::chkListent3gValueChanged(CheckboxButton& sender) {
    GlobalEntity::setIsCheckListen3G(sender.on());
}

void SettingViewController::chkDownload3gValueChanged(CheckboxButton& sender) {
    GlobalEntity::setIsCheckDownload3G(sender.on());
}

void SettingViewController::chkHeadphoneValueChanged(CheckboxButton& sender) {
    GlobalEntity::setIsCheckHeadphone(sender.on());
}

void SettingViewController::chkSaveHistoryValueChanged(CheckboxButton& sender) {
    GlobalEntity::setIsCheckSaveHistory(sender.on());
}

void SettingViewController::viewMusicBitrateMp3TouchUpInside(UIGestureRecognizer&) {
    openQualityPopup(SettingClickType::isMp3Listent);
}

void SettingViewController::viewMusicBitrateVideoTouchUpInside(UIGestureRecognizer&) {
    openQualityPopup(SettingClickType::isVideoListent);
}

void SettingViewController::viewMusicBitrateMp3DownloadTouchUpInside(UIGestureRecognizer&) {
    openQualityPopup(SettingClickType::isMp3Download);
}

void SettingViewController::viewMusicBitrateVideoDownloadTouchUpInside(UIGestureRecognizer&) {
    openQualityPopup(SettingClickType::isVideoDownload);
}

// Builds the rows from the same list as the summary, with the position as the row's value, so what
// the popup stores can be read back by summaryText. A stored 2 for video marks "MP4 720p"; a
// stored number outside the list marks no row.
void SettingViewController::openQualityPopup(SettingClickType type) {
    const auto& list = qualityList(type);
    const auto stored = list.stored();
    std::vector<std::shared_ptr<MusicBitrateEntity>> rows;
    for (std::size_t i = 0; i < list.choices.size(); ++i) {
        const int value = static_cast<int>(i);
        rows.push_back(
            std::make_shared<MusicBitrateEntity>(list.choices[i].name, "", value, value == stored));
    }
    auto popup = make<PopupSettingViewController>(list.title, type, rows);
    // Set before the popup is shown, since this is how its result gets back to onReturnResult.
    popup->onViewControllerReturnResultProtocol = selfAs<SettingViewController>();
    // The number of rows decides the height of the sheet, as the lists differ in length.
    presenterPopup(static_cast<float>(rows.size()))
        ->presentViewController(selfAs<UIViewController>(), popup, true);
}

// Without an overlay the message is dropped.
void SettingViewController::showMessage(const std::string& text) {
    if (processView)
        processView->showMessage(text, false, 1, kMessageSeconds);
}

// Runs `onConfirm` only when the dialog ends with a yes; a no or a failed dialog does nothing. The
// dialog goes over the root navigation's view, or over this screen's own when there is none. The
// function is moved into the continuation because the answer comes after this method has returned.
void SettingViewController::confirm(const std::string& message, std::function<void()> onConfirm) {
    auto navigation = rootNavigationController();
    auto parent = navigation ? navigation->view() : view();
    DialogBoxHelper::showConfirmation(parent, message)
        .continueWith([onConfirm = std::move(onConfirm)](const Tasks::Task<bool>& task) {
            if (task.isSucceeded() && task.result())
                onConfirm();
        });
}

void SettingViewController::viewSyncTouchupInside(UIGestureRecognizer&) {
    std::weak_ptr<SettingViewController> weak = selfAs<SettingViewController>();
    confirm("Bạn có chắc muốn đồng bộ toàn bộ bài hát trong máy vào thư viện nhạc offline không?", [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->processView)
            self->processView->showLoading("Đang đồng bộ bài hát, xin vui lòng chờ ...!");
        // The work blocks the main thread, so it waits for a later turn of the run loop; started
        // right here, it would hold up the drawing of the loading text. The strong `self` keeps
        // the screen alive until the work is done.
        Foundation::RunLoop::main().async([self] { self->syncDeviceLibrary(); });
    });
}

// Brings the offline database in line with the device in three steps: songs no longer on the
// device are deleted, new ones are inserted, and each song is then put into the local counterparts
// of its device playlists. A single failure does not stop the run; it only changes the closing
// message.
void SettingViewController::syncDeviceLibrary() {
    using MediaPlayer::MPMediaQuery;
    auto songs = MPMediaQuery::songs().items();
    // An absent or empty answer is asked for once more before it is believed, because an empty
    // library leads to the deletion of every song in getItunesList below.
    if (!songs || songs->empty())
        songs = MPMediaQuery::songs().items();
    // Hidden ahead of the test, so that the loading text goes away on both paths and before a
    // message uses the same overlay.
    if (processView)
        processView->hide();
    if (!songs) {
        // No access to the library is not an empty library: nothing stored is touched.
        Foundation::Log::info(kCategory, "Device music library not readable: nothing synchronised");
        showMessage(kLibraryDeniedText);
        return;
    }
    auto offline = OfflineSongService::shared();
    bool failed = false;
    std::set<std::string> titles;
    for (const auto& item : *songs)
        titles.insert(trimmedText(item->title));
    // The trimmed title alone decides: a stored " Hello " stays while the device has a "Hello" by
    // whatever artist. Deleting comes before inserting, so the songs added below are not part of
    // this comparison.
    for (const auto& stored : offline->getItunesList()) {
        if (titles.count(std::string(StringUtils::trimmed(stored->musicTitle))))
            continue;
        offline->deleteSong(StringUtils::parseInt64(stored->id));
    }

    // Stays unset when there are no songs or the playlists cannot be read; the songs are then
    // stored without any playlist work.
    std::optional<MediaPlayer::MPMediaItemCollections> devicePlaylists;
    if (!songs->empty())
        devicePlaylists = MPMediaQuery::playlists().collections();
    for (const auto& item : *songs) {
        SongEntity song;
        song.catId = "3";
        song.musicId = "0";
        song.musicTitle = item->title.value_or("");
        song.musicAlbum = item->albumTitle.value_or("");
        song.musicArtist = item->artist.value_or("");
        song.musicComposer = item->composer.value_or("");
        song.musicLyric = item->lyrics.value_or("");
        song.musicBitrate = "320";
        song.localUrl = item->assetURL ? item->assetURL->absoluteString() : std::string();
        song.musicListen = std::to_string(item->playCount);
        song.musicDownloads = "0";
        // Title and artist together identify a song. For one already stored only the id is taken,
        // and the fields filled in above are not written over it.
        if (auto existing =
                offline->checkExistediTunesSong(trimmedText(item->title), trimmedText(item->artist))) {
            song.id = existing->id;
        } else if (auto id = offline->insert(song)) {
            song.id = std::to_string(*id);
        } else {
            failed = true;
            // Without an id there is nothing to put into a playlist, so the rest of the work for
            // this song is skipped.
            continue;
        }
        if (!devicePlaylists)
            continue;
        for (const auto& devicePlaylist : *devicePlaylists) {
            // The trimmed name only tells whether there is one; find and insert get the name as
            // the device has it. A result that is not empty also proves that the optional holds a
            // value, which the dereferences below need.
            const auto name = trimmedText(devicePlaylist->name);
            if (name.empty())
                continue;
            auto local = PlaylistService::shared()->find(*devicePlaylist->name);
            std::optional<int64_t> localId = local ? std::optional<int64_t>(local->playlistId) : std::nullopt;
            // Happens before the membership test, so a named device playlist gets a local one even
            // if it holds none of the songs.
            if (!localId)
                localId = PlaylistService::shared()->insert(*devicePlaylist->name);
            if (!localId) {
                failed = true;
                continue;
            }
            const auto& members = devicePlaylist->items;
            if (std::find(members.begin(), members.end(), item) == members.end())
                continue;
            const auto playlistId = std::to_string(*localId);
            // Makes a repeated run harmless: a song placed in the playlist by an earlier one is
            // not added a second time.
            if (PlaylistDetailService::shared()->contains(song.id, playlistId))
                continue;
            if (!PlaylistDetailService::shared()->insert(playlistId, StringUtils::parseInt64(song.id)))
                failed = true;
        }
    }
    // One failed insert anywhere is enough for the failure text, although everything that did
    // succeed stays stored.
    showMessage(failed ? kFailedText : kSyncDoneText);
}

void SettingViewController::confirmClearHistory() {
    std::weak_ptr<SettingViewController> weak = selfAs<SettingViewController>();
    confirm("Bạn có chắc muốn xóa toàn bộ lịch sử nghe nhạc không?", [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // Success means that a result came back at all, whatever its value, so clearing a history
        // that is already empty can still count as done.
        const bool done = SongHistoryService::shared()->deleteAll().has_value();
        self->showMessage(done ? kClearDoneText : kFailedText);
    });
}

// --- Interface file -----------------------------------------------------------------------------------

namespace {

constexpr CGFloat kSide = 16;

// The flexible width lets the label grow with its row when the view takes on a size other than the
// one it was built with.
std::shared_ptr<UILabel> rowLabel(const CGRect& frame, const std::string& text, CGFloat size, int lines) {
    auto label = make<UILabel>(frame);
    label->setText(text);
    label->setFont(UIFontExtension::mySystemFontOfSize(size));
    label->setTextColor(UIColor::black());
    label->setNumberOfLines(lines);
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    return label;
}

std::shared_ptr<UIView> sectionHeader(CGFloat y, CGFloat width, const std::string& text) {
    auto header = make<UIView>(CGRect{0, y, width, 36});
    header->setBackgroundColor(ConstantsColor::tabBarBackground());
    header->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    auto label = rowLabel(CGRect{kSide, 0, width - 2 * kSide, 36}, text, 14, 1);
    label->setTextColor(ConstantsColor::primary());
    header->addSubview(label);
    return header;
}

// A row of `height` with a thin line under it.
std::shared_ptr<UIView> row(CGFloat y, CGFloat width, CGFloat height) {
    auto view = make<UIView>(CGRect{0, y, width, height});
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    // Indented on the left by kSide and running to the right edge. The flexible top margin keeps
    // it at the bottom if the row's height changes.
    auto line = make<UIView>(CGRect{kSide, height - 1, width - kSide, 1});
    line->setBackgroundColor(ConstantsColor::tabBarBackground());
    line->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    view->addSubview(line);
    return view;
}

}  // namespace

// `y` is the running top edge: each block is placed at it and then adds its own height, so a new
// row moves all that follows. The blocks end at 36 + 4 * 52 = 244, then 244 + 36 + 4 * 64 = 536,
// then 536 + 36 + 2 * 52 = 676, and the scrolled content is 692 high.
void SettingViewController::registerInterfaceFile() {
    UINib::registerOwned<SettingViewController>([](const std::shared_ptr<SettingViewController>& screen) {
        auto scroll = make<UIScrollView>();
        auto views = BaseViewController::layOutOverMiniPlayerSlot(scroll);
        const CGFloat width = views.root->bounds().size.width;
        CGFloat y = 0;
        auto add = [&scroll](const std::shared_ptr<UIView>& v) { scroll->addSubview(v); };

        add(sectionHeader(y, width, "Kết nối và phát nhạc"));
        y += 36;
        std::vector<std::shared_ptr<CheckboxButton>> boxes;
        // The order of the captions fixes the indices 0 to 3 by which the boxes get their outlets
        // and handlers below.
        for (const char* caption : {"Nghe nhạc bằng 3G/4G", "Tải nhạc bằng 3G/4G",
                                    "Dừng phát khi rút tai nghe", "Lưu lịch sử nghe nhạc"}) {
            auto line = row(y, width, 52);
            // On a width of 375 the caption runs from 16 to 317 and the box from 333 to 359, which
            // leaves a gap of 16 between them and on the right.
            line->addSubview(rowLabel(CGRect{kSide, 0, width - 3 * kSide - 26, 52}, caption, 16, 1));
            auto box = make<CheckboxButton>(CGRect{width - kSide - 26, 13, 26, 26});
            box->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
            box->setContainerColor(ConstantsColor::primary());
            box->setCheckColor(UIColor::white());
            box->setContainerFillsOnToggleOn(true);
            box->setCheckLineWidth(3);
            line->addSubview(box);
            boxes.push_back(box);
            add(line);
            y += 52;
        }

        add(sectionHeader(y, width, "Chất lượng mặc định"));
        y += 36;
        std::vector<std::shared_ptr<UIView>> qualityRows;
        std::vector<std::shared_ptr<UILabel>> qualityLabels;
        // The rows follow the order of SettingClickType. Their labels start empty, as
        // showSettingValues fills them once the outlets are set, and have two lines for the
        // heading and the sentence.
        for (int i = 0; i < 4; ++i) {
            auto line = row(y, width, 64);
            auto label = rowLabel(CGRect{kSide, 6, width - kSide - 26, 52}, "", 14, 2);
            line->addSubview(label);
            auto chevron = rowLabel(CGRect{width - kSide - 12, 0, 12, 64}, "›", 22, 1);
            chevron->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin);
            chevron->setTextColor(ConstantsColor::lightGreyText());
            line->addSubview(chevron);
            qualityRows.push_back(line);
            qualityLabels.push_back(label);
            add(line);
            y += 64;
        }

        add(sectionHeader(y, width, "Thư viện"));
        y += 36;
        auto sync = row(y, width, 52);
        sync->addSubview(
            rowLabel(CGRect{kSide, 0, width - 2 * kSide, 52}, "Đồng bộ bài hát trong máy", 16, 1));
        add(sync);
        y += 52;
        auto clear = row(y, width, 52);
        clear->addSubview(rowLabel(CGRect{kSide, 0, width - 2 * kSide, 52}, "Xóa lịch sử nghe nhạc", 16, 1));
        add(clear);
        y += 52;
        scroll->setContentSize(CGSize{width, y + 16});

        // Without a screen the views are still built and returned, but nothing is connected.
        if (screen) {
            screen->contentView = scroll;
            screen->viewPlayMp3Bottom = views.slot;
            screen->chkListent3g = boxes[0];
            screen->chkDownload3g = boxes[1];
            screen->chkHeadPhone = boxes[2];
            screen->chkSaveHistory = boxes[3];
            boxes[0]->addTarget(screen, &SettingViewController::chkListent3gValueChanged,
                                UIControlEventValueChanged);
            boxes[1]->addTarget(screen, &SettingViewController::chkDownload3gValueChanged,
                                UIControlEventValueChanged);
            boxes[2]->addTarget(screen, &SettingViewController::chkHeadphoneValueChanged,
                                UIControlEventValueChanged);
            boxes[3]->addTarget(screen, &SettingViewController::chkSaveHistoryValueChanged,
                                UIControlEventValueChanged);
            screen->viewMusicBitrateMp3Listen = qualityRows[0];
            screen->viewMusicBitrateVideoListen = qualityRows[1];
            screen->viewMusicBitrateMp3Download = qualityRows[2];
            screen->viewMusicBitrateVideoDownload = qualityRows[3];
            screen->lblListenMp3MusicBitrate = qualityLabels[0];
            screen->lblListenVideoMusicBitrate = qualityLabels[1];
            screen->lblMp3DownloadMusicBitrate = qualityLabels[2];
            screen->lblVideoDownloadMusicBitrate = qualityLabels[3];
            using Action = void (SettingViewController::*)(UIGestureRecognizer&);
            // Ties each tappable row to its handler. The quality rows must be paired in the same
            // order as their outlets above, or a tap would open the popup of another setting.
            const std::pair<std::shared_ptr<UIView>, Action> taps[] = {
                {qualityRows[0], &SettingViewController::viewMusicBitrateMp3TouchUpInside},
                {qualityRows[1], &SettingViewController::viewMusicBitrateVideoTouchUpInside},
                {qualityRows[2], &SettingViewController::viewMusicBitrateMp3DownloadTouchUpInside},
                {qualityRows[3], &SettingViewController::viewMusicBitrateVideoDownloadTouchUpInside},
                {sync, &SettingViewController::viewSyncTouchupInside},
                {clear, &SettingViewController::viewDeleteSongHistoryTouchUpInside},
            };
            for (const auto& [view, action] : taps) {
                // One recognizer for each row, since a shared one would stay only with the last
                // view it was added to.
                auto tap = std::make_shared<UITapGestureRecognizer>();
                tap->addTarget(screen, action);
                view->addGestureRecognizer(tap);
            }
        }
        return views.root;
    });
}

}  // namespace lvt
