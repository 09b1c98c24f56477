#pragma once
// A media file being written with libavcodec's encoders: the container, its encoders with their streams,
// and the frame and packet they share. Encoded packets are written interleaved; everything is freed when
// the writer goes. The tools that make the project's sample media write through it.

#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace lvt {

// FFmpeg's text for an error code.
std::string avText(int code);

class MediaWriter {
  public:
    MediaWriter() = default;
    ~MediaWriter();
    MediaWriter(const MediaWriter&) = delete;
    MediaWriter& operator=(const MediaWriter&) = delete;

    // The container of `formatName` ("mp4", "mp3") for `path`, its bytes the same for the same input.
    bool create(const std::string& formatName, const std::string& path, std::string& error);
    // An encoder set up by `configure`, bit-exact, with its stream; none (and `error`) when it cannot open.
    AVCodecContext* addEncoder(AVCodecID id, AVStream*& stream,
                               const std::function<void(AVCodecContext&)>& configure, std::string& error);
    // Opens the file and writes the header.
    bool begin(std::string& error);
    // Sends `input` (none to drain) and writes every packet that comes out; a negative code on failure.
    int encode(AVCodecContext* codec, AVStream* stream, const AVFrame* input);
    // Drains every encoder in the order added and writes the trailer.
    bool finish(std::string& error);

    AVFormatContext* format() const { return format_; }
    AVFrame* frame() const { return frame_; }

  private:
    AVFormatContext* format_ = nullptr;
    std::vector<std::pair<AVCodecContext*, AVStream*>> encoders_;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    bool opened_ = false;
};

}  // namespace lvt
