// The audio player through queues that change under it: a song standing in the queue more than once, and
// listen replies that replace the queue while a song plays. Each track plays to its end on the app's
// clock and the next one must start. The songs here last a second: while they play, the waits move the
// clock no faster than real time.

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
        return waitFor(
                   [&] {
                       settle(0.1);
                       const auto asked = listenRequests();
                       return asked.size() >= ids.size() && songPlaying() == ids.back() &&
                              player->indexPlaying == index &&
                              player->playerAudio->state().is(AudioPlayerState::Kind::playing);
                   },
                   "the songs up to " + ids.back() + " at place " + std::to_string(index), 30) &&
               listenRequests() == ids;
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
// the queue; the place the listener moved to stays in it, and the song started just before is passed over.
TEST_F(PlayerQueueChangesTest, PlayingOnThroughSuggestionListsMovesOnWhateverTheirShape) {
    struct Case {
        const char* name;
        std::map<std::string, std::vector<std::string>> suggestions;  // the others answer without a list
        std::vector<std::string> album;  // played from `start`; empty: `start` alone as a single song
        std::string start;
        std::vector<std::string> played;  // the listen requests: the start, then a move each
        bool queueOfOne = false;          // the next button is off on the way: the tracks end by themselves
    };
    const std::vector<Case> cases = {
        {"each list leaves its own song out and starts with the one before",
         {{"801", {"802", "803", "804", "805"}},
          {"802", {"801", "803", "804", "805"}},
          {"803", {"801", "802", "804", "805"}},
          {"804", {"801", "802", "803", "805"}},
          {"805", {"801", "802", "803", "804"}}},
         {},
         "801",
         {"801", "802", "803", "804", "805", "801", "803"}},
        {"lists shorter than the place reached",
         {{"815", {"811", "816"}}, {"811", {"815", "817", "818"}}, {"817", {"811", "815"}}},
         {"811", "812", "813", "814", "815"},
         "814",
         {"814", "815", "811", "817", "815", "811", "817"}},
        {"lists holding the playing song once",
         {{"821", {"822", "823", "824"}},
          {"822", {"821", "822", "825"}},
          {"825", {"822", "825", "821", "826"}}},
         {},
         "821",
         {"821", "822", "825", "826", "822", "825"}},
        {"a list holding the playing song twice",
         {{"832", {"832", "834", "832", "835"}}, {"834", {"832", "836"}}},
         {"831", "832", "833"},
         "831",
         {"831", "832", "835", "834", "832", "835"}},
        {"a list of one song",
         {{"843", {"844"}}, {"844", {"843", "845", "846"}}},
         {"841", "842", "843"},
         "842",
         {"842", "843", "844", "845", "846", "843", "844"},
         true},
        {"empty lists",
         {{"851", {}}, {"852", {}}, {"853", {}}},
         {"851", "852", "853"},
         "851",
         {"851", "852", "853", "851"}},
    };
    for (const bool byNextButton : {true, false}) {
        // Pressed at once, next needs a song that does not end before the next reply comes.
        songFile = byNextButton ? "media/long.m4a" : "media/one-second.mp3";
        for (const auto& c : cases) {
            if (byNextButton && c.queueOfOne)
                continue;
            SCOPED_TRACE(std::string(c.name) +
                         (byNextButton ? ", by the next button" : ", by the tracks' ends"));
            for (const auto& id : c.played) {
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
            ASSERT_TRUE(playing(c.start));
            for (std::size_t move = 1; move < c.played.size(); ++move) {
                if (byNextButton) {
                    ASSERT_TRUE(player->btnNext.lock()->isEnabled());
                    player->btnNextTouchUpInside(*player->btnNext.lock());
                }
                ASSERT_TRUE(waitFor(
                    [&] {
                        settle(0.1);
                        return listenRequests().size() > move && songPlaying() == c.played[move] &&
                               player->playerAudio->state().is(AudioPlayerState::Kind::playing);
                    },
                    "move " + std::to_string(move), 20))
                    << ::testing::PrintToString(listenRequests());
            }
            EXPECT_EQ(listenRequests(), c.played);
            player->playerAudio->pause();
        }
    }
}

}  // namespace
}  // namespace lvt::testing
