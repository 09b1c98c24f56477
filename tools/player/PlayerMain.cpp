// lvt-player: plays a file or an http(s) URL and prints its status, duration, tags and progress twice a
// second.
//
//   lvt-player [--sink null|live|wav:<path>] [--seek <seconds>] [--volume <0..1>] [--fast] <file or URL>
//
// --fast runs the media clock as fast as decoding allows instead of in real time (for making WAV files).
// The exit status is 0 when the media played to its end, 1 when it failed (also when its sound stopped
// short of its end), 2 for bad arguments.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/AVURLAsset.h"
#include "avfoundation/LiveAudioSink.h"
#include "avfoundation/NullAudioSink.h"
#include "avfoundation/WavFileAudioSink.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"

using namespace AVFoundation;

namespace {

// Turns the command line into a sink and a URL, builds an item and a player on them, and prints
// what they report until the media ends or fails. The callbacks share main's locals by reference,
// and `result` carries the outcome: it is -1 while playing, then becomes the exit status.
// Observers are registered before play(), so no early change is missed. Afterwards the sink gets a
// bounded time to finish before everything is torn down.
int usage() {
    std::cerr
        << "usage: lvt-player [--sink null|live|wav:<path>] [--seek <seconds>] [--volume <0..1>] [--fast] "
           "<file or URL>\n";
    return 2;
}

// A time with no numeric value, such as an unknown duration, comes back from CMTimeGetSeconds as
// NaN. CMTime(1, 2) gives "0.50 s".
std::string secondsText(const CoreMedia::CMTime& t) {
    const double s = CoreMedia::CMTimeGetSeconds(t);
    if (std::isnan(s))
        return "unknown";
    // snprintf cuts longer text to fit, so a huge value loses digits but cannot overrun the array.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", s);
    return text;
}

// Text is tried first; binary values such as artwork show only their size, and an item with
// neither prints nothing.
void printTags(const AVAsset& asset) {
    for (const auto& item : asset.commonMetadata()) {
        const std::string key = *item->commonKey();
        if (auto text = item->stringValue())
            std::cout << key << ": " << *text << std::endl;
        else if (auto bytes = item->dataValue())
            std::cout << key << ": " << bytes->size() << " bytes" << std::endl;
    }
    if (auto lyrics = asset.lyrics())
        std::cout << "lyrics: " << lyrics->size() << " bytes of text" << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    std::string sinkName = "null";
    // Optional, so that "--seek 0" still differs from no seek at all.
    std::optional<double> seekTo;
    float volume = 1;
    bool fast = false;
    std::string target;
    // An option that lacks its value fails the `i + 1 < argc` test and, starting with '-', falls
    // through to usage(). A second bare word does too, because `target` is already set.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--sink" && i + 1 < argc)
            sinkName = argv[++i];
        else if (arg == "--seek" && i + 1 < argc)
            seekTo = std::atof(argv[++i]);
        else if (arg == "--volume" && i + 1 < argc)
            volume = static_cast<float>(std::atof(argv[++i]));
        else if (arg == "--fast")
            fast = true;
        else if (!arg.empty() && arg[0] != '-' && target.empty())
            target = arg;
        else
            return usage();
    }
    if (target.empty())
        return usage();

    std::shared_ptr<AudioSink> sink;
    if (sinkName == "null") {
        sink = std::make_shared<NullAudioSink>();
    } else if (sinkName == "live") {
        // The result may be a NullAudioSink; the cast below detects that, and the wait at the end
        // then treats it like "null".
        sink = LiveAudioSink::makeOrNull();
        if (std::dynamic_pointer_cast<NullAudioSink>(sink))
            std::cout << "no sound server: playing silently" << std::endl;
    } else if (sinkName.rfind("wav:", 0) == 0 && sinkName.size() > 4) {
        // The prefix is four characters and something must follow it: "wav:out.wav" writes to
        // "out.wav", while a bare "wav:" gets the usage text.
        sink = std::make_shared<WavFileAudioSink>(sinkName.substr(4));
    } else {
        return usage();
    }

    std::optional<Foundation::URL> url;
    if (target.find("://") != std::string::npos)
        url = Foundation::URL::fromString(target);
    else
        url = Foundation::URL::fileURLWithPath(target);
    if (!url) {
        std::cerr << "not a URL or path\n";
        return 2;
    }

    auto& loop = Foundation::RunLoop::main();
    // Switched before the item and player exist; the fast loop below then moves this clock on with
    // advance().
    if (fast)
        loop.useVirtualClock(0);
    auto item = std::make_shared<AVPlayerItem>(*url);
    auto player = std::make_shared<AVPlayer>(item);
    player->setAudioSink(sink);
    player->setVolume(volume);
    // Only the name of what plays: a URL may carry credentials or a session in its query.
    std::cout << "playing: " << url->lastPathComponent() << std::endl;

    int result = -1;
    auto statusToken = item->observe(
        "status", NSKeyValueObservingOptionNew,
        [&](const KeyValueChange&) {
            if (item->status() == AVPlayerItemStatus::readyToPlay) {
                std::cout << "status: ready" << std::endl;
                printTags(*item->asset());
                // The seek is held back until the item is ready. A timescale of 1000 keeps
                // milliseconds: 12.5 becomes 12500/1000.
                if (seekTo)
                    player->seek(
                        CoreMedia::CMTimeMakeWithSeconds(*seekTo, 1000), [](bool) {});
            } else if (item->status() == AVPlayerItemStatus::failed) {
                std::cout << "status: failed: " << (item->error() ? item->error()->localizedDescription : "")
                          << std::endl;
                result = 1;
                // Ends run() in real time; the fast loop ends because `result` is no longer
                // negative.
                loop.stop();
            }
        });
    auto durationToken = item->observe(
        "duration", NSKeyValueObservingOptionNew,
        [&](const KeyValueChange&) {
            std::cout << "duration: " << secondsText(item->duration()) << std::endl;
        });
    auto bufferToken = item->observe(
        "playbackBufferEmpty", NSKeyValueObservingOptionNew,
        [&](const KeyValueChange&) {
            // The property also changes when the buffer fills again, which prints nothing.
            if (item->isPlaybackBufferEmpty())
                std::cout << "status: buffering" << std::endl;
        });
    auto progress = player->addPeriodicTimeObserver(
        CoreMedia::CMTime(1, 2), Foundation::DispatchQueue::main(), [&](CoreMedia::CMTime t) {
            std::cout << "progress: " << secondsText(t) << " / " << secondsText(item->duration())
                      << std::endl;
        });
    Foundation::ObserverBag notices;
    // Kept apart from `result` because the fast loop turns it into exit status 0 itself.
    bool ended = false;
    notices.add(Foundation::NotificationCenter::defaultCenter().addObserver(
        AVPlayerItemDidPlayToEndTimeNotification, item.get(), [&](const Foundation::Notification&) {
            std::cout << "status: ended" << std::endl;
            ended = true;
        }));
    // Tells a failure after some sound was played from a failure to load: both give 1, but only
    // the first has output worth waiting for.
    bool endedShort = false;
    notices.add(Foundation::NotificationCenter::defaultCenter().addObserver(
        AVPlayerItemFailedToPlayToEndTimeNotification, item.get(),
        [&](const Foundation::Notification& note) {
            const auto* error = note.value<Foundation::NSError>(AVPlayerItemFailedToPlayToEndTimeErrorKey);
            std::cout << "status: failed to play to the end: " << (error ? error->localizedDescription : "")
                      << std::endl;
            endedShort = true;
            result = 1;
            loop.stop();
        }));
    notices.add(Foundation::NotificationCenter::defaultCenter().addObserver(
        AVPlayerItemPlaybackStalledNotification, item.get(),
        [&](const Foundation::Notification&) { std::cout << "status: stalled" << std::endl; }));

    player->play();
    if (fast) {
        while (result < 0) {
            // Each turn gives pending work a brief chance to run, then jumps the clock 0.05 s, so
            // one second of media takes about 20 turns.
            loop.runUntil([&] { return result >= 0; }, 0.002);
            loop.advance(0.05);
            if (ended)
                result = 0;
        }
    } else {
        // Only real time needs this second end observer, since run() returns only once something
        // stops the loop.
        auto endToken = Foundation::NotificationCenter::defaultCenter().addObserver(
            AVPlayerItemDidPlayToEndTimeNotification, item.get(), [&](const Foundation::Notification&) {
                result = 0;
                loop.stop();
            });
        loop.run();
    }
    if (result == 0 || endedShort) {
        // Let the output take the rest of the sound.
        auto wav = std::dynamic_pointer_cast<WavFileAudioSink>(sink);
        auto null = std::dynamic_pointer_cast<NullAudioSink>(sink);
        // A WAV or null sink is done once it has finished an item. With any other sink the
        // condition holds at once. The limit keeps a sink that never finishes from hanging the
        // program.
        loop.runUntil(
            [&] {
                return (wav && wav->finishedItems() > 0) || (null && null->finishedItems() > 0) ||
                       (!wav && !null);
            },
            fast ? 10.0 : 1.0);
    }
    // The observer is removed while its player still exists, and the sink is closed last, after
    // main has dropped its player and item.
    player->removeTimeObserver(progress);
    player.reset();
    item.reset();
    sink->close();
    return result;
}
