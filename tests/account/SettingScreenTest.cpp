// The settings screen opened from the left menu: what it shows for stored values, the switches'
// write-through, the quality popup (mark, confirm after closing, cancel, no mark), the copy of the
// device's library into the local one, and clearing the history.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "account/PopupSettingViewController.h"
#include "account/SettingPopupTableViewCell.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "mediaplayer/MPMediaLibrary.h"
#include "service/GlobalEntity.h"
#include "ui/DialogBoxHelper.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using MediaPlayer::MPMediaItem;
using MediaPlayer::MPMediaItemCollection;
using MediaPlayer::MPMediaLibrary;

// Checks the settings screen from stored value to display and back. Texts are put into the
// defaults, songs into the history or items into the scripted device library; the screen is opened
// from the menu, and taps on switches, popup rows and dialog buttons lead to changes that are read
// back from the defaults, the database services and the toast. The fixture finds views by type and
// caption, starting from the screen or from the navigation controller's view. Its row and popup
// helpers go through `screen`, so that has to be set first.
std::shared_ptr<MPMediaItem> deviceSong(const std::string& title, const std::string& artist = "Ca sĩ") {
    auto item = std::make_shared<MPMediaItem>();
    item->title = title;
    item->artist = artist;
    item->albumTitle = "Album";
    item->playCount = 3;
    // The id is the first byte of the title at the time the item is made: "Anh ơi" gives id=A.
    // Renaming the item later leaves the URL as it was.
    item->assetURL = Foundation::URL::fromString("ipod-library://item/item.mp3?id=" + title.substr(0, 1));
    return item;
}

template <class T>
std::shared_ptr<T> findView(const std::shared_ptr<UIView>& root, const std::function<bool(T&)>& test = {}) {
    // The root is itself a candidate and is tried before its children. An empty std::function
    // counts as false, so without a test the type alone decides.
    if (auto t = std::dynamic_pointer_cast<T>(root); t && (!test || test(*t)))
        return t;
    // Depth first in subview order: where several views match, the one met first is returned.
    for (const auto& child : root->subviews())
        if (auto found = findView<T>(child, test))
            return found;
    return nullptr;
}

class SettingScreenTest : public AccountScreenTest {
  protected:
    std::shared_ptr<SettingViewController> open() {
        screen = openFromMenu<SettingViewController>("setting");
        return screen;
    }
    std::string label(const std::weak_ptr<UILabel>& l) const { return l.lock()->text().value_or(""); }
    std::shared_ptr<PopupSettingViewController> popup() const {
        // Null when nothing is presented or when the presented screen is of another type, which is
        // how the tests see that the popup has closed.
        return std::dynamic_pointer_cast<PopupSettingViewController>(screen->presentedViewController());
    }
    // Opens the popup of a quality row.
    std::shared_ptr<PopupSettingViewController> openPopup(const std::weak_ptr<UIView>& row) {
        tap(row.lock());
        settle();
        auto p = popup();
        EXPECT_TRUE(p);
        return p;
    }
    static std::vector<std::string> marked(const PopupSettingViewController& p) {
        std::vector<std::string> names;
        auto table = p.tableView.lock();
        // The layout pass comes first so that the rows have cells to hand out.
        table->layoutIfNeeded();
        for (long i = 0; i < static_cast<long>(p.musicBitrateArrayE.size()); ++i) {
            auto cell =
                std::dynamic_pointer_cast<SettingPopupTableViewCell>(table->cellForRow(IndexPath{0, i}));
            // A row without a cell counts as unmarked. Every marked row is collected rather than
            // the first, so comparing with a one-element list also proves that no second row is
            // marked.
            if (cell && cell->radio.lock()->isSelected())
                names.push_back(cell->lblMusicBitrate.lock()->text().value_or(""));
        }
        return names;
    }
    static void tapRowOf(PopupSettingViewController& p, long index) {
        auto table = p.tableView.lock();
        table->layoutIfNeeded();
        tap(table->cellForRow(IndexPath{0, index}));
    }
    static void tapButton(const std::shared_ptr<UIView>& root, const std::string& title) {
        // When no button has this title findView gives null, and tap() reports that as a failure.
        tap(findView<UIButton>(root, [&](UIButton& b) { return b.title() == title; }));
    }
    // Answers the confirmation dialog over the navigation controller's view.
    void confirmDialog(const std::string& button) {
        auto dialog = findView<DialogBoxHelper>(app->rootViewController->view());
        ASSERT_TRUE(dialog);
        // The first settle lets the dialog finish coming in before its button is touched; the
        // second lets the work started by the answer run before the caller looks at the outcome.
        settle();
        tapButton(dialog, button);
        settle();
    }
    // Scrolls the row captioned `caption` into view and taps it.
    void tapSettingRow(const std::string& caption) {
        auto label =
            findView<UILabel>(screen->view(), [&](UILabel& l) { return l.text().value_or("") == caption; });
        ASSERT_TRUE(label);
        auto scroll = screen->scrollView();
        // Brings the label's container to 100 below the top of the visible area, without scrolling
        // above the content: a container at y 700 gives an offset of 600, one at y 60 gives max(0,
        // -40) = 0.
        scroll->setContentOffset({0, std::max<CGFloat>(0, label->superview()->frame().origin.y - 100)});
        tap(label);
    }
    void sync() {
        tapSettingRow("Đồng bộ bài hát trong máy");
        confirmDialog("OK");
    }

    std::shared_ptr<SettingViewController> screen;
};

// A plain char pointer, so one side of each + has to be a std::string already. That is why the
// uses below either bracket kPrefix with a label or wrap the caption in std::string. The leading
// newline sets this sentence on a second line of the same label.
const char* const kPrefix = "\nBạn đang chọn chất lượng mặc định là ";

TEST_F(SettingScreenTest, ShowsTheStoredValuesAndDefaults) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> stored;
        std::vector<bool> switches;       // mobile streaming, mobile downloads, headphone, history
        std::vector<std::string> labels;  // song, video, song download, video download
    } cases[] = {
        {"nothing stored", {}, {false, false, true, true}, {"128kbps", "480p", "128kbps", "480p"}},
        {"unreadable texts count as the defaults",
         {{"IS_CHECK_HEADPHONE", "yes"}, {"MUSIC_BITRATE_MP3", "x"}, {"MUSIC_BITRATE_VIDEO", ""}},
         {false, false, true, true},
         {"128kbps", "480p", "128kbps", "480p"}},
        {"32 kbps is 4 for downloads, beyond the list for listening",
         {{"IS_CHECK_LISTEN_3G", "true"},
          {"IS_CHECK_SAVE_HISTOTY", "false"},
          {"MUSIC_BITRATE_MP3", "4"},
          {"MUSIC_BITRATE_MP3_DOWNLOAD", "4"},
          {"MUSIC_BITRATE_VIDEO_DOWNLOAD", "3"}},
         {true, false, true, false},
         {"", "480p", "32kbps", "1080p"}},
    };
    // Launched once for all cases; openFromMenu() would launch the app again each time.
    launchMenu();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one app, so all eight keys are blanked to keep a value of the previous
        // case from showing through. The first case therefore runs on empty texts, which have to
        // read as the defaults.
        for (const auto* key : {"IS_CHECK_LISTEN_3G", "IS_CHECK_DOWNLOAD_3G", "IS_CHECK_HEADPHONE",
                                "IS_CHECK_SAVE_HISTOTY", "MUSIC_BITRATE_MP3", "MUSIC_BITRATE_VIDEO",
                                "MUSIC_BITRATE_MP3_DOWNLOAD", "MUSIC_BITRATE_VIDEO_DOWNLOAD"})
            Foundation::UserDefaults::standard().set("", key);
        for (const auto& [key, value] : c.stored)
            Foundation::UserDefaults::standard().set(value, key);
        // Going back to the root drops the previous case's screen; the row then opens a new one,
        // after the values above are in place.
        app->rootViewController->popToRootViewController(false);
        tapRow("setting");
        screen = std::dynamic_pointer_cast<SettingViewController>(top());
        ASSERT_TRUE(screen);
        const auto boxes = screen->switches();
        for (std::size_t i = 0; i < 4; ++i)
            EXPECT_EQ(boxes[i]->on(), c.switches[i]) << i;
        EXPECT_EQ(label(screen->qualityLabel(SettingClickType::isMp3Listent)),
                  "Chất lượng nhạc" + (kPrefix + c.labels[0]));
        EXPECT_EQ(label(screen->qualityLabel(SettingClickType::isVideoListent)),
                  "Chất lượng video" + (kPrefix + c.labels[1]));
        EXPECT_EQ(label(screen->qualityLabel(SettingClickType::isMp3Download)),
                  "Chất lượng tải về bài hát" + (kPrefix + c.labels[2]));
        EXPECT_EQ(label(screen->qualityLabel(SettingClickType::isVideoDownload)),
                  "Chất lượng tải về video" + (kPrefix + c.labels[3]));
    }
}

TEST_F(SettingScreenTest, SwitchesWriteThrough) {
    open();
    const auto boxes = screen->switches();
    // Pairing each switch with its own key catches two switches that write to each other's key.
    const std::pair<std::weak_ptr<CheckboxButton>, const char*> switches[] = {
        {boxes[0], "IS_CHECK_LISTEN_3G"},
        {boxes[1], "IS_CHECK_DOWNLOAD_3G"},
        {boxes[2], "IS_CHECK_HEADPHONE"},
        {boxes[3], "IS_CHECK_SAVE_HISTOTY"},
    };
    for (const auto& [box, key] : switches) {
        SCOPED_TRACE(key);
        // The starting state is read, not assumed, because it differs: by default the two mobile
        // switches are off and the other two on, so the first tap writes "true" for the former and
        // "false" for the latter.
        const bool was = box.lock()->on();
        tap(box.lock());
        EXPECT_EQ(defaultsText(key), was ? "false" : "true");
        tap(box.lock());
        EXPECT_EQ(defaultsText(key), was ? "true" : "false");
    }
    // Two taps have brought the switch back to off, so this third one turns it on, and the flag in
    // GlobalEntity has to follow the stored text.
    tap(boxes[0]);
    EXPECT_TRUE(GlobalEntity::isCheckListen3G());
}

TEST_F(SettingScreenTest, QualityPopupStoresTheMarkAfterClosing) {
    // Stored before the screen opens, so that the popup starts with its mark on row 4, the 32kbps
    // one.
    Foundation::UserDefaults::standard().set("4", "MUSIC_BITRATE_MP3_DOWNLOAD");
    open();
    auto p = openPopup(screen->qualityRow(SettingClickType::isMp3Download));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->lblTitle.lock()->text(), "Chọn chất lượng tải bài hát");
    EXPECT_EQ(marked(*p), std::vector<std::string>{"M4A 32kbps"});
    tapRowOf(*p, 3);
    EXPECT_EQ(marked(*p), std::vector<std::string>{"FLAC LossLess"});
    // Touched directly rather than through tap(), which settles afterwards: the popup would have
    // closed before the next line could see that nothing is stored yet.
    TouchInjector::tap(findView<UIButton>(p->view(), [](UIButton& b) { return b.title() == "Đồng ý"; }));
    EXPECT_EQ(defaultsText("MUSIC_BITRATE_MP3_DOWNLOAD"), "4") << "stored only once the popup has closed";
    settle();
    EXPECT_FALSE(popup());
    EXPECT_EQ(defaultsText("MUSIC_BITRATE_MP3_DOWNLOAD"), "3");
    // The same stored 3 has two texts: "FLAC LossLess" in the popup's row and "Lossless" on the
    // settings screen.
    EXPECT_EQ(label(screen->qualityLabel(SettingClickType::isMp3Download)),
              std::string("Chất lượng tải về bài hát") + kPrefix + "Lossless");

    // Cancelling after moving the mark stores nothing; the next opening marks the stored value.
    p = openPopup(screen->qualityRow(SettingClickType::isMp3Download));
    tapRowOf(*p, 0);
    tapButton(p->view(), "Huỷ");
    EXPECT_FALSE(popup());
    EXPECT_EQ(defaultsText("MUSIC_BITRATE_MP3_DOWNLOAD"), "3");
    p = openPopup(screen->qualityRow(SettingClickType::isMp3Download));
    EXPECT_EQ(marked(*p), std::vector<std::string>{"FLAC LossLess"});
    tapButton(p->view(), "Huỷ");
}

// At every width the popup is given (a phone's, a tablet's), its title spans it and its two buttons share
// it side by side, from one margin to the other.
TEST_F(SettingScreenTest, QualityPopupSpansItsWidth) {
    open();
    auto p = openPopup(screen->qualityRow(SettingClickType::isMp3Listent));
    ASSERT_TRUE(p);
    auto root = p->view();
    const auto button = [&](const std::string& title) {
        return findView<UIButton>(root, [&](UIButton& b) { return b.title() == title; });
    };
    auto cancel = button("Huỷ");
    auto confirm = button("Đồng ý");
    ASSERT_TRUE(cancel && confirm);
    for (const CGFloat width : {375.0, 768.0, 1024.0}) {
        SCOPED_TRACE(width);
        // Only the width changes. The layout has to run before the frames are read, or they would
        // still belong to the previous width.
        root->setFrame({0, root->frame().origin.y, width, root->frame().size.height});
        root->layoutIfNeeded();
        // The views are measured in the root's coordinates, since their own frames are relative to
        // whatever view holds them.
        const auto title = p->lblTitle.lock()->convertRectTo(p->lblTitle.lock()->bounds(), root);
        const auto left = cancel->convertRectTo(cancel->bounds(), root);
        const auto right = confirm->convertRectTo(confirm->bounds(), root);
        // Equal margins on both sides: a title starting at 16 in a width of 375 has to end at 359.
        EXPECT_NEAR(title.maxX(), width - title.minX(), 0.5);
        EXPECT_NEAR(left.minX(), 16, 0.5);
        EXPECT_NEAR(right.maxX(), width - 16, 0.5);
        // The buttons may not overlap, and together with the gap between them they fill what the
        // margins leave, 375 - 32 = 343 at the narrowest width.
        EXPECT_LT(left.maxX(), right.minX());
        EXPECT_NEAR(left.width(), right.width(), 1);
    }
    tapButton(root, "Huỷ");
}

TEST_F(SettingScreenTest, QualityPopupWithoutAMarkStoresNothingButRefreshes) {
    // 9 lies beyond the list of qualities, so the label ends after the prefix and no row of the
    // popup is marked.
    Foundation::UserDefaults::standard().set("9", "MUSIC_BITRATE_VIDEO");
    open();
    EXPECT_EQ(label(screen->qualityLabel(SettingClickType::isVideoListent)),
              std::string("Chất lượng video") + kPrefix);
    auto p = openPopup(screen->qualityRow(SettingClickType::isVideoListent));
    EXPECT_TRUE(marked(*p).empty());
    // Written while the popup is open, for two checks at once: a confirmation that stored
    // something would overwrite the 2, and the label can only come to show 720p if the screen
    // reads the defaults again.
    Foundation::UserDefaults::standard().set("2", "MUSIC_BITRATE_VIDEO");  // changed meanwhile
    tapButton(p->view(), "Đồng ý");
    EXPECT_EQ(defaultsText("MUSIC_BITRATE_VIDEO"), "2");
    EXPECT_EQ(label(screen->qualityLabel(SettingClickType::isVideoListent)),
              std::string("Chất lượng video") + kPrefix + "720p")
        << "the opener was told and read the settings again";
}

class SyncTest : public SettingScreenTest {
  protected:
    static std::vector<std::string> storedTitles() {
        std::vector<std::string> titles;
        // The titles keep the order in which the service lists the rows, and the tests compare
        // that order as well.
        for (const auto& s : OfflineSongService::shared()->getItunesList())
            titles.push_back(s->musicTitle);
        return titles;
    }
    static std::shared_ptr<SongEntity> stored(const std::string& title) {
        // The title has to match exactly as stored, which for a device title with outer blanks
        // means the trimmed form.
        for (const auto& s : OfflineSongService::shared()->getItunesList())
            if (s->musicTitle == title)
                return s;
        return nullptr;
    }
    static std::shared_ptr<MPMediaItemCollection> playlist(const std::string& name,
                                                           std::vector<std::shared_ptr<MPMediaItem>> items) {
        auto p = std::make_shared<MPMediaItemCollection>();
        p->name = name;
        p->items = std::move(items);
        return p;
    }
    void syncAndExpect(const std::string& message) {
        sync();
        EXPECT_NE(hudText().find(message), std::string::npos) << hudText();
        // Lets the toast go before returning, so that a following sync cannot pass on the message
        // of this one.
        settle(3);
    }
};

TEST_F(SyncTest, CopiesTheDeviceLibraryOnceAndFollowsItsChanges) {
    auto a = deviceSong("Anh ơi");
    auto b = deviceSong("  Bài ca có khoảng trắng ");
    auto c = deviceSong("Chiều");
    // A song without an asset URL is still copied; its row gets an empty localUrl.
    c->assetURL.reset();
    auto& library = MPMediaLibrary::defaultMediaLibrary();
    // The playlist whose name is only blanks is not taken over, so of these three the second sync
    // below still counts two. Its song is copied all the same, as part of the library.
    library.setContents({a, b, c},
                        {playlist("Yêu thích", {a, b}), playlist("  ", {c}), playlist("Trống", {})});
    open();
    syncAndExpect("Đồng bộ thành công!");
    EXPECT_EQ(storedTitles(), (std::vector<std::string>{"Anh ơi", "Bài ca có khoảng trắng", "Chiều"}));
    EXPECT_EQ(stored("Chiều")->localUrl, "");
    EXPECT_EQ(stored("Anh ơi")->musicListen, "3");
    auto favourites = PlaylistService::shared()->find("Yêu thích");
    ASSERT_TRUE(favourites);
    EXPECT_TRUE(PlaylistService::shared()->find("Trống")) << "a named playlist exists even without songs";
    // The link service takes the playlist id as text.
    const auto favouritesId = std::to_string(favourites->playlistId);
    // Kept to show after the second sync that the row was reused: one deleted and inserted again
    // could come back under another id and lose its link.
    const auto linkedId = stored("Bài ca có khoảng trắng")->id;
    EXPECT_TRUE(PlaylistDetailService::shared()->contains(linkedId, favouritesId));
    EXPECT_EQ(PlaylistDetailService::shared()->songsOfPlaylist(favouritesId).size(), 2u);

    // Again: nothing doubles, and the title with outer blanks keeps its row and its link.
    syncAndExpect("Đồng bộ thành công!");
    EXPECT_EQ(storedTitles().size(), 3u);
    EXPECT_EQ(PlaylistService::shared()->listWithCounts().size(), 2u);
    EXPECT_EQ(stored("Bài ca có khoảng trắng")->id, linkedId);
    EXPECT_EQ(PlaylistDetailService::shared()->songsOfPlaylist(favouritesId).size(), 2u);

    // A title renamed on the device: the old row goes, the new one comes.
    a->title = "Anh ơi (Remix)";
    syncAndExpect("Đồng bộ thành công!");
    EXPECT_EQ(storedTitles(),
              (std::vector<std::string>{"Anh ơi (Remix)", "Bài ca có khoảng trắng", "Chiều"}));

    // No access: nothing is deleted. An empty library: every device row goes.
    library.setAccessible(false);
    syncAndExpect(SettingViewController::kLibraryDeniedText);
    EXPECT_EQ(storedTitles().size(), 3u);
    // Access is given back first, so that the rows go because the library is empty. A refused
    // library yields no songs either, and the two must not be confused.
    library.setAccessible(true);
    library.setContents({});
    syncAndExpect("Đồng bộ thành công!");
    EXPECT_TRUE(storedTitles().empty());
}

TEST_F(SyncTest, CancelDoesNothing) {
    // There is a song to copy, so an empty result shows that cancelling held the copy back.
    MPMediaLibrary::defaultMediaLibrary().setContents({deviceSong("Anh ơi")});
    open();
    tapSettingRow("Đồng bộ bài hát trong máy");
    confirmDialog("Huỷ");
    EXPECT_TRUE(storedTitles().empty());
}

TEST_F(SettingScreenTest, ClearingEmptiesTheHistory) {
    for (const char* title : {"Một", "Hai"}) {
        SongEntity song;
        song.musicTitle = title;
        // Each song gets its own id, so that the history holds two distinct entries.
        song.musicId = title;
        SongHistoryService::shared()->insert(song);
    }
    // Without two entries to begin with, the empty history at the end would prove nothing.
    ASSERT_EQ(SongHistoryService::shared()->getSongs().size(), 2u);
    open();
    tapSettingRow("Xóa lịch sử nghe nhạc");
    confirmDialog("Huỷ");
    // The dialog alone must not clear anything; only the second round, answered with OK, does.
    EXPECT_EQ(SongHistoryService::shared()->getSongs().size(), 2u);
    tapSettingRow("Xóa lịch sử nghe nhạc");
    confirmDialog("OK");
    EXPECT_TRUE(SongHistoryService::shared()->getSongs().empty());
    EXPECT_NE(hudText().find("Xóa thành công!"), std::string::npos) << hudText();
}

}  // namespace
}  // namespace lvt::testing
