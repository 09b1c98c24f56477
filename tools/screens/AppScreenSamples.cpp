/*
 * Builds the windows for the app screens that can be asked for by name, each one laid out and at
 * rest when it is returned. The builders share one path: stage() calls prepare() for the sample
 * data, puts the screen on a navigation controller in a window and runs the run loop until
 * movement has ended. Popups need a second round, so they are presented over a staged screen that
 * is then settled again. Pager pages cannot stand alone and go through hostedPage(), which wraps
 * them in a PageHost first. The screen size has to be chosen before a builder runs, because the
 * window copies the main screen's bounds.
 */
#include "AppScreenSamples.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "account/LoginStartViewController.h"
#include "account/PlaylistOfflineViewController.h"
#include "account/PopupAddPlaylistViewController.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabArtistViewController.h"
#include "browse/TabSongViewController.h"
#include "database/OfflineSongService.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "library/PopupDetailMp3OfflineViewController.h"
#include "library/PopupPlayListOfflineViewController.h"
#include "library/SongInDeviceViewController.h"
#include "players/PopupDetailVideoOfflineViewController.h"
#include "shell/BaseViewController.h"
#include "shell/ConstantsLayoutId.h"
#include "shell/SwipeNavigationController.h"
#include "ui/Presenter.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UINib.h"
#include "uikit/UIScreen.h"

using namespace UIKit;
using lvt::SongEntity;

namespace {

// Far wider than a label on a phone, so the "-long" samples and song 8 show how a layout cuts or
// wraps text.
const std::string kLongTitle =
    "Một bài hát có cái tên thật dài, dài đến mức không một dòng nào chứa nổi nó – Phiên bản đặc biệt 2026";
const std::string kLongArtist =
    "Hoàng Thùy Linh, Sơn Tùng M-TP, Mỹ Tâm, Đen Vâu và Dàn nhạc Giao hưởng Quốc gia";

std::filesystem::path coverFile(int i) {
    return std::filesystem::path(LVT_CATALOGUE_DIR) / "static/images/covers" /
           ("cover-" + std::to_string(i % 2 + 1) + ".png");
}

// Everything that tells one sample from another comes from `n`: 7 gives the id "5007", the file
// "mp3/sample-7.mp3" and the picture "images/cover-2.png". The same `n` therefore always means the
// same stored song, whatever title is passed with it.
std::shared_ptr<SongEntity> sample(const std::string& title, const std::string& artist,
                                   const std::string& album, int n, bool video = false) {
    auto s = std::make_shared<SongEntity>();
    s->musicId = std::to_string(5000 + n);
    s->musicTitle = title;
    s->musicArtist = artist;
    s->musicAlbum = album;
    s->catId = video ? "1" : "2";
    s->musicBitrate = video ? "720" : "320";
    s->localUrl = "mp3/sample-" + std::to_string(n) + (video ? ".mp4" : ".mp3");
    // Relative to Documents, where prepare() copies the two covers under these same names. A
    // change to either side has to be made to both, or the songs lose their pictures.
    s->localImg = "images/cover-" + std::to_string(n % 2 + 1) + ".png";
    s->isOnline = false;
    return s;
}

// Each call makes new objects, so a screen may change its songs without touching those of another
// sample. The order matters to "artist-page", which keeps the first seven.
std::vector<std::shared_ptr<SongEntity>> sampleSongs() {
    return {
        sample("Lạc trôi", "Sơn Tùng M-TP", "m-tp M-TP", 1),
        sample("Chạy ngay đi", "Sơn Tùng M-TP", "m-tp M-TP", 2),
        sample("Nắng ấm xa dần", "Sơn Tùng M-TP", "m-tp M-TP", 3),
        sample("Hãy trao cho anh", "Sơn Tùng M-TP; Snoop Dogg", "Hãy trao cho anh", 4),
        sample("Đâu chỉ riêng em", "Mỹ Tâm", "Tâm 9", 5),
        sample("Người hãy quên em đi", "Mỹ Tâm", "Tâm 9", 6),
        sample("Bài này chill phết", "Đen Vâu, Min", "Show của Đen", 7),
        sample(kLongTitle, kLongArtist, kLongTitle, 8),
        sample("Để Mị nói cho mà nghe", "Hoàng Thùy Linh", "Hoàng", 9),
        sample("See tình", "Hoàng Thùy Linh", "Link", 10),
        sample("Lạc trôi (MV)", "Sơn Tùng M-TP", "", 11, true),
    };
}

// Once per run: a fresh temporary data folder with the sample songs stored and their covers under Documents,
// and a service address on the loopback that answers nothing, so no screen reaches out.
void prepare() {
    static bool done = false;
    if (done)
        return;
    // Set ahead of the work, so the steps below are tried at most once in a run.
    done = true;
    // mkdtemp() needs the six X at the end and overwrites them in place, which is why this is a
    // string that can be changed. From then on `pattern` holds the real folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "lvt-screens-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return;
    // Gone when the program ends.
    static const struct Removal {
        std::filesystem::path folder;
        // The error code form is used because an exception that leaves a destructor would end the
        // program.
        ~Removal() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } removal{pattern};
    auto& files = Foundation::FileManager::defaultManager();
    // Has to come before documentsDirectory() and the first insert below, so that the covers and
    // the songs land in the temporary folder.
    files.setDataFolder(pattern);
    auto& settings = Foundation::BuildSettings::shared();
    settings.set("api_base_url", "http://127.0.0.1:9/api/");
    settings.set("static_host", "http://127.0.0.1:9/");
    const auto images = files.documentsDirectory() / "images";
    std::error_code error;
    std::filesystem::create_directories(images, error);
    // Two rounds are enough, since coverFile() repeats after two. A failed copy is passed over,
    // and the samples are then drawn without that picture.
    for (int i = 0; i < 2; ++i)
        std::filesystem::copy_file(coverFile(i), images / coverFile(i).filename(),
                                   std::filesystem::copy_options::overwrite_existing, error);
    for (const auto& song : sampleSongs())
        lvt::OfflineSongService::shared()->insert(*song);
}

// Advances the loop by 3 seconds in 30 steps instead of one jump, so work that one step schedules
// can still run in a later one. The layout pass at the end picks up what the last step changed.
void settle(const std::shared_ptr<UIWindow>& window) {
    for (int i = 0; i < 30; ++i)
        Foundation::RunLoop::main().advance(0.1);
    window->layoutIfNeeded();
}

// The app's navigation (its bar and header) in a window of the main screen's size (a phone's, 375 x 667,
// unless a tablet's is asked for), with `screen` pushed on a blank root.
std::shared_ptr<UIWindow> stage(const std::shared_ptr<UIViewController>& screen) {
    prepare();
    auto window = make<UIWindow>(UIScreen::main().bounds());
    // The blank root makes the sample the second screen on the stack, so there is something for
    // its back button to return to.
    auto navigation = make<lvt::SwipeNavigationController>(make<UIViewController>());
    window->setRootViewController(navigation);
    window->makeKeyAndVisible();
    navigation->pushViewController(screen, false);
    settle(window);
    return window;
}

// A screen with the back header that shows one pager page over its whole area.
struct PageHost : lvt::BaseViewController {
    // Must be set before the view loads, because viewDidLoad() uses it without a check;
    // hostedPage() does so before it calls stage().
    std::shared_ptr<UIViewController> page;
    std::string className() const override { return "PageHost"; }
    void loadView() override {
        setView(lvt::BaseViewController::layOutOverMiniPlayerSlot(make<UIView>()).root);
    }
    void viewDidLoad() override {
        BaseViewController::viewDidLoad();
        setupBackHeader(false);
        // The usual order for a child controller: addChild() first, then its view is sized and
        // added, and didMoveToParent() last. The frame is taken from the host's bounds at this
        // moment.
        addChild(page);
        page->view()->setFrame(view()->bounds());
        view()->addSubview(page->view());
        page->didMoveToParent(selfAs<UIViewController>());
    }
};

template <class Page, class... Args>
std::pair<std::shared_ptr<UIWindow>, std::shared_ptr<Page>> hostedPage(
    const std::function<void(Page&)>& setUp, Args&&... args) {
    // Runs here as well as in stage() so that the data is in place before the page's constructor;
    // the second call returns at once.
    prepare();
    auto host = make<PageHost>();
    auto page =
        make<Page>(std::static_pointer_cast<lvt::BaseViewController>(host), std::forward<Args>(args)...);
    // `setUp` runs before stage() loads the view, so the fields it sets are there when the page
    // first reads them.
    setUp(*page);
    host->page = page;
    auto window = stage(host);
    // The page is returned beside the window for callers that must still fill in its outlets, as
    // artistPage() does.
    return {window, page};
}

std::shared_ptr<UIWindow> artistPage(const std::string& name,
                                     const std::vector<std::shared_ptr<SongEntity>>& songs) {
    // Two samples use this page, and with "all" both are built in one run; the second finds the
    // builder already registered.
    if (!UINib::hasBuilder("TabArtistViewController"))
        lvt::TabArtistViewController::registerInterfaceFile();
    auto [window, page] = hostedPage<lvt::TabArtistViewController>(
        [&](lvt::TabArtistViewController& p) { p.playlistSong = songs; },
        std::make_shared<lvt::TabEntity>("Nghệ sĩ", "artist", 0, "", ""));
    // What an opener shows of the artist in the header.
    page->artistName.lock()->setText(name);
    page->artistAvatar.lock()->setImage(UIImage::fromFile(coverFile(0)));
    page->artistCover.lock()->setImage(UIImage::fromFile(coverFile(1)));
    settle(window);
    return window;
}

// The local library screen of the sample downloads, with what `show` puts over it.
std::shared_ptr<UIWindow> overTheLibrary(
    const std::function<void(const std::shared_ptr<lvt::SongInDeviceViewController>&)>& show) {
    // The library is settled before `show` runs, so a popup is presented from a screen that is
    // already in its window, and settled again to let the popup take its place.
    auto library = make<lvt::SongInDeviceViewController>();
    auto window = stage(library);
    show(library);
    settle(window);
    return window;
}

std::shared_ptr<UIWindow> storedSongPopup(const std::string& title) {
    return overTheLibrary([&](const std::shared_ptr<lvt::SongInDeviceViewController>& library) {
        auto sheet = make<lvt::PopupDetailMp3OfflineViewController>();
        // Number 1 gives the id "5001" of a song that prepare() stored, also when the title is the
        // long one.
        sheet->songE = sample(title, "Sơn Tùng M-TP", "", 1);
        // The library is made the sheet's listener and holds both the sheet and its presenter. All
        // of this is tied up before the sheet is presented.
        sheet->onEventPopupMp3OfflineProtocol = library;
        library->popupDetailMp3OfflineViewController = sheet;
        library->presenterPopupDetailMp3Offline->presentViewController(library, sheet, false);
    });
}

std::shared_ptr<UIWindow> storedVideoPopup(const std::string& title) {
    return overTheLibrary([&](const std::shared_ptr<lvt::SongInDeviceViewController>& library) {
        auto sheet = make<lvt::PopupDetailVideoOfflineViewController>();
        // Number 11 with `video` set matches the stored video sample: id "5011" and a file ending
        // in .mp4.
        sheet->songE = sample(title, "Sơn Tùng M-TP", "", 11, true);
        sheet->onEventPopupVideoOfflineProtocol = library;
        library->popupDetailVideoOfflineViewController = sheet;
        library->presenterPopupDetailVideoOffline->presentViewController(library, sheet, false);
    });
}

}  // namespace

// The map holds functions, so asking for the names builds no window and makes no temporary folder;
// that happens when an entry is called.
ScreenSamples appScreenSamples() {
    using lvt::ConstantsLayoutId;
    return {
        {"login-start", [] { return stage(make<lvt::LoginStartViewController>()); }},
        {"popup-add-playlist",
         [] {
             auto playlists = make<lvt::PlaylistOfflineViewController>();
             auto window = stage(playlists);
             lvt::Presenter::bottomSheet(lvt::PopupAddPlaylistViewController::kHeight)
                 ->presentViewController(playlists, make<lvt::PopupAddPlaylistViewController>(), false);
             settle(window);
             return window;
         }},
        {"popup-playlist-offline",
         [] {
             return overTheLibrary([](const std::shared_ptr<lvt::SongInDeviceViewController>& library) {
                 lvt::Presenter::bottomSheet(lvt::PopupPlayListOfflineViewController::kHeight)
                     ->presentViewController(library, make<lvt::PopupPlayListOfflineViewController>(), false);
             });
         }},
        {"stored-song-popup", [] { return storedSongPopup("Lạc trôi"); }},
        {"stored-song-popup-long", [] { return storedSongPopup(kLongTitle); }},
        {"stored-video-popup", [] { return storedVideoPopup("Lạc trôi (MV)"); }},
        {"stored-video-popup-long", [] { return storedVideoPopup(kLongTitle); }},
        {"remove-song-dialog",
         [] {
             return overTheLibrary([](const std::shared_ptr<lvt::SongInDeviceViewController>& library) {
                 library->removeSong(sample("Lạc trôi", "Sơn Tùng M-TP", "", 1));
             });
         }},
        {"artist-page",
         [] {
             auto songs = sampleSongs();
             // Keeps songs 1 to 7 of 11, which leaves out the long title at 8 and the video at 11.
             // The "-long" sample below passes the full list.
             songs.resize(7);
             return artistPage("Sơn Tùng M-TP", songs);
         }},
        {"artist-page-long", [] { return artistPage(kLongArtist, sampleSongs()); }},
        {"album-grid-offline",
         [] {
             return hostedPage<lvt::TabAlbumViewController>(
                        [](lvt::TabAlbumViewController& grid) {
                            grid.isAlbumOffline = true;
                            grid.songPageDevice = lvt::SongPageDevice::offline;
                        },
                        std::make_shared<lvt::TabEntity>("Album", "album", 0, "", ""),
                        lvt::ListentType::clickItemMp3)
                 .first;
         }},
        {"singer-row",
         [] {
             // The constructor's arguments say all this page needs, but hostedPage() calls `setUp`
             // without a check, so an empty function is passed and not a null one.
             return hostedPage<lvt::TabSongViewController>(
                        [](lvt::TabSongViewController&) {},
                        std::make_shared<lvt::TabEntity>("Ca sĩ", "singer", 0, "", ""),
                        ConstantsLayoutId::LayoutId::SINGER_OFFLINE_TABLEVIEW_CELL,
                        lvt::ListentType::clickItemMp3)
                 .first;
         }},
    };
}
