// Time from opening a medium to its first decoded sound reaching the output, for a local MP3 and for the
// same file over loopback HTTP, through the player and through bare libavformat/libavcodec; and decoding
// speed in times real time.
//
// The first-sound benchmarks run three openings in turn in every iteration, so that all three see the
// same state of the machine: the bare decoder on the calling thread, the same bare decoder on a decoding
// worker (where the player has to decode, off the main thread), and the player. The time column is the
// player's; the counters give each in milliseconds and the player's ratios to both bare ones.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "avfoundation/AVPlayer.h"
#include "avfoundation/DecodingWorkers.h"
#include "avfoundation/MediaReader.h"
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
                    if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) {
                        ok = avcodec_receive_frame(codec, frame) >= 0;
                    }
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

template <class F>
double millisecondsOf(F&& f, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = f() && ok;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void firstSound(benchmark::State& state, const std::string& bareUrl, const Foundation::URL& playerUrl) {
    double bare = 0, onWorker = 0, player = 0;
    bool ok = true;
    for (auto _ : state) {
        bare += millisecondsOf([&] { return bareFirstFrame(bareUrl); }, ok);
        onWorker += millisecondsOf([&] { return bareFirstFrameOnWorker(bareUrl); }, ok);
        const double p = millisecondsOf([&] { return playerFirstSound(playerUrl); }, ok);
        player += p;
        state.SetIterationTime(p / 1000);
    }
    if (!ok)
        state.SkipWithError("no sound");
    const auto n = static_cast<double>(state.iterations());
    state.counters["bare_ms"] = bare / n;
    state.counters["bare_on_worker_ms"] = onWorker / n;
    state.counters["player_ms"] = player / n;
    state.counters["player_per_bare"] = player / bare;
    state.counters["player_per_bare_on_worker"] = player / onWorker;
}

void BM_FirstSound_Mp3File(benchmark::State& state) {
    firstSound(state, kMp3, Foundation::URL::fileURLWithPath(kMp3));
}

void BM_FirstSound_Mp3Http(benchmark::State& state) {
    firstSound(state, stubURL("sample.mp3"), *Foundation::URL::fromString(stubURL("sample.mp3")));
}

// Decodes a whole 30 s track; the counter is seconds of sound per second of work.
void BM_DecodeSpeed_M4a_Player(benchmark::State& state) {
    double audio = 0;
    for (auto _ : state) {
        Foundation::NSError error;
        auto reader = MediaReader::openFile(kLong, &error);
        PcmChunk chunk;
        std::size_t frames = 0;
        while (reader && reader->next(chunk, &error) == MediaReader::Result::chunk)
            frames += chunk.frames(1);
        audio += static_cast<double>(frames) / 22050;
    }
    state.counters["x_realtime"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
}

void BM_DecodeSpeed_M4a_Bare(benchmark::State& state) {
    double audio = 0;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        avformat_open_input(&format, kLong.c_str(), nullptr, nullptr);
        avformat_find_stream_info(format, nullptr);
        const int stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        const AVCodec* decoder = avcodec_find_decoder(format->streams[stream]->codecpar->codec_id);
        AVCodecContext* codec = avcodec_alloc_context3(decoder);
        avcodec_parameters_to_context(codec, format->streams[stream]->codecpar);
        avcodec_open2(codec, decoder, nullptr);
        AVPacket* packet = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        std::size_t frames = 0;
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream && avcodec_send_packet(codec, packet) >= 0) {
                while (avcodec_receive_frame(codec, frame) >= 0)
                    frames += static_cast<std::size_t>(frame->nb_samples);
            }
            av_packet_unref(packet);
        }
        audio += static_cast<double>(frames) / 22050;
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
    state.counters["x_realtime"] = benchmark::Counter(audio, benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_FirstSound_Mp3File)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_FirstSound_Mp3Http)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);
BENCHMARK(BM_DecodeSpeed_M4a_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeSpeed_M4a_Player)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    av_log_set_level(AV_LOG_QUIET);
    avformat_network_init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
