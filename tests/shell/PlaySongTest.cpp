/*
 * Plays songs through the main screen of the launched shell and checks what reaches the player,
 * its queue, the play history, the toasts and the stub server. An online song is looked up with a
 * listen request, an album first with an album request, and the reply decides the calls made on
 * the player; a downloaded song goes to the player without waiting for a reply. The player records
 * its calls as text, and the waits search that record, so it has to be emptied before each play
 * that is waited for.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "ShellFixture.h"
#include "database/SongHistoryService.h"
#include "foundation/Log.h"
#include "hud/ToastManager.h"
#include "network/URLError.h"
#include "service/GlobalEntity.h"
#include "shell/MainViewController.h"
#include "shell/ScreenPlayback.h"
#include "shell/SwipeNavigationController.h"
#include "support/AwaitTransfers.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// A listen reply for `musicId` with `suggestions` suggested songs (none: no "sug" key).
std::string listenReply(const std::string& musicId, std::optional<int> suggestions) {
    Json reply = {{"code", 200},
                  {"message", "ok"},
                  {"data",
                   {{"music",
                     {{"music_id", musicId},
                      {"music_title", "Bài " + musicId},
                      {"music_artist", "Ca sĩ " + musicId},
                      {"album_url", ""}}}}}};
    // Zero suggestions still write an empty "sug" list, which is a different reply from one
    // without the key. Suggested ids are the song's id, a 0 and a count from 1: "21" with three
    // gives "2101", "2102" and "2103".
    if (suggestions) {
        Json list = Json::array();
        for (int i = 1; i <= *suggestions; ++i)
            list.push_back({{"music_id", musicId + "0" + std::to_string(i)}, {"music_title", "Gợi ý"}});
        reply["data"]["sug"] = list;
    }
    return reply.dump();
}

// Leaves isOnline at the entity's default, and the table test relies on that being true when it
// registers the listen replies.
std::shared_ptr<SongEntity> onlineSong(const std::string& musicId) {
    auto song = std::make_shared<SongEntity>();
    song->musicId = musicId;
    song->musicTitle = "Bài " + musicId;
    return song;
}

// The two ids differ on purpose of the checks: the recorded calls and the queue show musicId, so
// song "5" appears as "local-5".
std::shared_ptr<SongEntity> localSong(const std::string& id) {
    auto song = std::make_shared<SongEntity>();
    song->id = id;
    song->musicId = "local-" + id;
    song->musicTitle = "Tải về " + id;
    song->musicArtist = "Ca sĩ " + id;
    song->isOnline = false;
    return song;
}

SongList songs(std::initializer_list<const char*> ids) {
    SongList list;
    for (const char* id : ids)
        list.push_back(onlineSong(id));
    return list;
}

std::vector<std::string> musicIds(const SongList& list) {
    std::vector<std::string> ids;
    for (const auto& song : list)
        ids.push_back(song->musicId);
    return ids;
}

class PlaySongTest : public ShellTest {
  protected:
    // Waits for the home data before emptying the records, so that calls and requests from the
    // launch aren't counted as the test's own. The playback flag is static and would otherwise
    // carry over from an earlier test.
    void SetUp() override {
        ShellTest::SetUp();
        launch();
        ASSERT_TRUE(app && app->mainViewController);
        screen = app->mainViewController;
        ASSERT_TRUE(waitFor([&] { return screen->homeReply() != nullptr; }, "the home data"));
        ASSERT_TRUE(player);
        player->calls.clear();
        stub->clearRequests();
        BaseViewController::setPlaybackStarted(false);
    }

    // Answers the listen request of this song id with `body`.
    void listenAnswers(const std::string& musicId, const std::string& body) {
        // The route is tied to one song through its query, where the id and "type=music" form a
        // single value: "21" is matched as "21type=music". Replies for several songs can therefore
        // be registered side by side.
        stub::Route route = stub::Route::withBody("*", "/api/listen_info_music", body);
        route.query = {{"music_id", musicId + "type=music"}};
        stub->addRoute(route);
    }

    // Any recorded "playCurrent" ends the wait, even one from an earlier play. Calls that follow
    // it, such as "buildShuffleOrder", may still be due when this returns, so a test that compares
    // the whole record settles first.
    bool played() {
        return waitFor([&] { return hasCall("playCurrent"); }, "a song played");
    }

    bool hasCall(const std::string& prefix) const {
        return std::any_of(player->calls.begin(), player->calls.end(),
                           [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
    }

    // The loading indicator and the toasts are looked up on the navigation controller's view, not
    // on the main screen's own.
    std::shared_ptr<UIView> navigationView() const { return screen->navigationController()->view(); }

    std::vector<std::string> historyTitles() const {
        std::vector<std::string> titles;
        for (const auto& song : SongHistoryService::shared()->getSongs())
            titles.push_back(song->musicTitle);
        return titles;
    }

    std::shared_ptr<MainViewController> screen;
};

// One row of the table below: the arguments for playSong, the size of the listen reply's
// suggestion list, and the state expected once everything has settled.
struct FlowCase {
    const char* name;
    std::shared_ptr<SongEntity> song;
    ListentType type;
    std::optional<SongList> songList;
    std::optional<std::string> artistKey;
    std::optional<int> suggestions;  // of the listen reply
    std::vector<std::string> calls;
    std::vector<std::string> queue;  // the player's queue afterwards
    // Every row starts with the player at clickItemMp3, so that value here means the type was
    // either left alone or set to the same one.
    ListentType typeAfter;
    std::size_t historyRows;
};

TEST_F(PlaySongTest, EachBranchCallsThePlayerInOrderAndRecordsTheHistory) {
    // An album entry has no music id, just a cover id. Its songs come from the stub's own album
    // reply, and the first of them, 1000123, is the one expected to play.
    auto album = onlineSong("");
    album->isAlbum = true;
    album->coverId = "42";
    // The first number after "setTrackList" is the length of the queue handed over. A single
    // suggestion is doubled, so "2201" stands twice and the call reads 2; no suggestions empty the
    // queue. A caller's list wins over suggestions: four are offered for "31", yet the queue stays
    // 30, 31, 32. A downloaded song without a list leaves the old q1 and q2 in place.
    const std::vector<FlowCase> cases = {
        {"album",
         album,
         ListentType::clickItemSingle,
         std::nullopt,
         std::nullopt,
         5,
         {"resetArtistProfile 1000123", "setTrackList 4 7", "markPlayingTrack", "playCurrent 1000123",
          "buildShuffleOrder"},
         {"1000123", "1000124", "1000125", "1000126"},
         ListentType::clickItemHavePlaylist,
         1},
        {"artist key",
         onlineSong("9"),
         ListentType::clickItemSingle,
         std::nullopt,
         std::string("77"),
         5,
         {"loadArtistSongs 77"},
         {"q1", "q2"},
         ListentType::clickItemMp3,
         0},
        {"single with suggestions",
         onlineSong("21"),
         ListentType::clickItemSingle,
         std::nullopt,
         std::nullopt,
         3,
         {"resetArtistProfile 21", "loadSuggestionQueue", "setTrackList 3 5", "playCurrent 21",
          "buildShuffleOrder"},
         {"2101", "2102", "2103"},
         ListentType::clickItemSingle,
         1},
        {"single with one suggestion: topped up",
         onlineSong("22"),
         ListentType::clickItemSingle,
         std::nullopt,
         std::nullopt,
         1,
         {"resetArtistProfile 22", "loadSuggestionQueue", "setTrackList 2 5", "playCurrent 22",
          "buildShuffleOrder"},
         {"2201", "2201"},
         ListentType::clickItemSingle,
         1},
        {"single without suggestions",
         onlineSong("23"),
         ListentType::clickItemSingle,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"resetArtistProfile 23", "loadSuggestionQueue", "setTrackList 0 5", "playCurrent 23",
          "buildShuffleOrder"},
         {},
         ListentType::clickItemSingle,
         1},
        {"playlist: suggestions become the queue",
         onlineSong("q2"),
         ListentType::clickItemPlaylist,
         std::nullopt,
         std::nullopt,
         2,
         {"resetArtistProfile 2", "refreshPlayingTrack", "setTrackList 2 6", "playCurrent q2",
          "buildShuffleOrder"},
         {"q201", "q202"},
         ListentType::clickItemPlaylist,
         1},
        {"caller's list with suggestions",
         onlineSong("31"),
         ListentType::clickItemHavePlaylist,
         songs({"30", "31", "32"}),
         std::nullopt,
         4,
         {"resetArtistProfile 31", "setTrackList 3 7", "markPlayingTrack", "playCurrent 31",
          "buildShuffleOrder"},
         {"30", "31", "32"},
         ListentType::clickItemHavePlaylist,
         1},
        {"caller's list without suggestions",
         onlineSong("32"),
         ListentType::clickItemHavePlaylist,
         songs({"32", "33"}),
         std::nullopt,
         std::nullopt,
         {"resetArtistProfile 32", "setTrackList 2 7", "markPlayingTrack", "playCurrent 32",
          "buildShuffleOrder"},
         {"32", "33"},
         ListentType::clickItemHavePlaylist,
         1},
        {"local with a list",
         localSong("5"),
         ListentType::clickItemSingle,
         SongList{localSong("5"), localSong("6")},
         std::nullopt,
         std::nullopt,
         {"setTrackList 2 7", "playCurrent local-5", "buildShuffleOrder"},
         {"local-5", "local-6"},
         ListentType::clickItemMp3,
         1},
        {"local without a list",
         localSong("7"),
         ListentType::clickItemSingle,
         std::nullopt,
         std::nullopt,
         std::nullopt,
         {"playCurrent local-7", "buildShuffleOrder"},
         {"q1", "q2"},
         ListentType::clickItemMp3,
         1},
    };
    // Each row begins from the same state: queue q1 and q2, no history, no recorded calls or
    // requests. Without this a row that should change nothing could not be told from one that
    // inherits the result before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        player->calls.clear();
        player->track_list = songs({"q1", "q2"});
        player->listentType = ListentType::clickItemMp3;
        // The artist key row leaves the player on screen, so it is taken down, and given time to
        // go, before the next row.
        if (player->presentingViewController()) {
            player->dismiss(false);
            settle();
        }
        BaseViewController::setPlaybackStarted(false);
        SongHistoryService::shared()->deleteAll();
        stub->clearRequests();
        // Albums and downloaded songs get no listen reply registered, so the suggestion count in
        // the album row has no effect.
        if (c.song->isOnline && !c.song->isAlbum)
            listenAnswers(c.song->musicId, listenReply(c.song->musicId, c.suggestions));

        screen->playSong(c.song, c.type, c.songList, false, true, c.artistKey);
        // Read straight after the call, before an online reply is waited for: the flag marks that
        // playback was asked for, not that a song has started.
        EXPECT_TRUE(BaseViewController::isPlaybackStarted());
        // With an artist key the player loads the songs itself, so no "playCurrent" is recorded
        // and there is nothing for played() to wait on. No listen request may go out, and the
        // player is expected on screen.
        if (c.artistKey) {
            settle();
            EXPECT_EQ(requestsTo("/api/listen_info_music"), 0u);
            EXPECT_TRUE(player->presentingViewController());
        } else {
            ASSERT_TRUE(played());
        }
        settle();

        // Compares the whole record, so an extra, missing or reordered call fails the row.
        EXPECT_EQ(player->calls, c.calls);
        EXPECT_EQ(musicIds(player->track_list), c.queue);
        EXPECT_EQ(player->listentType, c.typeAfter);
        EXPECT_EQ(SongHistoryService::shared()->getSongs().size(), c.historyRows);
        if (c.song->isAlbum) {
            EXPECT_EQ(requestsTo("/api/nghe-album_info_id"), 1u);
            // Held in a local so that both iterators come from one list that outlives the search.
            auto albumRequests = stub->requests();
            auto it = std::find_if(albumRequests.begin(), albumRequests.end(),
                                   [](const auto& r) { return r.path == "/api/nghe-album_info_id"; });
            ASSERT_NE(it, albumRequests.end());
            EXPECT_EQ(it->method, "POST");
            EXPECT_EQ(it->queryValue("cover_id"), "42");
        }
        // The row without history makes no listen request, so it has no newly loaded song to
        // inspect.
        if (c.historyRows) {
            auto music = player->songListenEntity->data->music;
            EXPECT_EQ(music->isOnline, c.song->isOnline);
        }
    }
}

TEST_F(PlaySongTest, TheToppedUpSuggestionsAreGroupedAsTheSameSinger) {
    listenAnswers("22", listenReply("22", 1));
    screen->playSong(onlineSong("22"), ListentType::clickItemSingle, std::nullopt, false, false);
    ASSERT_TRUE(played());
    ASSERT_EQ(player->track_list.size(), 2u);
    // The first entry is the suggestion from the reply; the second is the one added to reach two,
    // and it carries the group label.
    EXPECT_EQ(player->track_list[1]->songGroup, "Cùng ca sĩ");
}

TEST_F(PlaySongTest, HistoryKeepsOneRowPerSongAndNoneWhenSwitchedOff) {
    for (const char* id : {"41", "42"})
        listenAnswers(id, listenReply(id, 0));
    for (const char* id : {"41", "42", "41"}) {
        // Without this the "playCurrent" of the previous round would end the wait at once, before
        // this song had been handled.
        player->calls.clear();
        screen->playSong(onlineSong(id), ListentType::clickItemSingle, std::nullopt, false, false);
        ASSERT_TRUE(played());
    }
    EXPECT_EQ(historyTitles(), (std::vector<std::string>{"Bài 41", "Bài 42"}));

    // Switching the history off stops new rows but neither stops playback nor removes the rows
    // already there.
    GlobalEntity::setIsCheckSaveHistory(false);
    listenAnswers("43", listenReply("43", 0));
    player->calls.clear();
    screen->playSong(onlineSong("43"), ListentType::clickItemSingle, std::nullopt, false, false);
    ASSERT_TRUE(played());
    EXPECT_EQ(historyTitles(), (std::vector<std::string>{"Bài 41", "Bài 42"}));
}

TEST_F(PlaySongTest, PresentingOnlyOnRequestAndNeverTwice) {
    listenAnswers("51", listenReply("51", 0));
    screen->playSong(onlineSong("51"), ListentType::clickItemSingle, std::nullopt, true, false);
    ASSERT_TRUE(played());
    settle();
    EXPECT_TRUE(player->presentingViewController());

    // Starts capturing after the first play, so the message can only come from the second request
    // to show a player that is already up.
    Foundation::LogCapture log;
    player->calls.clear();
    screen->playSong(onlineSong("51"), ListentType::clickItemSingle, std::nullopt, true, false);
    ASSERT_TRUE(played());
    EXPECT_TRUE(log.contains("The player is already on screen"));
    EXPECT_TRUE(player->presentingViewController());
}

// The loading indicator stays while the second song is on its way: the first request's end, cancelled,
// touches nothing on screen.
TEST_F(PlaySongTest, OfTwoQuickTapsOnlyTheSecondApplies) {
    listenAnswers("61", listenReply("61", 0));
    listenAnswers("62", listenReply("62", 0));
    // The delay keeps the first request unanswered while the second song is tapped.
    stub->setFault("", "/api/listen_info_music*", stub::Fault::delay(0.3));
    screen->playSong(onlineSong("61"), ListentType::clickItemSingle, std::nullopt, false, false);
    EXPECT_TRUE(HUD::ToastManager::shared().toastActivity(navigationView()));
    screen->playSong(onlineSong("62"), ListentType::clickItemSingle, std::nullopt, false, false);
    // Long enough for the cancelled request to end, but shorter than the 0.3 delay, so the second
    // reply is still outstanding and the indicator must still be there.
    settle(0.1);
    EXPECT_TRUE(HUD::ToastManager::shared().toastActivity(navigationView())) << "the second is on its way";
    ASSERT_TRUE(played());
    // Leaves time for a late reply to the first song, which would show up as a second
    // "playCurrent" in the count below.
    settle(2);
    EXPECT_EQ(std::count_if(player->calls.begin(), player->calls.end(),
                            [](const auto& c) { return c.rfind("playCurrent", 0) == 0; }),
              1);
    EXPECT_TRUE(hasCall("playCurrent 62"));
    EXPECT_FALSE(HUD::ToastManager::shared().toastActivity(navigationView()));
    // The cancelled request ends silently.
    EXPECT_TRUE(HUD::ToastManager::shared().activeToasts(navigationView()).empty());
}

TEST_F(PlaySongTest, OnlyTheNoConnectionErrorsShowTheToast) {
    struct ErrorCase {
        const char* domain;
        long code;
        bool toast;
    };
    // The first three codes are no internet connection, connection lost and cannot connect to
    // host. Cancelled (-999) and timed out (-1001) stay silent, and the last row repeats -1009 in
    // another domain to show that the code alone isn't enough.
    const ErrorCase cases[] = {
        {Foundation::NSURLErrorDomain, -1009, true},  {Foundation::NSURLErrorDomain, -1005, true},
        {Foundation::NSURLErrorDomain, -1004, true},  {Foundation::NSURLErrorDomain, -999, false},
        {Foundation::NSURLErrorDomain, -1001, false}, {"NSCocoaErrorDomain", -1009, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // Clears the toast of the previous case, which would otherwise be counted again.
        HUD::hideAllToasts(navigationView(), true);
        // A task that has already failed is handed straight to the reply handler, so no request is
        // made and the toast can be checked without waiting.
        Tasks::TaskCompletionSource<std::string> reply;
        reply.trySetError(Foundation::NSError{c.domain, c.code, "failed"});
        player->calls.clear();
        screen->playback()->onPlaySongReply(reply.task(), ListentType::clickItemSingle, std::nullopt, false,
                                            false);
        auto toasts = HUD::ToastManager::shared().activeToasts(navigationView());
        ASSERT_EQ(toasts.size(), c.toast ? 1u : 0u);
        if (c.toast) {
            EXPECT_EQ(toasts[0]->message(), "Kiểm tra kết nối internet");
            EXPECT_EQ(toasts[0]->title(), "Thông báo");
        }
        EXPECT_TRUE(player->calls.empty());
    }
}

TEST_F(PlaySongTest, AStubThatIsGoneShowsTheNoConnectionToast) {
    // With the server stopped the request fails for real, which covers the path from the network
    // error to the toast that the previous test enters halfway.
    stub->stop();
    screen->playSong(onlineSong("71"), ListentType::clickItemSingle, std::nullopt, false, false);
    ASSERT_TRUE(waitFor([&] { return !HUD::ToastManager::shared().activeToasts(navigationView()).empty(); },
                        "the toast"));
    EXPECT_EQ(HUD::ToastManager::shared().activeToasts(navigationView())[0]->message(),
              "Kiểm tra kết nối internet");
    EXPECT_TRUE(player->calls.empty());
    ASSERT_TRUE(stub->start());
}

TEST_F(PlaySongTest, AFailedStatusWithAMappableBodyIsStillPlayed) {
    listenAnswers("81", listenReply("81", 0));
    // The HTTP status alone doesn't count as a failure: if the body maps to a song, that song is
    // played.
    stub->setFault("", "/api/listen_info_music*", stub::Fault::withStatus(500));
    screen->playSong(onlineSong("81"), ListentType::clickItemSingle, std::nullopt, false, false);
    ASSERT_TRUE(played());
    EXPECT_TRUE(hasCall("playCurrent 81"));
}

// A reply that does not map is let pass; one without a song, or whose song has no file to play, is told
// (its own message when it has one) and the player keeps what it plays.
TEST_F(PlaySongTest, RepliesWithoutAPlayableSongAreToldAndLeaveThePlayerAlone) {
    // Makes the player refuse song 91, which the last case needs: its reply is complete and even
    // suggests 92, yet nothing of it may reach the queue.
    player->unplayable = {"91"};
    // A reply without a song is told with its own message if it has one, otherwise with the
    // general text. In the last case the reply does hold a song, so its message "ok" isn't shown.
    const struct {
        std::string body;
        std::vector<std::string> calls;
    } cases[] = {
        {"not json", {}},
        {R"({"code": 200})", {"told cannot play"}},
        {R"({"code": 200, "data": {"sug": []}})", {"told cannot play"}},
        {R"({"code": 404, "message": "Bài hát không tồn tại", "data": {"music": null}})",
         {"told Bài hát không tồn tại"}},
        {R"({"code": 200, "message": "ok", "data": {"music": {"music_id": "91"}, "sug": [{"music_id": "92"}]}})",
         {"told cannot play"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // This route names no song id, unlike those from listenAnswers.
        stub->addRoute(stub::Route::withBody("*", "/api/listen_info_music", c.body));
        // Compared by pointer below, so even an equal entity put in its place would fail the test.
        auto before = player->songListenEntity;
        player->track_list = songs({"a", "b"});
        player->indexPlaying = 1;
        player->calls.clear();
        stub->clearRequests();
        for (auto type : {ListentType::clickItemSingle, ListentType::clickItemPlaylist}) {
            player->calls.clear();
            screen->playSong(onlineSong("91"), type, std::nullopt, false, false);
            // Nothing gets played here, so the test waits for the request, then for the transfer
            // to end, then for the reply to be handled. Checking sooner would prove nothing, as
            // the "not json" case expects an empty record anyway.
            ASSERT_TRUE(pollFor([&] { return requestsTo("/api/listen_info_music") >= 1; }, "the request"));
            awaitTransfers();
            settle(0.5);
            EXPECT_EQ(player->calls, c.calls);
            EXPECT_EQ(player->songListenEntity, before);
            EXPECT_EQ(musicIds(player->track_list), (std::vector<std::string>{"a", "b"}));
            EXPECT_EQ(player->indexPlaying, 1);
            EXPECT_TRUE(historyTitles().empty());
            // Emptied so that the next type's poll waits for its own request and isn't met by this
            // one.
            stub->clearRequests();
        }
    }
}

// A downloaded song whose file is gone is told too, and leaves the queue as it is.
TEST_F(PlaySongTest, ALocalSongThatCannotBePlayedLeavesThePlayerAlone) {
    auto gone = localSong("7");
    player->unplayable = {gone->musicId};
    player->track_list = songs({"a", "b"});
    player->indexPlaying = 0;
    // A list is passed along, but the refusal comes before it is taken over, so the queue stays a,
    // b. The checks follow without a wait because a downloaded song is dealt with inside the call.
    screen->playSong(gone, ListentType::clickItemHavePlaylist, SongList{localSong("6"), gone}, true, true);
    EXPECT_EQ(player->calls, std::vector<std::string>{"told cannot play"});
    EXPECT_EQ(musicIds(player->track_list), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(player->songListenEntity, nullptr);
    EXPECT_TRUE(historyTitles().empty());
}

TEST_F(PlaySongTest, AnAlbumWithoutItsSongsPlaysNothing) {
    // The reply has an empty "music" object, so there is no first song to ask a listen reply for.
    stub->addRoute(stub::Route::withBody("POST", "/api/nghe-album_info_id", R"({"data": {"music": {}}})"));
    auto album = onlineSong("");
    album->isAlbum = true;
    album->coverId = "9";
    screen->playSong(album, ListentType::clickItemSingle, std::nullopt, false, false);
    ASSERT_TRUE(pollFor([&] { return requestsTo("/api/nghe-album_info_id") == 1; }, "the album request"));
    // Gives a mistaken follow-up request time to appear before its absence is checked.
    settle(2);
    EXPECT_EQ(requestsTo("/api/listen_info_music"), 0u);
    EXPECT_TRUE(player->calls.empty());
    // The flag stays set even though no song was found to play.
    EXPECT_TRUE(BaseViewController::isPlaybackStarted());
}

}  // namespace
}  // namespace lvt::testing
