// Time from opening a medium to its first decoded sound reaching the output, for a local MP3 and for the
// same file over loopback HTTP, through the player and through bare libavformat/libavcodec; and decoding
// speed in times real time.
//
// A first-sound run is twenty openings in a row, in wall-clock time: through the player, through the bare
// decoder on the calling thread, and (recorded, without a goal) through the same bare decoder on a
// decoding worker, where the player has to decode, off the main thread.
//
// Video pictures: every picture of a clip decoded and converted to RGBA through the media stand-in's
// reader and converter, beside bare libavcodec + libswscale on the same file.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include "Comparison.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include "ColourClip.h"

#include "avfoundation/AVPlayer.h"
#include "avfoundation/DecodingWorkers.h"
#include "avfoundation/MediaReader.h"
#include "avfoundation/VideoPictureConverter.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"

using namespace AVFoundation;

namespace {

const std::string kMp3 = std::string(LVT_MEDIA_DIR) + "/sample.mp3";
const std::string kLong = std::string(LVT_MEDIA_DIR) + "/long.m4a";

// Notes the first write and wakes the main loop.
class FirstSoundSink : public AudioSink {
  public:
    bool open(int, int) override { return true; }
    void write(const std::int16_t*, std::size_t frames) override {
        if (frames > 0 && !heard.exchange(true))
            Foundation::RunLoop::main().async([] {});
    }
    void close() override {}
    std::atomic<bool> heard{false};
};

lvt::stub::ServiceStub& stub() {
    static auto* s = [] {
        lvt::stub::ServiceStub::Options options;
        options.catalogue = LVT_CATALOGUE_DIR;
        auto* server = new lvt::stub::ServiceStub(options);
        server->start();
        return server;
    }();
    return *s;
}

std::string stubURL(const std::string& name) {
    return stub().baseUrl() + "media/" + name;
}

// Opens `url` with libavformat and decodes until the first audio frame comes out.
bool bareFirstFrame(const std::string& url) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, url.c_str(), nullptr, nullptr) < 0)
        return false;
    bool ok = false;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (stream >= 0) {
            const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
            codec = avcodec_alloc_context3(decoder);
            avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
            if (avcodec_open2(codec, decoder, nullptr) >= 0) {
                while (!ok && av_read_frame(format, packet) >= 0) {
                    if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                        ok = avcodec_receive_frame(codec, frame) >= 0;
                    av_packet_unref(packet);
                }
            }
        }
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
    return ok;
}

bool playerFirstSound(const Foundation::URL& url) {
    auto sink = std::make_shared<FirstSoundSink>();
    auto item = std::make_shared<AVPlayerItem>(url);
    auto player = std::make_shared<AVPlayer>(item);
    player->setAudioSink(sink);
    player->play();
    return Foundation::RunLoop::main().runUntil(
               [&] { return sink->heard.load() || item->status() == AVPlayerItemStatus::failed; }, 10) &&
           sink->heard.load();
}

// The bare decoder run as a job of the player's decoding workers, the main thread waiting for its end.
bool bareFirstFrameOnWorker(const std::string& url) {
    auto done = std::make_shared<std::atomic<int>>(0);
    DecodingWorkers::run([url, done] {
        *done = bareFirstFrame(url) ? 1 : -1;
        Foundation::RunLoop::main().async([] {});
    });
    Foundation::RunLoop::main().runUntil([&] { return done->load() != 0; }, 10);
    return done->load() == 1;
}

constexpr int kOpenings = 20;

// Seconds of `kOpenings` openings by `open`; failed when one gives no sound.
template <class Open>
double openings(Open&& open) {
    bool ok = true;
    const double seconds = lvt::bench::wallSeconds([&] {
        for (int i = 0; i < kOpenings; ++i)
            ok = open() && ok;
    });
    return ok ? seconds : -1;
}

void addFirstSound(const std::string& what, const std::string& bareUrl, const Foundation::URL& playerUrl,
                   double goal) {
    lvt::bench::add({"first sound, " + what,
                     [=] { return openings([&] { return playerFirstSound(playerUrl); }); },
                     [=] { return openings([&] { return bareFirstFrame(bareUrl); }); }, goal});
    lvt::bench::add({"first sound, " + what + ", bare on a decoding worker",
                     [=] { return openings([&] { return playerFirstSound(playerUrl); }); },
                     [=] { return openings([&] { return bareFirstFrameOnWorker(bareUrl); }); }, 0});
}

// Seconds to decode the whole 30 s track through the player's reader; failed when it gives no sound.
double decodeThroughPlayer() {
    std::size_t frames = 0;
    const double seconds = lvt::bench::wallSeconds([&] {
        Foundation::NSError error;
        auto reader = MediaReader::openFile(kLong, &error);
        PcmChunk chunk;
        while (reader && reader->next(chunk, &error) == MediaReader::Result::chunk)
            frames += chunk.frames(1);
    });
    return frames > 0 ? seconds : -1;
}

// The first track of a kind in a file, opened with bare libavformat and libavcodec.
struct BareDecoder {
    BareDecoder(const std::string& path, AVMediaType type) {
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
            return;
        avformat_find_stream_info(format, nullptr);
        stream = av_find_best_stream(format, type, -1, -1, nullptr, 0);
        if (stream < 0)
            return;
        const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        if (avcodec_open2(codec, decoder, nullptr) < 0)
            avcodec_free_context(&codec);
    }
    ~BareDecoder() {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    // Decodes the whole track, handing every frame to `use`.
    template <class Use>
    void decodeAll(Use&& use) {
        if (!codec)
            return;
        auto receive = [&] {
            while (avcodec_receive_frame(codec, frame) >= 0)
                use(*frame);
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0)
                receive();
            av_packet_unref(packet);
        }
        avcodec_send_packet(codec, nullptr);
        receive();
    }

    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int stream = -1;
};

double decodeBare() {
    std::size_t frames = 0;
    const double seconds = lvt::bench::wallSeconds([&] {
        BareDecoder bare(kLong, AVMEDIA_TYPE_AUDIO);
        bare.decodeAll([&](const AVFrame& frame) { frames += static_cast<std::size_t>(frame.nb_samples); });
    });
    return frames > 0 ? seconds : -1;
}

// A file removed when the program ends.
struct TemporaryFile {
    std::string path;
    ~TemporaryFile() {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove(path, ignored);
    }
};

// A 640x360 clip of 10 s at 25 pictures per second, written once per run.
const std::string& videoClip() {
    static const TemporaryFile clip = [] {
        const auto file = std::filesystem::temp_directory_path() /
                          ("lvt-bench-colours-" + std::to_string(::getpid()) + ".mp4");
        lvt::ColourClipOptions options;
        options.width = 640;
        options.height = 360;
        options.framesPerSecond = 25;
        options.seconds = 10;
        options.keyFrameInterval = 50;
        std::string error;
        if (!lvt::writeColourClip(file.string(), options, error))
            return TemporaryFile{};
        return TemporaryFile{file.string()};
    }();
    return clip.path;
}

// Every picture through the stand-in's reader and converter; the number converted. The sound's packets
// wait in the reader's queue, undecoded.
std::size_t standInPictures(const std::string& path) {
    Foundation::NSError error;
    auto reader = MediaReader::openFile(path, &error);
    if (!reader)
        return 0;
    VideoPictureConverter converter;
    VideoPicture picture;
    std::size_t count = 0;
    const int width = reader->info().videoWidth, height = reader->info().videoHeight;
    while (reader->nextPicture(picture, &error) == MediaReader::Result::chunk)
        if (converter.convert(picture, width, height))
            ++count;
    return count;
}

// The same with bare libavformat, libavcodec and libswscale, into one reused bitmap.
std::size_t barePictures(const std::string& path) {
    BareDecoder bare(path, AVMEDIA_TYPE_VIDEO);
    if (!bare.codec)
        return 0;
    std::size_t count = 0;
    SwsContext* sws = nullptr;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(bare.codec->width) * bare.codec->height * 4);
    bare.decodeAll([&](const AVFrame& frame) {
        sws = sws_getCachedContext(sws, frame.width, frame.height, static_cast<AVPixelFormat>(frame.format),
                                   frame.width, frame.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr,
                                   nullptr);
        std::uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
        const int strides[4] = {frame.width * 4, 0, 0, 0};
        if (sws && sws_scale(sws, frame.data, frame.linesize, 0, frame.height, planes, strides) > 0)
            ++count;
    });
    sws_freeContext(sws);
    return count;
}

double picturesTimed(std::size_t (*convertAll)(const std::string&)) {
    const std::string& path = videoClip();
    std::size_t count = 0;
    const double seconds = lvt::bench::wallSeconds([&] { count = convertAll(path); });
    // The same pictures, every one converted, on both sides.
    static std::size_t expected = count;
    return count > 0 && count == expected ? seconds : -1;
}

}  // namespace

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_QUIET);
    avformat_network_init();
    addFirstSound("local MP3", kMp3, Foundation::URL::fileURLWithPath(kMp3), 1.1);
    addFirstSound("MP3 over loopback HTTP", stubURL("sample.mp3"),
                  *Foundation::URL::fromString(stubURL("sample.mp3")), 1.25);
    lvt::bench::add({"decoding a 30 s M4A", decodeThroughPlayer, decodeBare, 1.25});
    lvt::bench::add({"video pictures decoded and converted", [] { return picturesTimed(standInPictures); },
                     [] { return picturesTimed(barePictures); }, 1.3});
    return lvt::bench::runMain(argc, argv);
}
