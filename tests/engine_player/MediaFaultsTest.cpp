// The audio player and its command on media that does not play to its end: sound cut short, a stream whose
// transfer keeps stopping at the same byte, files without sound; and on media that does (an estimated
// duration, a misleading name).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "avfoundation/AudioSink.h"
#include "avfoundation/MediaReader.h"
#include "avfoundation/NullAudioSink.h"
#include "engine/AudioPlayer.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"

namespace lvt {
namespace {

using Foundation::RunLoop;
using State = AudioPlayerState::Kind;

// Keeps every state entered, in order, because a stop followed by a failure would not show in the
// player's final state.
struct States : AudioPlayerDelegate {
    void didChangeState(AudioPlayer&, const AudioPlayerState&, const AudioPlayerState& to) override {
        kinds.push_back(to.kind());
    }
    std::vector<State> kinds;
};

class MediaFaults : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lambda holds its own reference to the sink instead of the fixture, so the factory
        // can still be called after the fixture has gone.
        AVFoundation::AudioSink::setDefaultFactory([sink = sink] { return sink; });
        player->setDelegate(states);
    }

    // Plays `url` until the engine stops or fails, letting media time run with the decoder.
    void playUntilSettled(const Foundation::URL& url) {
        player->playItem(AudioItem::make(std::nullopt, url, std::nullopt));
        // At most 300 turns of 0.1 s, so 30 s of media time. A file that never settles ends the
        // loop as well, and the caller's check of the state then fails.
        for (int i = 0; i < 300 && !settled(); ++i) {
            RunLoop::main().runUntil([] { return false; }, 0.01);
            RunLoop::main().advance(0.1);
        }
    }
    // A new player is already in the stopped state, so the state alone would end the wait before
    // anything had played. At least one recorded change is required first.
    bool settled() const {
        return !states->kinds.empty() &&
               (player->state().is(State::stopped) || player->state().is(State::failed));
    }
    bool everStopped() const {
        return std::find(states->kinds.begin(), states->kinds.end(), State::stopped) != states->kinds.end();
    }
    static Foundation::URL fixture(const std::string& name) {
        return Foundation::URL::fileURLWithPath(lvt::testing::fixturePath("media/" + name).string());
    }

    std::shared_ptr<AVFoundation::NullAudioSink> sink = std::make_shared<AVFoundation::NullAudioSink>();
    std::shared_ptr<AudioPlayer> player = AudioPlayer::make();
    std::shared_ptr<States> states = std::make_shared<States>();
};

// A file that breaks off or has no sound must end in failed without passing through stopped, since
// a stop is how a song that reached its end is reported.
TEST_F(MediaFaults, FilesThatDoNotPlayToTheirEndFailTheItemAndOthersStopAtTheirEnd) {
    struct Case {
        const char* file;
        bool fails;
    };
    for (const Case c : {Case{"cut.mp3", true}, Case{"cover.png", true}, Case{"notes.txt", true},
                         Case{"video-only.mp4", true}, Case{"empty.mp3", true},
                         Case{"header-longer.mp3", false}, Case{"mp3-named.m4a", false}}) {
        SCOPED_TRACE(c.file);
        // Drops the states of the file before, including any that its closing stop() reported;
        // otherwise settled() and everStopped() would answer for the wrong file.
        states->kinds.clear();
        playUntilSettled(fixture(c.file));
        if (c.fails) {
            ASSERT_TRUE(player->state().is(State::failed));
            // The player's error wraps the underlying one, and both are checked before the domain
            // is read through them.
            ASSERT_TRUE(player->state().error() && player->state().error()->error);
            EXPECT_EQ(player->state().error()->error->domain, AVFoundation::AVFoundationErrorDomain);
            EXPECT_FALSE(everStopped()) << "never a stop at the end";
        } else {
            EXPECT_TRUE(player->state().is(State::stopped));
        }
        // Comes after the checks, so that a stop reported by this call cannot be mistaken for one
        // reached by playing.
        player->stop();
        // Sets the clock back to zero, as playing the file moved it on by 0.1 s a turn.
        RunLoop::main().useVirtualClock(0);
    }
}

TEST_F(MediaFaults, AStreamCutAtTheSameByteOnEveryRequestFailsWithTheTransfersError) {
    stub::ServiceStub::Options options;
    options.catalogue = lvt::testing::stubCatalogue();
    stub::ServiceStub service(options);
    ASSERT_TRUE(service.start());
    // The fault stays in place for later requests too, so asking again never gets past byte 6000.
    service.setFault("GET", "/media/sample.mp3", stub::Fault::cutAfter(6000));
    playUntilSettled(*Foundation::URL::fromString(service.baseUrl() + "media/sample.mp3"));
    ASSERT_TRUE(player->state().is(State::failed));
    ASSERT_TRUE(player->state().error() && player->state().error()->error);
    // The transfer's own error has to come through, not one from the media layer as for the
    // damaged files above.
    EXPECT_EQ(player->state().error()->error->domain, "NSURLErrorDomain");
    EXPECT_FALSE(everStopped());
    service.stop();
}

TEST_F(MediaFaults, TheAudioPlayerCommandExitsWithFailureOnMediaThatDoesNotPlayToItsEnd) {
    struct Case {
        const char* file;
        int status;
    };
    // Exit status 1 goes with media that fails and 0 with media that plays to its end.
    for (const Case c : {Case{"cut.mp3", 1}, Case{"cover.png", 1}, Case{"video-only.mp4", 1},
                         Case{"empty.mp3", 1}, Case{"header-longer.mp3", 0}, Case{"mp3-named.m4a", 0}}) {
        SCOPED_TRACE(c.file);
        const std::string command = std::string(LVT_AUDIOPLAYER_TOOL) + " --fast --sink null " +
                                    lvt::testing::fixturePath(std::string("media/") + c.file).string();
        const auto [status, output] = lvt::testing::runCommand(command);
        EXPECT_EQ(status, c.status) << output;
        // Compares two truths, so it fails both when a failure is not printed and when one is
        // printed by a run that exits with 0.
        EXPECT_EQ(output.find("-> failed") != std::string::npos, c.status != 0) << output;
    }
}

}  // namespace
}  // namespace lvt
