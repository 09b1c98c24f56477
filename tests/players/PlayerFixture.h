#pragma once
// The app launched against the service stub with the real player screen and mini player in the shell's
// slots, sound going to the null output. Listen replies can be set per song id; each names its song and
// streams `songFile` (the stub's three-second MP3 unless a test serves another).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "account/SongLikeService.h"
#include "avfoundation/AudioSink.h"
#include "avfoundation/NullAudioSink.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "players/AudioSmallView.h"
#include "players/PlayerMp3ViewController.h"
#include "service-stub/ServiceStub.h"
#include "service/GlobalEntity.h"
#include "shell/AppDelegate.h"
#include "shell/MainViewController.h"
#include "shell/ShellFactory.h"
#include "support/TestSupport.h"
#include "uikit/UIApplication.h"

namespace lvt::testing {

class PlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        stub::ServiceStub::Options options;
        options.catalogue = stubCatalogue();
        stub = std::make_unique<stub::ServiceStub>(options);
        ASSERT_TRUE(stub->start());
        Foundation::BuildSettings::shared().set("api_base_url", stub->apiBaseUrl());
        Foundation::BuildSettings::shared().set("static_host", stub->baseUrl());
        AVFoundation::AudioSink::setDefaultFactory(
            [] { return std::make_shared<AVFoundation::NullAudioSink>(); });
        AppDelegate::registerInterfaceFiles();
        PlayerMp3ViewController::registerInterfaceFile();
        auto& factory = ShellFactory::shared();
        factory.playerMp3ViewController = [](const std::shared_ptr<BaseViewController>& parent) {
            return UIKit::make<PlayerMp3ViewController>(parent);
        };
        factory.audioSmallView = [](const UIKit::CGRect& frame) {
            return UIKit::make<AudioSmallView>(frame);
        };
        factory.songLikeService = [] { return SongLikeService::shared(); };

        Foundation::RunLoop::main().async([] { Foundation::RunLoop::main().stop(); });
        UIKit::UIApplicationMain(0, nullptr, [] { return UIKit::make<AppDelegate>(); });
        app = AppDelegate::shared();
        ASSERT_TRUE(app && app->mainViewController);
        screen = app->mainViewController;
        ASSERT_TRUE(waitFor([&] { return screen->homeReply() != nullptr; }, "the home data"));
        player = std::dynamic_pointer_cast<PlayerMp3ViewController>(BaseViewController::sharedPlayerMp3());
        bar = std::dynamic_pointer_cast<AudioSmallView>(BaseViewController::sharedAudioSmallView());
        ASSERT_TRUE(player && bar);
        ASSERT_TRUE(waitFor([&] { return player->isViewLoaded(); }, "the player preloaded"));
        stub->clearRequests();
    }

    void TearDown() override {
        waitFor([] { return BaseViewController::isUpgradeChecked(); }, "the version check", 5);
        if (player)
            player->playerAudio->stop();
        stub->stop();
    }

    // The song of a listen reply: its id, title, singer and `songFile` as its 128 kbps file.
    std::string songJson(const std::string& id) const {
        return Json{{"music_id", id},
                    {"music_title", "Bài " + id},
                    {"music_artist", "Ca sĩ " + id},
                    {"album_url", ""},
                    {"file_urls",
                     {{{"url", stub->baseUrl() + songFile}, {"label", "128kbps"}},
                      {{"url", stub->baseUrl() + songFile + "?q=320"}, {"label", "320kbps"}}}}}
            .dump();
    }
    // Listen requests for `id` answer its own song, without suggestions.
    void answerListen(const std::string& id) {
        answerListen(id, R"({"code": 200, "message": "", "data": {"music": )" + songJson(id) + "}}");
    }
    // Listen requests for `id` answer `body`.
    void answerListen(const std::string& id, const std::string& body) {
        stub::Route route = stub::Route::withBody("*", "/api/listen_info_music", body);
        route.query = {{"music_id", id + "type=music"}};
        stub->addRoute(route);
    }
    // An entry of song `id` only, whose listen requests answer `body`.
    std::shared_ptr<SongEntity> songAnswered(const std::string& id, const std::string& body) {
        answerListen(id, body);
        auto song = std::make_shared<SongEntity>();
        song->musicId = id;
        return song;
    }
    std::shared_ptr<SongEntity> onlineSong(const std::string& id) {
        answerListen(id);
        auto song = std::make_shared<SongEntity>();
        song->musicId = id;
        song->musicTitle = "Bài " + id;
        return song;
    }
    SongList album(int count) {
        SongList list;
        for (int i = 1; i <= count; ++i)
            list.push_back(onlineSong("50" + std::to_string(i)));
        return list;
    }

    // An album of `count` songs played in order: shuffle and repeat off.
    SongList albumInOrder(int count) {
        GlobalEntity::setMusicRandom(false);
        GlobalEntity::setMusicRepeat(0);
        return album(count);
    }
    // Downloaded song 777, "Bài 777" at 320 kbps, whose file (the stub's sample) lies under Documents.
    static std::shared_ptr<SongEntity> downloadedSong() {
        auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
        std::filesystem::create_directories(documents / "mp3 tải về");
        std::filesystem::copy_file(stubCatalogue() / "media/sample.mp3", documents / "mp3 tải về/bài 1.mp3",
                                   std::filesystem::copy_options::overwrite_existing);
        auto local = std::make_shared<SongEntity>();
        local->musicId = "777";
        local->musicTitle = "Bài 777";
        local->localUrl = "mp3 tải về/bài 1.mp3";
        local->musicBitrate = "320";
        local->isOnline = false;
        return local;
    }

    // The song ids of the listen requests the stub saw, in order.
    std::vector<std::string> listenRequests() const {
        std::vector<std::string> ids;
        for (const auto& request : stub->requests()) {
            if (request.path == "/api/listen_info_music") {
                std::string id = request.queryValue("music_id").value_or("");
                ids.push_back(id.substr(0, id.find("type=")));
            }
        }
        return ids;
    }
    bool mediaFetched() const {
        auto all = stub->requests();
        return std::any_of(all.begin(), all.end(), [&](const auto& r) { return r.path == "/" + songFile; });
    }
    std::string songPlaying() const {
        auto data = player->songListenEntity ? player->songListenEntity->data : nullptr;
        return data && data->music ? data->music->musicId : "";
    }
    // Waits until the player plays song `id` (its reply handled and the engine playing).
    bool playing(const std::string& id) {
        return waitFor(
            [&] {
                if (songPlaying() != id || !player->playerAudio->state().is(AudioPlayerState::Kind::playing))
                    Foundation::RunLoop::main().advance(0.1);
                return songPlaying() == id &&
                       player->playerAudio->state().is(AudioPlayerState::Kind::playing);
            },
            "song " + id + " playing");
    }
    static void settle(double seconds = 1.0) { Foundation::RunLoop::main().advance(seconds); }
    // What the playing song has left to play, at least a tenth of a second (a tenth while none plays).
    double timeLeft() const {
        const auto& audio = *player->playerAudio;
        const auto duration = audio.itemDurationSeconds();
        const auto elapsed = audio.itemElapsedSeconds();
        if (!audio.state().is(AudioPlayerState::Kind::playing) || !duration || !elapsed)
            return 0.1;
        return std::max(0.1, *duration - *elapsed + 0.01);
    }
    // Waits until `condition` holds while songs play out: each look that finds it false moves the clock
    // to the end of the playing song at once, rather than at the pace of the waits.
    bool playUntil(const std::function<bool()>& condition, const std::string& what, double realTimeout = 10) {
        return waitFor(
            [&] {
                if (condition())
                    return true;
                settle(timeLeft());
                return condition();
            },
            what, realTimeout);
    }

    std::unique_ptr<stub::ServiceStub> stub;
    // The file of every song of the listen replies, below the stub's address.
    std::string songFile = "media/sample.mp3";
    std::shared_ptr<AppDelegate> app;
    std::shared_ptr<MainViewController> screen;
    std::shared_ptr<PlayerMp3ViewController> player;
    std::shared_ptr<AudioSmallView> bar;
};

}  // namespace lvt::testing
