// A song whose file cannot be read (refused, a web page instead of sound, a connection that gives
// nothing): the listener is told, the log says why, its queue row stands still, and the player waits,
// usable, for the listener.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>

#include "PlayerFixture.h"
#include "foundation/Log.h"
#include "gifview/GIFManager.h"
#include "players/SongTypePlayListMp3TableViewCell.h"
#include "players/TabPlaylistMp3ViewController.h"
#include "support/AwaitTransfers.h"
#include "support/ToastLayer.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImage.h"

namespace lvt::testing {
namespace {

class PlayerBrokenFileTest : public PlayerTest {
  protected:
    void SetUp() override {
        PlayerTest::SetUp();
        stub->addRoute(stub::Route::withBody("*", "/api/code_ads/ios_preroll", "", 404));
    }

    // A song whose only file is the stub's MP3 under an address of its own, which the faults aim at.
    std::shared_ptr<SongEntity> brokenSong(const std::string& id) {
        const std::string file = stub->baseUrl() + "media/sample.mp3?broken=" + id;
        return songAnswered(id, R"({"code": 200, "message": "", "data": {"music": {"music_id": ")" + id +
                                    R"(", "music_title": "Bài hỏng", "file_urls": [{"url": ")" + file +
                                    R"(", "label": "128kbps"}]}}})");
    }
    std::size_t fileRequests() const {
        std::size_t count = 0;
        for (const auto& request : stub->requests())
            count += request.target.find("broken=") != std::string::npos ? 1 : 0;
        return count;
    }
    // The file's first kilobytes only, sent as the whole file.
    static stub::Fault cutShort() {
        std::ifstream in(stubCatalogue() / "media/sample.mp3", std::ios::binary);
        std::string head(3000, '\0');
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        auto fault = stub::Fault::replaced(200, head);
        fault.bodyContentType = "audio/mpeg";
        return fault;
    }
    bool failed() {
        return waitFor(
            [&] {
                settle(0.1);
                return player->playerAudio->state().is(AudioPlayerState::Kind::failed);
            },
            "the song failing");
    }
    // The picture of the queue's first row: the wave loops while its song plays.
    std::shared_ptr<UIKit::UIImageView> firstRowImage() const {
        auto table = player->tabPlaylistViewController->tableViewPlaylist.lock();
        auto cell = std::dynamic_pointer_cast<SongTypePlayListMp3TableViewCell>(
            table ? table->cellForRow(UIKit::IndexPath::forRow(0, 0)) : nullptr);
        auto holder = cell ? cell->viewImage.lock() : nullptr;
        return holder && !holder->subviews().empty()
                   ? std::dynamic_pointer_cast<UIKit::UIImageView>(holder->subviews().front())
                   : nullptr;
    }
    static std::size_t occurrences(const std::string& text, const std::string& part) {
        std::size_t count = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }
};

TEST_F(PlayerBrokenFileTest, ASongWhoseFileCannotBeReadIsToldLoggedAndLeavesThePlayerUsable) {
    struct Case {
        const char* name;
        stub::Fault fault;
        const char* cause;  // in the log line
    };
    const std::vector<Case> cases = {
        {"refused", stub::Fault::withStatus(403), "status 403"},
        {"a web page instead", stub::Fault::replaced(200, "<html><body>Lỗi máy chủ</body></html>"),
         "web page"},
        {"a connection that gives nothing", stub::Fault::drop(), "connection"},
        {"cut short", cutShort(), "ends at"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string id = "95" + std::to_string(++n);
        SongList queue{brokenSong(id), onlineSong("902")};
        stub->clearFaults();
        stub->setFault("GET", "/media/sample.mp3?broken=" + id + "*", c.fault);
        Foundation::LogCapture log;
        stub->clearRequests();
        screen->playSong(queue[0], ListentType::clickItemHavePlaylist, queue, true, true);
        ASSERT_TRUE(failed());
        settle(0.5);

        // Told on the player, with the reason in the log.
        EXPECT_EQ(occurrences(toastLayerText(player->view()), PlayerMp3ViewController::kBadFileMessage), 1u);
        bool logged = false;
        for (const auto& line : log.messages("players"))
            logged |= line.find("song " + id + " cannot be played") != std::string::npos &&
                      line.find(c.cause) != std::string::npos;
        EXPECT_TRUE(logged) << log.text();
        EXPECT_EQ(player->btnPlayPause.lock()->image(UIKit::UIControlStateNormal)->name(),
                  "img_play_mp3_another");
        // Its row is still the current one, with a still wave.
        EXPECT_TRUE(queue[0]->isPlay);
        auto image = firstRowImage();
        ASSERT_TRUE(image);
        EXPECT_FALSE(GIFView::GIFManager::shared().gifImage(image)) << "no moving wave";
        EXPECT_EQ(image->image()->name(), "wav");

        // The player waits for the listener: the queue does not run on by itself.
        settle(5);
        EXPECT_EQ(listenRequests(), std::vector<std::string>{id});

        // Each play button tries the song again: the player's, the mini player's, the lock screen's.
        const std::pair<const char*, std::function<void()>> plays[] = {
            {"the player's", [this] { player->btnPlayPauseTouchUpInside(*player->btnPlayPause.lock()); }},
            {"the mini player's", [this] { bar->btnPlayPauseTouchUpInside(*bar->btnPlayPause.lock()); }},
            {"the lock screen's",
             [] {
                 UIKit::UIApplication::shared().simulateRemoteControlEvent(
                     UIKit::UIEventSubtype::remoteControlPlay);
             }},
        };
        for (const auto& [button, press] : plays) {
            SCOPED_TRACE(button);
            const auto asked = fileRequests();
            press();
            ASSERT_TRUE(pollFor([&] { return fileRequests() > asked; }, "the file asked for again"));
            ASSERT_TRUE(failed());
        }
        EXPECT_EQ(listenRequests(), std::vector<std::string>{id}) << "the same song, not the queue's next";

        // Next plays the next song.
        player->btnNextTouchUpInside(*player->btnNext.lock());
        ASSERT_TRUE(playing("902"));
        player->playerAudio->pause();
        settle(3);  // the toast's time
    }
}

// A song tapped while a list plays (or is paused) whose reply has no file to play, or no song at all: the
// listener is told, and the song, its queue and place, the header, the download button's song and the
// playback stay as they were.
TEST_F(PlayerBrokenFileTest, ASongWithoutAFileTappedWhileAListPlaysChangesNothingOfWhatPlays) {
    const std::string noFiles =
        R"({"code": 200, "message": "", "data": {"music": {"music_id": "970", "music_title": "Không file",)"
        R"( "file_urls": [{"url": "", "label": "128kbps"}, {"url": " ", "label": "320kbps"}]},)"
        R"( "sug": [{"music_id": "971"}, {"music_id": "972"}]}})";
    const std::string noSong =
        R"({"code": 404, "message": "Bài hát không tồn tại", "data": {"music": null}})";
    struct Case {
        const char* name;
        const std::string& body;
        std::string told;
    };
    const std::vector<Case> cases = {
        {"files all empty", noFiles, PlayerMp3ViewController::kBadFileMessage},
        {"no song", noSong, "Bài hát không tồn tại"},
    };
    for (const bool paused : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (paused ? ", paused" : ", playing"));
            SongList album{onlineSong("961"), onlineSong("962"), onlineSong("963")};
            screen->playSong(album[1], ListentType::clickItemHavePlaylist, album, true, true);
            ASSERT_TRUE(playing("962"));
            if (paused) {
                player->btnPlayPauseTouchUpInside(*player->btnPlayPause.lock());
                ASSERT_TRUE(player->playerAudio->state().is(AudioPlayerState::Kind::paused));
            }
            stub::Route route = stub::Route::withBody("*", "/api/listen_info_music", c.body);
            route.query = {{"music_id", "970type=music"}};
            stub->addRoute(route);
            stub->clearRequests();
            auto tapped = std::make_shared<SongEntity>();
            tapped->musicId = "970";
            screen->playSong(tapped, ListentType::clickItemSingle, std::nullopt, true, true);
            ASSERT_TRUE(pollFor([&] { return listenRequests().size() == 1; }, "the listen request"));
            awaitTransfers();
            settle(0.2);

            EXPECT_NE(toastLayerText(player->view()).find(c.told), std::string::npos)
                << toastLayerText(player->view());
            EXPECT_EQ(songPlaying(), "962");
            std::vector<std::string> queue;
            for (const auto& song : player->track_list)
                queue.push_back(song->musicId);
            EXPECT_EQ(queue, (std::vector<std::string>{"961", "962", "963"}));
            EXPECT_EQ(player->indexPlaying, 1);
            EXPECT_TRUE(player->track_list[1]->isPlay);
            EXPECT_EQ(player->lblSongName.lock()->text(), "Bài 962");
            EXPECT_TRUE(player->playerAudio->state().is(paused ? AudioPlayerState::Kind::paused
                                                               : AudioPlayerState::Kind::playing));
            // What the buttons act on: the next song follows the list's place.
            stub->clearRequests();
            player->btnNextTouchUpInside(*player->btnNext.lock());
            ASSERT_TRUE(playing("963"));
            EXPECT_EQ(listenRequests(), std::vector<std::string>{"963"});
            player->playerAudio->pause();
            settle(3);  // the toast's time
        }
    }
}

}  // namespace
}  // namespace lvt::testing
