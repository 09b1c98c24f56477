// Real media files from the fixtures: tags, decoding to a sink, seeking, bad files.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/AVURLAsset.h"
#include "avfoundation/MediaReader.h"
#include "avfoundation/NullAudioSink.h"
#include "avfoundation/WavFileAudioSink.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "support/TestSupport.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

using namespace AVFoundation;
using CoreMedia::CMTime;
using CoreMedia::CMTimeGetSeconds;
using Foundation::RunLoop;

namespace {
// Raised by the wrapper below, possibly on another thread than the one that reads it, hence
// atomic. It covers the whole process, so copies made by earlier tests count too.
std::atomic<int> copiesOverGarbage{0};
}

// The library's copy of a channel layout, watched: it first releases what its destination owns, so the
// destination must hold a layout (zeroed at least). One that holds none, as an uninitialised local on a
// dirty stack would, is counted and zeroed before the copy instead of crashing the test.
extern "C" int av_channel_layout_copy(AVChannelLayout* dst, const AVChannelLayout* src) {
    using Copy = int (*)(AVChannelLayout*, const AVChannelLayout*);
    // RTLD_NEXT finds the definition that comes after this one in the search order. A plain lookup
    // by name could return this wrapper, which would then call itself without end. The static
    // keeps the address after the first call.
    static const auto copy = reinterpret_cast<Copy>(dlsym(RTLD_NEXT, "av_channel_layout_copy"));
    // Read as a number: garbage need not be one of the order's values.
    int order = 0;
    std::memcpy(&order, &dst->order, sizeof order);
    const bool ordered = order == AV_CHANNEL_ORDER_UNSPEC || order == AV_CHANNEL_ORDER_NATIVE ||
                         order == AV_CHANNEL_ORDER_AMBISONIC;
    // Custom order is left out of the accepted ones on purpose: it is the order whose layout owns
    // an allocated map, so a stale one makes the library free whatever address lies there.
    if (!ordered || dst->nb_channels < 0 || dst->nb_channels > 64) {
        ++copiesOverGarbage;
        *dst = AVChannelLayout{};
    }
    return copy(dst, src);
}

namespace {

Foundation::URL fixtureURL(const std::string& name) {
    return Foundation::URL::fileURLWithPath(lvt::testing::fixturePath("media/" + name).string());
}

// The first item with the key wins. A missing key gives nullopt, which compares unequal to any
// expected string.
std::optional<std::string> text(const AVAsset& asset, const std::string& commonKey) {
    for (const auto& item : asset.commonMetadata()) {
        if (item->commonKey() == commonKey)
            return item->stringValue();
    }
    return std::nullopt;
}

// Counts the end notices of one item.
struct EndCounter {
    // The handler captures this, so a counter has to stay at the address where it was built.
    // Passing the item as the notice's object keeps the ends of other items out of the count.
    explicit EndCounter(const AVPlayerItem* item)
        : token(Foundation::NotificationCenter::defaultCenter().addObserver(
              AVPlayerItemDidPlayToEndTimeNotification, item,
              [this](const Foundation::Notification&) { ++ends; })) {}
    // Declared before the token, so it is zero by the time the observer is registered.
    int ends = 0;
    Foundation::NotificationCenter::Observer token;
};

// Plays `item` to its end on the virtual clock and waits until the sink has all of its sound.
template <class Sink>
void playToEnd(const std::shared_ptr<AVPlayer>& player, const std::shared_ptr<AVPlayerItem>& item,
               Sink& sink) {
    // The wait runs in real time because decoding does; the clock moves once the item is ready and
    // its duration is known. The extra half second carries it past the end. The sink must be a
    // fresh one, as exactly one finished item is expected. A failed assertion here returns from
    // this helper, not from the calling test.
    player->play();
    ASSERT_TRUE(
        lvt::testing::waitFor([&] { return item->isPlaybackLikelyToKeepUp(); }, "the item to be ready"));
    RunLoop::main().advance(CMTimeGetSeconds(item->duration()) + 0.5);
    ASSERT_TRUE(
        lvt::testing::waitFor([&] { return sink.finishedItems() == 1; }, "the sound to be written out"));
}

// Runs `body` on a thread whose stack holds nothing but `word` when it starts, as a stack that earlier
// calls left dirty would.
void onDirtyStack(std::uint64_t word, const std::function<void()>& body) {
    // 8 MiB of stack, that is 1,048,576 words of eight bytes. The vector owns this memory, so the
    // thread has to be joined before the function returns.
    std::vector<std::uint64_t> stack(8 * 1024 * 1024 / sizeof(std::uint64_t), word);
    pthread_attr_t attributes{};
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    // The call takes the lowest address of the stack and its size in bytes, whichever way the
    // stack grows.
    ASSERT_EQ(pthread_attr_setstack(&attributes, stack.data(), stack.size() * sizeof(std::uint64_t)), 0);
    pthread_t thread{};
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    // The thread gets the address of the caller's function, not a copy; the join below keeps it
    // valid for as long as it runs. The cast is there because pthread passes a plain void pointer.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

TEST(MediaFile, TagsAndArtworkOfAnMp3AreReadAsCommonMetadata) {
    AVURLAsset asset(fixtureURL("sample.mp3"));
    EXPECT_EQ(text(asset, AVMetadataCommonKeyTitle), "Nơi này có anh");
    EXPECT_EQ(text(asset, AVMetadataCommonKeyArtist), "Sơn Tùng M-TP");
    EXPECT_EQ(text(asset, AVMetadataCommonKeyAlbumName), "Chạy ngay đi");
    EXPECT_EQ(text(asset, AVMetadataCommonKeyType), "Nhạc Trẻ");
    EXPECT_EQ(asset.lyrics(), "Em là ai từ đâu bước đến nơi đây");
    std::optional<std::vector<std::uint8_t>> artwork;
    for (const auto& item : asset.commonMetadata()) {
        // The track number is an ID3 tag without a common key, so it must not turn up among the
        // common items.
        EXPECT_NE(item->commonKey(), AVMetadataID3MetadataKeyTrackNumber);
        if (item->commonKey() == AVMetadataCommonKeyArtwork)
            artwork = item->dataValue();
    }
    ASSERT_TRUE(artwork);
    ASSERT_GT(artwork->size(), 8u);
    // A PNG file starts with one non-text byte followed by these three letters. The size check
    // above keeps the range inside the data.
    EXPECT_EQ(std::string(artwork->begin() + 1, artwork->begin() + 4), "PNG");
    EXPECT_NEAR(CMTimeGetSeconds(asset.duration()), 3.0, 0.1);
}

TEST(MediaFile, AnM4aHasItsTagsAndAFileWithoutMediaHasNone) {
    AVURLAsset m4a(fixtureURL("sample.m4a"));
    EXPECT_EQ(text(m4a, AVMetadataCommonKeyTitle), "Bài hát thử");
    EXPECT_EQ(text(m4a, AVMetadataCommonKeyArtist), "Ca sĩ");
    EXPECT_FALSE(m4a.lyrics());

    AVURLAsset corrupt(fixtureURL("corrupt.mp3"));
    EXPECT_TRUE(corrupt.commonMetadata().empty());
    // A duration that cannot be read is indefinite rather than zero, so it cannot be taken for
    // that of a very short file.
    EXPECT_TRUE(corrupt.duration().isIndefinite());
}

TEST(MediaFile, Mp3AndM4aDecodeToAWavFileOfTheirDuration) {
    struct Case {
        const char* file;
        // How far the number of frames written may be from the declared duration: 1152 frames at
        // 22050 Hz are about 0.052 s, 1024 about 0.046 s.
        int packetFrames;
    };
    // The name does not decide the format: an mp3 named .m4a plays as the mp3 it is.
    for (const Case c : {Case{"sample.mp3", 1152}, Case{"sample.m4a", 1024}, Case{"clip.mp4", 1024},
                         Case{"mp3-named.m4a", 1152}}) {
        SCOPED_TRACE(c.file);
        const auto path = lvt::testing::testDataFolder() / (std::string(c.file) + ".wav");
        auto wav = std::make_shared<WavFileAudioSink>(path.string());
        auto item = std::make_shared<AVPlayerItem>(fixtureURL(c.file));
        auto player = std::make_shared<AVPlayer>(item);
        player->setAudioSink(wav);
        EndCounter counter(item.get());
        playToEnd(player, item, *wav);
        EXPECT_EQ(counter.ends, 1);
        EXPECT_EQ(player->rate(), 0);
        // Closed before the file is read back, since the sizes in the header are compared with the
        // whole file.
        wav->close();

        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        // Puts a little-endian number together byte by byte, whatever the order of the host. 22050
        // is stored as 22 56 00 00 in hex: 0x22 + 0x56 * 256 = 34 + 22016. Going through unsigned
        // char stops a byte of 0x80 or more from spreading its sign over the upper bits.
        auto u32 = [&](std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
        };
        // In a plain 44-byte WAV header the sample rate is at byte 24 and the size of the sound
        // data at byte 40.
        const std::uint32_t rate = u32(24);
        const std::uint32_t dataBytes = u32(40);
        EXPECT_EQ(rate, 22050u);
        EXPECT_EQ(dataBytes + 44, bytes.size());
        // Two bytes make a frame, so 3 s at 22050 Hz are 66150 frames in 132300 bytes.
        const double frames = dataBytes / 2.0;  // mono, 16 bits
        EXPECT_NEAR(frames, CMTimeGetSeconds(item->duration()) * rate, c.packetFrames);
        // Puts the clock back to zero, so that the next file does not start at the time this one
        // reached.
        RunLoop::main().useVirtualClock(0);
    }
}

TEST(MediaFile, DecodingSetsUpOnAStackLeftDirty) {
    // Every eight bytes read as a channel layout of custom order that owns a map at a bogus address: a
    // layout left uninitialised where the stack still holds them makes the library free that address.
    constexpr std::uint64_t customLayoutWithAMap = 0x0000000200000002;
    for (const char* file : {"sample.mp3", "sample.m4a", "clip.mp4"}) {
        SCOPED_TRACE(file);
        bool opened = false;
        // Starts as failed, so a file that does not open also fails the check on the first chunk.
        MediaReader::Result first = MediaReader::Result::failed;
        // The thread just stores its results in these locals; they are read after the join, so
        // they need no lock. Reading one chunk as well as opening the file takes any set-up left
        // to the first read through the dirty stack too.
        onDirtyStack(customLayoutWithAMap, [&] {
            Foundation::NSError error;
            auto reader = MediaReader::openFile(
                lvt::testing::fixturePath(std::string("media/") + file).string(), &error);
            opened = reader != nullptr;
            PcmChunk chunk;
            if (reader)
                first = reader->next(chunk, &error);
        });
        EXPECT_TRUE(opened);
        EXPECT_EQ(first, MediaReader::Result::chunk);
    }
    // A copy over garbage is zeroed and goes on without a crash, so this count is what reveals it.
    EXPECT_EQ(copiesOverGarbage, 0) << "channel layouts copied into uninitialised memory";
}

TEST(MediaFile, SeeksLandExactlyOrOnAPacketAndWriteOnlyWhatFollows) {
    auto sink = std::make_shared<NullAudioSink>();
    auto item = std::make_shared<AVPlayerItem>(fixtureURL("sample.mp3"));
    auto player = std::make_shared<AVPlayer>(item);
    player->setAudioSink(sink);
    player->play();
    ASSERT_TRUE(lvt::testing::waitFor([&] { return item->isPlaybackLikelyToKeepUp(); }, "ready"));
    player->pause();

    bool done = false;
    // Without tolerances the seek may stop at the start of the packet that holds the target, at or
    // before it. A packet of 1152 frames lasts 0.052 s, so the time must lie between 0.94 s and
    // 1.0 s.
    player->seek(CMTime(1, 1), [&](bool finished) { done = finished; });
    ASSERT_TRUE(lvt::testing::waitFor([&] { return done; }, "the packet seek"));
    EXPECT_LE(CMTimeGetSeconds(item->currentTime()), 1.0);
    EXPECT_GT(CMTimeGetSeconds(item->currentTime()), 1.0 - 0.06);

    // Cleared first, or the next wait would be satisfied by the seek before.
    done = false;
    // 3/2 is 1.5 s, and zero tolerance on both sides asks for exactly that time.
    player->seek(CMTime(3, 2), CoreMedia::kCMTimeZero, CoreMedia::kCMTimeZero,
                 [&](bool finished) { done = finished; });
    ASSERT_TRUE(lvt::testing::waitFor([&] { return done; }, "the exact seek"));
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(item->currentTime()), 1.5);

    player->play();
    // About 1.5 s of sound is left, so two seconds reach the end.
    RunLoop::main().advance(2);
    ASSERT_TRUE(lvt::testing::waitFor([&] { return sink->finishedItems() == 1; }, "the rest of the sound"));
    // About 1.5 s * 22050 = 33075 frames. The sink counts from the beginning, so sound written
    // before the seeks would show up as a surplus.
    EXPECT_NEAR(static_cast<double>(sink->framesWritten()),
                (CMTimeGetSeconds(item->duration()) - 1.5) * 22050, 1152);
}

TEST(MediaFile, VolumeIsAGainOnTheSound) {
    for (float volume : {0.0f, 1.0f}) {
        SCOPED_TRACE(volume);
        auto sink = std::make_shared<NullAudioSink>();
        auto item = std::make_shared<AVPlayerItem>(fixtureURL("sample.m4a"));
        auto player = std::make_shared<AVPlayer>(item);
        player->setAudioSink(sink);
        player->setVolume(volume);
        playToEnd(player, item, *sink);
        // Silence is still written: playToEnd has waited for the sink to finish the item, and it
        // is the samples that are zero.
        if (volume == 0) {
            EXPECT_EQ(sink->peak(), 0);
        } else {
            EXPECT_GT(sink->peak(), 1000);
        }
        RunLoop::main().useVirtualClock(0);
    }
}

TEST(MediaFile, BadFilesFailWithAnErrorAndNeverEnd) {
    // A picture, a text and a video without sound are no media to play either.
    for (const char* file :
         {"corrupt.mp3", "empty.mp3", "missing.mp3", "cover.png", "notes.txt", "video-only.mp4"}) {
        SCOPED_TRACE(file);
        auto item = std::make_shared<AVPlayerItem>(fixtureURL(file));
        auto player = std::make_shared<AVPlayer>(item);
        EndCounter counter(item.get());
        player->play();
        ASSERT_TRUE(lvt::testing::waitFor([&] { return item->status() == AVPlayerItemStatus::failed; },
                                          "the failure"));
        ASSERT_TRUE(item->error());
        EXPECT_EQ(item->error()->domain, AVFoundationErrorDomain);
        EXPECT_FALSE(item->error()->localizedDescription.empty());
        // Ten more seconds on the clock give a late end notice the chance to appear.
        RunLoop::main().advance(10);
        EXPECT_EQ(counter.ends, 0);
        // The failure belongs to the item; the player's own status does not change.
        EXPECT_EQ(player->status(), AVPlayerStatus::unknown);
    }
}

// cut.mp3 is sample.mp3 cut at byte 6000: its header still declares 3.01 s, its sound ends at 1.31 s.
// header-longer.mp3 declares four frames (0.1 s) more than it holds, as an estimated duration may.
TEST(MediaFile, SoundEndingWellBeforeTheDurationStopsThereAndFailsToPlayToTheEnd) {
    struct Case {
        const char* file;
        bool cutShort;
    };
    for (const Case c : {Case{"cut.mp3", true}, Case{"header-longer.mp3", false}}) {
        SCOPED_TRACE(c.file);
        auto sink = std::make_shared<NullAudioSink>();
        auto item = std::make_shared<AVPlayerItem>(fixtureURL(c.file));
        auto player = std::make_shared<AVPlayer>(item);
        player->setAudioSink(sink);
        EndCounter counter(item.get());
        // Declared before the observer whose handler fills it, so it is destroyed after that
        // observer.
        std::vector<Foundation::NSError> failures;
        auto failed = Foundation::NotificationCenter::defaultCenter().addObserver(
            AVPlayerItemFailedToPlayToEndTimeNotification, item.get(),
            [&](const Foundation::Notification& note) {
                const auto* error =
                    note.value<Foundation::NSError>(AVPlayerItemFailedToPlayToEndTimeErrorKey);
                // A notice without an error is still recorded, as an empty one, so the count stays
                // right and the check of the domain fails instead.
                failures.push_back(error ? *error : Foundation::NSError{});
            });
        player->play();
        ASSERT_TRUE(lvt::testing::waitFor([&] { return item->isPlaybackLikelyToKeepUp(); }, "ready"));
        // The clock may run ahead of the decoder: the outcome must not depend on it.
        RunLoop::main().advance(CMTimeGetSeconds(item->duration()) + 0.5);
        // Either outcome ends the wait, so a wrong one is reported by the checks below and not as
        // a timeout.
        ASSERT_TRUE(lvt::testing::waitFor([&] { return counter.ends + failures.size() > 0; }, "the end"));
        ASSERT_TRUE(lvt::testing::waitFor([&] { return sink->finishedItems() == 1; }, "all the sound"));
        // Time for a second notice, or one of the other kind, to show itself before the counts are
        // checked.
        RunLoop::main().advance(5);

        EXPECT_EQ(player->rate(), 0);
        // Sound that stops early does not undo the loading: the item stays ready, and the failure
        // is told by the notice alone.
        EXPECT_EQ(item->status(), AVPlayerItemStatus::readyToPlay);
        const double soundSeconds = static_cast<double>(sink->framesWritten()) / 22050;
        if (c.cutShort) {
            EXPECT_EQ(counter.ends, 0);
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0].domain, AVFoundationErrorDomain);
            EXPECT_FALSE(failures[0].localizedDescription.empty());
            // The time stays where the sound stopped, not at the declared 3.01 s.
            EXPECT_NEAR(CMTimeGetSeconds(item->currentTime()), 1.31, 0.06);
            EXPECT_NEAR(soundSeconds, CMTimeGetSeconds(item->currentTime()), 0.06);
        } else {
            EXPECT_EQ(counter.ends, 1);
            EXPECT_TRUE(failures.empty());
            // A gap of 0.1 s still counts as a normal end: the time goes on to the declared
            // duration, about 3.1 s, although the sound stops at 3.01 s.
            EXPECT_NEAR(CMTimeGetSeconds(item->currentTime()), CMTimeGetSeconds(item->duration()), 1e-6);
            EXPECT_NEAR(soundSeconds, 3.01, 0.06);
        }
        RunLoop::main().useVirtualClock(0);
    }
}

TEST(MediaFile, ThePlayerCommandFailsOnMediaCutShortOrWithoutSound) {
    struct Case {
        const char* file;
        int status;
        const char* line;
    };
    // The failure lines stop after the colon because a reason follows that is not compared.
    // "ended" is matched with its newline, so nothing may follow it on that line.
    for (const Case c :
         {Case{"cut.mp3", 1, "status: failed to play to the end: "},
          Case{"header-longer.mp3", 0, "status: ended\n"}, Case{"mp3-named.m4a", 0, "status: ended\n"},
          Case{"cover.png", 1, "status: failed: "}, Case{"notes.txt", 1, "status: failed: "},
          Case{"video-only.mp4", 1, "status: failed: "}, Case{"empty.mp3", 1, "status: failed: "}}) {
        SCOPED_TRACE(c.file);
        const std::string command = std::string(LVT_PLAYER_TOOL) + " --fast --sink null " +
                                    lvt::testing::fixturePath(std::string("media/") + c.file).string();
        const auto [status, output] = lvt::testing::runCommand(command);
        // The output is attached to the failure, as the tool's own words tell more than its exit
        // status.
        EXPECT_EQ(status, c.status) << output;
        EXPECT_NE(output.find(c.line), std::string::npos) << output;
    }
}

}  // namespace
