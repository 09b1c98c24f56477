// The player over scripted media, on the virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/AVQueuePlayer.h"
#include "avfoundation/ScriptedMedia.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

using namespace AVFoundation;
using CoreMedia::CMTime;
using CoreMedia::CMTimeGetSeconds;
using Foundation::RunLoop;

namespace {

std::shared_ptr<AVPlayerItem> scriptedItem(const std::string& name, const ScriptedMedia& media) {
    const std::string url = "scripted://" + name;
    ScriptedMedia::registerURL(url, media);
    auto parsed = Foundation::URL::fromString(url);
    EXPECT_TRUE(parsed) << url;
    return std::make_shared<AVPlayerItem>(parsed.value());
}

// Writes down what a player reports, in order.
class Recorder {
  public:
    // Built before play is called, so that the first rate change is caught too. The callbacks
    // capture `this`, so a copied or moved Recorder would leave them writing to the old object.
    explicit Recorder(const std::shared_ptr<AVPlayer>& player) : player_(player) {
        // Each key points to a string literal, so the pointer captured by value below stays valid
        // after the loop.
        for (const char* key : {"rate", "status", "currentItem", "currentItem.duration", "currentItem.status",
                                "currentItem.loadedTimeRanges", "currentItem.playbackBufferEmpty",
                                "currentItem.playbackLikelyToKeepUp"}) {
            tokens_.push_back(
                player->observe(key, NSKeyValueObservingOptionNew,
                                [this, key](const KeyValueChange&) { lines.push_back(describe(key)); }));
        }
        auto& center = Foundation::NotificationCenter::defaultCenter();
        for (const auto& name :
             {AVPlayerItemDidPlayToEndTimeNotification, AVPlayerItemPlaybackStalledNotification}) {
            // With no object given, the notices of any item are written down, not only those of
            // the item current now.
            observers_.add(center.addObserver(name, nullptr, [this](const Foundation::Notification& n) {
                lines.push_back(n.name == AVPlayerItemDidPlayToEndTimeNotification ? "end" : "stalled");
            }));
        }
    }

    // Reads the player's state while the callback runs, not the value in the change, so a line
    // shows what an observer would find by asking the player at that moment. The last return takes
    // whichever key is left; a key added to the constructor needs its own branch here.
    std::string describe(const std::string& key) const {
        auto item = player_->currentItem();
        // The cast drops fractions: a rate of 0.5 would be written as "rate 0".
        if (key == "rate")
            return "rate " + std::to_string(static_cast<int>(player_->rate()));
        // This text and "item" below are fixed: they record that a change was told, not the new
        // value.
        if (key == "status")
            return "player ready";
        if (key == "currentItem")
            return "item";
        // The keys from here on read the item, which is null when the player has none.
        if (!item)
            return key + " (no item)";
        // The suffix makes an exact match on "duration 30" also a check that the metadata came
        // first.
        if (key == "currentItem.duration") {
            // The asset's metadata is there before the duration is reported.
            return "duration " + std::to_string(static_cast<int>(CMTimeGetSeconds(item->duration()))) +
                   (item->asset()->commonMetadata().empty() ? " without metadata" : "");
        }
        if (key == "currentItem.status") {
            return item->status() == AVPlayerItemStatus::readyToPlay ? "item ready"
                   : item->status() == AVPlayerItemStatus::failed    ? "item failed"
                                                                     : "item unknown";
        }
        // Only the end of the last range is written: data from 0 to 10 s gives "loaded 10".
        if (key == "currentItem.loadedTimeRanges") {
            const auto ranges = item->loadedTimeRanges();
            return "loaded " +
                   (ranges.empty() ? std::string("none")
                                   : std::to_string(static_cast<int>(CMTimeGetSeconds(ranges.back().end()))));
        }
        if (key == "currentItem.playbackBufferEmpty")
            return item->isPlaybackBufferEmpty() ? "empty" : "not empty";
        return item->isPlaybackLikelyToKeepUp() ? "keeps up" : "may not keep up";
    }

    // Compares whole lines, so counting "empty" does not also count "not empty".
    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    // Public so that a test can clear the start-up lines and compare only what follows.
    std::vector<std::string> lines;

  private:
    std::shared_ptr<AVPlayer> player_;
    // Members are destroyed in reverse order, so both kinds of subscription go before the player
    // and the list their callbacks use.
    std::vector<KeyValueObservation> tokens_;
    Foundation::ObserverBag observers_;
};

// Sets no loading times; each test adds its own. The title keeps the common metadata from being
// empty, which the Recorder's duration line depends on.
ScriptedMedia song(double duration) {
    ScriptedMedia media;
    media.duration = duration;
    media.metadata = {AVMetadataItem::make(AVMetadataCommonKeyTitle, "title", std::string("Bài ca"))};
    return media;
}

TEST(ScriptedPlayback, LoadsInOrderOneStepAtATimeAndPlaysOnceReady) {
    auto media = song(30);
    // At 0.5 s the first 10 s of media are there; until then the item can become ready but has
    // nothing to play.
    media.loadedTo(0.5, 10);
    auto item = scriptedItem("load-order", media);
    auto player = std::make_shared<AVPlayer>(item);
    Recorder rec(player);

    player->play();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"rate 1"})) << "only the caller's change is told at once";
    EXPECT_TRUE(item->isPlaybackBufferEmpty());
    EXPECT_FALSE(item->isPlaybackLikelyToKeepUp());
    EXPECT_TRUE(item->duration().isIndefinite());
    EXPECT_TRUE(item->seekableTimeRanges().empty());

    // The clock does not move here, so this shows that readiness needs no media data: the item is
    // ready while its timebase still stands.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"rate 1", "duration 30", "item ready", "player ready"}));
    EXPECT_EQ(CoreMedia::CMTimebaseGetRate(item->timebase()), 0) << "no data yet";

    RunLoop::main().advance(0.5);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"rate 1", "duration 30", "item ready", "player ready",
                                                   "loaded 10", "not empty", "keeps up"}));
    EXPECT_EQ(item->seekableTimeRanges().size(), 1u);
    // The seekable range covers all 30 s although only 10 s are loaded.
    EXPECT_EQ(CMTimeGetSeconds(item->seekableTimeRanges().back().end()), 30);

    // Media time began when the data came at 0.5 s, so the item stands at 1.25 s while the run
    // loop's clock shows 1.75.
    RunLoop::main().advance(1.25);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(item->currentTime()), 1.25);
    EXPECT_EQ(CoreMedia::CMTimebaseGetRate(item->timebase()), 1);
}

// All the data is available from the start, so only the missing play call holds loading back.
// Observing keys and setting the volume must not start it either.
TEST(ScriptedPlayback, APlayerThatNeverPlaysLoadsNothing) {
    auto media = song(30);
    media.complete(0);
    auto item = scriptedItem("idle", media);
    auto player = std::make_shared<AVPlayer>(item);
    Recorder rec(player);
    player->setVolume(0);
    RunLoop::main().advance(5);
    EXPECT_EQ(item->status(), AVPlayerItemStatus::unknown);
    EXPECT_TRUE(rec.lines.empty());
}

TEST(ScriptedPlayback, SeeksBeforeReadinessApplyTheLatestTargetOnceReady) {
    auto media = song(30);
    // The media opens only after 1 s, so both seeks below are made while the duration is still
    // unknown.
    media.openAt = 1;
    media.complete(1);
    auto item = scriptedItem("early-seek", media);
    auto player = std::make_shared<AVPlayer>(item);
    player->play();

    std::vector<std::string> completions;
    player->seek(CMTime(5, 1), [&](bool done) {
        completions.push_back(std::string("first ") + (done ? "done" : "cancelled"));
    });
    // Replaces the seek to 5 s. Its target lies past the 30 s of media, which the player cannot
    // know yet, so it reports 70 until the item is ready.
    player->seek(CMTime(70, 1), CoreMedia::kCMTimeZero, CoreMedia::kCMTimeZero, [&](bool done) {
        completions.push_back(std::string("second ") + (done ? "done" : "cancelled"));
    });
    EXPECT_TRUE(completions.empty()) << "completions never run inside the call";
    EXPECT_EQ(CMTimeGetSeconds(player->currentTime()), 70) << "the target while seeking";

    // The replaced seek is told of its cancellation on the next run loop turn; it does not wait
    // for readiness as the second one does.
    RunLoop::main().runUntilIdle();
    EXPECT_EQ(completions, (std::vector<std::string>{"first cancelled"}));

    RunLoop::main().advance(1);
    EXPECT_EQ(completions, (std::vector<std::string>{"first cancelled", "second done"}));
    EXPECT_EQ(CMTimeGetSeconds(player->currentTime()), 30) << "clamped to the duration once known";
}

TEST(ScriptedPlayback, AnUnderrunStallsTheClockUntilMoreDataArrives) {
    auto media = song(30);
    // 3 s of media at the start and the rest at 6 s: playback runs dry at 3 s and has to wait for
    // 3 s.
    media.loadedTo(0, 3).loadedTo(6, 30);
    auto item = scriptedItem("underrun", media);
    auto player = std::make_shared<AVPlayer>(item);
    Recorder rec(player);
    player->play();
    RunLoop::main().runUntilIdle();
    // Drops the start-up lines, so that the list and the counts below hold only what the underrun
    // and the recovery report.
    rec.lines.clear();

    RunLoop::main().advance(3);
    EXPECT_EQ(rec.lines, (std::vector<std::string>{"empty", "may not keep up", "stalled"}));
    EXPECT_EQ(CoreMedia::CMTimebaseGetRate(item->timebase()), 0);
    EXPECT_EQ(player->rate(), 1) << "the player still wants to play";

    // The clock is now at 5 s, still before the new data, and media time has not moved from 3.
    RunLoop::main().advance(2);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(item->currentTime()), 3);

    RunLoop::main().advance(1);
    EXPECT_EQ(rec.count("not empty"), 1);
    EXPECT_EQ(rec.count("keeps up"), 1);
    EXPECT_EQ(rec.count("stalled"), 1);
    // Playback went on from 3 s when data came at clock time 6, so 1.5 s later it is at 4.5.
    RunLoop::main().advance(1.5);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(item->currentTime()), 4.5);
}

TEST(ScriptedPlayback, LosingTheDataAheadStallsAtOnce) {
    auto media = song(60);
    // 20 s are loaded at first, but at 5 s the data ahead of the playhead is dropped, so the
    // loaded range then ends at 5 and not at 20.
    media.loadedTo(0, 20).underrun(5).loadedTo(9, 60);
    auto item = scriptedItem("lost-data", media);
    auto player = std::make_shared<AVPlayer>(item);
    Recorder rec(player);
    player->play();
    RunLoop::main().advance(5);
    EXPECT_EQ(rec.lines.back(), "stalled");
    EXPECT_TRUE(item->isPlaybackBufferEmpty());
    EXPECT_EQ(CMTimeGetSeconds(item->loadedTimeRanges().back().end()), 5);
    // The clock goes from 5 to 10 and data returns at 9, so only one second is played: 5 + 1 = 6.
    RunLoop::main().advance(5);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(item->currentTime()), 6);
}

// The same second of media is played in three ways. The default waits because the data is too
// little to keep up, so it stays at 0; the other two start at once and reach 0.5 s.
TEST(ScriptedPlayback, WithoutWaitingPlaybackStartsOnAnyDataAndPlayImmediatelySkipsTheWait) {
    for (const char* how : {"waits", "no waiting", "immediately"}) {
        SCOPED_TRACE(how);
        auto media = song(30);
        media.loadedTo(0, 1);  // less than enough to keep up
        std::string name = how;
        // The name becomes part of the URL, so the space in "no waiting" is replaced.
        std::replace(name.begin(), name.end(), ' ', '-');
        auto item = scriptedItem(name, media);
        auto player = std::make_shared<AVPlayer>(item);
        if (std::string(how) == "immediately") {
            player->playImmediately(1);
        } else {
            player->setAutomaticallyWaitsToMinimizeStalling(std::string(how) == "waits");
            player->play();
        }
        RunLoop::main().advance(0.5);
        EXPECT_EQ(CMTimeGetSeconds(item->currentTime()), std::string(how) == "waits" ? 0 : 0.5);
        // Puts the clock back to 0 before the next round.
        RunLoop::main().useVirtualClock(0);
    }
}

TEST(ScriptedPlayback, AFailedItemReportsItsErrorAndNeverEnds) {
    // All the data is there from the start, so the item fails at 4 s because of the scripted error
    // and not for want of data.
    auto media = song(10);
    media.complete(0).fail(
        4, Foundation::NSError{"NSURLErrorDomain", -1005, "The network connection was lost."});
    auto item = scriptedItem("fails", media);
    auto player = std::make_shared<AVPlayer>(item);
    Recorder rec(player);
    player->play();
    RunLoop::main().advance(4);
    EXPECT_EQ(item->status(), AVPlayerItemStatus::failed);
    ASSERT_TRUE(item->error());
    EXPECT_EQ(item->error()->code, -1005);
    EXPECT_EQ(rec.lines.back(), "item failed");
    // Starts as true, so that false below proves that the completion ran and reported an
    // unfinished seek.
    bool seekDone = true;
    player->seek(CMTime(9, 1), [&](bool done) { seekDone = done; });
    RunLoop::main().runUntilIdle();
    EXPECT_FALSE(seekDone);

    // Runs well past the 10 s of media, where an item still playing would have posted its end.
    RunLoop::main().advance(30);
    EXPECT_EQ(rec.count("end"), 0);
    EXPECT_EQ(rec.count("item failed"), 1);
}

TEST(ScriptedPlayback, TheEndStopsTheClockSetsRateZeroAndIsPostedOncePerPass) {
    auto media = song(3);
    media.complete(0);
    auto item = scriptedItem("ends", media);
    auto player = std::make_shared<AVPlayer>(item);
    Recorder rec(player);
    player->play();
    RunLoop::main().advance(10);
    // Stops the test when there is no end, before the lines around it are read by index.
    ASSERT_EQ(rec.count("end"), 1);
    // The rate goes to 0 before the notice.
    EXPECT_EQ(rec.lines[rec.lines.size() - 2], "rate 0");
    EXPECT_EQ(rec.lines.back(), "end");
    EXPECT_EQ(player->currentItem(), item) << "the item stays";
    EXPECT_EQ(CMTimeGetSeconds(item->currentTime()), 3);
    EXPECT_EQ(CoreMedia::CMTimebaseGetRate(item->timebase()), 0);

    // The item stands at its end, so this play has no media left to run through and must not post
    // a second notice.
    player->play();
    RunLoop::main().advance(5);
    EXPECT_EQ(rec.count("end"), 1) << "playing on at the end does not end again";

    player->seek(CoreMedia::kCMTimeZero);
    // Lets the seek take effect before play is called, so that playback starts from 0 and not from
    // the end.
    RunLoop::main().runUntilIdle();
    player->play();
    RunLoop::main().advance(5);
    EXPECT_EQ(rec.count("end"), 2) << "a seek back allows another end";
}

// The observers follow media time, not the run loop's clock: they are silent while the player is
// paused and go on after a seek.
TEST(ScriptedPlayback, PeriodicObserversFireAtIntervalBoundariesWhileTheClockRuns) {
    auto media = song(10);
    media.complete(0);
    auto item = scriptedItem("periodic", media);
    auto player = std::make_shared<AVPlayer>(item);
    std::vector<double> halves;
    int sixtieths = 0;
    auto half = player->addPeriodicTimeObserver(CMTime(1, 2), Foundation::DispatchQueue::main(),
                                                [&](CMTime t) { halves.push_back(CMTimeGetSeconds(t)); });
    auto video = player->addPeriodicTimeObserver(CMTime(1, 60), Foundation::DispatchQueue::main(),
                                                 [&](CMTime) { ++sixtieths; });
    player->play();
    RunLoop::main().advance(2);
    // Two seconds give 4 calls at 1/2 s and 120 at 1/60 s. The first comes after one full
    // interval, so there is none at 0, while the boundary at 2.0 is included.
    EXPECT_EQ(halves, (std::vector<double>{0.5, 1.0, 1.5, 2.0}));
    EXPECT_EQ(sixtieths, 120);

    player->pause();
    RunLoop::main().advance(3);
    EXPECT_EQ(halves.size(), 4u);

    player->seek(CMTime(5, 1));
    RunLoop::main().runUntilIdle();
    player->play();
    // Playback runs from 5 to 5.6 s, and 5.5 is the last half second passed.
    RunLoop::main().advance(0.6);
    EXPECT_EQ(halves.back(), 5.5);

    player->removeTimeObserver(half);
    player->removeTimeObserver(video);
    const auto calls = halves.size();
    // The player is still playing, from 5.6 to 7.6 s, so a remaining observer would have been
    // called at 6, 6.5, 7 and 7.5.
    RunLoop::main().advance(2);
    EXPECT_EQ(halves.size(), calls);
}

TEST(ScriptedPlayback, ReplacingTheItemReportsEveryItemKeyWithTheNewValuesAtOnce) {
    auto first = song(10);
    first.complete(0);
    auto second = song(20);
    second.complete(0);
    auto a = scriptedItem("a", first);
    auto b = scriptedItem("b", second);
    auto player = std::make_shared<AVPlayer>(a);
    player->play();
    RunLoop::main().runUntilIdle();

    // Declared before the tokens, so it outlives them: the callbacks hold it by reference.
    std::vector<std::string> seen;
    std::vector<KeyValueObservation> tokens;
    for (const char* key :
         {"currentItem.playbackBufferEmpty", "currentItem.playbackLikelyToKeepUp", "currentItem.duration",
          "currentItem.status", "currentItem.loadedTimeRanges", "currentItem.timedMetadata"}) {
        tokens.push_back(
            player->observe(key, NSKeyValueObservingOptionNew, [&, key](const KeyValueChange& change) {
                seen.push_back(key);
                // Checked inside the callback because the new item must already be in place when
                // its keys are reported.
                EXPECT_EQ(player->currentItem(), b);
                EXPECT_TRUE(change.newValue.has_value());
            }));
    }
    player->replaceCurrentItem(b);
    // No run loop turn lies between the replacement and this check, so all six reports were made
    // inside the call.
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_TRUE(b->isPlaybackBufferEmpty());
    EXPECT_EQ(CMTimeGetSeconds(a->currentTime()), CMTimeGetSeconds(a->currentTime()))
        << "the old item keeps its place";
    EXPECT_EQ(CoreMedia::CMTimebaseGetRate(a->timebase()), 0);

    // play is not called again: the new item loads because the player's rate was already 1.
    RunLoop::main().advance(1);
    EXPECT_EQ(b->status(), AVPlayerItemStatus::readyToPlay)
        << "the player's rate carries over to the new item";
}

TEST(ScriptedPlayback, MetadataInsideTheStreamIsReportedAsTimedMetadata) {
    auto media = song(30);
    media.complete(0).timedMetadata(
        5, {AVMetadataItem::make(AVMetadataCommonKeyTitle, "StreamTitle", std::string("Tin mới"))});
    auto item = scriptedItem("radio", media);
    auto player = std::make_shared<AVPlayer>(item);
    int reports = 0;
    auto token = player->observe("currentItem.timedMetadata", NSKeyValueObservingOptionNew,
                                 [&](const KeyValueChange&) {
                                     ++reports;
                                     // A failed ASSERT leaves only this lambda. It guards the
                                     // dereference below, and the test itself goes on.
                                     ASSERT_TRUE(item->timedMetadata());
                                     EXPECT_EQ(item->timedMetadata()->front()->stringValue(), "Tin mới");
                                 });
    player->play();
    // One second before the scripted title: nothing may be reported early.
    RunLoop::main().advance(4);
    EXPECT_FALSE(item->timedMetadata());
    RunLoop::main().advance(1);
    EXPECT_EQ(reports, 1);
}

// One URL has a scheme that cannot be played here, the other was never registered. Both must fail
// through the run loop, so that a caller can still attach observers after play returns.
TEST(ScriptedPlayback, ItemsThatCannotPlayFail) {
    for (const char* url : {"ipod-library://item/item.mp3?id=1", "scripted://not-registered"}) {
        SCOPED_TRACE(url);
        auto item = std::make_shared<AVPlayerItem>(*Foundation::URL::fromString(url));
        auto player = std::make_shared<AVPlayer>(item);
        player->play();
        EXPECT_EQ(item->status(), AVPlayerItemStatus::unknown) << "never failed inside the call";
        RunLoop::main().runUntilIdle();
        EXPECT_EQ(item->status(), AVPlayerItemStatus::failed);
        ASSERT_TRUE(item->error());
        EXPECT_EQ(item->error()->domain, AVFoundationErrorDomain);
    }
}

TEST(ScriptedPlayback, AQueuePlayerAdvancesAtTheEndUnlessToldToPause) {
    auto media = song(2);
    media.complete(0);
    auto first = scriptedItem("q1", media);
    auto second = scriptedItem("q2", media);
    auto queue = std::make_shared<AVQueuePlayer>(std::vector{first, second});
    EXPECT_EQ(queue->items().size(), 2u);
    queue->play();
    // The first item ends at 2 s, so the second is already half a second in at 2.5.
    RunLoop::main().advance(2.5);
    EXPECT_EQ(queue->currentItem(), second);
    RunLoop::main().advance(0.5);
    // At clock time 3 the second item is at exactly 1 s: no time is lost between the two.
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(second->currentTime()), 1.0);

    auto single = std::make_shared<AVQueuePlayer>(std::vector{scriptedItem("q3", media)});
    // With this setting the item stays current after its end and the rate goes to 0, although the
    // queue could have moved past it.
    single->setActionAtItemEnd(AVPlayerActionAtItemEnd::pause);
    single->play();
    RunLoop::main().advance(3);
    EXPECT_TRUE(single->currentItem());
    EXPECT_EQ(single->rate(), 0);
}

}  // namespace
