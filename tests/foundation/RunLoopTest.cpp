/*
 * Runs the main loop, its timers and the date on a virtual clock, so that seconds of waiting take
 * no real time. advance moves the clock and runs what falls due on the way, runUntilIdle runs only
 * what is due now, and runUntil looks at a condition until a timeout in real time. The expected
 * times count from 0, so the shared loop must start these tests at zero with nothing pending. The
 * last test replaces the clock with a host that does the waiting.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "foundation/Date.h"
#include "foundation/RunLoop.h"
#include "foundation/Timer.h"

using Foundation::RunLoop;
using Foundation::Timer;

namespace {

TEST(RunLoop, RunsDueWorkInTimeOrderAndPostingOrderOnTies) {
    auto& loop = RunLoop::main();
    std::vector<std::string> order;
    loop.asyncAfter(2.0, [&] { order.push_back("b@2"); });
    loop.asyncAfter(1.0, [&] { order.push_back("a@1"); });
    loop.asyncAfter(2.0, [&] { order.push_back("c@2"); });
    loop.async([&] {
        order.push_back("now");
        loop.async([&] { order.push_back("posted-by-now"); });
    });

    // Work posted by running work is run in the same call, but the delayed work stays and the
    // clock does not move.
    loop.runUntilIdle();
    EXPECT_EQ(order, (std::vector<std::string>{"now", "posted-by-now"}));
    loop.advance(1.5);
    EXPECT_EQ(order.back(), "a@1");
    EXPECT_DOUBLE_EQ(loop.now(), 1.5);
    loop.advance(10);
    EXPECT_EQ(order, (std::vector<std::string>{"now", "posted-by-now", "a@1", "b@2", "c@2"}));
    // The clock ends at the end of the window, 1.5 + 10, not at the time of the last work.
    EXPECT_DOUBLE_EQ(loop.now(), 11.5);
}

TEST(RunLoop, WorkScheduledDuringAdvanceRunsWhenItFallsInsideTheWindow) {
    auto& loop = RunLoop::main();
    std::vector<double> times;
    loop.asyncAfter(1.0, [&] {
        // While work runs, now() is the time it was due, not the end of the window: 1.0 here, and
        // 2.0 for the work scheduled from it.
        times.push_back(loop.now());
        loop.asyncAfter(1.0, [&] { times.push_back(loop.now()); });
        loop.asyncAfter(5.0, [&] { times.push_back(loop.now()); });
    });
    loop.advance(3.0);
    EXPECT_EQ(times, (std::vector<double>{1.0, 2.0}));
    // The third piece is due at 1 + 5 = 6, exactly the end of this window, so the end counts as
    // inside.
    loop.advance(3.0);
    EXPECT_EQ(times, (std::vector<double>{1.0, 2.0, 6.0}));
}

TEST(RunLoop, CancelledWorkNeverRuns) {
    auto& loop = RunLoop::main();
    bool ran = false;
    auto id = loop.asyncAfter(1.0, [&] { ran = true; });
    EXPECT_TRUE(loop.cancel(id));
    // The second cancel returns false because the work is already gone.
    EXPECT_FALSE(loop.cancel(id));
    loop.advance(2);
    EXPECT_FALSE(ran);
}

TEST(RunLoop, WorkersPostToTheMainThreadAndKeepTheirOrder) {
    auto& loop = RunLoop::main();
    std::vector<int> seen;
    std::atomic<bool> wrongThread{false};
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i) {
            loop.async([&, i] {
                if (!loop.isMainThread())
                    wrongThread = true;
                // The vector needs no lock, since the worker only posts and the elements are added
                // on the main thread, while runUntil runs.
                seen.push_back(i);
            });
        }
    });
    EXPECT_TRUE(loop.runUntil([&] { return seen.size() == 100; }, 5.0));
    worker.join();
    EXPECT_FALSE(wrongThread);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
}

TEST(RunLoop, RunUntilGivesUpAfterItsRealTimeoutWithoutMovingTheVirtualClock) {
    auto& loop = RunLoop::main();
    bool ran = false;
    loop.asyncAfter(1.0, [&] { ran = true; });
    // Waiting does not advance the virtual clock, so work due at 1.0 cannot run and the 0.05 real
    // seconds run out.
    EXPECT_FALSE(loop.runUntil([&] { return ran; }, 0.05));
    EXPECT_DOUBLE_EQ(loop.now(), 0.0);
}

// A condition that lets time pass at each look (as screens' tests do while a reply or a decoder runs
// in real time) must be looked at again also when no worker posts anything: the work it makes due at
// its next look is what it waits for.
TEST(RunLoop, RunUntilKeepsLookingWhileItsConditionMovesTheVirtualClock) {
    auto& loop = RunLoop::main();
    bool ran = false;
    loop.asyncAfter(0.45, [&] { ran = true; });
    int looks = 0;
    EXPECT_TRUE(loop.runUntil(
        [&] {
            ++looks;
            loop.advance(0.1);
            return ran;
        },
        5.0));
    // Four looks bring the clock to 0.4, short of 0.45; the fifth brings it to 0.5 and the work
    // runs.
    EXPECT_EQ(looks, 5);
    EXPECT_NEAR(loop.now(), 0.5, 1e-9);
}

// ... but the clock it moves does not run ahead of real time while it waits.
TEST(RunLoop, RunUntilLetsAMovingConditionRunNoFasterThanRealTime) {
    auto& loop = RunLoop::main();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(loop.runUntil(
        [&] {
            loop.advance(0.1);
            return false;
        },
        0.3));
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // At least two looks of 0.1 each must have happened, so the loop did not simply sleep until
    // the timeout.
    EXPECT_GE(loop.now(), 0.2);
    EXPECT_LE(loop.now(), elapsed + 0.2 + 1e-9);  // one look at the start and one at the timeout
}

TEST(Timer, OneShotFiresOnceAtItsFireDateAndReleasesItsBlock) {
    auto& loop = RunLoop::main();
    int fired = 0;
    auto token = std::make_shared<int>(7);
    std::weak_ptr<int> watch = token;
    auto timer = Timer::scheduledTimer(10.0, false, [&, token](Timer&) { ++fired; });
    // From here only the timer's block owns the token, so its expiry after firing shows that the
    // block was released although the timer object still lives.
    token.reset();
    EXPECT_DOUBLE_EQ(timer->fireDate(), 10.0);
    loop.advance(9.999);
    EXPECT_EQ(fired, 0);
    loop.advance(0.001);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer->isValid());
    EXPECT_TRUE(watch.expired());
    loop.advance(100);
    EXPECT_EQ(fired, 1);
}

TEST(Timer, RepeatingKeepsCadenceAndStopsWhenInvalidatedFromItsBlock) {
    auto& loop = RunLoop::main();
    std::vector<double> at;
    // The window of 10 has room for 20 firings, but the third one invalidates the timer. Steps of
    // 0.5 are exact in binary, so the times can be compared with ==.
    auto timer = Timer::scheduledTimer(0.5, true, [&](Timer& t) {
        at.push_back(loop.now());
        if (at.size() == 3)
            t.invalidate();
    });
    loop.advance(10);
    EXPECT_EQ(at, (std::vector<double>{0.5, 1.0, 1.5}));
    EXPECT_FALSE(timer->isValid());
}

TEST(Timer, MovingTheFireDateReschedules) {
    auto& loop = RunLoop::main();
    std::vector<double> at;
    auto timer = Timer::scheduledTimer(600, false, [&](Timer&) { at.push_back(loop.now()); });
    loop.advance(100);
    // The date moves from 600 to 100 + 600 = 700. At 650 the old date has passed and nothing may
    // have fired; on the way to 750 it fires at 700.
    timer->setFireDate(loop.now() + 600);
    loop.advance(550);
    EXPECT_TRUE(at.empty());
    loop.advance(100);
    EXPECT_EQ(at, (std::vector<double>{700}));
}

TEST(Timer, InvalidatedTimerNeverFiresAndIsDroppedByTheLoop) {
    auto& loop = RunLoop::main();
    bool fired = false;
    auto timer = Timer::scheduledTimer(1, false, [&](Timer&) { fired = true; });
    timer->invalidate();
    // Invalidating takes the timer's work off the loop at once, not when its time comes.
    EXPECT_EQ(loop.pendingCount(), 0u);
    loop.advance(5);
    EXPECT_FALSE(fired);
}

TEST(Date, FollowsTheVirtualClock) {
    auto start = Foundation::Date::now();
    RunLoop::main().advance(90);
    EXPECT_DOUBLE_EQ(Foundation::Date::now().timeIntervalSince(start), 90);
    // This fixes the year in which the virtual clock starts, so moving that start to another year
    // means changing this line.
    EXPECT_EQ(start.year(), 2026);
}

}  // namespace

// A host that records how long it was asked to wait and plays the part of a window's event pump: on
// its second wait a worker's post wakes it, on its third it stops the loop.
class RecordingHost : public Foundation::RunLoopHost {
  public:
    // The first call returns after a worker's post has led to wake(), the second stops the loop.
    // Neither waits for the seconds it was asked for.
    void wait(Foundation::TimeInterval seconds) override {
        waits.push_back(seconds);
        if (waits.size() == 1) {
            std::thread([] { RunLoop::main().async([] {}); }).join();
            // The lock is taken only after the join, so a wake() called on the worker's thread can
            // get the mutex. The condition on wakes covers a wake that came before this wait
            // began.
            std::unique_lock lock(mutex);
            woken.wait(lock, [&] { return wakes > 0; });
        } else if (waits.size() == 2) {
            RunLoop::main().stop();
        }
    }
    void wake() override {
        // Posts may come from other threads, so the count changes under the mutex that wait()
        // reads it with.
        std::lock_guard lock(mutex);
        ++wakes;
        woken.notify_all();
    }
    std::vector<double> waits;
    int wakes = 0;
    std::mutex mutex;
    std::condition_variable woken;
};

TEST(RunLoop, AHostWaitsBetweenTurnsAndIsWokenByPostsAndStop) {
    auto& loop = RunLoop::main();
    auto host = std::make_shared<RecordingHost>();
    loop.setHost(host);
    bool timerRan = false;
    loop.asyncAfter(3.0, [&] { timerRan = true; });
    loop.run();
    // At both waits the timer is still the full 3.0 away: the clock has not moved between the
    // turns, and so the timer does not run.
    EXPECT_EQ(host->waits, (std::vector<double>{3.0, 3.0}));
    EXPECT_GE(host->wakes, 2);  // the worker's post and the stop
    EXPECT_FALSE(timerRan);
    loop.useVirtualClock();  // drops the host
    // Posted before run(), as nothing else would end the loop now. The count of waits staying at 2
    // shows that the dropped host is no longer asked.
    loop.async([] { RunLoop::main().stop(); });
    loop.run();
    EXPECT_EQ(host->waits.size(), 2u);
}
