#pragma once
// The launched app against the stub (PlayerTest) with video listen replies set per video id: each
// names its video, offers the stub's colour clip (3 s: red, green, blue) as its 360p, 720p and 1080p
// files and may suggest other videos. Screens are pushed on the root navigation controller.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "avfoundation/AVPlayerLayer.h"
#include "players/PlayerVideoViewController.h"
#include "service/JsonMapper.h"
#include "shell/SwipeNavigationController.h"
#include "uikit/UIImage.h"
#include "uikit/UITouchInjection.h"

namespace lvt::testing {

class VideoTest : public PlayerTest {
  protected:
    void TearDown() override {
        if (auto view = PlayerViewBase::currentVideoPlayerView())
            if (auto video = std::dynamic_pointer_cast<PlayerView>(view))
                video->stop();
        PlayerTest::TearDown();
    }

    // The record of video `id` as the service sends it.
    Json videoRecord(const std::string& id, bool withFiles = true) const {
        Json files = Json::array();
        if (withFiles) {
            for (const char* label : {"360p", "720p", "1080p"})
                files.push_back({{"url", stub->baseUrl() + "media-host/video/" + id + "/" + label + ".mp4"},
                                 {"label", label}});
        }
        return Json{{"music_id", id},
                    {"id", id},
                    {"music_title", "Clip " + id},
                    {"music_artist", "Ca sĩ " + id},
                    {"cat_id", "1"},
                    {"music_listen", "1500"},
                    {"music_downloads", "20"},
                    {"music_composer", "Nhạc sĩ " + id},
                    {"music_lyric", "[SUB]Lời " + id + "[/SUB]"},
                    {"full_url", stub->baseUrl() + "video/" + id + ".html"},
                    {"file_urls", files}};
    }
    // Video listen requests for `id` answer its own record with `suggestions`.
    void answerVideo(const std::string& id, const std::vector<std::string>& suggestions = {},
                     bool withFiles = true) {
        answerVideoRecord(id, videoRecord(id, withFiles), suggestions);
    }
    // The same with the record given.
    void answerVideoRecord(const std::string& id, const Json& record,
                           const std::vector<std::string>& suggestions = {}) {
        Json sug = Json::array();
        for (const auto& s : suggestions)
            sug.push_back(videoRecord(s));
        Json body{{"code", 200}, {"message", ""}, {"data", {{"music", record}, {"sug", sug}}}};
        stub::Route route = stub::Route::withBody("*", "/api/listen_info_music", body.dump());
        route.query = {{"music_id", id + "type=video"}};
        stub->addRoute(route);
    }
    std::shared_ptr<SongEntity> video(const std::string& id) const {
        return JsonMapper::mapObject<SongEntity>(videoRecord(id));
    }
    SongList videos(const std::vector<std::string>& ids) {
        SongList list;
        for (const auto& id : ids) {
            answerVideo(id);
            list.push_back(video(id));
        }
        return list;
    }

    // Pushes a video screen; it appears at once.
    std::shared_ptr<PlayerVideoViewController> open(const std::shared_ptr<SongEntity>& first,
                                                    ListentType type, const std::optional<SongList>& list) {
        auto screen = UIKit::make<PlayerVideoViewController>(first, type, list);
        app->rootViewController->pushViewController(screen, false);
        return screen;
    }

    // The (method, video id) of every video listen request the stub saw, in order.
    std::vector<std::string> videoRequests() const {
        std::vector<std::string> seen;
        for (const auto& request : stub->requests()) {
            std::string id = request.queryValue("music_id").value_or("");
            const auto at = id.find("type=video");
            if (request.path == "/api/listen_info_music" && at != std::string::npos)
                seen.push_back(request.method + " " + id.substr(0, at));
        }
        return seen;
    }

    static std::shared_ptr<AVFoundation::AVPlayerLayer> layerOf(const PlayerVideoViewController& screen) {
        return screen.playerControlView ? screen.playerControlView->playerVideo->playerLayer() : nullptr;
    }
    static std::string playingId(const PlayerVideoViewController& screen) {
        auto overlay = screen.playerControlView;
        return overlay && overlay->songEntityPlay ? overlay->songEntityPlay->musicId : "";
    }
    // Waits until video `id` is ready to play in the screen's overlay.
    static bool ready(const PlayerVideoViewController& screen, const std::string& id) {
        return waitFor([&] { return playingId(screen) == id && screen.playerControlView->isLoadded; },
                       "video " + id + " ready");
    }
    // Waits for the picture of `at` seconds on the screen's layer.
    static bool showsPictureAt(const PlayerVideoViewController& screen, double at) {
        return waitFor(
            [&] {
                auto layer = layerOf(screen);
                return layer && layer->isReadyForDisplay() &&
                       std::abs(CoreMedia::CMTimeGetSeconds(layer->currentFrameTime()) - at) < 1e-3;
            },
            "the picture at " + std::to_string(at) + " s");
    }
    // The colour in the middle of the picture on show, as "red", "green", "blue" or "other".
    static std::string colourShown(const PlayerVideoViewController& screen) {
        auto layer = layerOf(screen);
        auto frame = layer ? layer->currentFrame() : nullptr;
        if (!frame)
            return "none";
        const auto c = frame->pixel(frame->width() / 2, frame->height() / 2);
        auto on = [](double v) { return v > 0.8; };
        auto off = [](double v) { return v < 0.2; };
        if (on(c.red) && off(c.green) && off(c.blue))
            return "red";
        if (off(c.red) && on(c.green) && off(c.blue))
            return "green";
        if (off(c.red) && off(c.green) && on(c.blue))
            return "blue";
        return "other";
    }
    static std::string imageName(const std::weak_ptr<UIKit::UIButton>& button) {
        auto b = button.lock();
        auto image = b ? b->image(UIKit::UIControlStateNormal) : nullptr;
        return image ? image->name() : "";
    }
};

}  // namespace lvt::testing
