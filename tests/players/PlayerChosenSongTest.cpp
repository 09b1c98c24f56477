// The song the listener chooses on a screen other than the one the player plays through, as the playing
// track ends: whichever listen reply comes first, the chosen song is the one that plays, and nothing else
// starts on the way.

#include <gtest/gtest.h>

#include <functional>

#include "PlayerFixture.h"
#include "analytics/GAI.h"
#include "analytics/GAIFields.h"
#include "browse/DetailPlaylistViewController.h"
#include "browse/SearchViewController.h"
#include "network/TransferEngine.h"
#include "service/GlobalEntity.h"
#include "service/model/PlaylistEntity.h"
#include "service/model/UserEntity.h"
#include "shell/SwipeNavigationController.h"

namespace lvt::testing {
namespace {

using Kind = AudioPlayerState::Kind;

// Where the listener taps a song: a row of a playlist page (the page's list becomes the queue), or the
// first song the search finds (played with its suggestions).
enum class TapPlace { playlistPage, search };

// Each case plays the first song of a five-song album (501 to 505) through the main screen, with the other
// screen open on top, and holds back one listen reply: the tapped song's, or that of 502, the song the
// end of the track moves to. The row is tapped in the same turn as the end, just before it or just after.
struct TapAtEndCase {
    const char* name;
    TapPlace place;
    bool tapFirst;
    bool tappedSlower;
};

class PlayerChosenSongTest : public PlayerTest {
  protected:
    // The ids of the songs the player started, in order (each start is told to the analytics).
    static std::vector<std::string> songsStarted() {
        std::vector<std::string> ids;
        for (const auto& hit : Analytics::GAI::sharedInstance()->hits()) {
            auto category = hit.find(Analytics::GAIFields::eventCategory);
            if (category == hit.end() || category->second != "Hành động play mp3")
                continue;
            const std::string& action = hit.at(Analytics::GAIFields::eventAction);
            const std::string title = action.substr(0, action.find(" - "));
            const std::string prefix = "Bài ";
            ids.push_back(title.starts_with(prefix) ? title.substr(prefix.size()) : title);
        }
        return ids;
    }

    // The ids of the songs started after the first `before` of them.
    static std::vector<std::string> songsStartedSince(std::size_t before) {
        const auto started = songsStarted();
        return std::vector<std::string>(started.begin() + static_cast<long>(before), started.end());
    }

    // Waits until every request but those the stub holds back (at most `held`) has been answered and its
    // reply handled.
    static void handleReplies(std::size_t held) {
        pollFor([&] { return Foundation::TransferEngine::openCount() <= held; }, "the replies");
        Foundation::RunLoop::main().runUntilIdle();
    }
    // Waits until no request is open once every reply come has been handled: the requests the replies
    // make are answered and handled too.
    static void handleEveryReply() {
        do
            handleReplies(0);
        while (Foundation::TransferEngine::openCount() > 0);
    }

    // Opens the playlist page of a signed-in listener's online playlist listing 601 and 602; a tap plays
    // its first row, 601.
    std::string openPlaylistPage() {
        auto user = std::make_shared<UserEntity>();
        user->id = "42";
        user->setSid("sid-42");
        user->isUpdated = true;
        GlobalEntity::setCurrentUser(user);
        answerListen("601");
        answerListen("602");
        stub->addRoute(stub::Route::withBody("GET", "/api/user/playlist/cap-nhat/77*",
                                             R"({"code": 200, "data": {"list_music_video": [)" +
                                                 songJson("601") + "," + songJson("602") + "]}}"));
        auto playlist = std::make_shared<PlaylistEntity>();
        playlist->playlistId = 77;
        playlist->playlistTitle = "Nhạc chiều";
        playlist->isPlaylistOnline = true;
        auto page = UIKit::make<DetailPlaylistViewController>(playlist, PlaylistType::online);
        app->rootViewController->pushViewController(page, false);
        EXPECT_TRUE(waitFor([&] { return page->songEntityArray.size() == 2; }, "the playlist's songs"));
        tapFirstRow = [page] { page->didSelectRowAt(*page->tableView.lock(), UIKit::IndexPath{0, 0}); };
        return "601";
    }

    // Opens the search from the main screen's header and finds "sơn"; a tap plays the first song found.
    std::string openSearch() {
        ShellFactory::shared().searchViewController = [] { return UIKit::make<SearchViewController>(); };
        screen->pushSearch();
        settle(0.5);
        auto search =
            std::dynamic_pointer_cast<SearchViewController>(app->rootViewController->topViewController());
        if (!search)
            return "";
        search->searchNavBar->txtSearch.lock()->simulateTyping("sơn");
        EXPECT_TRUE(waitFor(
            [&] {
                settle(0.1);
                return !search->isRequesting() && !search->songEntityArray.empty();
            },
            "the songs found"));
        if (search->songEntityArray.empty())
            return "";
        tapFirstRow = [search] {
            search->didSelectRowAt(*search->groups()[0].table.lock(), UIKit::IndexPath{0, 0});
        };
        const std::string found = search->songEntityArray.front()->musicId;
        answerListen(found);
        return found;
    }

    // Plays 501, the first of `songs`, with the player closed, and holds back the replies to `held`: the
    // number of songs started before.
    std::size_t play501Holding(const SongList& songs, const std::string& held) {
        stub->clearFaults();
        if (player->presentingViewController())
            player->dismiss(false);
        settle(0.5);
        screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
        EXPECT_TRUE(playing("501"));
        const std::size_t before = songsStarted().size();
        stub->clearRequests();
        stub->setFault("", held, stub::Fault::delay(60));
        return before;
    }

    // Taps the first row of the screen opened.
    std::function<void()> tapFirstRow;
};

TEST_F(PlayerChosenSongTest, ASongTappedOnAnotherScreenAsTheTrackEndsIsTheOneThatPlays) {
    const std::vector<TapAtEndCase> cases = {
        {"a playlist row, then the end, the row's reply first", TapPlace::playlistPage, true, false},
        {"a playlist row, then the end, the row's reply last", TapPlace::playlistPage, true, true},
        {"the end, then a playlist row, the row's reply first", TapPlace::playlistPage, false, false},
        {"the end, then a playlist row, the row's reply last", TapPlace::playlistPage, false, true},
        {"a song found, then the end, its reply first", TapPlace::search, true, false},
        {"a song found, then the end, its reply last", TapPlace::search, true, true},
        {"the end, then a song found, its reply first", TapPlace::search, false, false},
        {"the end, then a song found, its reply last", TapPlace::search, false, true},
    };
    auto songs = albumInOrder(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearFaults();
        if (player->presentingViewController())
            player->dismiss(false);
        app->rootViewController->popToRootViewController(false);
        settle(0.5);
        const std::string tapped = c.place == TapPlace::playlistPage ? openPlaylistPage() : openSearch();
        ASSERT_FALSE(tapped.empty());
        screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
        ASSERT_TRUE(playing("501"));

        const std::size_t startsBefore = songsStarted().size();
        stub->clearRequests();
        stub->setFault("", "*music_id=" + (c.tappedSlower ? tapped : std::string("502")) + "type*",
                       stub::Fault::delay(60));
        const auto end = [&] { player->didChangeState(*player->playerAudio, Kind::playing, Kind::stopped); };
        if (c.tapFirst) {
            tapFirstRow();
            end();
        } else {
            end();
            tapFirstRow();
        }
        // The quicker reply is handled, then the one held back comes.
        handleReplies(1);
        stub->clearFaults();
        stub->releaseHeldReplies();
        handleReplies(0);

        EXPECT_EQ(songsStartedSince(startsBefore), std::vector<std::string>{tapped})
            << "the songs started after 501";
        EXPECT_TRUE(playing(tapped));
    }
}

// An album or an artist tapped is on its way as a tapped song is, until its songs and the one to play have
// come: a song tapped meanwhile plays and nothing of the album or the artist after it, and the end of the
// playing track leaves them to follow, with nothing started on the way.
TEST_F(PlayerChosenSongTest, AnAlbumOrAnArtistTappedIsOnItsWayAsASongIs) {
    // Album 3001 lists 701 and 702 and plays 701; artist 77 lists 801 and 802 and plays 801.
    answerListen("701");
    answerListen("702");
    stub->addRoute(stub::Route::withBody("POST", "/api/nghe-album_info_id",
                                         R"({"code": 200, "data": {"music": )" + songJson("701") +
                                             R"(, "playlist": [)" + songJson("701") + "," + songJson("702") +
                                             "]}}"));
    answerListen("801");
    answerListen("802");
    stub->addRoute(stub::Route::withBody(
        "*", "/api/artist/profile",
        R"({"code": 200, "data": {"profile": {"artist_id": 77, "artist_nickname": "Ca sĩ Bảy"}, )"
        R"("list_music": {"data": [)" +
            songJson("801") + "," + songJson("802") + "]}}}"));
    auto album = std::make_shared<SongEntity>();
    album->isAlbum = true;
    album->coverId = "3001";
    auto artist = std::make_shared<SongEntity>();
    artist->isArtist = true;
    const auto tapped = onlineSong("601");
    const auto playAlbum = [&] {
        screen->playSong(album, ListentType::clickItemHavePlaylist, std::nullopt, false, true);
    };
    const auto playArtist = [&] {
        screen->playSong(artist, ListentType::clickItemSingle, std::nullopt, false, true, std::string("77"));
    };
    const auto tapSong = [&] {
        screen->playSong(tapped, ListentType::clickItemSingle, std::nullopt, false, true);
    };
    const auto end = [&] { player->didChangeState(*player->playerAudio, Kind::playing, Kind::stopped); };
    const struct {
        const char* name;
        std::function<void()> askFor;
        const char* held;  // the request whose reply comes last
        std::function<void()> then;
        const char* plays;
    } cases[] = {
        {"an album, then a song", playAlbum, "*nghe-album_info_id*", tapSong, "601"},
        {"an artist, then a song", playArtist, "*artist/profile*", tapSong, "601"},
        {"an artist whose song is on its way, then a song", playArtist, "*music_id=801type*", tapSong, "601"},
        {"an album, then the end of the track", playAlbum, "*nghe-album_info_id*", end, "701"},
        {"an artist, then the end of the track", playArtist, "*artist/profile*", end, "801"},
    };
    auto songs = albumInOrder(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t startsBefore = play501Holding(songs, c.held);
        ASSERT_FALSE(HasFailure());
        c.askFor();
        handleReplies(1);
        c.then();
        handleReplies(1);
        stub->clearFaults();
        stub->releaseHeldReplies();
        handleEveryReply();
        EXPECT_EQ(songsStartedSince(startsBefore), std::vector<std::string>{c.plays})
            << "the songs started after 501";
        EXPECT_TRUE(playing(c.plays));
    }
}

// A downloaded song plays at once from its file: an online song still on its way then does not replace it
// when its reply comes, be it the song the end of a track moved to or one tapped before.
TEST_F(PlayerChosenSongTest, ASongPlayedFromItsFileIsNotReplacedByASongOnItsWay) {
    const auto local = downloadedSong();
    auto songs = albumInOrder(5);
    const auto tapped = onlineSong("601");
    const struct {
        const char* name;
        const char* onItsWay;
        std::function<void()> askFor;
    } cases[] = {
        {"the end's song", "502",
         [&] { player->didChangeState(*player->playerAudio, Kind::playing, Kind::stopped); }},
        {"a tapped song", "601",
         [&] { screen->playSong(tapped, ListentType::clickItemSingle, std::nullopt, false, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearFaults();
        screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
        ASSERT_TRUE(playing("501"));
        const std::size_t startsBefore = songsStarted().size();
        stub->setFault("", "*music_id=" + std::string(c.onItsWay) + "type*", stub::Fault::delay(60));
        stub->clearRequests();
        c.askFor();
        ASSERT_TRUE(pollFor([&] { return !listenRequests().empty(); }, "the listen request"));
        screen->playSong(local, ListentType::clickItemMp3, SongList{local}, false, true);
        ASSERT_TRUE(playing("777"));
        stub->clearFaults();
        stub->releaseHeldReplies();
        handleReplies(0);
        EXPECT_EQ(songsStartedSince(startsBefore), std::vector<std::string>{"777"});
        EXPECT_EQ(songPlaying(), "777");
    }
}

// What the listener asked for as the playing track ended cannot come (no file to play, a refusal, an album
// without its songs, an artist without a profile): the end held the queue back for it, and the queue plays
// on as it would have. A song tapped on a page closed before its reply still plays.
TEST_F(PlayerChosenSongTest, WhenWhatWasAskedForAsTheTrackEndsCannotComeTheQueuePlaysOn) {
    const auto noFile = songAnswered(
        "611",
        R"({"code": 200, "message": "", "data": {"music": {"music_id": "611", "music_title": "Bài 611",)"
        R"( "file_urls": [{"url": "", "label": "128kbps"}]}}})");
    const auto refused =
        songAnswered("612", R"({"code": 404, "message": "Bài hát không tồn tại", "data": {"music": null}})");
    stub->addRoute(stub::Route::withBody("POST", "/api/nghe-album_info_id", R"({"data": {"music": {}}})"));
    stub->addRoute(stub::Route::withBody("*", "/api/artist/profile", R"({"code": 200, "data": {}})"));
    auto album = std::make_shared<SongEntity>();
    album->isAlbum = true;
    album->coverId = "3002";
    auto artist = std::make_shared<SongEntity>();
    artist->isArtist = true;
    const auto tap = [&](const std::shared_ptr<SongEntity>& song) {
        return [&, song] { screen->playSong(song, ListentType::clickItemSingle, std::nullopt, false, true); };
    };
    std::weak_ptr<UIKit::UIViewController> page;
    const struct {
        const char* name;
        std::function<void()> askFor;
        const char* held;  // the request whose reply comes after the end
        const char* plays;
    } cases[] = {
        {"a song without a file to play", tap(noFile), "*music_id=611type*", "502"},
        {"a song the service refuses", tap(refused), "*music_id=612type*", "502"},
        {"an album without its songs",
         [&] { screen->playSong(album, ListentType::clickItemHavePlaylist, std::nullopt, false, true); },
         "*nghe-album_info_id*", "502"},
        {"an artist without a profile",
         [&] {
             screen->playSong(artist, ListentType::clickItemSingle, std::nullopt, false, true,
                              std::string("78"));
         },
         "*artist/profile*", "502"},
        {"a song tapped on a page closed before its reply",
         [&] {
             openPlaylistPage();
             page = app->rootViewController->topViewController();
             tapFirstRow();
             tapFirstRow = nullptr;
             app->rootViewController->popToRootViewController(false);
         },
         "*music_id=601type*", "601"},
    };
    auto songs = albumInOrder(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t startsBefore = play501Holding(songs, c.held);
        ASSERT_FALSE(HasFailure());
        c.askFor();
        player->playerAudio->stop();  // the track's end
        handleReplies(1);
        settle(0.5);
        EXPECT_TRUE(page.expired()) << "the page has closed";
        stub->clearFaults();
        stub->releaseHeldReplies();
        handleEveryReply();
        EXPECT_EQ(songsStartedSince(startsBefore), std::vector<std::string>{c.plays})
            << "the songs started after 501";
        EXPECT_TRUE(playing(c.plays));
        settle(3);  // the toasts' time
    }
}

}  // namespace
}  // namespace lvt::testing
