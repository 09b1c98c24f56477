/*
 * Generates picture and sound in memory and feeds them to two encoders that share one MediaWriter.
 * The options are checked first, then the container and both encoders are set up, and only then is
 * the output opened. One loop produces either a picture or a block of silence per pass, whichever
 * is due earlier, reusing the writer's single frame. Finishing the writer drains the encoders and
 * completes the file, so a clip counts as written only when that succeeds.
 */
#include "ColourClip.h"

#include "MediaWriter.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace lvt {

namespace {

// Rounds before clamping, so 81.48 becomes 81; lround returns long, hence the long bounds.
std::uint8_t clampByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Studio-range BT.601, as the stream declares.
void toYuv(const std::array<std::uint8_t, 3>& rgb, std::uint8_t& y, std::uint8_t& u, std::uint8_t& v) {
    // Luma runs from 16 to 235 and chroma from 16 to 240, centred on 128. Pure red gives y = 16 +
    // 219 * 0.299 = 81, u = 90 and v = 240.
    const double r = rgb[0] / 255.0, g = rgb[1] / 255.0, b = rgb[2] / 255.0;
    y = clampByte(16 + 219 * (0.299 * r + 0.587 * g + 0.114 * b));
    u = clampByte(128 + 224 * (-0.168736 * r - 0.331264 * g + 0.5 * b));
    v = clampByte(128 + 224 * (0.5 * r - 0.418688 * g - 0.081312 * b));
}

}  // namespace

bool writeColourClip(const std::string& path, const ColourClipOptions& options, std::string& error) {
    // Even sizes let the half-size chroma planes divide exactly. The frame rate and sample rate
    // are divisors further down, and the number of colours is a modulus, so none of them may be
    // zero.
    if (options.width <= 0 || options.height <= 0 || options.width % 2 || options.height % 2 ||
        options.framesPerSecond <= 0 || options.seconds <= 0 || options.colours.empty() ||
        options.sampleRate <= 0 || options.keyFrameInterval <= 0) {
        error = "the sizes must be even and positive, the rates and the length positive, the colours given";
        return false;
    }
    MediaWriter w;
    if (!w.create("mp4", path, error))
        return false;
    AVStream* videoStream = nullptr;
    AVCodecContext* video = w.addEncoder(
        AV_CODEC_ID_MPEG4, videoStream,
        [&](AVCodecContext& c) {
            c.width = options.width;
            c.height = options.height;
            // One tick is one picture, so a frame's pts is simply its index.
            c.time_base = AVRational{1, options.framesPerSecond};
            c.framerate = AVRational{options.framesPerSecond, 1};
            c.pix_fmt = AV_PIX_FMT_YUV420P;
            c.gop_size = options.keyFrameInterval;
            c.max_b_frames = 0;
            c.colorspace = AVCOL_SPC_BT470BG;
            c.color_range = AVCOL_RANGE_MPEG;
            // Selects constant quality instead of a target bit rate; global_quality is in lambda
            // units, so the quantiser 2 is scaled by FF_QP2LAMBDA.
            c.flags |= AV_CODEC_FLAG_QSCALE;
            c.global_quality = FF_QP2LAMBDA * 2;
        },
        error);
    if (!video)
        return false;
    AVStream* audioStream = nullptr;
    AVCodecContext* audio = w.addEncoder(
        AV_CODEC_ID_AAC, audioStream,
        [&](AVCodecContext& c) {
            c.sample_fmt = AV_SAMPLE_FMT_FLTP;
            c.sample_rate = options.sampleRate;
            av_channel_layout_default(&c.ch_layout, 1);
            c.bit_rate = 32000;
            c.time_base = AVRational{1, options.sampleRate};
        },
        error);
    // begin() allocates the shared frame, so w.frame() is null until it has succeeded.
    if (!audio || !w.begin(error))
        return false;
    AVFrame* frame = w.frame();
    int rc = 0;

    const int totalFrames = options.seconds * options.framesPerSecond;
    const std::int64_t totalSamples = static_cast<std::int64_t>(options.seconds) * options.sampleRate;
    // The encoder dictates its block length; 1024 is used if it reports none.
    const int samplesPerFrame = audio->frame_size > 0 ? audio->frame_size : 1024;
    int videoIndex = 0;
    std::int64_t audioAt = 0;
    // Picture and sound in the order of their times, so that the file interleaves them.
    while (videoIndex < totalFrames || audioAt < totalSamples) {
        const double videoTime = static_cast<double>(videoIndex) / options.framesPerSecond;
        const double audioTime = static_cast<double>(audioAt) / options.sampleRate;
        // Drops the previous pass's buffer and resets the fields, which is why format, size and
        // layout are set again each time.
        av_frame_unref(frame);
        // Ties go to the picture. With the defaults, picture 0 is followed by sound at samples 0,
        // 1024 and 2048; sample 3072 is at 0.139 s, so picture 1 at 0.1 s comes next.
        if (videoIndex < totalFrames && (audioAt >= totalSamples || videoTime <= audioTime)) {
            frame->format = AV_PIX_FMT_YUV420P;
            frame->width = options.width;
            frame->height = options.height;
            if ((rc = av_frame_get_buffer(frame, 0)) < 0)
                break;
            // Integer division gives the second: at 10 pictures per second, picture 25 falls in
            // second 2 and takes the third colour; with three colours, picture 30 wraps to the
            // first.
            const auto& colour =
                options.colours[static_cast<std::size_t>(videoIndex / options.framesPerSecond) %
                                options.colours.size()];
            std::uint8_t y, u, v;
            toYuv(colour, y, u, v);
            // Rows are stepped by linesize, which may exceed the width because of padding.
            for (int row = 0; row < options.height; ++row)
                std::fill_n(frame->data[0] + row * frame->linesize[0], options.width, y);
            for (int row = 0; row < options.height / 2; ++row) {
                std::fill_n(frame->data[1] + row * frame->linesize[1], options.width / 2, u);
                std::fill_n(frame->data[2] + row * frame->linesize[2], options.width / 2, v);
            }
            frame->pts = videoIndex++;
            frame->quality = video->global_quality;
            if ((rc = w.encode(video, videoStream, frame)) < 0)
                break;
        } else {
            frame->format = AV_SAMPLE_FMT_FLTP;
            frame->sample_rate = options.sampleRate;
            av_channel_layout_default(&frame->ch_layout, 1);
            // The last block may be short: 3 s at 22050 Hz is 66150 samples, which makes 64 blocks
            // of 1024 and one of 614.
            frame->nb_samples =
                static_cast<int>(std::min<std::int64_t>(samplesPerFrame, totalSamples - audioAt));
            if ((rc = av_frame_get_buffer(frame, 0)) < 0)
                break;
            std::fill_n(reinterpret_cast<float*>(frame->data[0]), frame->nb_samples, 0.0f);
            frame->pts = audioAt;
            audioAt += frame->nb_samples;
            if ((rc = w.encode(audio, audioStream, frame)) < 0)
                break;
        }
    }
    // Each break above leaves its negative code in rc; a loop that ran to its end leaves it at
    // zero or more.
    if (rc < 0) {
        error = "cannot encode the clip: " + avText(rc);
        return false;
    }
    return w.finish(error);
}

}  // namespace lvt
