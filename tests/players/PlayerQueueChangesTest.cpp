// The audio player through queues that change under it: a song standing in the queue more than once, and
// listen replies that replace the queue while a song plays. Each track plays to its end on the app's
// clock and the next one must start. The songs here last a second, and the waits move the clock to the
// end of each at once.

#include <gtest/gtest.h>

#include <map>

#include "PlayerFixture.h"
#include "players/TabPlaylistMp3ViewController.h"
#include "service/GlobalEntity.h"

namespace lvt::testing {
namespace {

class PlayerQueueChangesTest : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // No ad over the player: the songs here are a second long.
        stub->addRoute(stub::Route::withBody("*", "/api/code_ads/ios_preroll", "", 404));
        songFile = "media/one-second.mp3";
        stub->addRoute(
            stub::Route::withBody("GET", "/" + songFile, readFixture(songFile), 200, "audio/mpeg"));
        GlobalEntity::setMusicRandom(false);
        GlobalEntity::setMusicRepeat(0);
    }

    // Listen requests for `id` answer its own song with `suggestions` (by id) as the reply's list.
    void answerListenSuggesting(const std::string& id, const std::vector<std::string>& suggestions) {
        std::string list;
        for (const auto& other : suggestions)
            list += (list.empty() ? "" : ",") + songJson(other);
        std::string body = R"({"code": 200, "message": "", "data": {"music": )" + songJson(id) +
                           R"(, "sug": [)" + list + "]}}";
        stub::Route route = stub::Route::withBody("*", "/api/listen_info_music", body);
        route.query = {{"music_id", id + "type=music"}};
        stub->addRoute(route);
    }

    // Lets the tracks play to their ends until the listen requests since the last clear are `ids` and
    // the last of them plays at queue place `index`.
    bool playsOn(const std::vector<std::string>& ids, int index) {
        return playUntil(
                   [&] {
                       return listenRequests().size() >= ids.size() && songPlaying() == ids.back() &&
                              player->indexPlaying == index &&
                              player->playerAudio->state().is(AudioPlayerState::Kind::playing);
                   },
                   "the songs up to " + ids.back() + " at place " + std::to_string(index), 30) &&
               listenRequests() == ids;
    }

    // Waits until song `id` plays as the `requests`th listen request or a later one; with `toItsEnd`
    // each song before it plays out.
    bool comesOn(const std::string& id, std::size_t requests, bool toItsEnd) {
        const auto on = [&] {
            return listenRequests().size() >= requests && songPlaying() == id &&
                   player->playerAudio->state().is(AudioPlayerState::Kind::playing);
        };
        return toItsEnd ? playUntil(on, "song " + id + " playing", 20)
                        : waitFor(
                              [&] {
                                  if (!on())
                                      settle(0.1);
                                  return on();
                              },
                              "song " + id + " playing", 20);
    }

    // The ids of the queue page's rows, and of the one row marked playing.
    std::vector<std::string> queueRows(std::string& marked) const {
        auto table = player->tabPlaylistViewController->tableViewPlaylist.lock();
        std::vector<std::string> ids;
        marked.clear();
        auto& source = *player->tabPlaylistViewController;
        for (long section = 0; section < source.numberOfSections(*table); ++section) {
            for (long row = 0; row < source.numberOfRowsInSection(*table, section); ++row) {
                const auto index = static_cast<std::size_t>(ids.size());
                ids.push_back(player->track_list.at(index)->musicId);
                if (player->track_list[index]->isPlay)
                    marked += (marked.empty() ? "" : ",") + std::to_string(index);
            }
        }
        return ids;
    }
};

// A queue where one song stands first, in the middle and last: whichever of its places the listener
// starts from, the songs after that place follow in order, wrapping round after the last.
TEST_F(PlayerQueueChangesTest, ASongStandingSeveralTimesInTheQueuePlaysOnFromThePlaceChosen) {
    struct Case {
        const char* name;
        int start;
        std::vector<std::string> played;  // the listen requests: the start, then three more tracks
        int fourthPlace;
    };
    const std::vector<Case> cases = {
        {"from the first place", 0, {"601", "602", "601", "603"}, 3},
        {"from the middle place", 2, {"601", "603", "601", "601"}, 0},
        {"from the last place", 4, {"601", "601", "602", "601"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every entry is a record of its own, as the service's list gives them.
        SongList queue;
        for (const char* id : {"601", "602", "601", "603", "601"})
            queue.push_back(onlineSong(id));
        player->songListenEntity = nullptr;
        stub->clearRequests();
        screen->playSong(queue[static_cast<std::size_t>(c.start)], ListentType::clickItemHavePlaylist, queue,
                         true, true);
        ASSERT_TRUE(playing("601"));
        EXPECT_EQ(player->indexPlaying, c.start);
        EXPECT_TRUE(queue[static_cast<std::size_t>(c.start)]->isPlay);
        for (std::size_t i = 0; i < queue.size(); ++i) {
            if (static_cast<int>(i) != c.start) {
                EXPECT_FALSE(queue[i]->isPlay) << "one playing row, not " << i;
            }
        }
        ASSERT_TRUE(playsOn(c.played, c.fourthPlace)) << ::testing::PrintToString(listenRequests());
        std::string marked;
        EXPECT_EQ(queueRows(marked), (std::vector<std::string>{"601", "602", "601", "603", "601"}));
        EXPECT_EQ(marked, std::to_string(c.fourthPlace));
        player->playerAudio->pause();
    }
}

// The listen reply of a song reached through the queue replaces the queue with its suggestions while the
// song plays: the playing index follows the song into the new queue (or stands before its first song
// when the song is not there), the queue page lists the new queue, and the tracks after it start.
// Previous and next work from there too.
TEST_F(PlayerQueueChangesTest, AReplyReplacingTheQueueMidSongLeavesTheQueueGoingOn) {
    // An album holding its first song again last; the replies suggest other songs.
    answerListenSuggesting("701", {"711", "712"});
    answerListenSuggesting("702", {"711", "702", "712"});
    answerListenSuggesting("712", {"713", "714"});
    answerListenSuggesting("713", {"714", "715"});
    answerListen("714");
    answerListen("715");
    SongList album;
    for (const char* id : {"701", "702", "703", "704", "701"}) {
        auto song = std::make_shared<SongEntity>();
        song->musicId = id;
        album.push_back(song);
    }
    stub->clearRequests();
    screen->playSong(album[0], ListentType::clickItemHavePlaylist, album, true, true);
    ASSERT_TRUE(playing("701"));
    EXPECT_EQ(player->indexPlaying, 0);

    // The album's second song; its reply puts its suggestions, itself among them, in the album's place.
    ASSERT_TRUE(playsOn({"701", "702"}, 1));
    ASSERT_EQ(player->track_list.size(), 3u);
    std::string marked;
    EXPECT_EQ(queueRows(marked), (std::vector<std::string>{"711", "702", "712"}));
    EXPECT_EQ(marked, "1");

    // The third track follows it in the new queue; its suggestions leave it out and are shorter than
    // its place, so the fourth is the first of them.
    ASSERT_TRUE(playsOn({"701", "702", "712"}, -1));
    EXPECT_EQ(queueRows(marked), (std::vector<std::string>{"713", "714"}));
    EXPECT_EQ(marked, "");
    // Its suggestions leave it out too: the place it was reached at stays.
    ASSERT_TRUE(playsOn({"701", "702", "712", "713"}, 0));
    EXPECT_EQ(queueRows(marked), (std::vector<std::string>{"714", "715"}));
    EXPECT_EQ(marked, "");
    EXPECT_EQ(player->btnNext.lock()->isEnabled(), true);

    // Previous from there plays the last of the queue; next after it the first.
    stub->clearRequests();
    player->btnPrevTouchUpInside(*player->btnPrev.lock());
    ASSERT_TRUE(playing("715"));
    stub->clearRequests();
    player->btnNextTouchUpInside(*player->btnNext.lock());
    ASSERT_TRUE(playing("714"));
}

// Playing on through suggestion lists of several shapes, by the next button and by the tracks' ends: the
// songs move on, and never alternate between two while the queue holds others. Each reply's list becomes
// the queue. Where it holds the playing song, the song's own place is taken (of two, the one nearest the
// place moved to) and the queue page marks it; else the place moved to stays and no row is marked. The
// song started just before is passed over.
TEST_F(PlayerQueueChangesTest, PlayingOnThroughSuggestionListsMovesOnWhateverTheirShape) {
    constexpr int none = -1;
    struct Step {
        std::string id;  // the song played
        int marked;      // the queue page's row marked playing
    };
    struct Case {
        const char* name;
        std::map<std::string, std::vector<std::string>> suggestions;  // the others answer without a list
        std::vector<std::string> album;  // played from `start`; empty: `start` alone as a single song
        std::string start;
        std::vector<Step> played;  // the listen requests: the start, then a move each
        bool queueOfOne = false;   // the next button is off on the way: the tracks end by themselves
    };
    // Song `first` + 0, 1, … as ids: a run of `count` songs.
    const auto run = [](int first, int count) {
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(std::to_string(first + i));
        return ids;
    };
    // Lists of thirty, each starting with its own song and going on with the songs after it.
    std::map<std::string, std::vector<std::string>> thirties;
    for (int id = 2001; id <= 2006; ++id)
        thirties[std::to_string(id)] = run(id, 30);

    const std::vector<Case> cases = {
        {"each list leaves its own song out and starts with the one before",
         {{"801", {"802", "803", "804", "805"}},
          {"802", {"801", "803", "804", "805"}},
          {"803", {"801", "802", "804", "805"}},
          {"804", {"801", "802", "803", "805"}},
          {"805", {"801", "802", "803", "804"}}},
         {},
         "801",
         {{"801", none},
          {"802", none},
          {"803", none},
          {"804", none},
          {"805", none},
          {"801", none},
          {"803", none}}},
        {"lists shorter than the place reached",
         {{"815", {"811", "816"}}, {"811", {"815", "817", "818"}}, {"817", {"811", "815"}}},
         {"811", "812", "813", "814", "815"},
         "814",
         {{"814", 3},
          {"815", none},
          {"811", none},
          {"817", none},
          {"815", none},
          {"811", none},
          {"817", none}}},
        {"lists holding the playing song once",
         {{"821", {"822", "823", "824"}},
          {"822", {"821", "822", "825"}},
          {"825", {"822", "825", "821", "826"}}},
         {},
         "821",
         {{"821", none}, {"822", 1}, {"825", 1}, {"821", none}, {"822", 1}, {"825", 1}}},
        {"a list holding the playing song twice, as near to the place moved to either side",
         {{"832", {"832", "834", "832", "835"}}, {"834", {"832", "836"}}},
         {"831", "832", "833"},
         "831",
         {{"831", 0}, {"832", 2}, {"835", 3}, {"834", none}, {"832", 0}, {"835", 3}}},
        {"a list holding the playing song twice, nearer before the place moved to",
         {{"1103", {"1100", "1103", "1107", "1108", "1109", "1103"}},
          {"1107", {"1103", "1107", "1108", "1107"}}},
         {"1101", "1102", "1103", "1104", "1105", "1106"},
         "1102",
         {{"1102", 1}, {"1103", 1}, {"1107", 3}, {"1108", 2}, {"1103", 1}}},
        {"lists holding the playing song in the middle, before the place moved to",
         {{"1204", {"1206", "1204", "1207", "1208", "1209"}}, {"1207", {"1204", "1207", "1206", "1209"}}},
         {"1201", "1202", "1203", "1204", "1205"},
         "1203",
         {{"1203", 2}, {"1204", 1}, {"1207", 1}, {"1206", 2}, {"1209", 3}}},
        {"lists of four starting with the playing song",
         {{"1301", {"1301", "1302", "1303", "1304"}},
          {"1302", {"1302", "1305", "1301", "1306"}},
          {"1305", {"1305", "1307", "1302", "1308"}},
          {"1307", {"1307", "1301", "1305", "1302"}}},
         {},
         "1301",
         {{"1301", 0}, {"1302", 0}, {"1305", 0}, {"1307", 0}, {"1301", 0}, {"1302", 0}}},
        {"two lists naming each other first",
         {{"1401", {"1401", "1402", "1403"}}, {"1402", {"1402", "1401", "1404"}}},
         {},
         "1401",
         {{"1401", 0}, {"1402", 0}, {"1404", 2}, {"1401", 0}, {"1402", 0}}},
        {"lists of thirty starting with the playing song",
         thirties,
         {},
         "2001",
         {{"2001", 0}, {"2002", 0}, {"2003", 0}, {"2004", 0}, {"2005", 0}, {"2006", 0}}},
        {"a list of one song",
         {{"843", {"844"}}, {"844", {"843", "845", "846"}}},
         {"841", "842", "843"},
         "842",
         {{"842", 1}, {"843", none}, {"844", none}, {"845", 1}, {"846", 2}, {"843", none}, {"844", none}},
         true},
        {"a list of only the playing song",
         {{"1502", {"1502"}}},
         {"1501", "1502"},
         "1501",
         {{"1501", 0}, {"1502", 0}, {"1502", 0}},
         true},
        {"empty lists",
         {{"851", {}}, {"852", {}}, {"853", {}}},
         {"851", "852", "853"},
         "851",
         {{"851", 0}, {"852", 1}, {"853", 2}, {"851", 0}}},
    };
    for (const bool byNextButton : {true, false}) {
        // Pressed at once, next needs a song that does not end before the next reply comes.
        songFile = byNextButton ? "media/songs/1000123.mp3" : "media/one-second.mp3";
        for (const auto& c : cases) {
            if (byNextButton && c.queueOfOne)
                continue;
            SCOPED_TRACE(std::string(c.name) +
                         (byNextButton ? ", by the next button" : ", by the tracks' ends"));
            std::vector<std::string> played;
            for (const auto& step : c.played)
                played.push_back(step.id);
            for (const auto& id : played) {
                if (auto list = c.suggestions.find(id); list != c.suggestions.end())
                    answerListenSuggesting(id, list->second);
                else
                    answerListen(id);
            }
            player->songListenEntity = nullptr;
            stub->clearRequests();
            auto start = std::make_shared<SongEntity>();
            start->musicId = c.start;
            if (c.album.empty()) {
                screen->playSong(start, ListentType::clickItemSingle, std::nullopt, true, true);
            } else {
                SongList album;
                for (const auto& id : c.album) {
                    auto song = id == c.start ? start : std::make_shared<SongEntity>();
                    song->musicId = id;
                    album.push_back(song);
                }
                screen->playSong(start, ListentType::clickItemHavePlaylist, album, true, true);
            }
            // A case that goes astray stops there; the next one starts afresh.
            const auto playOn = [&] {
                for (std::size_t move = 0; move < played.size(); ++move) {
                    SCOPED_TRACE("move " + std::to_string(move) + " to " + played[move]);
                    if (move > 0 && byNextButton) {
                        ASSERT_TRUE(player->btnNext.lock()->isEnabled());
                        player->btnNextTouchUpInside(*player->btnNext.lock());
                    }
                    ASSERT_TRUE(comesOn(played[move], move + 1, !byNextButton))
                        << ::testing::PrintToString(listenRequests());
                    std::string marked;
                    queueRows(marked);
                    EXPECT_EQ(marked,
                              c.played[move].marked == none ? "" : std::to_string(c.played[move].marked));
                }
                EXPECT_EQ(listenRequests(), played);
            };
            playOn();
            player->playerAudio->pause();
        }
    }
}

}  // namespace
}  // namespace lvt::testing
