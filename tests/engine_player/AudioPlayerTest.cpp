// The audio player over scripted media on the virtual clock: its states, callbacks and recovery paths.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "avfoundation/AVAudioSession.h"
#include "avfoundation/ScriptedMedia.h"
#include "engine/AudioPlayer.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"
#include "systemconfiguration/InjectedReachabilityProvider.h"

namespace lvt {
namespace {

using namespace AVFoundation;
using Foundation::RunLoop;
using SystemConfiguration::InjectedReachabilityProvider;
using State = AudioPlayerState::Kind;

constexpr auto kReachable = SystemConfiguration::kSCNetworkReachabilityFlagsReachable;

// Writes down every callback, and may react to state changes.
class Recorder : public AudioPlayerDelegate {
  public:
    // The change is logged before the reaction runs, so a state change made inside the reaction
    // appears after the one that caused it.
    void didChangeState(AudioPlayer& player, const AudioPlayerState& from,
                        const AudioPlayerState& to) override {
        states.push_back(to.kind());
        lines.push_back(std::string("state ") + describe(from.kind()) + " -> " + describe(to.kind()));
        if (onState)
            onState(player, to);
    }
    bool shouldStartPlaying(AudioPlayer&, const std::shared_ptr<AudioItem>& item) override {
        return !refuse || item != refuse;
    }
    void willStartPlaying(AudioPlayer&, const std::shared_ptr<AudioItem>& item) override {
        started.push_back(item);
    }
    // Both lists grow together, so the same index in each belongs to the same report.
    void didUpdateProgression(AudioPlayer&, double time, float percentage) override {
        progress.push_back(time);
        percentages.push_back(percentage);
    }
    void didFindDuration(AudioPlayer&, double duration, const std::shared_ptr<AudioItem>&) override {
        durations.push_back(duration);
    }
    void didUpdateMetadata(AudioPlayer&, const std::shared_ptr<AudioItem>&, const AVMetadataItems&) override {
        ++metadataUpdates;
    }
    void didLoadRange(AudioPlayer&, const TimeRange& range, const std::shared_ptr<AudioItem>&) override {
        ranges.push_back(range);
    }

    std::vector<State> states;
    std::vector<std::string> lines;
    std::vector<std::shared_ptr<AudioItem>> started;
    std::vector<double> progress;
    std::vector<float> percentages;
    std::vector<double> durations;
    std::vector<TimeRange> ranges;
    int metadataUpdates = 0;
    std::shared_ptr<AudioItem> refuse;
    std::function<void(AudioPlayer&, const AudioPlayerState&)> onState;
};

class AudioPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The injected network has to be the current provider before the player is made, so that
        // whatever the player builds for reachability sees it from the start.
        SystemConfiguration::ReachabilityProvider::setCurrent(network);
        player = AudioPlayer::make();
        player->setDelegate(delegate);
        // The count of announcements is what setNetwork() waits on. The observer is kept in a
        // member, so it lasts for the whole test.
        changes = Foundation::NotificationCenter::defaultCenter().addObserver(
            Reachability::changedNotification, nullptr,
            [this](const Foundation::Notification&) { ++announced; });
    }
    void TearDown() override {
        // The player goes first and the run loop is drained after it, so work still queued at that
        // point runs here and does not spill into the next test.
        player.reset();
        RunLoop::main().runUntilIdle();
    }

    // An item whose one (medium) URL loads the scripted media.
    static std::shared_ptr<AudioItem> scripted(const std::string& name, const ScriptedMedia& media) {
        // The name is the whole identity of the URL: registering it again puts other media behind
        // it, also for items made earlier. The connection loss test uses this to swap the media
        // while its item is current.
        const std::string url = "scripted://" + name;
        ScriptedMedia::registerURL(url, media);
        return AudioItem::make(std::nullopt, Foundation::URL::fromString(url), std::nullopt);
    }
    // Nothing is loaded before loadedAt, and then the full duration is. With the default, playback
    // begins half a second after the item starts, so the position trails the time since the start
    // by about 0.5 s.
    static ScriptedMedia song(double duration, double loadedAt = 0.5) {
        ScriptedMedia media;
        media.duration = duration;
        media.metadata = {AVMetadataItem::make(AVMetadataCommonKeyTitle, "title", std::string("Bài ca"))};
        media.loadedTo(loadedAt, duration);
        return media;
    }

    // Changes the network and waits until the engine's reachability has announced it (when it listens).
    void setNetwork(SystemConfiguration::SCNetworkReachabilityFlags flags) {
        // The count must be read before the flags change, or an announcement that arrives quickly
        // would already be included and the wait would never see a newer one.
        const int before = announced;
        network->setFlags(flags);
        // Without a listening producer no announcement is expected, so waiting would only run into
        // a timeout.
        if (player->networkEventProducer()->isListening())
            lvt::testing::waitFor([&] { return announced > before; }, "the reachability change");
        // The announcement may have queued work for the engine. Draining the loop lets it run
        // without moving the virtual clock.
        RunLoop::main().runUntilIdle();
    }

    // One second covers the half second of loading, so the position is then about 0.5. The ASSERT
    // leaves only this helper when it fails; the calling test carries on.
    void playUntilPlaying(const std::shared_ptr<AudioItem>& item) {
        player->playItem(item);
        RunLoop::main().advance(1);
        ASSERT_EQ(player->state().kind(), State::playing);
    }

    std::shared_ptr<InjectedReachabilityProvider> network =
        std::make_shared<InjectedReachabilityProvider>(kReachable);
    std::shared_ptr<Recorder> delegate = std::make_shared<Recorder>();
    std::shared_ptr<AudioPlayer> player;
    Foundation::NotificationCenter::Observer changes;
    int announced = 0;
};

TEST_F(AudioPlayerTest, AFreshEngineIsStoppedAtMediumQualityWithNothingRunning) {
    EXPECT_EQ(player->state().kind(), State::stopped);
    EXPECT_EQ(player->currentQuality(), AudioQuality::medium);
    EXPECT_EQ(player->rate(), 1);
    EXPECT_EQ(player->volume(), 1);
    EXPECT_FALSE(player->player());
    // No item has been assigned yet, so none of the six producers may be running.
    for (auto* producer : std::initializer_list<EventProducer*>{
             player->playerEventProducer().get(), player->networkEventProducer().get(),
             player->qualityAdjustmentEventProducer().get(), player->retryEventProducer().get(),
             player->seekEventProducer().get(), player->audioItemEventProducer().get()}) {
        EXPECT_FALSE(producer->isListening());
    }
}

TEST_F(AudioPlayerTest, BuffersPlaysReportsProgressTwiceASecondAndStopsAtTheEnd) {
    // The data arrives at 0.5, so the song plays from 0.5 to 3.5 and the 5 s below reach past its
    // end.
    auto item = scripted("song", song(3));
    player->playItem(item);
    // The state changes within playItem() itself, before the clock moves.
    EXPECT_EQ(player->state().kind(), State::buffering);
    ASSERT_EQ(delegate->started.size(), 1u);
    EXPECT_TRUE(player->playerEventProducer()->isListening());
    EXPECT_TRUE(player->networkEventProducer()->isListening());

    RunLoop::main().advance(5);
    EXPECT_EQ(delegate->states, (std::vector<State>{State::buffering, State::playing, State::stopped}));
    EXPECT_EQ(delegate->durations, (std::vector<double>{3}));
    EXPECT_EQ(item->title(), "Bài ca") << "the stream's metadata fills what the item lacks";
    // Five reports, at 0.5 to 2.5 s, are certain. Whether one more comes right at the end at 3 s
    // is left open.
    ASSERT_GE(delegate->progress.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(delegate->progress[i], 0.5 * static_cast<double>(i + 1));
    // The second report is at 1 s of 3 s, which is 33.3 percent.
    EXPECT_NEAR(delegate->percentages[1], 100.0f / 3, 0.01);
    // Reaching the end with nothing left in the queue has to undo what playing set up: platform
    // player, item, queue, audio session and background tasks.
    EXPECT_FALSE(player->player());
    EXPECT_FALSE(player->currentItem());
    EXPECT_FALSE(player->queue());
    EXPECT_FALSE(AVAudioSession::sharedInstance().isActive());
    EXPECT_EQ(player->backgroundHandler()->counter(), 0);
}

TEST_F(AudioPlayerTest, TheQueueMovesOnAtTheEndOfAnItem) {
    auto first = scripted("first", song(1));
    auto second = scripted("second", song(1));
    player->playItems({first, second}, 0);
    // The first song plays from 0.5 to 1.5, so at 2 the second one is current and still has to
    // load or play. Another 2 s take it past its end as well.
    RunLoop::main().advance(2);
    EXPECT_EQ(player->currentItem(), second);
    EXPECT_EQ(delegate->started, (std::vector<std::shared_ptr<AudioItem>>{first, second}));
    EXPECT_EQ(player->currentIndexInQueue(), 1u);
    RunLoop::main().advance(2);
    EXPECT_EQ(player->state().kind(), State::stopped);
}

TEST_F(AudioPlayerTest, AStreamStartedOfflineWaitsUntilACallerAssignsItAgain) {
    // The network is already down when the item is assigned, so this is a start without a
    // connection and not a loss during playback.
    network->setFlags(0);
    auto item = scripted("offline", song(3));
    player->playItem(item);
    EXPECT_EQ(player->state().kind(), State::waitingForConnection);
    // The state the item would have had is saved, although no platform player is built for it.
    ASSERT_TRUE(player->stateWhenConnectionLost());
    EXPECT_EQ(player->stateWhenConnectionLost()->kind(), State::buffering);
    EXPECT_FALSE(player->player());

    setNetwork(kReachable);
    RunLoop::main().advance(3);
    EXPECT_EQ(player->state().kind(), State::waitingForConnection) << "nothing listens without a player";

    // Assigning the item again checks the network anew. It is reachable now, so this time the item
    // gets a platform player and starts.
    player->playItem(item);
    RunLoop::main().advance(1);
    EXPECT_EQ(player->state().kind(), State::playing);
}

TEST_F(AudioPlayerTest, AFileOrLoopbackURLPlaysWhileOffline) {
    network->setFlags(0);
    ScriptedMedia::registerURL("scripted://127.0.0.1/local", song(3));
    player->playItem(AudioItem::make(std::nullopt, Foundation::URL::fromString("scripted://127.0.0.1/local"),
                                     std::nullopt));
    RunLoop::main().advance(1);
    EXPECT_EQ(player->state().kind(), State::playing);
}

TEST_F(AudioPlayerTest, AConnectionLostWithAnEmptyBufferIsRetriedOnlyWithinTheLossLimit) {
    // The loss lasts 3 s longer than these values, since the buffer is played out first: 13 s and
    // 123 s. The two rounds lie on either side of maximumConnectionLossTime.
    for (double lostFor : {10.0, 120.0}) {
        SCOPED_TRACE(lostFor);
        RunLoop::main().useVirtualClock(0);
        network->setFlags(kReachable);
        // Data until 3 s, then the connection holds nothing more.
        ScriptedMedia dry;
        // The item claims 30 s but gets 3 s of data. Played from 0.5, the buffer runs dry at 3.5
        // on the clock.
        dry.duration = 30;
        dry.loadedTo(0.5, 3);
        auto item = scripted("dry", dry);
        playUntilPlaying(item);
        // The count is compared with this starting value, so the check below covers just the stall
        // that the empty buffer causes.
        const int interruptions = player->qualityAdjustmentEventProducer()->interruptionCount();

        setNetwork(0);
        EXPECT_EQ(player->state().kind(), State::playing) << "data is still buffered";
        // While data is left the state stays as it is, but the state to return to is already
        // saved.
        EXPECT_EQ(player->stateWhenConnectionLost()->kind(), State::playing);
        // This takes the clock from about 1 past 3.5. It is the empty buffer, and not the change
        // of the network, that turns playing into waitingForConnection.
        RunLoop::main().advance(3);
        EXPECT_EQ(player->state().kind(), State::waitingForConnection);
        EXPECT_EQ(player->qualityAdjustmentEventProducer()->interruptionCount(), interruptions + 1);
        const double position = *player->itemElapsedSeconds();
        EXPECT_NEAR(position, 3, 0.01);

        // The URL now leads to fully loaded media, so an item rebuilt after the loss has something
        // to play.
        ScriptedMedia::registerURL("scripted://dry", song(30));
        // The test tells a rebuild from a continued player by comparing this pointer.
        const auto oldPlatformPlayer = player->player();
        RunLoop::main().advance(lostFor);
        setNetwork(kReachable);
        EXPECT_FALSE(player->stateWhenConnectionLost()) << "the saved state is dropped either way";
        if (lostFor < player->maximumConnectionLossTime) {
            EXPECT_NE(player->player(), oldPlatformPlayer) << "the item is rebuilt";
            // The rebuilt item loads for half a second and plays for the other half, so the
            // position should be near 3.5. The wide tolerance allows for where the seek lands.
            RunLoop::main().advance(1);
            EXPECT_EQ(player->state().kind(), State::playing);
            EXPECT_NEAR(*player->itemElapsedSeconds(), position + 0.5, 0.6) << "from the same position";
        } else {
            // Past the limit the return of the network changes nothing but the saved state: the
            // old player stays and the engine keeps waiting.
            EXPECT_EQ(player->player(), oldPlatformPlayer);
            EXPECT_EQ(player->state().kind(), State::waitingForConnection);
        }
        player->stop();
    }
}

TEST_F(AudioPlayerTest, AChangeOfNetworkKindOrALocalItemLeavesPlaybackAlone) {
    playUntilPlaying(scripted("kind", song(30)));
    // The connection stays reachable and only its kind changes. The producer records the new kind,
    // but the engine must not treat this as a loss.
    setNetwork(kReachable | SystemConfiguration::kSCNetworkReachabilityFlagsIsWWAN);
    EXPECT_EQ(player->networkEventProducer()->lastStatus(), Reachability::NetworkStatus::reachableViaWWAN);
    EXPECT_EQ(player->state().kind(), State::playing);
    EXPECT_FALSE(player->stateWhenConnectionLost());

    ScriptedMedia::registerURL("scripted://localhost/song", song(30));
    playUntilPlaying(AudioItem::make(std::nullopt, Foundation::URL::fromString("scripted://localhost/song"),
                                     std::nullopt));
    // The producer notes the loss whatever is playing, so its date is set. Ignoring it for a local
    // item is the player's decision, and that shows in the missing saved state.
    setNetwork(0);
    EXPECT_FALSE(player->stateWhenConnectionLost()) << "local playback is not affected";
    ASSERT_TRUE(player->networkEventProducer()->connectionLossDate());
}

TEST_F(AudioPlayerTest, AConnectionLostWhilePausedWithDataKeepsTheStateWithoutABackgroundTask) {
    playUntilPlaying(scripted("paused", song(30)));
    player->pause();
    // The counter is read after pause(), so the comparison below covers the loss of the connection
    // alone.
    const int tasks = player->backgroundHandler()->counter();
    setNetwork(0);
    EXPECT_EQ(player->state().kind(), State::paused);
    EXPECT_EQ(player->stateWhenConnectionLost()->kind(), State::paused);
    EXPECT_EQ(player->backgroundHandler()->counter(), tasks);
}

TEST_F(AudioPlayerTest, InterruptionsPauseAndResumeOnlyWithTheHint) {
    struct Case {
        std::optional<std::uint64_t> options;
        State after;
    };
    // The option value 1 carries the hint to resume, 0 does not. Both end the interruption, so
    // pausedForInterruption() is cleared in either case.
    for (const auto& c : {Case{1, State::playing}, Case{0, State::paused}}) {
        playUntilPlaying(scripted("interrupted", song(30)));
        AVAudioSession::sharedInstance().simulateInterruptionBegan();
        EXPECT_EQ(player->state().kind(), State::paused);
        EXPECT_TRUE(player->pausedForInterruption());
        // The platform player has to stand still too, not just the engine's state.
        EXPECT_EQ(player->player()->rate(), 0);

        AVAudioSession::sharedInstance().simulateInterruptionEnded(c.options);
        EXPECT_EQ(player->state().kind(), c.after);
        EXPECT_FALSE(player->pausedForInterruption());
        player->stop();
    }
    // An interruption that ends without the engine having paused for it does nothing.
    playUntilPlaying(scripted("interrupted", song(30)));
    // This pause comes from the caller and is not marked as one for an interruption, so even an
    // end that carries the hint must not start playback.
    player->pause();
    AVAudioSession::sharedInstance().simulateInterruptionEnded(1);
    EXPECT_EQ(player->state().kind(), State::paused);
}

TEST_F(AudioPlayerTest, ARouteChangeToAnUnavailableDevicePausesOnlyWhenTheClockStands) {
    playUntilPlaying(scripted("route", song(30)));
    AVAudioSession::sharedInstance().simulateRouteChange(AVAudioSessionRouteChangeReasonNewDeviceAvailable);
    EXPECT_EQ(player->state().kind(), State::playing);
    // The counter is read before the second route change. That it stays the same shows that the
    // engine took over the paused state without going through pause().
    const int tasks = player->backgroundHandler()->counter();
    AVAudioSession::sharedInstance().simulateRouteChange(AVAudioSessionRouteChangeReasonOldDeviceUnavailable,
                                                         true);
    EXPECT_EQ(player->state().kind(), State::paused);
    EXPECT_EQ(player->backgroundHandler()->counter(), tasks) << "no pause call";
}

TEST_F(AudioPlayerTest, AMediaServicesResetRebuildsThePlayerAndSeeksBack) {
    playUntilPlaying(scripted("reset", song(30)));
    RunLoop::main().advance(4);
    // The item has been running for 5 s with half a second of loading, so this is about 4.5.
    const double position = *player->itemElapsedSeconds();
    const auto old = player->player();
    // The old platform player is of no use after a reset, so a new one is built at once. The
    // engine is back in buffering and the session is active again before the clock moves.
    AVAudioSession::sharedInstance().simulateMediaServicesReset();
    EXPECT_NE(player->player(), old);
    EXPECT_EQ(player->state().kind(), State::buffering);
    EXPECT_TRUE(AVAudioSession::sharedInstance().isActive());
    RunLoop::main().advance(1);
    EXPECT_EQ(player->state().kind(), State::playing);
    // The rebuilt item loads for half a second before it plays on from the old position.
    EXPECT_NEAR(*player->itemElapsedSeconds(), position + 0.5, 0.6);
    // The delegate hears willStartPlaying for a newly started item. A rebuild of the current one
    // must not announce it again.
    EXPECT_EQ(delegate->started.size(), 1u) << "the same item";
}

TEST_F(AudioPlayerTest, AnItemThatNeverGetsReadyFailsAfterTheRetries) {
    ScriptedMedia never;
    // The media opens far later than the test runs, so the retries are used up first.
    never.openAt = 1e6;
    player->playItem(scripted("never", never));
    player->resume();
    EXPECT_EQ(player->state().kind(), State::buffering);
    // With the default of ten ticks 10 s apart, the retry producer gives up at 100. At 99 the item
    // is still buffering, and at 100.5 it has failed.
    RunLoop::main().advance(99);
    EXPECT_EQ(player->state().kind(), State::buffering);
    RunLoop::main().advance(1.5);
    ASSERT_EQ(player->state().kind(), State::failed);
    EXPECT_EQ(player->state().error()->kind, AudioPlayerError::Kind::maximumRetryCountHit);
    // The retry producer stays listening after it gives up, so the player has to stop it when the
    // item fails.
    EXPECT_FALSE(player->retryEventProducer()->isListening());
}

TEST_F(AudioPlayerTest, APlatformErrorFailsTheItemAndKeepsIt) {
    ScriptedMedia broken = song(30);
    // The media breaks at 2 s, in the middle of playback. The error's code, 7, must reach the
    // state unchanged.
    broken.fail(2, Foundation::NSError{"test", 7, "cut"});
    auto item = scripted("broken", broken);
    player->playItem(item);
    RunLoop::main().advance(3);
    ASSERT_EQ(player->state().kind(), State::failed);
    EXPECT_EQ(player->state().error()->error->code, 7);
    // A failure does not clear the item, unlike the end of the queue, so a caller can still see
    // what failed.
    EXPECT_EQ(player->currentItem(), item);
}

TEST_F(AudioPlayerTest, SeeksAreClampedOnlyWhenAskedAndNonFiniteTimesSeekNothing) {
    playUntilPlaying(scripted("seek", song(100)));
    struct Case {
        double to;
        bool adapt;
        double expected;
    };
    // Adapting keeps a margin of 1 s at both ends of the 100 s that can be reached: 150 becomes
    // 99, -5 becomes 1, and 40 stays. Without it 150 is passed on as it is and playback ends up at
    // the end of the media, 100.
    for (const auto& c : {Case{150, true, 99}, Case{-5, true, 1}, Case{40, true, 40}, Case{150, false, 100},
                          Case{20, false, 20}}) {
        SCOPED_TRACE(c.to);
        player->seek(c.to, c.adapt);
        // Only queued work runs and the clock stands still, so the position is the target itself.
        RunLoop::main().runUntilIdle();
        EXPECT_NEAR(*player->itemElapsedSeconds(), c.expected, 0.01);
    }
    int calls = 0;
    bool answer = true;
    player->seek(std::nan(""), true, AudioPlayer::defaultTolerance(), AudioPlayer::defaultTolerance(),
                 [&](bool finished) { ++calls, answer = finished; });
    // A time that is not finite is answered with false straight away, before the run loop turns.
    // The || keeps a true from the first call, so the final false means that both seeks reported
    // false.
    player->seek(INFINITY, false, AudioPlayer::defaultTolerance(), AudioPlayer::defaultTolerance(),
                 [&](bool finished) { ++calls, answer = answer || finished; });
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(answer);
    // The last valid seek went to 20, and neither call moved the position.
    EXPECT_NEAR(*player->itemElapsedSeconds(), 20, 0.01);
}

TEST_F(AudioPlayerTest, SeekCompletionsAreCalledExactlyOnce) {
    int calls = 0;
    // An unfinished seek adds 1 and a finished one 100, so the sum shows both how often the
    // completion was called and with what. Here there is nothing to seek in, so the answer is an
    // immediate false.
    player->seekToSeekableStart(0, [&](bool finished) { calls += finished ? 100 : 1; });
    EXPECT_EQ(calls, 1) << "no platform item";

    playUntilPlaying(scripted("completion", song(100)));
    calls = 0;
    player->seek(50, false, CoreMedia::kCMTimeZero, CoreMedia::kCMTimeZero,
                 [&](bool f) { calls += f ? 100 : 1; });
    // The first seek is still under way when this one starts. It must be answered with false and
    // this one with true: 1 + 100 = 101.
    player->seekToSeekableEnd(10, [&](bool f) { calls += f ? 100 : 1; });
    RunLoop::main().advance(0.1);
    EXPECT_EQ(calls, 101) << "the older seek is overtaken";
    // Ten seconds before the end of 100 is 90, plus the 0.1 s played since.
    EXPECT_NEAR(*player->itemElapsedSeconds(), 90, 0.2);

    calls = 0;
    player->seek(10, false, CoreMedia::kCMTimeZero, CoreMedia::kCMTimeZero,
                 [&](bool f) { calls += f ? 100 : 1; });
    // Stopping releases the platform player while the seek is open. Either answer will do, but
    // silence would leave 0 and a double call would give 2, 101 or 200.
    player->stop();
    RunLoop::main().advance(1);
    EXPECT_TRUE(calls == 1 || calls == 100) << "a seek whose player goes still answers, once: " << calls;
}

TEST_F(AudioPlayerTest, RemoteControlEventsMapToTheirOperations) {
    using UIKit::UIEventSubtype;
    struct Case {
        UIEventSubtype subtype;
        State before;
        State after;
        float rate;
    };
    // Each round starts at rate 1. Beginning to seek forward doubles the rate, backward doubles
    // and negates it, and ending forward halves it even without a beginning, hence 0.5. The toggle
    // appears once for each direction.
    const Case cases[] = {
        {UIEventSubtype::remoteControlPause, State::playing, State::paused, 1},
        {UIEventSubtype::remoteControlPlay, State::paused, State::playing, 1},
        {UIEventSubtype::remoteControlTogglePlayPause, State::playing, State::paused, 1},
        {UIEventSubtype::remoteControlTogglePlayPause, State::paused, State::playing, 1},
        {UIEventSubtype::remoteControlStop, State::playing, State::stopped, 1},
        {UIEventSubtype::remoteControlBeginSeekingForward, State::playing, State::playing, 2},
        {UIEventSubtype::remoteControlBeginSeekingBackward, State::playing, State::playing, -2},
        {UIEventSubtype::remoteControlEndSeekingForward, State::playing, State::playing, 0.5},
        {UIEventSubtype::none, State::playing, State::playing, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.subtype));
        // The seeking rows leave a rate of 2, -2 or 0.5 behind, which stop() does not reset.
        player->setRate(1);
        playUntilPlaying(scripted("remote", song(30)));
        if (c.before == State::paused)
            player->pause();
        player->remoteControlReceived(UIKit::UIEvent(UIKit::UIEventType::remoteControl, c.subtype));
        EXPECT_EQ(player->state().kind(), c.after);
        EXPECT_FLOAT_EQ(player->rate(), c.rate);
        player->stop();
    }
    // A touch event is no command; a toggle while buffering does nothing.
    player->playItem(scripted("remote", song(30)));
    // The subtype says stop, but the type is not remoteControl, so the event must be ignored.
    player->remoteControlReceived(
        UIKit::UIEvent(UIKit::UIEventType::touches, UIEventSubtype::remoteControlStop));
    player->remoteControlReceived(
        UIKit::UIEvent(UIKit::UIEventType::remoteControl, UIEventSubtype::remoteControlTogglePlayPause));
    EXPECT_EQ(player->state().kind(), State::buffering);
}

TEST_F(AudioPlayerTest, NextAndPreviousWalkTheQueueAndPreviousAtTheStartRewinds) {
    auto a = scripted("a", song(30));
    auto b = scripted("b", song(30));
    auto c = scripted("c", song(30));
    // The index picks the item to start with. The earlier entry is skipped for playback but stays
    // in the queue, so queueItems() still lists all three.
    player->playItems({a, b, c}, 1);
    EXPECT_EQ(player->currentItem(), b);
    EXPECT_EQ(player->queueItems(), (AudioItemQueue::Items{a, b, c}));
    player->next();
    EXPECT_EQ(player->currentItem(), c);
    EXPECT_FALSE(player->hasNext());
    // At the last item next() has nowhere to go and must leave the current one in place.
    player->next();
    EXPECT_EQ(player->currentItem(), c);

    player->playItems({a}, 0);
    // This brings the position to about 4.5, so the rewind below can be told from a song that has
    // hardly started.
    RunLoop::main().advance(5);
    // With nothing before it, previous() seeks the same item to its start. The seek is finished by
    // draining the run loop, without any more playing time.
    player->previous();
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(player->currentItem(), a);
    EXPECT_LT(*player->itemElapsedSeconds(), 0.5);
}

TEST_F(AudioPlayerTest, RemovingAnEntryBeforeTheNextPositionKeepsTheNextItem) {
    auto a = scripted("a", song(30));
    auto b = scripted("b", song(30));
    auto c = scripted("c", song(30));
    player->playItems({a, b, c}, 1);
    // Removing a moves b and c down by one, so the next position has to move from 2 to 1. If it
    // stayed at 2 it would point past the end, and next() would not reach c.
    player->removeItem(0);
    EXPECT_EQ(player->currentItem(), b) << "playback is not affected";
    player->next();
    EXPECT_EQ(player->currentItem(), c);
}

TEST_F(AudioPlayerTest, StopTwiceCallsTheDelegateOnceAndDeactivatesTheSessionAgain) {
    playUntilPlaying(scripted("stop", song(30)));
    // Clearing the log leaves just what the two stops cause.
    delegate->lines.clear();
    player->stop();
    const auto sessionCalls = AVAudioSession::sharedInstance().calls().size();
    player->stop();
    EXPECT_EQ(delegate->lines, (std::vector<std::string>{"state playing -> stopped"}));
    // The second stop() changes no state, so the delegate is not called, yet it still makes its
    // two calls to the audio session.
    EXPECT_EQ(AVAudioSession::sharedInstance().calls().size(), sessionCalls + 2);
    EXPECT_FALSE(AVAudioSession::sharedInstance().isActive());
}

TEST_F(AudioPlayerTest, ADelegateThatStartsAnItemWhenStoppedKeepsItPlaying) {
    auto first = scripted("first", song(1));
    auto second = scripted("second", song(30));
    bool once = false;
    // The reaction runs inside the change to stopped, so playItem() is called while the end of the
    // queue is still being handled. What remains of that handling must not clear the new item. The
    // flag limits the restart to the first stop.
    delegate->onState = [&](AudioPlayer& p, const AudioPlayerState& to) {
        if (to.is(State::stopped) && !once) {
            once = true;
            p.playItem(second);
        }
    };
    player->playItem(first);
    RunLoop::main().advance(3);
    EXPECT_EQ(player->currentItem(), second);
    EXPECT_EQ(player->state().kind(), State::playing);
    EXPECT_EQ(std::count(delegate->states.begin(), delegate->states.end(), State::stopped), 1);
    // The reaction refers to locals of this test, and TearDown() releases the player after they
    // are gone. A state change at that point would use them, so the reaction is removed first.
    delegate->onState = nullptr;
}

TEST_F(AudioPlayerTest, EqualStatesRefreshButNeitherCallTheDelegateNorCountTasks) {
    // Failed states compare by the kind of their error and not by its content: the codes 1 and 2
    // are equal here, while a different kind is not.
    const auto a = AudioPlayerState::failed(AudioPlayerError::foundationError({"a", 1, "a"}));
    const auto b = AudioPlayerState::failed(AudioPlayerError::foundationError({"b", 2, "b"}));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, AudioPlayerState::failed(AudioPlayerError::maximumRetryCountHit()));
    EXPECT_NE(AudioPlayerState(State::paused), AudioPlayerState(State::playing));

    playUntilPlaying(scripted("equal", song(30)));
    player->pause();
    // The second pause() meets an equal state. The delegate hears of one change, and the task
    // counter stays at 2 instead of growing with each call, which would leave a task that nothing
    // ends.
    player->pause();
    EXPECT_EQ(std::count(delegate->states.begin(), delegate->states.end(), State::paused), 1);
    EXPECT_EQ(player->backgroundHandler()->counter(), 2);
    EXPECT_TRUE(player->backgroundHandler()->taskIdentifier());
}

TEST_F(AudioPlayerTest, QualityEventsStepThroughTheItemsURLsAndTheEndIsStillReported) {
    ScriptedMedia::registerURL("scripted://q-low", song(4));
    ScriptedMedia::registerURL("scripted://q-medium", song(4));
    ScriptedMedia::registerURL("scripted://q-high", song(4));
    auto item = AudioItem::make(Foundation::URL::fromString("scripted://q-high"),
                                Foundation::URL::fromString("scripted://q-medium"),
                                Foundation::URL::fromString("scripted://q-low"));
    player->setAdjustQualityTimeInterval(2);
    playUntilPlaying(item);
    // Together with the second in playUntilPlaying() this is 2.5 s, so one 2 s period has ended
    // without a stall and the quality goes from medium to high.
    RunLoop::main().advance(1.5);  // one full period without a stall
    EXPECT_EQ(player->currentQuality(), AudioQuality::high);
    auto platformItem = player->player()->currentItem();
    EXPECT_EQ(platformItem->asset() ? 1 : 0, 1);
    // The change of URL puts a new platform item in place. Six seconds are enough to load it and
    // play out the 4 s song, and the stop shows that the end is observed on the new item, not just
    // on the first.
    RunLoop::main().advance(6);
    EXPECT_EQ(player->state().kind(), State::stopped) << "the end of the new platform item is heard";

    // Without automatic adjustment nothing changes.
    player->adjustQualityAutomatically = false;
    // The quality survives the stop, so this run begins at high and has to stay there while a
    // period passes.
    playUntilPlaying(item);
    RunLoop::main().advance(2);
    EXPECT_EQ(player->currentQuality(), AudioQuality::high);
}

TEST_F(AudioPlayerTest, PlayAfterPreferredBufferStartsOnceEnoughIsAhead) {
    // After a stall, 1.5 s come back: too little for the platform to call it likely to keep up.
    ScriptedMedia stalling;
    stalling.duration = 100;
    // Played from 0.5, the item is at 2.5 when the buffer runs out at 3. At 5 the data reaches to
    // 4, so 4 - 2.5 = 1.5 s lie ahead.
    stalling.loadedTo(0.5, 10).underrun(3).loadedTo(5, 4);
    // The 1.5 s ahead are enough for a preferred buffer of 1 s and far too little for 60 s.
    for (double preferred : {1.0, 60.0}) {
        SCOPED_TRACE(preferred);
        player->setBufferingStrategy(AudioPlayerBufferingStrategy::playAfterPreferredBuffer);
        player->preferredBufferDurationBeforePlayback = preferred;
        player->playItem(scripted("stalling", stalling));
        // At 4 s the item is in the middle of the stall, with the new data still a second away.
        RunLoop::main().advance(4);
        ASSERT_EQ(player->state().kind(), State::buffering);
        RunLoop::main().advance(1.5);
        EXPECT_EQ(player->state().kind(), preferred < 2 ? State::playing : State::buffering);
        ASSERT_FALSE(delegate->ranges.empty());
        EXPECT_DOUBLE_EQ(delegate->ranges.back().latest, 4);
        player->stop();
    }
    // No strategy has the raw value 3, so the conversion gives an empty result and not some
    // default.
    EXPECT_FALSE(audioPlayerBufferingStrategyFromRawValue(3));
}

TEST_F(AudioPlayerTest, SettingsReachThePlatformPlayer) {
    playUntilPlaying(scripted("settings", song(30)));
    player->setVolume(0.5f);
    // Not waiting is passed on by switching off the platform player's own waiting to avoid stalls.
    player->setBufferingStrategy(AudioPlayerBufferingStrategy::playWithoutWaiting);
    EXPECT_EQ(player->player()->volume(), 0.5f);
    EXPECT_FALSE(player->player()->automaticallyWaitsToMinimizeStalling());
    EXPECT_FALSE(player->player()->allowsExternalPlayback());
    player->pause();
    // A platform player starts to play when its rate becomes non-zero, so passing 1.5 on now would
    // end the pause. The value is kept and applied by resume().
    player->setRate(1.5f);
    EXPECT_EQ(player->player()->rate(), 0) << "changing the rate while paused only stores it";
    player->resume();
    EXPECT_EQ(player->player()->rate(), 1.5f);
    // The first number is the interval between jumps and goes to the seek producer. The second is
    // the length of a jump.
    player->setSeekingBehavior(AudioPlayer::SeekingBehavior::changeTime(2, 5));
    EXPECT_EQ(player->seekEventProducer()->intervalBetweenEvents(), 2);
}

TEST_F(AudioPlayerTest, SeekingByJumpsMovesByTheDeltaAtEveryInterval) {
    player->setSeekingBehavior(AudioPlayer::SeekingBehavior::changeTime(1, 10));
    playUntilPlaying(scripted("jumps", song(100)));
    const double start = *player->itemElapsedSeconds();
    player->beginSeeking(SeekDirection::forward);
    // One interval passes: a jump of 10 s plus 1 s of normal playing gives start + 11. Draining
    // the run loop afterwards lets the jump's seek finish before the position is read.
    RunLoop::main().advance(1);
    RunLoop::main().runUntilIdle();
    EXPECT_NEAR(*player->itemElapsedSeconds(), start + 11, 0.6);
    // Ending has to stop the seek producer, or the jumps would go on once a second.
    player->endSeeking(SeekDirection::forward);
    EXPECT_FALSE(player->seekEventProducer()->isListening());
}

}  // namespace
}  // namespace lvt
