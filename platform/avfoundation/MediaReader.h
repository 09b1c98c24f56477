#pragma once
// Reads a media resource with libavformat and libavcodec: its duration and tags, and its first audio
// track as 16-bit interleaved PCM at the track's own sample rate (at most two channels). Used on one
// thread at a time; cancel() may be called from any thread and makes blocked reads end.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avfoundation/AVMetadataItem.h"
#include "avfoundation/ByteSource.h"
#include "foundation/NSError.h"

namespace AVFoundation {

extern const char* const AVFoundationErrorDomain;
// Codes of AVFoundationErrorDomain used here.
enum AVError : long {
    AVErrorUnknown = -11800,
    AVErrorFileFormatNotRecognized = -11828,
    AVErrorFileFailedToParse = -11829,
    AVErrorNoDataCaptured = -11805,
    AVErrorContentIsUnavailable = -11863,
};

struct MediaInfo {
    // Seconds; NaN when the container does not tell.
    double duration = 0;
    AVMetadataItems metadata;
    std::optional<std::string> lyrics;
    bool hasAudio = false;
    int sampleRate = 0;
    int channels = 0;
};

struct PcmChunk {
    // Media time of the first frame, seconds from the start of the track.
    double start = 0;
    std::vector<std::int16_t> samples;  // interleaved
    std::size_t frames(int channels) const { return channels > 0 ? samples.size() / channels : 0; }
};

class MediaReader {
  public:
    ~MediaReader();
    MediaReader(const MediaReader&) = delete;
    MediaReader& operator=(const MediaReader&) = delete;

    // Opens a local file, or bytes from `source`. None (with `error` filled) when it cannot be read as
    // media.
    static std::unique_ptr<MediaReader> openFile(const std::string& path, Foundation::NSError* error);
    static std::unique_ptr<MediaReader> openSource(std::shared_ptr<ByteSource> source,
                                                   Foundation::NSError* error);

    const MediaInfo& info() const { return info_; }

    enum class Result { chunk, end, failed };
    // The next decoded PCM of the audio track. Damaged packets are skipped.
    Result next(PcmChunk& out, Foundation::NSError* error);

    // Moves decoding to `seconds`. Exact: the next chunk starts at that time; otherwise at the packet
    // boundary at or before it. Returns the time the next chunk will start at, or none on failure.
    std::optional<double> seek(double seconds, bool exact);

    void cancel() { cancelled_ = true; }

  private:
    MediaReader();
    struct Impl;
    bool open(const std::string& url, Foundation::NSError* error);
    void readTags();
    bool setUpDecoder();
    std::unique_ptr<Impl> impl_;
    MediaInfo info_;
    std::atomic<bool> cancelled_{false};
    std::shared_ptr<ByteSource> source_;
    std::optional<double> trimBefore_;
};

}  // namespace AVFoundation
