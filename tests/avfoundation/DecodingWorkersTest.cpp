// The decoding workers: jobs side by side on threads that are kept for the next ones, and items that
// stop while their worker is still busy.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/DecodingWorkers.h"
#include "avfoundation/NullAudioSink.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"

using namespace AVFoundation;
using Foundation::RunLoop;

namespace {

// Waits (real time, on any thread) until `condition` holds, for a few seconds at most.
template <class F>
bool within(F condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

TEST(DecodingWorkers, JobsRunSideBySideOnThreadsThatAreKeptForTheNextOnes) {
    ASSERT_TRUE(DecodingWorkers::waitUntilIdle(5));
    // As many jobs at once as the workers keep idle threads: every thread an earlier test left idle takes
    // one of them, so that the threads they run on are all the threads there are afterwards.
    constexpr int kJobs = DecodingWorkers::kMaxIdle;
    std::mutex mutex;
    std::set<std::thread::id> first;
    std::atomic<int> running{0};
    std::atomic<bool> release{false};
    for (int i = 0; i < kJobs; ++i) {
        DecodingWorkers::run([&] {
            {
                std::lock_guard lock(mutex);
                first.insert(std::this_thread::get_id());
            }
            ++running;
            within([&] { return release.load(); });
        });
    }
    // All of them hold their threads at once: none waits for another to end.
    ASSERT_TRUE(within([&] { return running == kJobs; }));
    EXPECT_FALSE(DecodingWorkers::waitUntilIdle(0.01));
    release = true;
    ASSERT_TRUE(DecodingWorkers::waitUntilIdle(5));
    EXPECT_EQ(first.size(), static_cast<std::size_t>(kJobs));
    EXPECT_EQ(DecodingWorkers::idleThreads(), kJobs);

    std::thread::id later;
    DecodingWorkers::run([&] { later = std::this_thread::get_id(); });
    ASSERT_TRUE(DecodingWorkers::waitUntilIdle(5));
    EXPECT_TRUE(first.count(later)) << "a kept thread takes the next job";
}

TEST(DecodingWorkers, AnItemStoppedWhilePlayingWritesNothingMoreAndLetsGoOfItsSink) {
    auto sink = std::make_shared<NullAudioSink>();
    auto item = std::make_shared<AVPlayerItem>(
        Foundation::URL::fileURLWithPath(lvt::testing::fixturePath("media/long.m4a").string()));
    auto player = std::make_shared<AVPlayer>(item);
    player->setAudioSink(sink);
    player->play();
    ASSERT_TRUE(
        lvt::testing::waitFor([&] { return item->isPlaybackLikelyToKeepUp(); }, "the item to be ready"));
    RunLoop::main().advance(1);
    // The worker writes without a word to the main loop.
    ASSERT_TRUE(lvt::testing::pollFor([&] { return sink->framesWritten() > 0; }, "the first sound"));

    player.reset();
    item.reset();
    // The worker may still be closing the media, but it no longer holds the sink nor writes to it.
    EXPECT_EQ(sink.use_count(), 1);
    const std::size_t written = sink->framesWritten();
    RunLoop::main().advance(5);
    ASSERT_TRUE(DecodingWorkers::waitUntilIdle(5));
    EXPECT_EQ(sink->framesWritten(), written);
}

}  // namespace
