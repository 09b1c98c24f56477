// lvt-sample-song: writes a sample song of the stub's catalogue: a melody of sine tones on one key note,
// as a mono MP3 at a low bit rate (libavcodec's MP3 encoder), tagged with its title and singer; with
// --cover, also its cover, a square of one colour as PNG (libavcodec's PNG encoder).
//
//   lvt-sample-song --key HZ [--seconds N] [--title T] [--artist A] [--cover FILE --colour RRGGBB]
//                   <output.mp3>
//
// The song opens on its key note held for a second, then repeats a phrase of half-second notes (key,
// third, fifth, octave, fifth, third) until its end, so that its first second tells which song plays.
// The defaults: 32 seconds at 8 kHz and 8 kbit/s, about a kilobyte a second. The same options give the
// same bytes. The exit status is 0 when the song was written, 1 when it could not be, 2 for bad
// arguments.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include "MediaWriter.h"

namespace {

constexpr int kSampleRate = 8000;
constexpr int kBitRate = 8000;

struct Options {
    double key = 0;
    int seconds = 32;
    std::string title;
    std::string artist;
    std::string output;
    std::string cover;
    std::uint32_t colour = 0;
};

constexpr int kCoverSize = 120;

// The frequency sounding at `t` seconds.
double noteAt(double key, double t) {
    static const double phrase[] = {1.0, 5.0 / 4, 3.0 / 2, 2.0, 3.0 / 2, 5.0 / 4};
    if (t < 1.0)
        return key;
    const auto step = static_cast<std::size_t>((t - 1.0) / 0.5) % std::size(phrase);
    return key * phrase[step];
}

// The melody's samples: each note starts and ends softly (20 ms), so that no step clicks.
std::vector<float> melody(const Options& options) {
    const std::size_t count = static_cast<std::size_t>(options.seconds) * kSampleRate;
    std::vector<float> samples(count);
    double phase = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double inNote = t < 1.0 ? t : std::fmod(t - 1.0, 0.5);
        const double noteLength = t < 1.0 ? 1.0 : 0.5;
        const double edge = std::min({1.0, inNote / 0.02, (noteLength - inNote) / 0.02});
        phase += 2 * std::numbers::pi * noteAt(options.key, t) / kSampleRate;
        samples[i] = static_cast<float>(0.5 * edge * std::sin(phase));
    }
    return samples;
}

bool writeSong(const Options& options, std::string& error) {
    lvt::MediaWriter w;
    if (!w.create("mp3", options.output, error))
        return false;
    if (!options.title.empty())
        av_dict_set(&w.format()->metadata, "title", options.title.c_str(), 0);
    if (!options.artist.empty())
        av_dict_set(&w.format()->metadata, "artist", options.artist.c_str(), 0);
    AVStream* stream = nullptr;
    AVCodecContext* codec = w.addEncoder(
        AV_CODEC_ID_MP3, stream,
        [](AVCodecContext& c) {
            c.sample_fmt = AV_SAMPLE_FMT_FLTP;
            c.sample_rate = kSampleRate;
            av_channel_layout_default(&c.ch_layout, 1);
            c.bit_rate = kBitRate;
            c.time_base = AVRational{1, kSampleRate};
        },
        error);
    if (!codec || !w.begin(error))
        return false;
    AVFrame* frame = w.frame();
    const auto samples = melody(options);
    const std::size_t perFrame = codec->frame_size > 0 ? static_cast<std::size_t>(codec->frame_size) : 1152;
    int rc = 0;
    for (std::size_t at = 0; at < samples.size() && rc >= 0; at += perFrame) {
        av_frame_unref(frame);
        frame->format = codec->sample_fmt;
        frame->sample_rate = kSampleRate;
        av_channel_layout_default(&frame->ch_layout, 1);
        frame->nb_samples = static_cast<int>(std::min(perFrame, samples.size() - at));
        if ((rc = av_frame_get_buffer(frame, 0)) < 0)
            break;
        std::copy_n(samples.begin() + static_cast<std::ptrdiff_t>(at), frame->nb_samples,
                    reinterpret_cast<float*>(frame->data[0]));
        frame->pts = static_cast<std::int64_t>(at);
        rc = w.encode(codec, stream, frame);
    }
    if (rc < 0) {
        error = "cannot encode the song: " + lvt::avText(rc);
        return false;
    }
    return w.finish(error);
}

// The cover: a square of the song's colour.
bool writeCover(const Options& options, std::string& error) {
    const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_PNG);
    if (!encoder) {
        error = "no PNG encoder in this libavcodec";
        return false;
    }
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    codec->width = codec->height = kCoverSize;
    codec->pix_fmt = AV_PIX_FMT_RGB24;
    codec->time_base = AVRational{1, 1};
    codec->flags |= AV_CODEC_FLAG_BITEXACT;
    int rc = avcodec_open2(codec, encoder, nullptr);
    if (rc >= 0) {
        frame->format = AV_PIX_FMT_RGB24;
        frame->width = frame->height = kCoverSize;
        rc = av_frame_get_buffer(frame, 0);
    }
    if (rc >= 0) {
        const std::uint8_t rgb[] = {static_cast<std::uint8_t>(options.colour >> 16),
                                    static_cast<std::uint8_t>(options.colour >> 8),
                                    static_cast<std::uint8_t>(options.colour)};
        for (int y = 0; y < kCoverSize; ++y)
            for (int x = 0; x < kCoverSize; ++x)
                std::copy_n(rgb, 3, frame->data[0] + y * frame->linesize[0] + 3 * x);
        rc = avcodec_send_frame(codec, frame);
    }
    if (rc >= 0)
        rc = avcodec_receive_packet(codec, packet);
    if (rc >= 0) {
        std::ofstream out(options.cover, std::ios::binary);
        out.write(reinterpret_cast<const char*>(packet->data), packet->size);
        if (!out)
            error = "cannot write " + options.cover;
    } else {
        error = "cannot encode the cover: " + lvt::avText(rc);
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    return error.empty();
}

int usage() {
    std::cerr << "usage: lvt-sample-song --key HZ [--seconds N] [--title T] [--artist A] "
                 "[--cover FILE --colour RRGGBB] <output.mp3>\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        try {
            if (arg == "--key" && hasValue)
                options.key = std::stod(argv[++i]);
            else if (arg == "--seconds" && hasValue)
                options.seconds = std::stoi(argv[++i]);
            else if (arg == "--title" && hasValue)
                options.title = argv[++i];
            else if (arg == "--artist" && hasValue)
                options.artist = argv[++i];
            else if (arg == "--cover" && hasValue)
                options.cover = argv[++i];
            else if (arg == "--colour" && hasValue)
                options.colour = static_cast<std::uint32_t>(std::stoul(argv[++i], nullptr, 16));
            else if (!arg.empty() && arg[0] != '-' && options.output.empty())
                options.output = arg;
            else
                return usage();
        } catch (const std::exception&) {
            return usage();
        }
    }
    // The phrase's octave must stay under the output's highest frequency.
    if (options.output.empty() || options.key < 50 || options.key > kSampleRate / 5.0 || options.seconds < 1)
        return usage();
    av_log_set_level(AV_LOG_ERROR);
    std::string error;
    if (!writeSong(options, error) || (!options.cover.empty() && !writeCover(options, error))) {
        std::cerr << "lvt-sample-song: " << error << "\n";
        return 1;
    }
    return 0;
}
