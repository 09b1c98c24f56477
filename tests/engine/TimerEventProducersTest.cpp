// The producers that pace themselves on the main run loop's clock: retry, quality adjustment and seek.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/QualityAdjustmentEventProducer.h"
#include "engine/RetryEventProducer.h"
#include "engine/SeekEventProducer.h"
#include "foundation/RunLoop.h"

namespace lvt {
namespace {

using Foundation::RunLoop;
using Quality = QualityAdjustmentEventProducer::QualityAdjustmentEvent;
using Retry = RetryEventProducer::RetryEvent;
using Seek = SeekEventProducer::SeekEvent;

// Records every event with the clock time it arrived at, and may react to it.
struct Recorder : EventListener {
    // Equality is defaulted so that a test can compare the whole log with an expected vector,
    // which checks names, order and exact arrival times in one step.
    struct Entry {
        std::string name;
        double at;
        bool operator==(const Entry&) const = default;
    };
    std::vector<Entry> entries;
    // May stay empty. When set, it runs after the event is recorded, so an event that makes the
    // listener stop or release the producer is still in the log.
    std::function<void(const Event&, EventProducer&)> reaction;

    void handleEvent(const Event& event, EventProducer& producer) override {
        entries.push_back({nameOf(event), RunLoop::main().now()});
        if (reaction)
            reaction(event, producer);
    }
    // An event holds one producer's enum, and as() gives null for the other kinds, so the kinds
    // are tried in turn. An event of another kind becomes "?" and fails the comparison instead of
    // being lost.
    static std::string nameOf(const Event& event) {
        if (auto* e = event.as<Quality>())
            return *e == Quality::goUp ? "goUp" : "goDown";
        if (auto* e = event.as<Retry>())
            return *e == Retry::retryAvailable ? "retryAvailable" : "retryFailed";
        if (auto* e = event.as<Seek>())
            return *e == Seek::seekForward ? "seekForward" : "seekBackward";
        return "?";
    }
    std::vector<double> timesOf(const std::string& name) const {
        std::vector<double> times;
        for (auto& e : entries)
            if (e.name == name)
                times.push_back(e.at);
        return times;
    }
};

template <class Producer>
struct Fixture {
    std::shared_ptr<Recorder> listener = std::make_shared<Recorder>();
    std::shared_ptr<Producer> producer = std::make_shared<Producer>();
    Fixture() { producer->setEventListener(listener); }
};

// ---- Retry ----

TEST(RetryEventProducer, WithDefaultsRetriesNineTimesThenFailsAtOneHundredSeconds) {
    Fixture<RetryEventProducer> f;
    f.producer->start();
    // The ticks fall at 10, 20 and so on. The first nine send retryAvailable, the tenth brings the
    // count to 10 and sends retryFailed instead, and the 400 s left after it must add nothing.
    RunLoop::main().advance(500);

    EXPECT_EQ(f.listener->timesOf("retryAvailable"),
              (std::vector<double>{10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(f.listener->timesOf("retryFailed"), std::vector<double>{100});
    EXPECT_EQ(f.producer->retryCount(), 10);
    // It gives up without a timer but stays listening until its owner stops it.
    EXPECT_TRUE(f.producer->isListening());
    EXPECT_EQ(f.producer->timer(), nullptr);
    // A producer that is still listening ignores start(), so used-up retries do not begin again:
    // the log stays at 9 + 1 = 10 entries.
    f.producer->start();
    RunLoop::main().advance(100);
    EXPECT_EQ(f.listener->entries.size(), 10u);

    // It takes a stop() before start() to begin a new series. The count starts from zero, so the
    // tick 10 s later is the tenth retryAvailable in the log but retry number 1.
    f.producer->stop();
    f.producer->start();
    RunLoop::main().advance(10);
    EXPECT_EQ(f.listener->timesOf("retryAvailable").size(), 10u);
    EXPECT_EQ(f.producer->retryCount(), 1);
}

TEST(RetryEventProducer, AListenerThatStopsItOnTheFirstRetryEndsTheRetries) {
    Fixture<RetryEventProducer> f;
    // The stop comes from inside the tick that sends the event. The tick must not arm another
    // timeout after its listener returns, and the empty run loop below shows that none is left.
    f.listener->reaction = [](const Event&, EventProducer& producer) { producer.stop(); };
    f.producer->start();
    RunLoop::main().advance(1000);
    EXPECT_EQ(f.listener->entries, (std::vector<Recorder::Entry>{{"retryAvailable", 10}}));
    EXPECT_FALSE(f.producer->isListening());
    EXPECT_EQ(RunLoop::main().pendingCount(), 0u);
}

TEST(RetryEventProducer, ReadsItsSettingsAtTheNextTickAndArming) {
    Fixture<RetryEventProducer> f;
    f.producer->start();
    f.producer->setRetryTimeout(3);  // the armed 10 s timeout stays
    f.producer->setMaximumRetryCount(3);
    // The first tick keeps the 10 s it was armed with, and the following ones use 3 s: 13, then
    // 16. At 16 the count reaches the new maximum of 3, so that tick reports failure.
    RunLoop::main().advance(100);
    EXPECT_EQ(f.listener->timesOf("retryAvailable"), (std::vector<double>{10, 13}));
    EXPECT_EQ(f.listener->timesOf("retryFailed"), std::vector<double>{16});
}

// ---- Quality adjustment ----

TEST(QualityAdjustmentEventProducer, APeriodWithoutInterruptionGoesUpOneWithSomeDoesNothing) {
    Fixture<QualityAdjustmentEventProducer> f;
    f.producer->start();
    RunLoop::main().advance(600);
    EXPECT_EQ(f.listener->entries, (std::vector<Recorder::Entry>{{"goUp", 600}}));

    // One to four interruptions stay under the default threshold of 5. The tick sends nothing for
    // them but must clear the count: if it carried over, the third round would reach 1 + 2 + 3 = 6
    // and send goDown.
    for (int stalls = 1; stalls <= 4; ++stalls) {
        for (int i = 0; i < stalls; ++i)
            f.producer->setInterruptionCount(f.producer->interruptionCount() + 1);
        RunLoop::main().advance(600);
        EXPECT_EQ(f.listener->entries.size(), 1u) << stalls << " stalls";
        EXPECT_EQ(f.producer->interruptionCount(), 0);
    }
    // The four rounds used up the ticks at 1200, 1800, 2400 and 3000, so the next period without
    // interruption ends at 3600.
    RunLoop::main().advance(600);
    EXPECT_EQ(f.listener->timesOf("goUp"), (std::vector<double>{600, 3600}));
}

TEST(QualityAdjustmentEventProducer, TheFifthInterruptionGoesDownAtOnceAndRestartsAFullPeriod) {
    Fixture<QualityAdjustmentEventProducer> f;
    f.producer->start();
    RunLoop::main().advance(250);
    // The fifth call meets the threshold and sends goDown from within the setter. The clock does
    // not move, so the event carries the time 250.
    for (int i = 0; i < 5; ++i)
        f.producer->setInterruptionCount(f.producer->interruptionCount() + 1);

    EXPECT_EQ(f.listener->entries, (std::vector<Recorder::Entry>{{"goDown", 250}}));
    EXPECT_EQ(f.producer->interruptionCount(), 0);
    // The pending tick at 600 is replaced by a full new period: 250 + 600 = 850.
    EXPECT_DOUBLE_EQ(f.producer->timer()->fireDate(), 850);
    RunLoop::main().advance(600);
    EXPECT_EQ(f.listener->timesOf("goUp"), std::vector<double>{850});
}

TEST(QualityAdjustmentEventProducer, CountsReachingTheThresholdWhileStoppedSendNothing) {
    Fixture<QualityAdjustmentEventProducer> f;
    f.producer->setInterruptionCount(7);
    EXPECT_EQ(f.producer->interruptionCount(), 7);
    f.producer->start();  // starting resets the count
    EXPECT_EQ(f.producer->interruptionCount(), 0);
    f.producer->stop();
    // Stopped again, the producer neither reacts to a count above 5 nor ticks, although 2000 s
    // would hold three periods.
    f.producer->setInterruptionCount(9);
    RunLoop::main().advance(2000);
    EXPECT_TRUE(f.listener->entries.empty());
}

TEST(QualityAdjustmentEventProducer, LoweringTheThresholdReChecksTheCountAndNeverGoesBelowOne) {
    Fixture<QualityAdjustmentEventProducer> f;
    f.producer->start();
    // Two interruptions are under the default of 5 and under the 3 set next. Lowering the
    // threshold to 2 meets the count without a new interruption, so that setter sends goDown
    // itself, at time 0.
    f.producer->setInterruptionCount(2);
    f.producer->setAdjustQualityAfterInterruptionCount(2 + 1);
    EXPECT_TRUE(f.listener->entries.empty());
    f.producer->setAdjustQualityAfterInterruptionCount(2);
    EXPECT_EQ(f.listener->entries, (std::vector<Recorder::Entry>{{"goDown", 0}}));

    // Both values are raised to 1. The count is 0 after goDown, so the check made on each change
    // finds 0 < 1 and sends nothing, whereas a threshold of 0 would be met by no interruptions at
    // all.
    for (int threshold : {0, -3}) {
        f.producer->setAdjustQualityAfterInterruptionCount(threshold);
        EXPECT_EQ(f.producer->adjustQualityAfterInterruptionCount(), 1);
    }
    // The reset after goDown does not meet the threshold again.
    EXPECT_EQ(f.listener->entries.size(), 1u);
    f.producer->setInterruptionCount(1);
    EXPECT_EQ(f.listener->entries.size(), 2u);
}

TEST(QualityAdjustmentEventProducer, ChangingThePeriodMovesThePendingTick) {
    struct Case {
        double newPeriod;
        double expectedTickAt;  // with 400 s of the first 600 s period left
    };
    // The change comes 200 s into the period, and the time already spent counts. A period of 300
    // ends at 300 and one of 900 at 900. A period of 100 is already over, so its tick is due at
    // 200, and 200.5, with half a second left, is expected at 200 as well.
    for (auto c : {Case{300, 300}, Case{100, 200}, Case{200.5, 200}, Case{900, 900}}) {
        // The expected times are absolute, so each case has to start from a clock at 0.
        RunLoop::main().useVirtualClock(0);
        Fixture<QualityAdjustmentEventProducer> f;
        f.producer->start();
        RunLoop::main().advance(200);
        f.producer->setAdjustQualityTimeInternal(c.newPeriod);
        // For the two cases due at once this advances by 0 s: the tick must come without the clock
        // moving on.
        RunLoop::main().advance(c.expectedTickAt - 200);
        EXPECT_EQ(f.listener->timesOf("goUp"), std::vector<double>{c.expectedTickAt}) << c.newPeriod;
        // Later periods use the new value in full.
        RunLoop::main().advance(c.newPeriod);
        EXPECT_EQ(f.listener->timesOf("goUp").size(), 2u) << c.newPeriod;
    }
}

TEST(QualityAdjustmentEventProducer, ChangingThePeriodWhileStoppedOnlyStoresIt) {
    Fixture<QualityAdjustmentEventProducer> f;
    f.producer->setAdjustQualityTimeInternal(50);
    RunLoop::main().advance(100);
    EXPECT_TRUE(f.listener->entries.empty());
    // The 100 s spent stopped do not count: the first tick is at 100 + 50 = 150.
    f.producer->start();
    RunLoop::main().advance(50);
    EXPECT_EQ(f.listener->timesOf("goUp"), std::vector<double>{150});
}

TEST(QualityAdjustmentEventProducer, AListenerThatStopsItOnAnEventLeavesNoTimer) {
    // The two ways to an event are the timer's goUp at 600 and the goDown sent from the setter at
    // 0. In both the listener stops the producer during delivery, so the code after the delivery
    // must not arm a new period. The 5000 s would hold eight of them.
    for (bool down : {false, true}) {
        RunLoop::main().useVirtualClock(0);
        Fixture<QualityAdjustmentEventProducer> f;
        f.listener->reaction = [](const Event&, EventProducer& producer) { producer.stop(); };
        f.producer->start();
        if (down)
            f.producer->setInterruptionCount(5);
        RunLoop::main().advance(5000);
        EXPECT_EQ(f.listener->entries.size(), 1u);
        EXPECT_EQ(f.producer->timer(), nullptr);
    }
}

// ---- Seek ----

TEST(SeekEventProducer, SendsOneEventPerIntervalInTheCurrentDirection) {
    Fixture<SeekEventProducer> f;
    f.producer->setIntervalBetweenEvents(2);
    f.producer->start();
    RunLoop::main().advance(1.9);
    EXPECT_TRUE(f.listener->entries.empty());
    RunLoop::main().advance(2.2);
    // The clock stands at 4.1, after the ticks at 2 and 4. The direction is read when a tick
    // fires, so the change shows at 6 and does not shift the interval.
    f.producer->setIsBackward(true);
    RunLoop::main().advance(2);
    EXPECT_EQ(f.listener->entries,
              (std::vector<Recorder::Entry>{{"seekForward", 2}, {"seekForward", 4}, {"seekBackward", 6}}));
    f.producer->stop();
    RunLoop::main().advance(20);
    EXPECT_EQ(f.listener->entries.size(), 3u);
}

// ---- Common to the timer producers ----

TEST(TimerEventProducers, StartTwiceArmsOnceAndStopWhenStoppedDoesNothing) {
    Fixture<SeekEventProducer> seek;
    Fixture<RetryEventProducer> retry;
    Fixture<QualityAdjustmentEventProducer> quality;
    // This matches the retry timeout's default of 10 s, so that one stretch of 10 s brings one
    // event from each producer.
    quality.producer->setAdjustQualityTimeInternal(10);
    const std::vector<EventProducer*> producers{seek.producer.get(), retry.producer.get(),
                                                quality.producer.get()};
    for (auto* p : producers) {
        p->stop();
        EXPECT_FALSE(p->isListening());
        p->start();
    }
    // The second start() comes halfway. If it armed the timers afresh, the 10 s ticks would move
    // to 15 and the logs would still be empty at 10.
    RunLoop::main().advance(5);
    for (auto* p : producers)
        p->start();
    RunLoop::main().advance(5);
    EXPECT_EQ(seek.listener->entries.size(), 1u);
    EXPECT_EQ(retry.listener->entries.size(), 1u);
    EXPECT_EQ(quality.listener->entries.size(), 1u);
}

TEST(TimerEventProducers, KeepRunningWithoutAListenerAndStopWhenDestroyed) {
    auto listener = std::make_shared<Recorder>();
    auto seek = std::make_shared<SeekEventProducer>();
    seek->setEventListener(listener);
    seek->start();
    // This drops the test's reference to the listener in the middle of a run. The ticks in the
    // next 35 s have to get by without it, and the producer has to keep its timer.
    listener.reset();
    RunLoop::main().advance(35);
    EXPECT_TRUE(seek->isListening());
    EXPECT_NE(seek->timer(), nullptr);

    // The timer is held separately so that it can still be asked after the producer is gone.
    // Destruction must invalidate it, or the 100 s that follow would run a tick for a destroyed
    // producer.
    auto timer = seek->timer();
    seek.reset();
    EXPECT_FALSE(timer->isValid());
    RunLoop::main().advance(100);
}

TEST(TimerEventProducers, AListenerMayReleaseTheProducerItIsHandling) {
    auto listener = std::make_shared<Recorder>();
    auto retry = std::make_shared<RetryEventProducer>();
    retry->setEventListener(listener);
    // The capture is by reference, so this clears the test's own pointer while the producer is
    // still delivering the event. The tick has to finish without touching a destroyed object, and
    // no second retry may follow.
    listener->reaction = [&](const Event&, EventProducer&) { retry.reset(); };
    retry->start();
    RunLoop::main().advance(100);
    EXPECT_EQ(listener->entries.size(), 1u);
    EXPECT_EQ(retry, nullptr);
}

TEST(Event, ACopyKeepsTheProducersValue) {
    // The stored type decides what is() and as() find, in a copy and through a const object too: a
    // Seek value is never read as a Retry value.
    Event event = Seek::seekBackward;
    Event copy = event;
    const Event constCopy = copy;
    ASSERT_TRUE(copy.is<Seek>());
    EXPECT_EQ(*constCopy.as<Seek>(), Seek::seekBackward);
    EXPECT_FALSE(copy.is<Retry>());
}

}  // namespace
}  // namespace lvt
