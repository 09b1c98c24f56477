#pragma once
// Reads a media resource with libavformat and libavcodec: its duration and tags, its first audio track
// as 16-bit interleaved PCM at the track's own sample rate (at most two channels), and its first video
// track as decoded pictures. Packets read for one track while looking for the other wait in a queue
// until their track asks for them. Used on one thread at a time; cancel() may be called from any thread
// and makes blocked reads end.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avfoundation/AVMetadataItem.h"
#include "avfoundation/ByteSource.h"
#include "foundation/NSError.h"

struct AVFrame;

namespace AVFoundation {

extern const char* const AVFoundationErrorDomain;
// Codes of AVFoundationErrorDomain used here.
enum AVError : long {
    AVErrorUnknown = -11800,
    AVErrorFileFormatNotRecognized = -11828,
    AVErrorFileFailedToParse = -11829,
    AVErrorNoDataCaptured = -11805,
    AVErrorContentIsUnavailable = -11863,
    AVErrorDecoderNotFound = -11833,
};

struct MediaInfo {
    // Seconds; NaN when the container does not tell.
    double duration = 0;
    AVMetadataItems metadata;
    std::optional<std::string> lyrics;
    bool hasAudio = false;
    int sampleRate = 0;
    int channels = 0;
    // The first video track (cover pictures aside): the size its pictures are shown at, in pixels, after
    // their aspect ratio.
    bool hasVideo = false;
    int videoWidth = 0;
    int videoHeight = 0;
};

struct PcmChunk {
    // Media time of the first frame, seconds from the start of the track.
    double start = 0;
    std::vector<std::int16_t> samples;  // interleaved
    std::size_t frames(int channels) const { return channels > 0 ? samples.size() / channels : 0; }
};

// A decoded picture of the video track, in the decoder's own pixel format.
struct VideoPicture {
    // Media time, seconds on the sound's clock.
    double time = 0;
    std::shared_ptr<AVFrame> frame;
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
    // The next decoded picture of the video track; `end` at its end, or for good once the track cannot
    // be decoded or lags the sound by far. Damaged packets are skipped.
    Result nextPicture(VideoPicture& out, Foundation::NSError* error);

    // Moves decoding to `seconds`. Exact: the next chunk starts at that time; otherwise at the packet
    // boundary at or before it. Returns the time the next chunk will start at, or none on failure.
    // Pictures start again at the key frame before the landing point.
    std::optional<double> seek(double seconds, bool exact);

    void cancel() { cancelled_ = true; }

  private:
    MediaReader();
    struct Impl;
    bool open(const std::string& url, Foundation::NSError* error);
    void readTags();
    bool setUpDecoder();
    bool setUpVideoDecoder(int index);
    enum class Demux { packet, end, failed };
    // The next packet of `stream` into the reader's packet: from its queue, else read from the media,
    // queueing the other decoded track's packets met on the way.
    Demux demux(int stream, Foundation::NSError* error);
    // Hands the next packet of `stream` to its decoder, or tells it the packets ended; false when
    // reading failed.
    bool feed(int stream, Foundation::NSError* error);
    std::unique_ptr<Impl> impl_;
    MediaInfo info_;
    std::atomic<bool> cancelled_{false};
    std::shared_ptr<ByteSource> source_;
    std::optional<double> trimBefore_;
};

}  // namespace AVFoundation
