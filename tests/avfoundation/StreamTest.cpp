// Streams from the local service stub: decoding over HTTP, seeking by byte ranges, bad replies and
// transfers cut short. The media clock is virtual; the transfers are real (loopback).

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/HTTPByteSource.h"
#include "avfoundation/NullAudioSink.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"

using namespace AVFoundation;
using CoreMedia::CMTime;
using CoreMedia::CMTimeGetSeconds;
using Foundation::RunLoop;

namespace {

// Plays files from a local HTTP stub, with real transfers but virtual media time. Each test gets a
// fresh stub from SetUp, sets its faults or routes before it calls open, and then lets playThrough
// feed both clocks until the item ends or fails. The results are read from the sink's frame count,
// the item's state, the count of end notices and the requests the stub received. open replaces the
// item, player and observer but leaves `ends` and the sink alone, so a test that loops resets what
// it checks.
class Stream : public ::testing::Test {
  protected:
    void SetUp() override {
        lvt::stub::ServiceStub::Options options;
        options.catalogue = lvt::testing::stubCatalogue();
        stub = std::make_unique<lvt::stub::ServiceStub>(options);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a stub
        // that did not start.
        ASSERT_TRUE(stub->start());
    }
    void TearDown() override { stub->stop(); }

    // A player with a null sink on the stub's media file `name`.
    void open(const std::string& target) {
        // Targets have no leading slash because the base URL ends with one; the paths given to
        // setFault and addRoute do have it.
        item = std::make_shared<AVPlayerItem>(*Foundation::URL::fromString(stub->baseUrl() + target));
        player = std::make_shared<AVPlayer>(item);
        player->setAudioSink(sink);
        // Bound to this item, so a late notice from the item of an earlier round is not counted.
        endObserver = Foundation::NotificationCenter::defaultCenter().addObserver(
            AVPlayerItemDidPlayToEndTimeNotification, item.get(),
            [this](const Foundation::Notification&) { ++ends; });
    }

    // Lets media time run with the transfers until the item ends or fails (real seconds at most).
    bool playThrough(double realTimeout = 10) {
        // Measured on the steady clock, because the run loop's time is virtual and says nothing
        // about how long a transfer takes. True means that the item ended or failed, so callers
        // check which; false means that the time ran out.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realTimeout);
        while (ends == 0 && item->status() != AVPlayerItemStatus::failed) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // The condition is never met, so this waits the full 0.01 s and lets received bytes be
            // handled. The 0.1 s step below then makes media time run up to ten times faster than
            // real time: a 3 s clip takes about 30 rounds.
            RunLoop::main().runUntil([] { return false; }, 0.01);
            RunLoop::main().advance(0.1);
        }
        return true;
    }

    bool askedForRange() const {
        for (const auto& r : stub->requests()) {
            const auto range = r.header("Range");
            // A request for the whole file may carry no Range or "bytes=0-"; neither counts as
            // asking for a part.
            if (range && *range != "bytes=0-")
                return true;
        }
        return false;
    }

    std::unique_ptr<lvt::stub::ServiceStub> stub;
    std::shared_ptr<NullAudioSink> sink = std::make_shared<NullAudioSink>();
    std::shared_ptr<AVPlayerItem> item;
    std::shared_ptr<AVPlayer> player;
    Foundation::NotificationCenter::Observer endObserver;
    int ends = 0;
};

TEST_F(Stream, Mp3AndM4aDecodeOverHttpWithTheirTagsAndDuration) {
    for (const char* name : {"sample.mp3", "sample.m4a"}) {
        SCOPED_TRACE(name);
        // A new sink for each format, since its counts would otherwise include the sound of the
        // round before.
        sink = std::make_shared<NullAudioSink>();
        ends = 0;
        open(std::string("media/") + name);
        player->play();
        ASSERT_TRUE(playThrough());
        EXPECT_EQ(ends, 1);
        // The end follows the virtual clock and can come before the sink has all the sound, so the
        // frame count is read only after this wait.
        ASSERT_TRUE(lvt::testing::waitFor([&] { return sink->finishedItems() == 1; }, "all the sound"));
        // At 22050 frames per second, 3 s make 66150 frames; the allowance of 1152 is about 0.05
        // s.
        EXPECT_NEAR(static_cast<double>(sink->framesWritten()), CMTimeGetSeconds(item->duration()) * 22050,
                    1152);
        EXPECT_NEAR(CMTimeGetSeconds(item->duration()), 3.0, 0.1);
        bool titled = false;
        for (const auto& m : item->asset()->commonMetadata())
            titled |= m->commonKey() == AVMetadataCommonKeyTitle;
        EXPECT_TRUE(titled);
        ASSERT_FALSE(item->loadedTimeRanges().empty());
        // An exact match: once the transfer is complete, the loaded range ends at the duration
        // itself.
        EXPECT_EQ(CMTimeGetSeconds(item->loadedTimeRanges().back().end()),
                  CMTimeGetSeconds(item->duration()));
        RunLoop::main().useVirtualClock(0);
    }
}

TEST_F(Stream, ASeekBeyondTheReceivedBytesAsksForARange) {
    // Slow enough that the seek target has not arrived when the item is ready.
    stub->setFault("GET", "/media/long.m4a", lvt::stub::Fault::trickle(8000));
    open("media/long.m4a");
    player->play();
    ASSERT_TRUE(lvt::testing::waitFor([&] { return item->status() == AVPlayerItemStatus::readyToPlay; },
                                      "ready", 10));
    bool done = false;
    player->seek(CMTime(29, 1), CoreMedia::kCMTimeZero, CoreMedia::kCMTimeZero,
                 [&](bool finished) { done = finished; });
    ASSERT_TRUE(lvt::testing::waitFor([&] { return done; }, "the seek", 10));
    // Both tolerances are zero, so the seek must land on 29 s itself.
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(item->currentTime()), 29);
    ASSERT_TRUE(playThrough());
    EXPECT_EQ(ends, 1);
    ASSERT_TRUE(lvt::testing::waitFor([&] { return sink->finishedItems() == 1; }, "the rest of the sound"));
    // Only the sound after the target may reach the sink: one second left gives 22050 frames.
    EXPECT_NEAR(static_cast<double>(sink->framesWritten()), (CMTimeGetSeconds(item->duration()) - 29) * 22050,
                1024);
    // The last second lies near the end of the media data, which the trickle had not reached.
    bool rangeNearTheEnd = false;
    for (const auto& r : stub->requests()) {
        const auto range = r.header("Range").value_or("bytes=0-");
        // Skips the six characters of "bytes="; stol then stops at the dash, so "bytes=52000-"
        // gives 52000. A request without the header counts as starting at 0.
        const long from = std::stol(range.substr(6));
        rangeNearTheEnd |= from > 50000 && from < 60000;
    }
    EXPECT_TRUE(rangeNearTheEnd);
}

TEST_F(Stream, ATransferCutShortIsTakenUpAgainAndPlaysToTheEnd) {
    // Only the first reply is cut, after 6000 bytes, so the request that takes the transfer up
    // again gets the rest.
    stub->setFault("GET", "/media/sample.mp3", lvt::stub::Fault::cutAfter(6000).only(1));
    open("media/sample.mp3");
    player->play();
    ASSERT_TRUE(playThrough());
    // playThrough also returns true for a failed item, so the status has to be checked.
    EXPECT_EQ(item->status(), AVPlayerItemStatus::readyToPlay);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(askedForRange());
    ASSERT_TRUE(lvt::testing::waitFor([&] { return sink->finishedItems() == 1; }, "all the sound"));
    // The total matches the full duration, so no sound was lost or repeated where the two
    // transfers meet.
    EXPECT_NEAR(static_cast<double>(sink->framesWritten()), CMTimeGetSeconds(item->duration()) * 22050, 1152);
}

// Four ways to get no playable file: a path without a file, an HTML page under an MP3 name, a
// reply cut at 3000 bytes on every request, and an empty body. Each must end in failure and never
// in an end notice.
TEST_F(Stream, BadRepliesAndAStreamThatKeepsStoppingFailTheItemWithoutAnEnd) {
    lvt::stub::Route page;
    page.path = "/media/page.mp3";
    page.body = "<html><body>Không tìm thấy</body></html>";
    page.contentType = "text/html";
    stub->addRoute(page);
    stub->addRoute(lvt::stub::Route::withBody("GET", "/media/empty.mp3", ""));
    stub->setFault("GET", "/media/sample.m4a", lvt::stub::Fault::cutAfter(3000));
    for (const char* target : {"media/none.mp3", "media/page.mp3", "media/sample.m4a", "media/empty.mp3"}) {
        SCOPED_TRACE(target);
        ends = 0;
        open(target);
        player->play();
        ASSERT_TRUE(playThrough());
        EXPECT_EQ(item->status(), AVPlayerItemStatus::failed);
        EXPECT_TRUE(item->error());
        EXPECT_EQ(ends, 0);
        RunLoop::main().useVirtualClock(0);
    }
}

TEST_F(Stream, ATransferCutAtTheSameByteOnEveryRequestFailsTheItemWithItsErrorAtOnce) {
    stub->setFault("GET", "/media/sample.mp3", lvt::stub::Fault::cutAfter(6000));
    open("media/sample.mp3");
    player->play();
    // The clock stands where the bytes ran out; the failure comes with the last resume, not with the clock.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // playThrough would keep the clock moving, and the failure might then seem to come from
    // reaching the end.
    while (item->status() != AVPlayerItemStatus::failed && std::chrono::steady_clock::now() < deadline) {
        RunLoop::main().runUntil([] { return false; }, 0.01);
        // The clock moves during the first second, when the buffer is still empty because nothing
        // has arrived, and after that only while there is data to play.
        if (!item->isPlaybackBufferEmpty() || RunLoop::main().now() < 1)
            RunLoop::main().advance(0.1);
    }
    ASSERT_EQ(item->status(), AVPlayerItemStatus::failed);
    ASSERT_TRUE(item->error());
    EXPECT_EQ(item->error()->domain, "NSURLErrorDomain");
    EXPECT_EQ(ends, 0);
    EXPECT_LT(CMTimeGetSeconds(item->currentTime()), 1.5);
    // The first request and each permitted resume: a limit of 3 would give 4 requests. Fewer would
    // mean giving up early, more that the limit is not kept.
    EXPECT_EQ(stub->requests().size(), 1u + HTTPByteSource::kMaxResumes);
}

TEST_F(Stream, AStreamSlowerThanPlaybackStallsAndRecovers) {
    stub->setFault("GET", "/media/sample.mp3", lvt::stub::Fault::trickle(2000));  // half the bit rate
    open("media/sample.mp3");
    int stalls = 0;
    // Must be kept in a variable for the whole run, and is bound to this item so that only its
    // stalls count.
    auto stalled = Foundation::NotificationCenter::defaultCenter().addObserver(
        AVPlayerItemPlaybackStalledNotification, item.get(),
        [&](const Foundation::Notification&) { ++stalls; });
    player->play();
    // Media time runs up to ten times faster than the transfer here.
    ASSERT_TRUE(playThrough(20));
    // A lower bound only, since the number of stalls depends on how the real transfer and the
    // virtual clock meet.
    EXPECT_GE(stalls, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(item->status(), AVPlayerItemStatus::readyToPlay);
}

// Runs the command-line player as a separate process, so everything is checked from its exit
// status, its output and the file it leaves.
TEST_F(Stream, ThePlayerCommandWritesAStreamToAWavFile) {
    const auto wav = lvt::testing::testDataFolder() / "out.wav";
    const std::string command = std::string(LVT_PLAYER_TOOL) + " --fast --sink wav:" + wav.string() + " " +
                                stub->baseUrl() + "media/sample.mp3";
    const auto [status, output] = lvt::testing::runCommand(command);
    EXPECT_EQ(status, 0) << output;
    // Each line is looked for anywhere in the output; their order is not checked.
    for (const char* line : {"playing: sample.mp3\n", "status: ready\n", "title: Nơi này có anh\n",
                             "progress: 0.50 s / 3.01 s\n", "status: ended\n"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << " in\n" << output;
    }
    EXPECT_EQ(output.find("127.0.0.1"), std::string::npos) << "the URL is not printed";
    // Opened at the end, so that tellg gives the file's size; if the file is missing it gives -1
    // and the check fails.
    std::ifstream in(wav, std::ios::binary | std::ios::ate);
    // A 44-byte WAV header and 3 s of sound at 22050 frames per second, 2 bytes each: 44 + 132300
    // = 132344 bytes.
    EXPECT_EQ(static_cast<long>(in.tellg()), 44 + 66150 * 2);
}

}  // namespace
