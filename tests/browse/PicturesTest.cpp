// Pictures of the browse screens with the stub's covers, written to <test folder>/pictures for a person
// to look at; each test checks that its screen drew its rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "BrowseFixture.h"
#include "browse/BXHViewController.h"
#include "browse/CategoryViewController.h"
#include "browse/DetailPlaylistViewController.h"
#include "browse/SearchDetailViewController.h"
#include "browse/SearchViewController.h"
#include "browse/SongRowCell.h"
#include "browse/TabAlbumViewController.h"
#include "browse/TabSongViewController.h"
#include "hud/ToastManager.h"
#include "support/OddReplies.h"
#include "uikit/NSTextLayout.h"

namespace lvt::testing {
namespace {

using namespace UIKit;
using LayoutId = ConstantsLayoutId::LayoutId;

// Screens are pushed unanimated onto the app's root controller and filled either from the stub's
// replies or from entities handed straight to onloadDataFinish. A test then waits until the data
// has arrived, lets the screen settle and only then writes the picture, since a picture taken
// earlier would show a half-filled screen. The fixture adds one shared step, opening playlist 77,
// for the two tests that picture a playlist.
class PicturesTest : public BrowseTest {
  protected:
    // The signed-in user's online playlist 77 pushed, once its `count` songs are shown.
    std::shared_ptr<DetailPlaylistViewController> openPlaylist(const std::string& title, std::size_t count) {
        signIn();
        auto playlist = std::make_shared<PlaylistEntity>();
        // The id ends the path /api/user/playlist/cap-nhat/77 that the OddReplies test routes to
        // its long list, so the two have to change together.
        playlist->playlistId = 77;
        playlist->playlistTitle = title;
        playlist->isPlaylistOnline = true;
        auto detail = make<DetailPlaylistViewController>(playlist, PlaylistType::online);
        app->rootViewController->pushViewController(detail, false);
        // EXPECT rather than ASSERT, because ASSERT can only return from a void function. When the
        // wait runs out the failure is recorded and the screen is still returned, so the caller
        // goes on to write its picture.
        EXPECT_TRUE(waitFor([&] { return detail->songEntityArray.size() == count; }, "the songs"));
        settle(2);
        return detail;
    }
};

TEST_F(PicturesTest, SongAndVideoLists) {
    struct Case {
        const char* name;
        LayoutId layout;
        const char* catId;
    };
    for (const Case& c : {Case{"list-songs", LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL, "2"},
                          Case{"list-videos", LayoutId::VIDEO_TYPE_ONE_TABLEVIEW_CELL, "1"}}) {
        SCOPED_TRACE(c.name);
        auto page = make<TabSongViewController>(host, nullptr, c.layout, ListentType::clickItemHavePlaylist);
        open(page);
        page->onloadDataFinish(songs(10, c.catId));
        writePicture(c.name);
        // Ten songs were handed over and at least six must be on screen; a lower bound lets one
        // check serve both cell layouts.
        EXPECT_GT(page->tableView.lock()->visibleCells().size(), 5u);
        app->rootViewController->popViewController(false);
        settle();
        // The next pass builds its page with the fixture's host, so that host is replaced by one
        // that has never held the page just popped.
        host = make<HostScreen>();
        host->onRefeshDataProtocol = host;
    }
}

// Titles and singers with emoji sequences (a family, a flag, a skin tone, a heart): each drawn in colour as
// one picture, a title too long for its row cut before a sequence, never inside one.
TEST_F(PicturesTest, SongRowsWithEmojiSequences) {
    // The family is seven code points, four people linked by three zero-width joiners; the flag,
    // the thumb and the heart are two code points each. A layout that counted code points instead
    // of sequences would therefore miss the glyph counts checked below.
    const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    const std::string flag = "\U0001F1FB\U0001F1F3";
    const std::string thumb = "\U0001F44D\U0001F3FD";
    const std::string heart = "\u2764\uFE0F";
    // Order matters: the glyph count of 10 is checked for the first entry and the cut for the last
    // one, which has to stay too long for its row.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"Gia đình " + family, "Ca sĩ " + heart},
        {flag + " Việt Nam ơi", "Hợp ca " + flag},
        {"Tuyệt " + thumb + thumb + thumb, "Đen Vâu " + thumb},
        {"Cả nhà " + family + family + family + family + family + family + family + family + family + family,
         heart + heart + heart},
    };
    auto page = make<TabSongViewController>(host, nullptr, LayoutId::SONG_TYPE_THREE_TABLEVIEW_CELL,
                                            ListentType::clickItemHavePlaylist);
    host->edgesForExtendedLayout = UIRectEdgeNone;  // every row below the navigation bar
    open(page);
    auto list = songs(static_cast<int>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        list[i]->musicTitle = texts[i].first;
        list[i]->musicArtist = texts[i].second;
    }
    page->onloadDataFinish(list);
    writePicture("list-songs-emoji");
    // Two pixels per point, which is why the label frames below are multiplied by 2 before pixels
    // are read.
    auto picture = app->window->snapshot(2);
    auto table = page->tableView.lock();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].first);
        auto cell = std::dynamic_pointer_cast<SongRowCell>(table->cellForRow({0, static_cast<long>(i)}));
        ASSERT_TRUE(cell);
        auto title = cell->lblSongName.lock();
        // The emoji are pictures in colour (the heart, the flag, the skin tone), not boxes of hex digits.
        int coloured = 0;
        for (const auto& label : {title, cell->lblSingerName.lock()}) {
            // Converting to a null view gives window coordinates, the same space as the snapshot
            // of the window.
            const auto frame = label->convertRectTo(label->bounds(), nullptr);
            for (int y = static_cast<int>(frame.minY() * 2); y < static_cast<int>(frame.maxY() * 2); ++y)
                for (int x = static_cast<int>(frame.minX() * 2); x < static_cast<int>(frame.maxX() * 2);
                     ++x) {
                    const auto p = picture->pixel(x, y);
                    // The comparison adds 1 or 0 per pixel. Grey has equal channels and a spread
                    // of 0, while red 0.9 with green and blue 0.2 has a spread of 0.7 and counts
                    // as coloured.
                    coloured +=
                        std::max({p.red, p.green, p.blue}) - std::min({p.red, p.green, p.blue}) > 0.25;
                }
        }
        // The count is shared by the title and the singer. At two pixels per point, 100 pixels
        // cover 25 square points, such as a 5 by 5 patch.
        EXPECT_GT(coloured, 100);
        // One glyph per sequence; a cut title keeps whole sequences before its "…".
        NSTextLayout::Options options;
        options.width = title->bounds().width();
        options.maximumLines = 1;
        options.truncation = NSTextLayout::Truncation::tail;
        // The title is laid out again with the label's own font and width on one line, so that its
        // glyphs can be counted here.
        NSTextLayout shown(texts[i].first, title->font(), options);
        EXPECT_LE(shown.size().width, title->bounds().width() + 0.01);
        if (i == 0) {
            // "Gia đình " is 9 glyphs with its spaces, and the family adds 1. A family drawn as
            // separate people would give more than 10.
            EXPECT_EQ(shown.glyphCount(), 10) << "\"Gia đình \" and the family";
        }
        if (i + 1 == texts.size()) {
            ASSERT_TRUE(shown.isTruncated());
            // "Cả nhà " (7 glyphs), whole families, then the "…": as wide as that text laid out uncut.
            const int families = shown.glyphCount() - 8;
            // With no family left, the width comparison below would prove nothing about where the
            // cut falls.
            ASSERT_GT(families, 0);
            std::string whole = "Cả nhà ";
            for (int k = 0; k < families; ++k)
                whole += family;
            // The count alone can't tell a whole family from a piece of one, as either may be one
            // glyph. The width can: the rebuilt text contains whole families only, so a piece
            // would make the two widths differ.
            EXPECT_NEAR(shown.size().width, NSTextLayout(whole + "…", title->font(), {}).size().width, 0.5)
                << "no family cut apart";
        }
    }
}

TEST_F(PicturesTest, AlbumGrid) {
    auto grid = make<TabAlbumViewController>(host, nullptr, ListentType::clickItemSingle);
    open(grid);
    auto albums = songs(6);
    for (const auto& a : albums) {
        a->musicAlbum = "Album số " + a->musicId;
    }
    grid->onloadDataFinish(albums);
    writePicture("album-grid");
    // An exact count, so all six albums have to fit on the screen at once; asking songs() for more
    // may outgrow it.
    EXPECT_EQ(grid->albumGrid()->visibleCells().size(), 6u);
}

TEST_F(PicturesTest, OnlinePlaylistDetail) {
    // The 3 has to equal the number of songs the stub serves for this playlist, because
    // openPlaylist waits for exactly that count.
    openPlaylist("Tình ca", 3);
    writePicture("playlist-detail");
}

TEST_F(PicturesTest, ChartsAndCategory) {
    auto charts = make<BXHViewController>();
    // Set before the push, so the value is in place by the time the screen loads.
    charts->catIdActive = "3";
    app->rootViewController->pushViewController(charts, false);
    ASSERT_TRUE(waitFor([&] { return charts->chartsReply() != nullptr; }, "the charts"));
    settle();
    writePicture("charts");
    auto first = std::dynamic_pointer_cast<TabSongViewController>(charts->tabViewController.at(0));
    EXPECT_GT(first->tableView.lock()->visibleCells().size(), 2u);
    charts->parentTabViewController->moveToViewController(1, false);
    settle();
    writePicture("charts-videos");

    auto category = make<CategoryViewController>(CategoryId::CATETGORY_VIET_NAM, "3", "3", "Việt Nam");
    app->rootViewController->pushViewController(category, false);
    ASSERT_TRUE(waitFor([&] { return category->lastReply() != nullptr; }, "the category"));
    settle();
    writePicture("category-albums");
    category->parentTabViewController->moveToViewController(2, false);
    auto songsPage = std::dynamic_pointer_cast<TabSongViewController>(category->tabViewController.at(2));
    // The category's reply is not enough here: the songs page keeps its own list, so the wait is
    // for that list to fill after the move to its tab.
    ASSERT_TRUE(waitFor([&] { return !songsPage->songEntityArray.empty(); }, "the new songs"));
    settle();
    writePicture("category-songs");
    EXPECT_GT(songsPage->tableView.lock()->visibleCells().size(), 2u);
}

// The charts under a reply read without a chart (the empty screen, no failure text) and under one that
// cannot be read (the failure view with its retry).
TEST_F(PicturesTest, ChartsReadWithoutAChartAndUnreadable) {
    struct Case {
        const char* name;
        stub::Fault fault;
        bool failureView;
    };
    const Case cases[] = {
        {"charts-empty", stub::Fault::replaced(200, R"({"code":200,"data":{"titleBxh":"","dataBxh":{}}})"),
         false},
        {"charts-unreadable", stub::Fault::malformed(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fault = c.fault;
        stub->setFault("GET", "/api/nhac-hot.html", fault.only(1));
        // Counted before the push, because the second case starts with the first case's request
        // already on record.
        const auto before = requestsTo("/api/nhac-hot.html");
        auto charts = make<BXHViewController>();
        app->rootViewController->pushViewController(charts, false);
        ASSERT_TRUE(waitFor(
            [&] {
                // Both halves are needed. The count alone is met while the reply may still be on
                // its way, and the absence of the activity indicator alone is met before the
                // request has begun.
                return requestsTo("/api/nhac-hot.html") > before &&
                       !HUD::ToastManager::shared().toastActivity(app->rootViewController->view());
            },
            "the charts reply"));
        settle();
        writePicture(c.name);
        // The flag is compared both ways: the unreadable reply must bring the failure view and
        // both its texts, and the empty one must bring none of them.
        EXPECT_EQ(charts->checkConnectView != nullptr, c.failureView);
        const auto text = app->window->dump();
        EXPECT_EQ(text.find("Kiểm tra kết nối internet") != std::string::npos, c.failureView) << text;
        EXPECT_EQ(text.find("Thử lại") != std::string::npos, c.failureView) << text;
        app->rootViewController->popViewController(false);
        settle();
    }
}

// Odd replies of the service: a playlist of 2,000 songs scrolled part of a row and to its end (its
// rows under its header, the last numbers whole), the charts of a partly odd reply and their videos
// whose counts are no number.
TEST_F(PicturesTest, OddReplies) {
    serveOddReplies(*stub);
    stub::Route longPlaylist;
    longPlaylist.path = "/api/user/playlist/cap-nhat/77";
    longPlaylist.file = (oddRepliesFolder() / "api/user_playlist_2000_songs.json").string();
    stub->addRoute(longPlaylist);
    // Returns once all 2,000 songs are in the list, which the maximum offset read below depends on
    // to reach the true end.
    auto detail = openPlaylist("Hai Nghìn Bài Hát", 2000);
    auto table = detail->tableView.lock();
    table->setContentOffset({0, 35});
    settle();
    writePicture("playlist-detail-2000-scrolled");
    table->setContentOffset(table->maximumContentOffset());
    settle();
    writePicture("playlist-detail-2000-end");

    auto charts = make<BXHViewController>();
    charts->catIdActive = "3";
    app->rootViewController->pushViewController(charts, false);
    ASSERT_TRUE(waitFor([&] { return charts->chartsReply() != nullptr; }, "the charts"));
    settle();
    writePicture("charts-partly-odd");
    charts->parentTabViewController->moveToViewController(1, false);
    settle();
    writePicture("charts-partly-odd-videos");
}

TEST_F(PicturesTest, SearchAndResults) {
    auto search = make<SearchViewController>();
    app->rootViewController->pushViewController(search, false);
    settle();
    search->searchNavBar->txtSearch.lock()->simulateTyping("sơn");
    // An idle screen alone would also match the moment before the request starts, so the
    // suggestions must have arrived as well.
    ASSERT_TRUE(waitFor([&] { return !search->isRequesting() && !search->songEntityArray.empty(); },
                        "the suggestions"));
    settle();
    writePicture("search-suggestions");
    EXPECT_EQ(search->groups()[0].table.lock()->visibleCells().size(), 3u);

    auto results = make<SearchDetailViewController>();
    // The search text is given before the push, as the results screen is opened directly and not
    // from the search screen beneath it.
    results->strSearch = "sơn";
    app->rootViewController->pushViewController(results, false);
    ASSERT_TRUE(waitFor([&] { return results->searchReply() != nullptr; }, "the results"));
    settle();
    writePicture("search-results");
    results->parentTabViewController->moveToViewController(3, false);
    settle();
    writePicture("search-results-artists");
}

}  // namespace
}  // namespace lvt::testing
