// The audio player on a real song from the local service stub, decoded to the null sound output.

#include <gtest/gtest.h>

#include <memory>

#include "avfoundation/AudioSink.h"
#include "avfoundation/NullAudioSink.h"
#include "engine/AudioPlayer.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"

namespace lvt {
namespace {

using Foundation::RunLoop;
using State = AudioPlayerState::Kind;

// Records what the player reports during a run, for checking once the song is over.
struct Heard : AudioPlayerDelegate {
    void didChangeState(AudioPlayer&, const AudioPlayerState&, const AudioPlayerState& to) override {
        states.push_back(to.kind());
    }
    void didUpdateProgression(AudioPlayer&, double time, float) override { progress.push_back(time); }
    void didFindDuration(AudioPlayer&, double d, const std::shared_ptr<AudioItem>&) override { duration = d; }
    std::vector<State> states;
    std::vector<double> progress;
    double duration = 0;
};

TEST(StreamPlayback, ASongFromTheStubReportsProgressTwiceASecondAndStopsAtItsEnd) {
    stub::ServiceStub::Options options;
    options.catalogue = lvt::testing::stubCatalogue();
    stub::ServiceStub service(options);
    ASSERT_TRUE(service.start());
    auto sink = std::make_shared<AVFoundation::NullAudioSink>();
    // Captured by value, so the factory keeps the sink alive by itself.
    AVFoundation::AudioSink::setDefaultFactory([sink] { return sink; });

    auto player = AudioPlayer::make();
    auto heard = std::make_shared<Heard>();
    player->setDelegate(heard);
    player->playItem(AudioItem::make(
        std::nullopt, Foundation::URL::fromString(service.baseUrl() + "media/sample.mp3"), std::nullopt));
    // The player starts out stopped, so this loop counts on playItem having moved it on before
    // returning. A failed state does not end the loop: all 200 turns, 20 s of media time, are used
    // and the check of the last state then fails.
    for (int i = 0; i < 200 && player->state().kind() != State::stopped; ++i) {
        RunLoop::main().runUntil([] { return false; }, 0.01);
        RunLoop::main().advance(0.1);
    }
    EXPECT_EQ(heard->states.front(), State::buffering);
    EXPECT_EQ(heard->states.back(), State::stopped);
    EXPECT_NE(std::find(heard->states.begin(), heard->states.end(), State::playing), heard->states.end());
    EXPECT_NEAR(heard->duration, 3.0, 0.1);
    // A song of 3 s has marks at 0.5, 1.0, 1.5, 2.0 and 2.5 before its end; one at the very end is
    // not demanded. Being fatal, the check also keeps the loop below within the vector.
    ASSERT_GE(heard->progress.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_DOUBLE_EQ(heard->progress[i], 0.5 * static_cast<double>(i + 1));
    // Shows that decoded sound reached the output, not only that the clock and the states moved.
    EXPECT_GT(sink->framesWritten(), 0u);
    service.stop();
}

TEST(StreamPlayback, TheAudioPlayerCommandPrintsItsCallbacks) {
    stub::ServiceStub::Options options;
    options.catalogue = lvt::testing::stubCatalogue();
    stub::ServiceStub service(options);
    ASSERT_TRUE(service.start());
    const std::string command =
        std::string(LVT_AUDIOPLAYER_TOOL) + " --fast --sink null " + service.baseUrl() + "media/sample.mp3";
    const auto [status, output] = lvt::testing::runCommand(command);
    EXPECT_EQ(status, 0) << output;
    // Each line must appear somewhere in the output; their order is not checked. The percentage
    // follows from the duration: 0.50 / 3.01 is 16.6 %.
    for (const char* line :
         {"playing: sample.mp3\n", "state: stopped -> buffering\n", "will start\n", "duration: 3.01 s\n",
          "state: buffering -> playing\n", "progress: 0.50 s (16.6%)\n", "state: playing -> stopped\n"}) {
        EXPECT_NE(output.find(line), std::string::npos) << line << " in\n" << output;
    }
    // The command was given the full address, so this would catch it being echoed in any line.
    EXPECT_EQ(output.find("127.0.0.1"), std::string::npos) << "the URL is not printed";
    service.stop();
}

}  // namespace
}  // namespace lvt
