#include "ColourClip.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace lvt {

namespace {

std::string avText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return text;
}

std::uint8_t clampByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Studio-range BT.601, as the stream declares.
void toYuv(const std::array<std::uint8_t, 3>& rgb, std::uint8_t& y, std::uint8_t& u, std::uint8_t& v) {
    const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
    y = clampByte(16 + 219 * (0.299 * r + 0.587 * g + 0.114 * b));
    u = clampByte(128 + 224 * (-0.168736 * r - 0.331264 * g + 0.5 * b));
    v = clampByte(128 + 224 * (0.5 * r - 0.418688 * g - 0.081312 * b));
}

struct Writer {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    bool opened = false;

    ~Writer() {
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (opened)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends `input` (none to drain) and writes every packet that comes out.
    int encode(AVCodecContext* codec, AVStream* stream, const AVFrame* input) {
        int rc = avcodec_send_frame(codec, input);
        if (rc < 0)
            return rc;
        for (;;) {
            rc = avcodec_receive_packet(codec, packet);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return 0;
            if (rc < 0)
                return rc;
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            rc = av_interleaved_write_frame(format, packet);
            if (rc < 0)
                return rc;
        }
    }
};

AVCodecContext* openEncoder(AVFormatContext* format, AVCodecID id, AVStream*& stream,
                            const std::function<void(AVCodecContext&)>& configure, std::string& error) {
    const AVCodec* encoder = avcodec_find_encoder(id);
    if (!encoder) {
        error = std::string("no encoder for ") + avcodec_get_name(id);
        return nullptr;
    }
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    configure(*codec);
    codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(codec, encoder, nullptr);
    if (rc < 0) {
        error = std::string("cannot open the encoder ") + encoder->name + ": " + avText(rc);
        avcodec_free_context(&codec);
        return nullptr;
    }
    stream = avformat_new_stream(format, nullptr);
    rc = avcodec_parameters_from_context(stream->codecpar, codec);
    if (rc < 0) {
        error = "cannot describe the stream: " + avText(rc);
        avcodec_free_context(&codec);
        return nullptr;
    }
    stream->time_base = codec->time_base;
    return codec;
}

}  // namespace

bool writeColourClip(const std::string& path, const ColourClipOptions& options, std::string& error) {
    if (options.width <= 0 || options.height <= 0 || options.width % 2 || options.height % 2 ||
        options.framesPerSecond <= 0 || options.seconds <= 0 || options.colours.empty() ||
        options.sampleRate <= 0 || options.keyFrameInterval <= 0) {
        error = "the sizes must be even and positive, the rates and the length positive, the colours given";
        return false;
    }
    Writer w;
    int rc = avformat_alloc_output_context2(&w.format, nullptr, "mp4", path.c_str());
    if (rc < 0) {
        error = "cannot make an MP4 writer: " + avText(rc);
        return false;
    }
    w.format->flags |= AVFMT_FLAG_BITEXACT;
    w.video = openEncoder(
        w.format, AV_CODEC_ID_MPEG4, w.videoStream,
        [&](AVCodecContext& c) {
            c.width = options.width;
            c.height = options.height;
            c.time_base = AVRational{1, options.framesPerSecond};
            c.framerate = AVRational{options.framesPerSecond, 1};
            c.pix_fmt = AV_PIX_FMT_YUV420P;
            c.gop_size = options.keyFrameInterval;
            c.max_b_frames = 0;
            c.colorspace = AVCOL_SPC_BT470BG;
            c.color_range = AVCOL_RANGE_MPEG;
            c.flags |= AV_CODEC_FLAG_QSCALE;
            c.global_quality = FF_QP2LAMBDA * 2;
        },
        error);
    if (!w.video)
        return false;
    w.audio = openEncoder(
        w.format, AV_CODEC_ID_AAC, w.audioStream,
        [&](AVCodecContext& c) {
            c.sample_fmt = AV_SAMPLE_FMT_FLTP;
            c.sample_rate = options.sampleRate;
            av_channel_layout_default(&c.ch_layout, 1);
            c.bit_rate = 32000;
            c.time_base = AVRational{1, options.sampleRate};
        },
        error);
    if (!w.audio)
        return false;

    rc = avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = "cannot write " + path + ": " + avText(rc);
        return false;
    }
    w.opened = true;
    rc = avformat_write_header(w.format, nullptr);
    if (rc < 0) {
        error = "cannot write the header: " + avText(rc);
        return false;
    }
    w.frame = av_frame_alloc();
    w.packet = av_packet_alloc();

    const int totalFrames = options.seconds * options.framesPerSecond;
    const std::int64_t totalSamples = static_cast<std::int64_t>(options.seconds) * options.sampleRate;
    const int samplesPerFrame = w.audio->frame_size > 0 ? w.audio->frame_size : 1024;
    int videoIndex = 0;
    std::int64_t audioAt = 0;
    // Picture and sound in the order of their times, so that the file interleaves them.
    while (videoIndex < totalFrames || audioAt < totalSamples) {
        const double videoTime = static_cast<double>(videoIndex) / options.framesPerSecond;
        const double audioTime = static_cast<double>(audioAt) / options.sampleRate;
        av_frame_unref(w.frame);
        if (videoIndex < totalFrames && (audioAt >= totalSamples || videoTime <= audioTime)) {
            w.frame->format = AV_PIX_FMT_YUV420P;
            w.frame->width = options.width;
            w.frame->height = options.height;
            if ((rc = av_frame_get_buffer(w.frame, 0)) < 0)
                break;
            const auto& colour =
                options.colours[static_cast<std::size_t>(videoIndex / options.framesPerSecond) %
                                options.colours.size()];
            std::uint8_t y, u, v;
            toYuv(colour, y, u, v);
            for (int row = 0; row < options.height; ++row)
                std::fill_n(w.frame->data[0] + row * w.frame->linesize[0], options.width, y);
            for (int row = 0; row < options.height / 2; ++row) {
                std::fill_n(w.frame->data[1] + row * w.frame->linesize[1], options.width / 2, u);
                std::fill_n(w.frame->data[2] + row * w.frame->linesize[2], options.width / 2, v);
            }
            w.frame->pts = videoIndex++;
            w.frame->quality = w.video->global_quality;
            if ((rc = w.encode(w.video, w.videoStream, w.frame)) < 0)
                break;
        } else {
            w.frame->format = AV_SAMPLE_FMT_FLTP;
            w.frame->sample_rate = options.sampleRate;
            av_channel_layout_default(&w.frame->ch_layout, 1);
            w.frame->nb_samples =
                static_cast<int>(std::min<std::int64_t>(samplesPerFrame, totalSamples - audioAt));
            if ((rc = av_frame_get_buffer(w.frame, 0)) < 0)
                break;
            std::fill_n(reinterpret_cast<float*>(w.frame->data[0]), w.frame->nb_samples, 0.0f);
            w.frame->pts = audioAt;
            audioAt += w.frame->nb_samples;
            if ((rc = w.encode(w.audio, w.audioStream, w.frame)) < 0)
                break;
        }
    }
    if (rc >= 0)
        rc = w.encode(w.video, w.videoStream, nullptr);
    if (rc >= 0)
        rc = w.encode(w.audio, w.audioStream, nullptr);
    if (rc >= 0)
        rc = av_write_trailer(w.format);
    if (rc < 0) {
        error = "cannot encode the clip: " + avText(rc);
        return false;
    }
    return true;
}

}  // namespace lvt
