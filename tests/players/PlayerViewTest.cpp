// The video layer view on the colour clip, on the virtual clock: its observations when URLs follow each
// other, the one time observer while playing, the end reported once, seeks and their timescale.

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "avfoundation/AudioSink.h"
#include "avfoundation/NullAudioSink.h"
#include "foundation/RunLoop.h"
#include "players/PlayerView.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

using namespace AVFoundation;

// Plays a local colour clip in a PlayerView and checks which observers it registers, what it
// reports and where a seek lands. The delegate keeps what the view tells it, and the fixture gives
// each test a fresh view and delegate, stopping the view afterwards. Tests set a URL, then a rate,
// wait until the item can play, and only then advance the main run loop's clock by a fixed amount
// and read the counters. Observer lifetimes are read from the observation counts of the player and
// its item instead.
struct Reports : PlayerViewDelegate {
    int times = 0;
    int ends = 0;
    std::vector<float> rates;
    std::vector<AVPlayerItemStatus> statuses;
    // Stays at -1 until a duration is reported, so a comparison with the clip's length cannot pass
    // without a report.
    double duration = -1;
    void playerStatusDidChange(PlayerView&, AVPlayerStatus,
                               const std::optional<Foundation::NSError>&) override {}
    void playerItemStatusDidChange(PlayerView&, AVPlayerItemStatus s,
                                   const std::optional<Foundation::NSError>&) override {
        statuses.push_back(s);
    }
    void loadedTimeRangesDidChange(PlayerView&, const std::vector<CoreMedia::CMTimeRange>&) override {}
    void durationDidChange(PlayerView&, double d) override { duration = d; }
    void currentTimeDidChange(PlayerView&, double) override { ++times; }
    void rateDidChange(PlayerView&, float r) override { rates.push_back(r); }
    void playerItemDidPlayToEnd(PlayerView&) override { ++ends; }
};

class PlayerViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Installed before the view exists, so a sink made through the default factory during the
        // test is the null one.
        AudioSink::setDefaultFactory([] { return std::make_shared<NullAudioSink>(); });
        view = UIKit::make<PlayerView>(UIKit::CGRect{0, 0, 160, 90});
        reports = std::make_shared<Reports>();
        // The fixture keeps its own shared pointer, so the tests can read the counters whatever
        // the view does with its delegate.
        view->delegate = reports;
    }
    void TearDown() override { view->stop(); }

    static Foundation::URL clip() {
        return Foundation::URL::fileURLWithPath(fixturePath("media/colours.mp4").string());
    }
    bool readyToPlay() {
        // Polled repeatedly, so it must tolerate a view that has no player yet or a player that
        // has no item yet.
        return waitFor(
            [&] {
                auto p = view->player();
                return p && p->currentItem() && p->currentItem()->isPlaybackLikelyToKeepUp();
            },
            "the clip ready");
    }
    static void advance(double seconds) { Foundation::RunLoop::main().advance(seconds); }

    std::shared_ptr<PlayerView> view;
    std::shared_ptr<Reports> reports;
};

TEST_F(PlayerViewTest, ASecondUrlLeavesNoObservationOfTheFirstAndNoneTwice) {
    view->stop();  // harmless on an empty view
    // The count is not tied to one object, so the test compares it with this starting value and
    // not with zero.
    const auto unmatched = KeyValueObservable::unmatchedRemovalCount();
    view->setUrl(clip());
    auto first = view->player();
    // Player and item are held here so their observation counts can still be read after the view
    // has moved on to the second URL.
    auto firstItem = first->currentItem();
    // The player watches its item too: the view's own observations are one each on top of those.
    std::map<std::string, std::size_t> loaded;
    // These counts include the view's own observation. A count of 2 here must therefore be 1 on
    // the first item after the change, and 2 again on the second item.
    for (const char* key : {"status", "duration", "loadedTimeRanges"})
        loaded[key] = firstItem->observationCount(key);
    view->setUrl(clip());
    auto second = view->player();
    // With the same player on both sides, the counts of 0 and 1 expected below would contradict
    // each other, so stop here.
    ASSERT_NE(first, second);
    for (const char* key : {"status", "rate", "currentItem"}) {
        EXPECT_EQ(first->observationCount(key), 0u) << key;
        EXPECT_EQ(second->observationCount(key), 1u) << key;
    }
    for (const char* key : {"status", "duration", "loadedTimeRanges"}) {
        EXPECT_EQ(firstItem->observationCount(key), loaded[key] - 1) << key;
        EXPECT_EQ(second->currentItem()->observationCount(key), loaded[key]) << key;
    }
    ASSERT_TRUE(view->urls());
    EXPECT_EQ(view->urls()->size(), 1u);
    // Clearing the URL must drop the player and its observations too. The local pointer keeps the
    // second player readable for the rate check.
    view->setUrl(std::nullopt);
    EXPECT_FALSE(view->urls());
    EXPECT_FALSE(view->player());
    EXPECT_EQ(second->observationCount("rate"), 0u);
    // Each removal must have matched a registration, including those made by stop() on the empty
    // view at the start.
    EXPECT_EQ(KeyValueObservable::unmatchedRemovalCount(), unmatched);
}

TEST_F(PlayerViewTest, PlayingKeepsOneTimeObserverAndPausingRemovesIt) {
    view->setUrl(clip());
    EXPECT_FALSE(view->hasTimeObserver()) << "loaded, not playing";
    view->setRate(1.0f);
    ASSERT_TRUE(readyToPlay());
    EXPECT_TRUE(view->hasTimeObserver());
    EXPECT_EQ(reports->statuses.back(), AVPlayerItemStatus::readyToPlay);
    EXPECT_NEAR(reports->duration, 3.0, 0.05);
    // Drops the reports that came in while waiting for the clip, so only the next half second is
    // counted.
    reports->times = 0;
    advance(0.5);
    // One observer at 1/60 s: 30 reports in half a second, not twice as many.
    EXPECT_NEAR(reports->times, 30, 2);
    view->setRate(0);
    EXPECT_FALSE(view->hasTimeObserver());
    EXPECT_EQ(reports->rates.back(), 0);
    // An observer left behind would bring about 30 reports in the next half second, so zero shows
    // it is gone.
    reports->times = 0;
    advance(0.5);
    EXPECT_EQ(reports->times, 0);
}

TEST_F(PlayerViewTest, TheEndIsReportedOnceAndTheClipStaysAtItsEnd) {
    view->setUrl(clip());
    view->setRate(1.0f);
    ASSERT_TRUE(readyToPlay());
    // Half a second more than the clip's 3 s, so playback runs past the end.
    advance(3.5);
    ASSERT_TRUE(waitFor([&] { return reports->ends > 0; }, "the end"));
    // Gives a second end report time to arrive before the count is compared with exactly 1.
    advance(1.0);
    EXPECT_EQ(reports->ends, 1);
    EXPECT_EQ(view->rate(), 0);
    EXPECT_FALSE(view->hasTimeObserver());
    EXPECT_NEAR(view->currentTime(), 3.0, 0.05);
}

TEST_F(PlayerViewTest, SeeksAreExactInTheItemsTimescaleOr600BeforeItIsKnown) {
    struct Case {
        double seconds;
        CoreMedia::CMTimeScale durationScale;
        CoreMedia::CMTimeValue value;
        CoreMedia::CMTimeScale scale;
    };
    // The value is seconds times scale: 12.5 at 600 gives 7500, and 1.25 at 44100 gives 55125. A
    // duration scale of 0 falls back to 600. 83.4 has no exact binary form, yet must still give
    // the whole number 83400.
    for (const Case c : {Case{12.5, 600, 7500, 600}, Case{12.5, 0, 7500, 600}, Case{83.4, 1000, 83400, 1000},
                         Case{1.25, 44100, 55125, 44100}}) {
        SCOPED_TRACE(c.seconds);
        const auto t = PlayerView::seekTime(c.seconds, c.durationScale);
        EXPECT_EQ(t.value, c.value);
        EXPECT_EQ(t.timescale, c.scale);
    }

    view->setCurrentTime(1.0);  // without a player: nothing
    view->setUrl(clip());
    view->setRate(1.0f);
    ASSERT_TRUE(readyToPlay());
    // Paused first, so playback cannot carry the time past 1.25 while the wait compares it to
    // within a millisecond.
    view->setRate(0);
    view->setCurrentTime(1.25);
    ASSERT_TRUE(waitFor([&] { return std::abs(view->currentTime() - 1.25) < 1e-3; }, "the seek"));
}

}  // namespace
}  // namespace lvt::testing
