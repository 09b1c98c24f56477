// lvt-audioplayer: plays a file or an http(s) URL through the audio player and prints every callback it
// makes to its delegate (progress twice a second).
//
//   lvt-audioplayer [--sink null|live] [--fast] <file or URL>
//
// The live sink is heard when a sound server is present. --fast runs the media clock as fast as decoding
// allows. The exit status is 0 when the item played to its end, 1 when it failed, 2 for bad arguments.

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "avfoundation/AudioSink.h"
#include "avfoundation/LiveAudioSink.h"
#include "avfoundation/NullAudioSink.h"
#include "engine/AudioPlayer.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"

namespace {

std::string secondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

// Turns each delegate callback into lines on standard output and keeps the outcome for main. Only
// the stopped and failed states end the run, through finish; the other callbacks just print.
class Printer : public lvt::AudioPlayerDelegate {
  public:
    void didChangeState(lvt::AudioPlayer&, const lvt::AudioPlayerState& from,
                        const lvt::AudioPlayerState& to) override {
        std::cout << "state: " << lvt::describe(from.kind()) << " -> " << lvt::describe(to.kind())
                  << std::endl;
        if (to.is(lvt::AudioPlayerState::Kind::stopped)) {
            finish(0);
        } else if (to.is(lvt::AudioPlayerState::Kind::failed)) {
            // The error is optional at two levels: the state may carry none, and the one it
            // carries may hold no underlying error. Both are tested before the description is
            // read, and the run ends with 1 either way.
            if (to.error() && to.error()->error)
                std::cout << "error: " << to.error()->error->localizedDescription << std::endl;
            finish(1);
        }
    }
    bool shouldStartPlaying(lvt::AudioPlayer&, const std::shared_ptr<lvt::AudioItem>&) override {
        std::cout << "should start: yes" << std::endl;
        return true;
    }
    void willStartPlaying(lvt::AudioPlayer&, const std::shared_ptr<lvt::AudioItem>&) override {
        std::cout << "will start" << std::endl;
    }
    void didUpdateProgression(lvt::AudioPlayer&, double time, float percentage) override {
        char text[64];
        std::snprintf(text, sizeof text, "progress: %.2f s (%.1f%%)", time, static_cast<double>(percentage));
        std::cout << text << std::endl;
    }
    void didFindDuration(lvt::AudioPlayer&, double duration,
                         const std::shared_ptr<lvt::AudioItem>&) override {
        std::cout << "duration: " << secondsText(duration) << std::endl;
    }
    void didUpdateMetadata(lvt::AudioPlayer&, const std::shared_ptr<lvt::AudioItem>& item,
                           const AVFoundation::AVMetadataItems& metadata) override {
        std::cout << "metadata: " << metadata.size() << " items";
        // Title and artist are read from the item, not from the metadata passed in, and each is
        // printed only when the item has one.
        if (item->title())
            std::cout << ", title: " << *item->title();
        if (item->artist())
            std::cout << ", artist: " << *item->artist();
        std::cout << std::endl;
    }
    void didLoadRange(lvt::AudioPlayer&, const lvt::TimeRange& range,
                      const std::shared_ptr<lvt::AudioItem>&) override {
        std::cout << "loaded: " << secondsText(range.earliest) << " to " << secondsText(range.latest)
                  << std::endl;
    }

    // Empty while the item is still in progress. The fast loop in main polls it, and main turns it
    // into the exit status.
    std::optional<int> result;

  private:
    // The first outcome wins: if a stopped state follows a failed one, the result stays 1.
    // Stopping the main run loop is what lets loop.run() in main return.
    void finish(int code) {
        if (result)
            return;
        result = code;
        Foundation::RunLoop::main().stop();
    }
};

int usage() {
    std::cerr << "usage: lvt-audioplayer [--sink null|live] [--fast] <file or URL>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string sinkName = "live";
    bool fast = false;
    std::string target;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option given last without its value fails the count test, starts with a dash and so
        // ends in usage(). A second file or URL ends there too, because target is already filled.
        if (arg == "--sink" && i + 1 < argc)
            sinkName = argv[++i];
        else if (arg == "--fast")
            fast = true;
        else if (!arg.empty() && arg[0] != '-' && target.empty())
            target = arg;
        else
            return usage();
    }
    if (target.empty() || (sinkName != "null" && sinkName != "live"))
        return usage();

    std::shared_ptr<AVFoundation::AudioSink> sink;
    if (sinkName == "live") {
        sink = AVFoundation::LiveAudioSink::makeOrNull();
        // makeOrNull may hand back a silent sink instead of a live one; the cast tells the two
        // apart so that the user learns why nothing is heard.
        if (std::dynamic_pointer_cast<AVFoundation::NullAudioSink>(sink))
            std::cout << "no sound server: playing silently" << std::endl;
    } else {
        sink = std::make_shared<AVFoundation::NullAudioSink>();
    }
    // The factory returns this same sink on each call, and main keeps its own reference so that it
    // can close the sink at the end.
    AVFoundation::AudioSink::setDefaultFactory([sink] { return sink; });

    // Text containing "://" is parsed as a URL, which may give nothing; anything else, such as
    // music/a.mp3, is taken as a file path. An empty url leaves item null, and the program exits
    // with 2.
    const auto url = target.find("://") != std::string::npos
                         ? Foundation::URL::fromString(target)
                         : std::optional(Foundation::URL::fileURLWithPath(target));
    auto item = url ? lvt::AudioItem::make(std::nullopt, url, std::nullopt) : nullptr;
    if (!item) {
        std::cerr << "not a URL or path\n";
        return 2;
    }

    auto& loop = Foundation::RunLoop::main();
    // The virtual clock is chosen before the player is made and before anything is played.
    if (fast)
        loop.useVirtualClock(0);
    auto printer = std::make_shared<Printer>();
    auto player = lvt::AudioPlayer::make();
    player->setDelegate(printer);
    // Only the name of what plays: a URL may carry credentials or a session in its query.
    std::cout << "playing: " << url->lastPathComponent() << std::endl;
    player->playItem(item);
    if (fast) {
        // With the virtual clock, time has to be moved by hand: each pass runs the loop with the
        // result as its stop condition, then advances the clock by 0.05. It ends only when Printer
        // has recorded a result.
        while (!printer->result) {
            loop.runUntil([&] { return printer->result.has_value(); }, 0.002);
            loop.advance(0.05);
        }
    } else {
        loop.run();
    }
    // A run loop that returns without a recorded result counts as a failure.
    const int result = printer->result.value_or(1);
    // The delegate is detached before the player is released, and the sink is closed last, after
    // main has let go of the player.
    player->setDelegate({});
    player.reset();
    sink->close();
    return result;
}
