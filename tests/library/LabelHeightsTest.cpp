// Every one-line label of the app's rows, tiles, headers and screens is at least as tall as its font's line
// (ascent and descent), so that marks above the letters and descenders below them ("Tùng", "Orange", "gyp")
// are drawn whole; a row's or tile's labels stay inside it, so that none draws into the next.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "account/LoginStartViewController.h"
#include "account/LoginView.h"
#include "account/LoginViewController.h"
#include "account/PlaylistOfflineViewController.h"
#include "account/PopupAddPlaylistViewController.h"
#include "account/PopupSettingViewController.h"
#include "account/QRLoginViewController.h"
#include "account/RegisterView.h"
#include "account/SettingPopupTableViewCell.h"
#include "account/SettingViewController.h"
#include "browse/AlbumCollectionViewCell.h"
#include "browse/AlbumNewHorizonltalCollectionViewCell.h"
#include "browse/AlbumOfflineCollectionViewCell.h"
#include "browse/ArtistTableViewCell.h"
#include "browse/BXHCollectionViewCell.h"
#include "browse/BXHViewController.h"
#include "browse/CategoryViewController.h"
#include "browse/CommentTableViewCell.h"
#include "browse/DetailPlaylistViewController.h"
#include "browse/PlaylistOfTopicCollectionViewCell.h"
#include "browse/PlaylistTitleMp3SectionTableViewCell.h"
#include "browse/PopupDetailViewController.h"
#include "browse/SearchDetailViewController.h"
#include "browse/SearchViewController.h"
#include "browse/SingerOfflineTableViewCell.h"
#include "browse/SliderCollectionViewCell.h"
#include "browse/SongTypeFourTableViewCell.h"
#include "browse/SongTypeOfflineTableViewCell.h"
#include "browse/SongTypeOneTableViewCell.h"
#include "browse/SongTypeThreeTableViewCell.h"
#include "browse/SongTypeTwoTableViewCell.h"
#include "browse/TabAlbumNewViewController.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabArtistViewController.h"
#include "browse/TabHomeViewController.h"
#include "browse/TabSongNewViewController.h"
#include "browse/TabSongViewController.h"
#include "browse/TabTopicViewController.h"
#include "browse/TopicHorizontalCollectionViewCell.h"
#include "browse/TopicTableViewCell.h"
#include "browse/VideoGridCollectionViewCell.h"
#include "browse/VideoTypeOneTableViewCell.h"
#include "browse/VideoTypeThreeTableViewCell.h"
#include "browse/VideoTypeTwoTableViewCell.h"
#include "library/DowloadingViewController.h"
#include "library/DownLoadTableViewCell.h"
#include "library/ParentPlaylistTabViewController.h"
#include "library/PlaylistOfflineTableViewCell.h"
#include "library/PopupDetailMp3OfflineViewController.h"
#include "library/PopupDowloadViewController.h"
#include "library/PopupPlayListOfflineViewController.h"
#include "library/PopupRemoveMultipleSongViewController.h"
#include "library/SongCheckTableViewCell.h"
#include "library/SongDownloadingTableViewCell.h"
#include "library/SongInDeviceViewController.h"
#include "players/AudioSmallView.h"
#include "players/KaraokeLineTableViewCell.h"
#include "players/MusicBitrateUITableViewCell.h"
#include "players/PlayerControlView.h"
#include "players/PlayerMp3ViewController.h"
#include "players/PlayerVideoViewController.h"
#include "players/PopupDetailVideoOfflineViewController.h"
#include "players/SongTypePlayListMp3TableViewCell.h"
#include "players/TabInfoMp3ViewController.h"
#include "players/TabLyricMp3ViewController.h"
#include "players/TabPlaylistMp3ViewController.h"
#include "shell/IntroduceViewController.h"
#include "shell/LeftMenuViewController.h"
#include "shell/MainViewController.h"
#include "shell/MenuTableViewCell.h"
#include "shell/SubMenuTableViewCell.h"
#include "ui/AlertViewController.h"
#include "ui/BackHeaderView.h"
#include "ui/ButtonPopupCollectionViewCell.h"
#include "ui/CheckConnectView.h"
#include "ui/HomeHeaderView.h"
#include "ui/SearchHeaderView.h"
#include "uikit/UIButton.h"
#include "uikit/UINib.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

using Load = std::function<std::shared_ptr<UIView>()>;

// Pairs a view class's name with a closure that makes a new view of it on each call. Nothing is
// built while the lists of these are put together; a test calls `load` when its turn comes and
// uses `name` to tell which class a failure belongs to.
struct Named {
    std::string name;
    Load load;
};

// A cell or a screen's root as its interface file makes it.
template <class T>
Named fromFile() {
    // For a cell this name has to be the class name as the sources write it, because the cell test
    // looks makers up by the names it reads there. A registration of `MenuTableViewCell` is
    // matched with the maker whose name is "MenuTableViewCell".
    return {UINib::fileName<T>(), [] {
                // Registering inside the closure makes each load stand on its own: the nib of this
                // name is registered just before it is instantiated, whichever test or class ran
                // earlier.
                T::registerInterfaceFile();
                return UINib(UINib::fileName<T>()).instantiateView(nullptr);
            }};
}

// A view that lays out its own content when made.
template <class T>
Named made(const CGRect& frame) {
    // The frame is captured by value because the closure outlives the call. Some callers pass a
    // temporary such as `{0, 0, 375, 667}`, so a captured reference would dangle by the time the
    // view is made.
    return {UINib::fileName<T>(), [frame] { return std::shared_ptr<UIView>(make<T>(frame)); }};
}

// Every label shows a text with marks above and descenders below, then the whole tree is laid out as a
// list lays out a row it shows.
void fillAndLayOut(const std::shared_ptr<UIView>& root) {
    // A std::function rather than a plain lambda, because the walk calls itself through this name;
    // capturing by reference is what lets the body see it.
    std::function<void(const std::shared_ptr<UIView>&)> visit = [&](const std::shared_ptr<UIView>& view) {
        // A label directly under a button keeps what the button gave it, so an empty title stays
        // empty and `labelFaults` can still tell an untitled button. The parent alone is looked
        // at: a label deeper inside a button gets the sample text.
        if (auto label = std::dynamic_pointer_cast<UILabel>(view);
            label && !std::dynamic_pointer_cast<UIButton>(view->superview()))
            label->setText("Tùng gyp Orange");
        // Each view is marked, not just the root, so that the layout pass after the walk also
        // reaches views whose own size did not change.
        view->setNeedsLayout();
        for (const auto& sub : view->subviews())
            visit(sub);
    };
    // The whole tree is filled before the one layout pass, since a label's text can change the
    // size and place of the views around it.
    visit(root);
    root->layoutIfNeeded();
}

std::string describe(const UILabel& label, const CGRect& frame) {
    std::ostringstream out;
    out << label.className() << " at (" << frame.minX() << ", " << frame.minY() << ") " << frame.width()
        << " x " << frame.height() << ", " << label.font().pointSize() << "-point line "
        << label.font().lineHeight() << " high";
    return out.str();
}

// The one-line labels of `root`'s tree shorter than their font's line, and, when `within` is set, those
// shown outside the root's bounds. The hidden title of a button without one is left out.
std::vector<std::string> labelFaults(const std::shared_ptr<UIView>& root, bool within) {
    // Faults are gathered as texts instead of failing at the first, so one run names each bad
    // label of a view. One label can add two entries, one for its height and one for its place.
    std::vector<std::string> faults;
    std::function<void(const std::shared_ptr<UIView>&)> visit = [&](const std::shared_ptr<UIView>& view) {
        auto label = std::dynamic_pointer_cast<UILabel>(view);
        auto button = std::dynamic_pointer_cast<UIButton>(view->superview());
        // All three parts have to hold: the label's parent is a button, the label is that button's
        // title, and it is hidden. A label hidden for another reason still has its height checked,
        // since it may be shown later.
        const bool untitled = label && button && button->titleLabel() == label && label->isHidden();
        // Labels with another line count are passed over, including 0, which in UIKit means as
        // many lines as needed; one line's height says nothing about those.
        if (label && label->numberOfLines() == 1 && !untitled) {
            // Converted to the root's coordinates so that a label nested several views deep can be
            // compared with the root's bounds and reported where it appears in the row.
            const CGRect frame = label->convertRectTo(label->bounds(), root);
            if (label->bounds().height() < label->font().lineHeight())
                faults.push_back("shorter than its font's line: " + describe(*label, frame));
            // The whole rectangle has to lie in the root, so a label that sticks out by a part of
            // a point counts. Hidden labels are exempt here, though not from the height check
            // above.
            if (within && !label->isHidden() && !root->bounds().contains(frame))
                faults.push_back("outside its row: " + describe(*label, frame));
        }
        // The walk goes on below labels and skipped titles too, so a view's kind does not cut off
        // what it contains.
        for (const auto& sub : view->subviews())
            visit(sub);
    };
    visit(root);
    return faults;
}

// The cell classes the app registers, by interface file or by class: UINib::registerCell<X>,
// RowViews::registerCell<X>, registerSongRow<X>, registerClass<X>, ... in the sources.
std::set<std::string> registeredCells() {
    // Without the variable the set is empty, and the caller's check on its size turns that into a
    // failure instead of a test that passes with nothing checked.
    const char* root = std::getenv("LVT_SOURCE_DIR");
    if (!root)
        return {};
    // The class name must be plain and end in "Cell" right before the ">". For instance
    // `registerSongRow<SongTypeOneTableViewCell>(` yields "SongTypeOneTableViewCell", while a name
    // qualified with "::" does not match.
    const std::regex registration(R"(\bregister\w*<(\w+Cell)>\s*\()");
    std::set<std::string> names;
    // This constructor throws when the "src" folder does not exist, so a wrong source folder ends
    // the test with an error, not with an empty set.
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(root) / "src")) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h")
            continue;
        std::ifstream in(entry.path());
        // Files are read line by line, so a registration is found when its name, the class in
        // angle brackets and the opening parenthesis stand on one line.
        for (std::string line; std::getline(in, line);) {
            // A cheap test that spares most lines the slow regular expression. It loses no match,
            // since the expression itself requires the text "register".
            if (line.find("register") == std::string::npos)
                continue;
            // Goes through all the matches of a line, not just the first; the default-made `end`
            // marks the end of the sequence. A cell registered in several places enters the set
            // once.
            for (std::sregex_iterator it(line.begin(), line.end(), registration), end; it != end; ++it)
                names.insert((*it)[1]);
        }
    }
    names.erase("Cell");  // the templates' own parameter
    return names;
}

// How to make each cell class, as a list makes the rows it shows.
std::map<std::string, Load> cellMakers() {
    // A cell class newly registered in the sources needs an entry here, or the cell test fails
    // with its name.
    const std::vector<Named> cells = {
        fromFile<SongCheckTableViewCell>(),
        fromFile<DownLoadTableViewCell>(),
        fromFile<PlaylistOfflineTableViewCell>(),
        fromFile<SongDownloadingTableViewCell>(),
        fromFile<SettingPopupTableViewCell>(),
        fromFile<AlbumCollectionViewCell>(),
        fromFile<AlbumNewHorizonltalCollectionViewCell>(),
        fromFile<AlbumOfflineCollectionViewCell>(),
        fromFile<ArtistTableViewCell>(),
        fromFile<BXHCollectionViewCell>(),
        fromFile<CommentTableViewCell>(),
        fromFile<PlaylistOfTopicCollectionViewCell>(),
        fromFile<PlaylistTitleMp3SectionTableViewCell>(),
        fromFile<SingerOfflineTableViewCell>(),
        fromFile<SliderCollectionViewCell>(),
        fromFile<SongTypeFourTableViewCell>(),
        fromFile<SongTypeOfflineTableViewCell>(),
        fromFile<SongTypeOneTableViewCell>(),
        fromFile<SongTypeThreeTableViewCell>(),
        fromFile<SongTypeTwoTableViewCell>(),
        fromFile<TopicHorizontalCollectionViewCell>(),
        fromFile<TopicTableViewCell>(),
        fromFile<VideoGridCollectionViewCell>(),
        fromFile<VideoTypeOneTableViewCell>(),
        fromFile<VideoTypeThreeTableViewCell>(),
        fromFile<VideoTypeTwoTableViewCell>(),
        fromFile<MusicBitrateUITableViewCell>(),
        fromFile<SongTypePlayListMp3TableViewCell>(),
        {"KaraokeLineTableViewCell",
         [] {
             // This cell is made by its constructor, so it gets its size here. The frame must be
             // set before layout, as the labels are checked against these bounds of 375 by 44.
             auto cell = make<KaraokeLineTableViewCell>(UITableViewCellStyle::defaultStyle, "line");
             cell->setFrame({0, 0, 375, 44});
             return std::shared_ptr<UIView>(cell);
         }},
        fromFile<MenuTableViewCell>(),
        fromFile<SubMenuTableViewCell>(),
        fromFile<ButtonPopupCollectionViewCell>(),
    };
    std::map<std::string, Load> makers;
    // `emplace` keeps the first entry when two share a name, so a second maker for a class would
    // have no effect.
    for (const auto& cell : cells)
        makers.emplace(cell.name, cell.load);
    return makers;
}

// Starts from the registrations in the sources and looks for a maker for each, not the other way
// round. That is how a new cell without a maker is noticed; a maker whose class is not registered
// is not run.
TEST(LabelHeightsTest, EveryRegisteredCellsLabelsAreAsTallAsTheirFontsLineAndStayInTheCell) {
    const auto registered = registeredCells();
    // Guards against an empty pass: with no names found the loop below would run zero times and
    // report success. At least 21 names are required.
    ASSERT_GT(registered.size(), 20u) << "the sources' registrations of cells not found";
    const auto makers = cellMakers();
    for (const auto& name : registered) {
        SCOPED_TRACE(name);
        auto maker = makers.find(name);
        if (maker == makers.end()) {
            // A non-fatal failure followed by `continue`, so one missing maker does not keep the
            // other cells from being checked.
            ADD_FAILURE() << "registered, but not made here: its labels are not checked";
            continue;
        }
        auto root = maker->second();
        fillAndLayOut(root);
        for (const auto& fault : labelFaults(root, true))
            ADD_FAILURE() << fault;
    }
}

// The headers' views, and each screen's interface file with the labels of its header.
TEST(LabelHeightsTest, EveryHeaderAndScreenLabelIsAsTallAsItsFontsLine) {
    const CGRect bar{0, 0, 375, 50};
    // This list is kept by hand and, unlike the cells, is not compared with the sources. A new
    // screen or header is covered once it is added here.
    const std::vector<Named> screens = {
        made<BackHeaderView>(bar),
        made<HomeHeaderView>(bar),
        made<SearchHeaderView>(bar),
        made<AudioSmallView>(bar),
        made<CheckConnectView>(bar),
        made<PlayerControlView>({0, 0, 375, 667}),
        made<LoginView>({0, 0, 375, 667}),
        made<RegisterView>({0, 0, 375, 667}),
        fromFile<LoginStartViewController>(),
        fromFile<LoginViewController>(),
        fromFile<PlaylistOfflineViewController>(),
        fromFile<PopupAddPlaylistViewController>(),
        fromFile<PopupSettingViewController>(),
        fromFile<QRLoginViewController>(),
        fromFile<SettingViewController>(),
        fromFile<BXHViewController>(),
        fromFile<CategoryViewController>(),
        fromFile<DetailPlaylistViewController>(),
        fromFile<PopupDetailViewController>(),
        fromFile<SearchDetailViewController>(),
        fromFile<SearchViewController>(),
        fromFile<TabAlbumNewViewController>(),
        fromFile<TabAlbumViewController>(),
        fromFile<TabArtistViewController>(),
        fromFile<TabHomeViewController>(),
        fromFile<TabSongNewViewController>(),
        fromFile<TabSongViewController>(),
        fromFile<TabTopicViewController>(),
        fromFile<DowloadingViewController>(),
        fromFile<ParentPlaylistTabViewController>(),
        fromFile<PopupDetailMp3OfflineViewController>(),
        fromFile<PopupDowloadViewController>(),
        fromFile<PopupPlayListOfflineViewController>(),
        fromFile<PopupRemoveMultipleSongViewController>(),
        fromFile<SongInDeviceViewController>(),
        fromFile<PlayerMp3ViewController>(),
        fromFile<PlayerVideoViewController>(),
        fromFile<PopupDetailVideoOfflineViewController>(),
        fromFile<TabInfoMp3ViewController>(),
        fromFile<TabLyricMp3ViewController>(),
        fromFile<TabPlaylistMp3ViewController>(),
        fromFile<IntroduceViewController>(),
        fromFile<LeftMenuViewController>(),
        fromFile<MainViewController>(),
        fromFile<AlertViewController>(),
    };
    for (const auto& screen : screens) {
        SCOPED_TRACE(screen.name);
        auto root = screen.load();
        fillAndLayOut(root);
        // False leaves out the check against the root's bounds; for headers and screens the height
        // of each label's line is what counts.
        for (const auto& fault : labelFaults(root, false))
            ADD_FAILURE() << fault;
    }
}

}  // namespace
}  // namespace lvt::testing
