// The audio player screen in the launched app against the stub: playing a queue, stepping through it,
// the play modes at the end of a track, remote controls, the bitrate switch, likes and local files.

#include <gtest/gtest.h>

#include <cmath>

#include "PlayerFixture.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "mediaplayer/MPNowPlayingInfoCenter.h"
#include "service/GlobalEntity.h"
#include "service/model/UserEntity.h"
#include "support/FindView.h"
#include "support/ToastLayer.h"
#include "uikit/UIAccessibility.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImage.h"
#include "uikit/UITouchInjection.h"

namespace lvt::testing {
namespace {

using Kind = AudioPlayerState::Kind;

std::string imageName(const std::weak_ptr<UIKit::UIButton>& button) {
    auto b = button.lock();
    auto image = b ? b->image(UIKit::UIControlStateNormal) : nullptr;
    return image ? image->name() : "";
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

TEST_F(PlayerTest, AnAlbumPlaysWithItsTextsTimeAndActiveQuality) {
    auto songs = album(5);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, true, true);
    ASSERT_TRUE(playing("501"));
    settle(1.2);
    EXPECT_EQ(player->track_list.size(), 5u);
    EXPECT_EQ(player->indexPlaying, 0);
    EXPECT_EQ(player->lblSongName.lock()->text(), "Bài 501");
    EXPECT_EQ(player->lblSingerName.lock()->text(), "Ca sĩ 501");
    EXPECT_NE(player->lblCurrentTime.lock()->text(), "00:00") << "the time moves on the virtual clock";
    EXPECT_EQ(player->lblEntime.lock()->text(), "00:03");
    EXPECT_EQ(imageName(player->btnPlayPause), "img_pause_white_mp3_another");
    // A quality without a file of its label falls back to the first file: all four are listed.
    ASSERT_EQ(player->musicBitrateArrayEntity.size(), 4u);
    EXPECT_EQ(player->musicBitrateArrayEntity[0]->musicBitrateName, "128kbps");
    EXPECT_TRUE(*player->musicBitrateArrayEntity[0]->isActive);
    EXPECT_FALSE(*player->musicBitrateArrayEntity[1]->isActive);
    EXPECT_TRUE(player->btnPrev.lock()->isEnabled());
    EXPECT_EQ(listenRequests(), std::vector<std::string>{"501"});
    EXPECT_TRUE(mediaFetched());
    // The mini player mirrors it.
    EXPECT_EQ(bar->lblSongName.lock()->text(), "Bài 501");
    EXPECT_EQ(imageName(bar->btnPlayPause), "img_pause_mp3_bottom");
    EXPECT_TRUE(bar->btnNext.lock()->isEnabled());
}

// Each case starts song `start` of a five-song album with the modes set, then does `act`; the player
// asks next for the listen information of `expected` (none: nothing).
struct StepCase {
    const char* name;
    int start;
    bool shuffle;
    int repeat;
    enum Act { endOfTrack, next, miniPlayerNext, previous } act;
    std::optional<int> expected;
};

TEST_F(PlayerTest, TrackChangesAskForTheExpectedSong) {
    const std::vector<StepCase> cases = {
        {"end of track, repeat off", 1, false, 0, StepCase::endOfTrack, 2},
        {"end of the last track, repeat off", 4, false, 0, StepCase::endOfTrack, 0},
        {"end of track, repeat all", 4, false, 1, StepCase::endOfTrack, 0},
        {"end of track, repeat one", 2, false, 2, StepCase::endOfTrack, 2},
        {"next on the last", 4, false, 0, StepCase::next, 0},
        {"the mini player's next on the last", 4, false, 0, StepCase::miniPlayerNext, 0},
        {"previous on the first", 0, false, 0, StepCase::previous, 4},
    };
    auto songs = album(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto start = songs[static_cast<std::size_t>(c.start)];
        player->songListenEntity = nullptr;
        stub->clearRequests();
        screen->playSong(start, ListentType::clickItemHavePlaylist, songs, false, true);
        ASSERT_TRUE(pollFor([&] { return !listenRequests().empty(); }, "the start's listen request"));
        ASSERT_TRUE(playing(start->musicId));
        GlobalEntity::setMusicRandom(c.shuffle);
        GlobalEntity::setMusicRepeat(c.repeat);
        stub->clearRequests();
        switch (c.act) {
            case StepCase::endOfTrack:
                player->didChangeState(*player->playerAudio, Kind::playing, Kind::stopped);
                break;
            case StepCase::next:
                player->btnNextTouchUpInside(*player->btnNext.lock());
                break;
            case StepCase::miniPlayerNext:
                bar->btnNext.lock()->sendActions(UIKit::UIControlEventTouchUpInside);
                break;
            case StepCase::previous:
                player->btnPrevTouchUpInside(*player->btnPrev.lock());
                break;
        }
        std::string expected = songs[static_cast<std::size_t>(*c.expected)]->musicId;
        ASSERT_TRUE(pollFor([&] { return !listenRequests().empty(); }, "the listen request"));
        EXPECT_EQ(listenRequests().front(), expected);
        ASSERT_TRUE(playing(expected));
    }
}

// Where the listener presses next: the player's "Bài tiếp", the mini player's, the desktop's media
// controls (a remote control's next track).
enum class NextControl { player, miniPlayer, desktop };

// Each case plays the first song of a five-song album (501 to 505), holds the listen replies back and
// does its steps: 'e' the track ends, 'n' next is pressed (each in the same turn as the step before), 'E'
// the song plays out on the clock until the end's listen request has reached the service. Once the
// replies come, `expected` plays, and a press of next then moves on one.
struct NextPressCase {
    const char* name;
    NextControl control;
    const char* steps;
    int expected;
};

TEST_F(PlayerTest, ANextPressedWhileTheEndsSongStartsGoesToThatSong) {
    const std::vector<NextPressCase> cases = {
        {"the end and next in one turn", NextControl::player, "en", 502},
        {"next a moment after the song played out", NextControl::player, "En", 502},
        {"next and the end in one turn", NextControl::player, "ne", 502},
        {"the end, then next twice", NextControl::player, "enn", 503},
        {"next twice", NextControl::player, "nn", 503},
        {"the mini player, in the end's turn", NextControl::miniPlayer, "en", 502},
        {"the mini player, a moment after", NextControl::miniPlayer, "En", 502},
        {"the desktop, in the end's turn", NextControl::desktop, "en", 502},
        {"the desktop, a moment after", NextControl::desktop, "En", 502},
    };
    auto songs = albumInOrder(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearFaults();
        screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
        ASSERT_TRUE(playing("501"));
        const auto pressNext = [&] {
            switch (c.control) {
                case NextControl::player:
                    player->btnNext.lock()->sendActions(UIKit::UIControlEventTouchUpInside);
                    break;
                case NextControl::miniPlayer:
                    bar->btnNext.lock()->sendActions(UIKit::UIControlEventTouchUpInside);
                    break;
                case NextControl::desktop:
                    UIKit::UIApplication::shared().simulateRemoteControlEvent(
                        UIKit::UIEventSubtype::remoteControlNextTrack);
                    break;
            }
        };
        stub->setFault("", "/api/listen_info_music*", stub::Fault::delay(60));
        stub->clearRequests();
        for (const char* step = c.steps; *step; ++step) {
            if (*step == 'e') {
                player->didChangeState(*player->playerAudio, Kind::playing, Kind::stopped);
            } else if (*step == 'n') {
                pressNext();
            } else {
                settle(timeLeft());
                ASSERT_TRUE(pollFor([&] { return !listenRequests().empty(); }, "the end's listen request"));
                EXPECT_EQ(songPlaying(), "501") << "the reply has not come";
            }
        }
        stub->clearFaults();
        stub->releaseHeldReplies();
        // The clock stands while the replies come, so that no song plays out meanwhile.
        ASSERT_TRUE(waitFor([&] { return songPlaying() != "501"; }, "the next song"));
        EXPECT_EQ(songPlaying(), std::to_string(c.expected));
        const std::string started = songPlaying();
        ASSERT_TRUE(playing(started));
        pressNext();
        ASSERT_TRUE(waitFor([&] { return songPlaying() != started; }, "the press's song"));
        EXPECT_EQ(songPlaying(), std::to_string(std::stoi(started) + 1))
            << "a press once it plays moves on one";
    }
}

TEST_F(PlayerTest, ShuffleAtTheEndOfATrackPlaysAnotherQueuedSong) {
    auto songs = album(5);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
    ASSERT_TRUE(playing("501"));
    GlobalEntity::setMusicRandom(true);
    stub->clearRequests();
    player->didChangeState(*player->playerAudio, Kind::playing, Kind::stopped);
    ASSERT_TRUE(waitFor([&] { return !listenRequests().empty(); }, "a shuffled song asked for"));
    std::string next = listenRequests().front();
    EXPECT_NE(next, "501");
    EXPECT_EQ(next, songs[static_cast<std::size_t>(player->listRandomNow[1])]->musicId);
}

// Shuffle and repeat show their state as the window does (the accent colour) and as the screen's text
// does (selected): repeat goes through all, one song and off, and either turns the other off.
TEST_F(PlayerTest, TheShuffleAndRepeatButtonsAreSelectedWhileOn) {
    GlobalEntity::setMusicRandom(false);
    GlobalEntity::setMusicRepeat(0);
    auto songs = album(2);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
    ASSERT_TRUE(playing("501"));
    const auto named = [&](const std::string& label) {
        return testing::findView<UIKit::UIButton>(
            player->view(), [&](UIKit::UIButton& b) { return UIKit::accessibilityLabel(b) == label; });
    };
    auto random = named("Phát ngẫu nhiên");
    auto repeat = named("Lặp lại");
    ASSERT_TRUE(random && repeat);
    const struct {
        std::shared_ptr<UIKit::UIButton> tapped;
        bool shuffle, repeats;
    } steps[] = {{random, true, false},
                 {repeat, false, true},
                 {repeat, false, true},
                 {random, true, false},
                 {random, false, false}};
    for (const auto& step : steps) {
        step.tapped->sendActions(UIKit::UIControlEventTouchUpInside);
        EXPECT_EQ(random->isSelected(), step.shuffle);
        EXPECT_EQ(repeat->isSelected(), step.repeats);
        EXPECT_EQ(GlobalEntity::musicRandom(), step.shuffle);
    }
}

TEST_F(PlayerTest, AStopRightAfterBufferingMovesNowhere) {
    auto songs = album(2);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
    ASSERT_TRUE(playing("501"));
    stub->clearRequests();
    player->didChangeState(*player->playerAudio, Kind::buffering, Kind::stopped);
    settle(1);
    EXPECT_TRUE(listenRequests().empty());
    EXPECT_EQ(player->indexPlaying, 0);
}

TEST_F(PlayerTest, RemoteControlsPauseOnlyWhilePlayingAndResumeOnlyWhilePaused) {
    auto songs = album(3);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
    ASSERT_TRUE(playing("501"));
    auto& center = Foundation::NotificationCenter::defaultCenter();
    center.post("actionPlayMediaCenter", nullptr);
    EXPECT_TRUE(player->playerAudio->state().is(Kind::playing)) << "play keeps a playing player playing";
    center.post("actionPauseMediaCenter", nullptr);
    EXPECT_TRUE(player->playerAudio->state().is(Kind::paused));
    EXPECT_EQ(imageName(player->btnPlayPause), "img_play_mp3_another");
    EXPECT_EQ(imageName(bar->btnPlayPause), "img_play_mp3_bottom_black");
    center.post("actionPauseMediaCenter", nullptr);
    EXPECT_TRUE(player->playerAudio->state().is(Kind::paused)) << "pause leaves a paused player paused";
    center.post("actionPlayMediaCenter", nullptr);
    EXPECT_TRUE(player->playerAudio->state().is(Kind::playing));

    stub->clearRequests();
    center.post("actionNextMediaCenter", nullptr);
    ASSERT_TRUE(playing("502"));
    center.post("actionPrevMediaCenter", nullptr);
    ASSERT_TRUE(playing("501"));
    EXPECT_EQ(listenRequests(), (std::vector<std::string>{"502", "501"}));
}

TEST_F(PlayerTest, ABitrateSwitchKeepsThePositionAndTheLockScreenTexts) {
    auto songs = album(1);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
    ASSERT_TRUE(playing("501"));
    settle(1.6);
    auto before = player->playerItem;
    double position = player->playerAudio->player()->currentItem()->currentTime().seconds();
    ASSERT_GT(position, 1.0);
    player->selectBitrate(1);
    EXPECT_NE(player->playerItem, before);
    EXPECT_NEAR(player->playerAudio->player()->currentItem()->currentTime().seconds(), position, 0.01);
    EXPECT_EQ(player->playerItem->title(), std::optional<std::string>("Bài 501"));
    EXPECT_EQ(player->playerItem->artist(), std::optional<std::string>("Ca sĩ 501"));
    EXPECT_EQ(player->playerItem->artwork(), before->artwork());
    EXPECT_TRUE(*player->musicBitrateArrayEntity[1]->isActive);
    EXPECT_FALSE(*player->musicBitrateArrayEntity[0]->isActive);
    EXPECT_TRUE(player->tableViewMusicBitrate.lock()->isHidden());
    EXPECT_EQ(GlobalEntity::musicBitrateMp3(), 0) << "the preference stays";
}

TEST_F(PlayerTest, LikesNeedASignInAndFlipTheHeartAtOnce) {
    auto songs = album(1);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
    ASSERT_TRUE(playing("501"));
    stub->clearRequests();
    for (int i = 0; i < 3; ++i)
        player->btnLikeTouchUpInside(*player->btnLike.lock());
    settle(0.5);
    EXPECT_EQ(occurrences(player->view()->dump(), PlayerMp3ViewController::kNotSignedInMessage), 1u)
        << "one overlay for all three taps";
    settle(0.5);
    for (const auto& request : stub->requests())
        EXPECT_NE(request.path, "/api/music/favourite");

    auto user = std::make_shared<UserEntity>();
    user->setSid("session-1");
    GlobalEntity::setCurrentUser(user);
    player->btnLikeTouchUpInside(*player->btnLike.lock());
    EXPECT_TRUE(player->songListenEntity->data->music->isLike) << "flipped at once";
    ASSERT_TRUE(pollFor(
        [&] {
            auto all = stub->requests();
            return std::any_of(all.begin(), all.end(),
                               [](const auto& r) { return r.path == "/api/music/favourite"; });
        },
        "the like request"));
    auto all = stub->requests();
    auto like =
        std::find_if(all.begin(), all.end(), [](const auto& r) { return r.path == "/api/music/favourite"; });
    EXPECT_NE(like->target.find("501"), std::string::npos) << like->target;
    EXPECT_NE(like->target.find("music"), std::string::npos) << like->target;
}

// The service answers a like or unlike it did not take with an error status: the heart goes back to
// what the favourites hold and the player says it did not work.
TEST_F(PlayerTest, ALikeOrUnlikeTheServiceRefusesPutsTheHeartBackAndSaysSo) {
    // Made before anyone signs in, the favourites service loads nothing whose reply could land over the
    // favourites the test sets below.
    SongLikeService::shared();
    auto songs = album(1);
    auto user = std::make_shared<UserEntity>();
    user->setSid("session-1");
    GlobalEntity::setCurrentUser(user);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
    ASSERT_TRUE(playing("501"));
    stub->setFault("POST", "/api/music/favourite*", stub::Fault::withStatus(500));
    auto likesSent = [&] {
        auto all = stub->requests();
        return std::count_if(all.begin(), all.end(),
                             [](const auto& r) { return r.path == "/api/music/favourite"; });
    };
    for (const bool liked : {false, true}) {
        SCOPED_TRACE(liked ? "an unlike" : "a like");
        settle(3);
        auto current = player->songListenEntity->data->music;
        SongLikeService::shared()->setFavourites(liked ? SongList{current} : SongList{}, "music");
        player->refreshLikeButton();
        ASSERT_EQ(current->isLike, liked);
        EXPECT_EQ(player->btnLike.lock()->isSelected(), liked) << "the heart shows the like";
        const auto before = likesSent();
        player->btnLikeTouchUpInside(*player->btnLike.lock());
        EXPECT_EQ(current->isLike, !liked) << "flipped at once";
        EXPECT_EQ(player->btnLike.lock()->isSelected(), !liked);
        ASSERT_TRUE(pollFor([&] { return likesSent() > before; }, "the request"));
        // The refusal is the reply's own mark. The song may come round again meanwhile, under a fresh entry
        // whose heart is drawn from the favourites before the reply comes (the clock passed the song's end,
        // and its decoder tells the end from its thread a moment later): the heart is the shown song's.
        const auto told = [&] {
            return occurrences(player->view()->dump(), SongLikeServiceBase::kFailedText);
        };
        ASSERT_TRUE(waitFor([&] { return told() > 0; }, "the refusal told"));
        EXPECT_EQ(told(), 1u);
        EXPECT_EQ(player->songListenEntity->data->music->isLike, liked);
        EXPECT_EQ(SongLikeService::shared()->isLiked("501"), liked);
        EXPECT_EQ(player->btnLike.lock()->isSelected(), liked);
    }
}

TEST_F(PlayerTest, ADownloadedSongPlaysFromItsFileAndAnEscapingPathDoesNot) {
    auto local = downloadedSong();
    screen->playSong(local, ListentType::clickItemMp3, SongList{local}, false, true);
    ASSERT_TRUE(playing("777"));
    EXPECT_FALSE(player->btnDownload.lock()->isEnabled());
    ASSERT_EQ(player->musicBitrateArrayEntity.size(), 1u);
    EXPECT_EQ(player->musicBitrateArrayEntity[0]->musicBitrateName, "320kbps");
    player->selectBitrate(0);
    EXPECT_EQ(player->playerAudio->currentItem(), player->playerItem)
        << "a downloaded entry only closes the list";

    // A song taken back into the library from its file's tags has no id of the service: it plays from
    // its file all the same; without a file there, or with an asset URL of no device song, it has none.
    auto withoutId = std::make_shared<SongEntity>(*local);
    withoutId->musicId = "";
    EXPECT_EQ(PlayerMp3ViewController::localFileUrl(*withoutId),
              Foundation::FileManager::defaultManager().documentsURLString() + "mp3 tải về/bài 1.mp3");
    withoutId->localUrl = "mp3 tải về/gone.mp3";
    EXPECT_EQ(PlayerMp3ViewController::localFileUrl(*withoutId), "");
    withoutId->localUrl = "ipod-library://item/item.mp3?id=1";
    EXPECT_EQ(PlayerMp3ViewController::localFileUrl(*withoutId), "");

    auto escaping = std::make_shared<SongEntity>(*local);
    escaping->localUrl = "../x.mp3";
    screen->playSong(escaping, ListentType::clickItemMp3, std::nullopt, false, false);
    EXPECT_EQ(PlayerMp3ViewController::localFileUrl(*escaping), "");
    // Told on the screen the listener sees (the player is not up); the song from its file plays on.
    EXPECT_EQ(occurrences(toastLayerText(BaseViewController::currentBaseViewController()->view()),
                          PlayerMp3ViewController::kBadFileMessage),
              1u);
    EXPECT_EQ(player->songListenEntity->data->music->localUrl, local->localUrl);
}

}  // namespace
}  // namespace lvt::testing

namespace lvt::testing {
namespace {

struct CountingHost : OnPlaybackAutoSmallProtocol {
    std::vector<std::string> calls;
    void next() override { calls.push_back("next"); }
    void previous() override { calls.push_back("previous"); }
    void playPause() override { calls.push_back("playPause"); }
};

TEST_F(PlayerTest, TheMiniPlayerMirrorsTheQueueAndHandsItsTapsToItsHost) {
    player->songListenEntity = std::make_shared<SongListenEntity>();
    player->songListenEntity->data->music->musicTitle = "Bài một";
    for (std::size_t count : {1u, 5u}) {
        player->track_list.assign(count, std::make_shared<SongEntity>());
        for (bool local : {false, true}) {
            SCOPED_TRACE(std::to_string(count) + (local ? " updateState" : " update"));
            local ? bar->updateState() : bar->update();
            EXPECT_EQ(bar->btnPrev.lock()->isEnabled(), count > 1);
            EXPECT_EQ(bar->btnNext.lock()->isEnabled(), count > 1);
            EXPECT_EQ(bar->lblSongName.lock()->text(), "Bài một");
        }
    }
    const std::vector<std::tuple<bool, std::string, UIKit::UIEdgeInsets>> images = {
        {true, "img_play_mp3_bottom_black", {10, 12, 10, 12}}, {false, "img_pause_mp3_bottom", {8, 8, 8, 8}}};
    for (const auto& [showPlay, name, insets] : images) {
        bar->updatePlayPause(showPlay);
        EXPECT_EQ(imageName(bar->btnPlayPause), name);
        EXPECT_EQ(bar->btnPlayPause.lock()->contentEdgeInsets, insets);
    }

    auto host = std::make_shared<CountingHost>();
    bar->onPlaybackAutoSmallProtocol = host;
    bar->btnPrev.lock()->sendActions(UIKit::UIControlEventTouchUpInside);
    bar->btnPlayPause.lock()->sendActions(UIKit::UIControlEventTouchUpInside);
    bar->btnNext.lock()->sendActions(UIKit::UIControlEventTouchUpInside);
    EXPECT_EQ(host->calls, (std::vector<std::string>{"previous", "playPause", "next"}));
}

// With one song in the queue the mini player's previous and next are disabled: drawn dimmed, and a
// touch on them does nothing, neither a step in the queue nor the full player the bar opens.
TEST_F(PlayerTest, TheMiniPlayersDisabledButtonsLookDimmedAndDoNothing) {
    auto songs = album(1);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, true, true);
    ASSERT_TRUE(playing("501"));
    // Paused, so that the song (3 s long) does not end and start again while the buttons are looked at.
    Foundation::NotificationCenter::defaultCenter().post("actionPauseMediaCenter", nullptr);
    ASSERT_TRUE(player->playerAudio->state().is(Kind::paused));
    settle(1);
    player->dismiss(false);
    settle(1);
    ASSERT_FALSE(player->isShowPlayerMp3);
    auto window = app->window;
    // How strongly the button is drawn: its pixels' distance from what the window shows without it.
    const auto strength = [&](const std::shared_ptr<UIKit::UIButton>& button) {
        window->layoutIfNeeded();
        const auto drawn = window->snapshot(2);
        button->setHidden(true);
        const auto without = window->snapshot(2);
        button->setHidden(false);
        const auto at = button->convertRectTo(button->bounds(), nullptr);
        double sum = 0;
        for (int y = static_cast<int>(2 * at.minY()); y < static_cast<int>(2 * at.maxY()); ++y)
            for (int x = static_cast<int>(2 * at.minX()); x < static_cast<int>(2 * at.maxX()); ++x) {
                const auto p = drawn->pixel(x, y), q = without->pixel(x, y);
                sum += std::abs(p.red - q.red) + std::abs(p.green - q.green) + std::abs(p.blue - q.blue);
            }
        return sum;
    };
    for (const auto& weak : {bar->btnPrev, bar->btnNext}) {
        auto button = weak.lock();
        ASSERT_TRUE(button && button->window());
        SCOPED_TRACE(button->currentImage() ? button->currentImage()->name() : "");
        EXPECT_FALSE(button->isEnabled());
        const double dimmed = strength(button);
        button->setEnabled(true);
        const double whole = strength(button);
        button->setEnabled(false);
        EXPECT_GT(whole, 0);
        EXPECT_LT(dimmed, 0.6 * whole) << "drawn dimmed";
        stub->clearRequests();
        EXPECT_TRUE(UIKit::TouchInjector::tap(button));
        settle(1);
        EXPECT_FALSE(player->isShowPlayerMp3) << "the full player stays closed";
        EXPECT_TRUE(listenRequests().empty()) << ::testing::PrintToString(listenRequests());
        EXPECT_EQ(songPlaying(), "501");
    }
}

TEST_F(PlayerTest, TheMiniPlayerCoverIsAsHighAsTheBar) {
    for (bool notch : {false, true}) {
        app->isHaveBunnyEar = notch;
        auto made = UIKit::make<AudioSmallView>(UIKit::CGRect{0, 0, 375, notch ? 70.0 : 50.0});
        made->layoutIfNeeded();
        auto cover = made->imgSong.lock();
        UIKit::CGFloat side = notch ? 70 : 50;
        EXPECT_EQ(made->imgHeightConstraints.lock()->constant(), side);
        EXPECT_EQ(cover->frame().size.width, side);
        EXPECT_EQ(cover->frame().size.height, side);
    }
}

}  // namespace
}  // namespace lvt::testing
