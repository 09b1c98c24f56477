/*
 * Opens media from a path or a byte source and decodes it into 16-bit interleaved sound chunks and
 * pictures, using FFmpeg. Opening finds the tracks, the duration and the tags and sets up the
 * decoders. After that next() and nextPicture() each drain their own decoder and call feed() for
 * more, which takes packets from demux(). Both tracks share one demuxer, so packets met for the
 * other track wait in its queue. seek() moves the demuxer and must reset whatever decoders, queues
 * and flags still hold from the old position.
 */
#include "avfoundation/MediaReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace AVFoundation {

const char* const AVFoundationErrorDomain = "AVFoundationErrorDomain";

namespace {

constexpr int kIoBufferSize = 32 * 1024;
// Sound packets queued while looking for a picture: a video track this far behind the sound (or one
// whose packets never make a picture) is given up, so that memory stays bounded.
constexpr std::size_t kMaxQueuedPackets = 512;
// Pictures larger than this on either side are refused: a header may claim any size, and every picture
// shown takes four bytes per pixel.
constexpr int kMaxPictureSide = 4096;

std::string avErrorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return text;
}

Foundation::NSError mediaError(long code, const std::string& text) {
    return Foundation::NSError{AVFoundationErrorDomain, code, text};
}

// The characters are taken as unsigned because std::tolower is undefined for negative values,
// which UTF-8 bytes above 0x7F would be where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The common key a container tag stands for, if any. Track numbers map to none, as on the platform.
std::optional<AVMetadataKey> commonKeyFor(const std::string& tag) {
    const std::string t = lower(tag);
    if (t == "title")
        return AVMetadataCommonKeyTitle;
    if (t == "artist")
        return AVMetadataCommonKeyArtist;
    if (t == "album")
        return AVMetadataCommonKeyAlbumName;
    if (t == "genre")
        return AVMetadataCommonKeyType;
    return std::nullopt;
}

// The rfind at position 0 is a prefix test: "lyrics-eng" matches, "mylyrics-eng" does not.
bool isLyricsTag(const std::string& tag) {
    const std::string t = lower(tag);
    return t == "lyrics" || t.rfind("lyrics-", 0) == 0 || t == "unsyncedlyrics" || t == "uslt";
}

}  // namespace

// Owns every FFmpeg object of a reader. The pointers start null and the library's free functions
// accept that, so a reader whose opening failed half-way is destroyed the same way as a complete
// one.
struct MediaReader::Impl {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    double startOffset = 0;  // the stream's first timestamp, seconds
    double nextStart = 0;    // where the next chunk starts when frames carry no time
    bool drained = false;    // the sound decoder was told the packets ended

    AVCodecContext* videoCodec = nullptr;
    AVFrame* videoFrame = nullptr;
    int videoStream = -1;
    bool videoDrained = false;
    // Once set, demux() drops video packets instead of queueing them and nextPicture() reports the
    // end. A seek does not clear it.
    bool videoGivenUp = false;
    double videoNextTime = 0;  // where the next picture is shown when it carries no time

    // Packets read for one track while the other asked.
    std::deque<AVPacket*> soundQueue;
    std::deque<AVPacket*> videoQueue;
    // The end and the error are remembered, so both tracks learn of them without reading the
    // demuxer again. seek() clears both.
    bool demuxEnded = false;
    std::optional<Foundation::NSError> demuxError;

    static void clear(std::deque<AVPacket*>& queue) {
        for (AVPacket* p : queue)
            av_packet_free(&p);
        queue.clear();
    }
    // What the resampler takes in: a frame that differs (a stream changing mid-way) sets it up again.
    int inFormat = -1;
    int inRate = 0;
    int inChannels = 0;

    // Sets the resampler up from `in` (channels in the given layout, or the default layout of their
    // count when it is unspecified) to 16-bit interleaved sound in `outChannels` at `outRate`.
    bool setUpResampler(const AVChannelLayout& in, int format, int rate, int outChannels, int outRate) {
        // The old resampler goes first and inFormat is marked unset. After a failure swr is null,
        // so matchesResampler() says no and the next frame tries again.
        swr_free(&swr);
        inFormat = -1;
        if (format < 0 || rate <= 0 || in.nb_channels <= 0)
            return false;
        AVChannelLayout outLayout{};
        av_channel_layout_default(&outLayout, outChannels);
        AVChannelLayout inLayout{};
        // An unspecified layout tells only how many channels there are, which is not enough to mix
        // them, so the usual layout for that count is assumed.
        if (in.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&inLayout, in.nb_channels);
        else
            av_channel_layout_copy(&inLayout, &in);
        const int rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, outRate, &inLayout,
                                           static_cast<AVSampleFormat>(format), rate, 0, nullptr);
        // The resampler holds its own copies of the layouts, so both are released whether or not
        // the setup worked.
        av_channel_layout_uninit(&inLayout);
        av_channel_layout_uninit(&outLayout);
        if (rc < 0 || swr_init(swr) < 0) {
            swr_free(&swr);
            return false;
        }
        inFormat = format;
        inRate = rate;
        inChannels = in.nb_channels;
        return true;
    }

    bool matchesResampler(const AVFrame& f) const {
        return swr && f.format == inFormat && f.sample_rate == inRate &&
               f.ch_layout.nb_channels == inChannels;
    }

    // The format context is closed before the I/O context it reads through. With an I/O context
    // supplied from outside, closing the format leaves that one alone, so it is released here. Its
    // buffer is taken from io->buffer because the library may have replaced the one first
    // allocated.
    ~Impl() {
        clear(soundQueue);
        clear(videoQueue);
        av_frame_free(&videoFrame);
        avcodec_free_context(&videoCodec);
        av_frame_free(&frame);
        av_packet_free(&packet);
        swr_free(&swr);
        avcodec_free_context(&codec);
        if (format)
            avformat_close_input(&format);
        if (io) {
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};

MediaReader::MediaReader() : impl_(std::make_unique<Impl>()) {
    // The library's own console messages about damaged input are not ours to print.
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
}
MediaReader::~MediaReader() = default;

std::unique_ptr<MediaReader> MediaReader::openFile(const std::string& path, Foundation::NSError* error) {
    std::unique_ptr<MediaReader> reader(new MediaReader());
    if (!reader->open(path, error))
        return nullptr;
    return reader;
}

std::unique_ptr<MediaReader> MediaReader::openSource(std::shared_ptr<ByteSource> source,
                                                     Foundation::NSError* error) {
    std::unique_ptr<MediaReader> reader(new MediaReader());
    // Stored before the I/O context is made: the callbacks get a raw pointer, so the reader must
    // keep the source alive.
    reader->source_ = std::move(source);
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferSize));
    reader->impl_->io = avio_alloc_context(
        buffer, kIoBufferSize, 0, reader->source_.get(),
        [](void* opaque, uint8_t* buf, int size) -> int {
            // ByteSource tells the end by 0 and a failure by a negative count; FFmpeg expects an
            // error code for both.
            const int n = static_cast<ByteSource*>(opaque)->read(buf, size);
            if (n == 0)
                return AVERROR_EOF;
            return n < 0 ? AVERROR(EIO) : n;
        },
        nullptr,
        [](void* opaque, int64_t offset, int whence) -> int64_t {
            auto* source = static_cast<ByteSource*>(opaque);
            // This asks for the total size without moving. A negative size means it is unknown,
            // which is answered as unsupported.
            if (whence & AVSEEK_SIZE)
                return source->size() >= 0 ? source->size() : AVERROR(ENOSYS);
            // The force flag is only a hint and would spoil the comparisons below.
            whence &= ~AVSEEK_FORCE;
            // An offset from the end becomes absolute: with 1000 bytes, -100 leads to 900. Seeking
            // from the current position is refused, as the source takes absolute offsets here.
            if (whence == SEEK_END) {
                if (source->size() < 0)
                    return AVERROR(ENOSYS);
                offset += source->size();
            } else if (whence != SEEK_SET) {
                return AVERROR(ENOSYS);
            }
            return source->seek(offset) ? offset : AVERROR(EIO);
        });
    if (reader->impl_->io)
        reader->impl_->io->seekable = AVIO_SEEKABLE_NORMAL;
    // Without a context nothing owns the buffer yet, so it is freed here. Otherwise ~Impl frees
    // it.
    if (!reader->impl_->io) {
        av_free(buffer);
        if (error)
            *error = mediaError(AVErrorUnknown, "Cannot allocate the input");
        return nullptr;
    }
    // The empty address goes unused, because open() passes none when an I/O context is set.
    if (!reader->open("", error)) {
        // The source's own error, such as a failed transfer, says more than the demuxer's
        // complaint about the data, so it replaces it.
        if (error && reader->source_->error())
            *error = *reader->source_->error();
        return nullptr;
    }
    return reader;
}

bool MediaReader::open(const std::string& url, Foundation::NSError* error) {
    Impl& m = *impl_;
    m.format = avformat_alloc_context();
    // The library calls this during blocking work and gives up when it returns non-zero, so
    // setting cancelled_ can also stop an opening or a read under way.
    m.format->interrupt_callback.callback = [](void* opaque) -> int {
        return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0;
    };
    m.format->interrupt_callback.opaque = &cancelled_;
    if (m.io)
        m.format->pb = m.io;
    // Half a second of media tells enough about a track; reading more only delays the start of a stream.
    m.format->max_analyze_duration = AV_TIME_BASE / 2;
    m.format->probesize = 64 * 1024;
    // Over a network, seek by the bit rate where a track has no table of contents, instead of reading
    // everything up to the target.
    if (m.io)
        m.format->flags |= AVFMT_FLAG_FAST_SEEK;
    int rc = avformat_open_input(&m.format, m.io ? nullptr : url.c_str(), nullptr, nullptr);
    if (rc < 0) {
        // avformat_open_input frees the context on failure.
        m.format = nullptr;
        if (error) {
            *error = mediaError(
                rc == AVERROR_INVALIDDATA ? AVErrorFileFormatNotRecognized : AVErrorContentIsUnavailable,
                "Cannot open the media: " + avErrorText(rc));
        }
        return false;
    }
    rc = avformat_find_stream_info(m.format, nullptr);
    if (rc < 0) {
        if (error)
            *error = mediaError(AVErrorFileFormatNotRecognized, "Cannot read the media: " + avErrorText(rc));
        return false;
    }
    // A negative index means there is no sound track. That is accepted as long as the media holds
    // some stream; next() then reports the end at once.
    m.stream = av_find_best_stream(m.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m.stream < 0 && m.format->nb_streams == 0) {
        if (error)
            *error = mediaError(AVErrorFileFormatNotRecognized, "The media holds no track");
        return false;
    }
    // The duration comes from the first source that knows it: the MP3 stream less its start, the
    // container, then the sound stream.
    const bool countsSkippedStart = m.format->iformat && std::strcmp(m.format->iformat->name, "mp3") == 0;
    if (m.stream >= 0 && countsSkippedStart && m.format->streams[m.stream]->duration != AV_NOPTS_VALUE &&
        m.format->streams[m.stream]->start_time != AV_NOPTS_VALUE) {
        // The MP3 reader counts the encoder delay, which decoding skips, into the duration.
        const AVStream* s = m.format->streams[m.stream];
        // With a time base of 1/1000, a duration of 10025 and a start of 25 give 10.0 seconds.
        info_.duration = static_cast<double>(s->duration - s->start_time) * av_q2d(s->time_base);
    } else if (m.format->duration != AV_NOPTS_VALUE && m.format->duration > 0) {
        // The container counts in AV_TIME_BASE units, a million per second: 2500000 is 2.5
        // seconds.
        info_.duration = static_cast<double>(m.format->duration) / AV_TIME_BASE;
    } else if (m.stream >= 0 && m.format->streams[m.stream]->duration != AV_NOPTS_VALUE) {
        const AVStream* s = m.format->streams[m.stream];
        info_.duration = static_cast<double>(s->duration) * av_q2d(s->time_base);
    } else {
        // Not a number stands for an unknown length. It compares unequal to everything, itself
        // included, so it has to be tested with std::isnan.
        info_.duration = std::numeric_limits<double>::quiet_NaN();
    }
    readTags();
    if (m.stream >= 0 && !setUpDecoder()) {
        if (error)
            *error = mediaError(AVErrorFileFormatNotRecognized, "The audio track cannot be decoded");
        return false;
    }
    // Takes the first real video track. Cover art also appears as a video stream but holds a
    // single attached picture, which readTags() has already collected. A video track that cannot
    // be set up fails the whole opening, even when the sound would play.
    for (unsigned i = 0; i < m.format->nb_streams; ++i) {
        const AVStream* s = m.format->streams[i];
        if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (s->disposition & AV_DISPOSITION_ATTACHED_PIC))
            continue;
        if (!setUpVideoDecoder(static_cast<int>(i))) {
            if (error)
                *error = mediaError(AVErrorDecoderNotFound, "The video track cannot be decoded");
            return false;
        }
        break;
    }
    if (!m.packet)
        m.packet = av_packet_alloc();
    return true;
}

// Gathers the container's tags, then the sound track's, then the cover. The first value met for a
// key is kept, so the container's wins over the track's.
void MediaReader::readTags() {
    Impl& m = *impl_;
    auto addDictionary = [this](const AVDictionary* dict) {
        const AVDictionaryEntry* e = nullptr;
        // An empty key with the ignore-suffix flag matches every entry, and passing the previous
        // entry moves on to the next one.
        while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX))) {
            const std::string key = e->key;
            const std::string value = e->value ? e->value : "";
            // Lyrics are also added to the metadata below like other tags.
            if (isLyricsTag(key) && !info_.lyrics)
                info_.lyrics = value;
            // Keys are compared as written, so "Title" and "title" both stay in the list.
            const bool seen = std::any_of(info_.metadata.begin(), info_.metadata.end(),
                                          [&](const auto& item) { return item->key() == key; });
            if (!seen)
                info_.metadata.push_back(AVMetadataItem::make(commonKeyFor(key), key, value));
        }
    };
    addDictionary(m.format->metadata);
    if (m.stream >= 0)
        addDictionary(m.format->streams[m.stream]->metadata);
    for (unsigned i = 0; i < m.format->nb_streams; ++i) {
        const AVStream* s = m.format->streams[i];
        if ((s->disposition & AV_DISPOSITION_ATTACHED_PIC) && s->attached_pic.size > 0) {
            // Copied because the picture's data belongs to the stream and goes away with the
            // format context.
            std::vector<std::uint8_t> bytes(s->attached_pic.data,
                                            s->attached_pic.data + s->attached_pic.size);
            info_.metadata.push_back(
                AVMetadataItem::make(AVMetadataCommonKeyArtwork, "APIC", std::move(bytes)));
            break;
        }
    }
}

// Opens the sound decoder and fixes the output format for the reader's life: the track's own rate,
// in one or two channels. Frames that differ later are converted to this, so callers see one
// format throughout.
bool MediaReader::setUpDecoder() {
    Impl& m = *impl_;
    AVStream* stream = m.format->streams[m.stream];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return false;
    m.codec = avcodec_alloc_context3(decoder);
    if (avcodec_parameters_to_context(m.codec, stream->codecpar) < 0)
        return false;
    // Tells the decoder the unit of the packets' timestamps, which it needs when it adjusts them,
    // for instance for skipped samples.
    m.codec->pkt_timebase = stream->time_base;
    if (avcodec_open2(m.codec, decoder, nullptr) < 0)
        return false;
    // An unknown channel count is taken as one. For the output, 6 channels are mixed down to 2,
    // while mono stays at 1.
    const int inChannels = m.codec->ch_layout.nb_channels > 0 ? m.codec->ch_layout.nb_channels : 1;
    info_.hasAudio = true;
    info_.sampleRate = m.codec->sample_rate;
    info_.channels = std::min(inChannels, 2);
    if (info_.sampleRate <= 0)
        return false;

    AVChannelLayout inLayout{};
    if (m.codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || m.codec->ch_layout.nb_channels == 0)
        av_channel_layout_default(&inLayout, inChannels);
    else
        av_channel_layout_copy(&inLayout, &m.codec->ch_layout);
    const bool resampling = m.setUpResampler(inLayout, m.codec->sample_fmt, m.codec->sample_rate,
                                             info_.channels, info_.sampleRate);
    av_channel_layout_uninit(&inLayout);
    if (!resampling)
        return false;
    m.frame = av_frame_alloc();
    // Media need not start at zero: a first timestamp of 45000 with a time base of 1/90000 gives
    // an offset of 0.5 seconds. Reading subtracts it and seeking adds it back.
    if (stream->start_time != AV_NOPTS_VALUE)
        m.startOffset = stream->start_time * av_q2d(stream->time_base);
    return true;
}

bool MediaReader::setUpVideoDecoder(int index) {
    Impl& m = *impl_;
    AVStream* stream = m.format->streams[index];
    const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder)
        return false;
    m.videoCodec = avcodec_alloc_context3(decoder);
    if (avcodec_parameters_to_context(m.videoCodec, stream->codecpar) < 0)
        return false;
    m.videoCodec->pkt_timebase = stream->time_base;
    // The check on the sides below sees only the size in the header; this bounds, by area, the
    // pictures the decoder meets later. The limit is 4096 * 4096 = 16777216 pixels.
    m.videoCodec->max_pixels = static_cast<std::int64_t>(kMaxPictureSide) * kMaxPictureSide;
    if (avcodec_open2(m.videoCodec, decoder, nullptr) < 0)
        return false;
    int width = stream->codecpar->width;
    const int height = stream->codecpar->height;
    const AVRational aspect = av_guess_sample_aspect_ratio(m.format, stream, nullptr);
    // Pixels that are not square are evened out in the width alone: 720 x 576 with an aspect of
    // 16:15 is reported as 768 x 576. The decoded frames keep their stored size.
    if (aspect.num > 0 && aspect.den > 0 && aspect.num != aspect.den)
        width = static_cast<int>(std::lround(static_cast<double>(width) * aspect.num / aspect.den));
    // Checked after the stretching, so a picture that only becomes too wide when shown is refused
    // too.
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        return false;
    m.videoFrame = av_frame_alloc();
    // Set only when all has succeeded, so a negative index also means there is no usable video.
    m.videoStream = index;
    info_.hasVideo = true;
    info_.videoWidth = width;
    info_.videoHeight = height;
    return true;
}

// Leaves the next packet of `stream` in m.packet, which the caller must unreference after use. If
// sound is asked for and the demuxer yields video, video, sound, the first two go to videoQueue
// and the third is returned.
MediaReader::Demux MediaReader::demux(int stream, Foundation::NSError* error) {
    Impl& m = *impl_;
    const bool sound = stream == m.stream;
    std::deque<AVPacket*>& own = sound ? m.soundQueue : m.videoQueue;
    // Queued packets come before anything still in the demuxer, and before a remembered end or
    // error, so a track gets all that was read for it.
    if (!own.empty()) {
        AVPacket* queued = own.front();
        own.pop_front();
        av_packet_move_ref(m.packet, queued);
        av_packet_free(&queued);
        return Demux::packet;
    }
    if (m.demuxError) {
        if (error)
            *error = *m.demuxError;
        return Demux::failed;
    }
    if (m.demuxEnded)
        return Demux::end;
    // Negative when the other track does not exist or was given up; its packets are then dropped
    // like those of unused streams.
    const int other = sound ? (m.videoGivenUp ? -1 : m.videoStream) : m.stream;
    std::deque<AVPacket*>& otherQueue = sound ? m.videoQueue : m.soundQueue;
    for (;;) {
        const int rc = av_read_frame(m.format, m.packet);
        // A byte source that failed is never the end of the media, whatever the demuxer makes of it.
        const bool sourceFailed = source_ && source_->error();
        // Some demuxers return another error when the data stops short, so an error with the input
        // at its end counts as the end as well.
        if ((rc == AVERROR_EOF || (rc < 0 && avio_feof(m.format->pb))) && !sourceFailed) {
            m.demuxEnded = true;
            return Demux::end;
        }
        if (rc < 0) {
            m.demuxError = sourceFailed
                               ? *source_->error()
                               : mediaError(AVErrorUnknown, "Cannot read the media: " + avErrorText(rc));
            if (error)
                *error = *m.demuxError;
            return Demux::failed;
        }
        if (m.packet->stream_index == stream)
            return Demux::packet;
        if (other >= 0 && m.packet->stream_index == other) {
            AVPacket* queued = av_packet_alloc();
            // Moving the reference hands over the data without copying and leaves m.packet blank
            // for the next read.
            av_packet_move_ref(queued, m.packet);
            otherQueue.push_back(queued);
        } else {
            av_packet_unref(m.packet);
        }
    }
}

// Decodes until one chunk of sound is ready. The decoder is asked for a frame before it is fed,
// since one packet may hold several frames or none.
MediaReader::Result MediaReader::next(PcmChunk& out, Foundation::NSError* error) {
    Impl& m = *impl_;
    if (m.stream < 0)
        return Result::end;
    const AVStream* stream = m.format->streams[m.stream];
    for (;;) {
        if (cancelled_) {
            if (error)
                *error = mediaError(AVErrorUnknown, "Cancelled");
            return Result::failed;
        }
        int rc = avcodec_receive_frame(m.codec, m.frame);
        if (rc == 0) {
            double start = m.nextStart;
            if (m.frame->best_effort_timestamp != AV_NOPTS_VALUE)
                start = m.frame->best_effort_timestamp * av_q2d(stream->time_base) - m.startOffset;
            // A frame whose sound differs from the stream's start is resampled from what it is; one that
            // cannot be is skipped, as damaged.
            if (!m.matchesResampler(*m.frame) &&
                !m.setUpResampler(m.frame->ch_layout, m.frame->format, m.frame->sample_rate, info_.channels,
                                  info_.sampleRate)) {
                av_frame_unref(m.frame);
                continue;
            }
            // This is an upper bound that includes samples the resampler still holds back. The
            // buffer is made that large and cut to the real count after the conversion.
            const int capacity = swr_get_out_samples(m.swr, m.frame->nb_samples);
            out.samples.assign(static_cast<std::size_t>(std::max(capacity, 0)) * info_.channels, 0);
            auto* dst = reinterpret_cast<uint8_t*>(out.samples.data());
            const int frames =
                swr_convert(m.swr, &dst, capacity, const_cast<const uint8_t**>(m.frame->extended_data),
                            m.frame->nb_samples);
            av_frame_unref(m.frame);
            if (frames <= 0)
                continue;
            out.samples.resize(static_cast<std::size_t>(frames) * info_.channels);
            // A start before zero, as encoder delay can give, is moved to zero. The running time
            // then follows the samples: 1024 frames at 44100 Hz advance it by about 0.023 seconds.
            out.start = std::max(0.0, start);
            m.nextStart = out.start + static_cast<double>(frames) / info_.sampleRate;
            if (trimBefore_) {
                // An exact seek drops what comes before its target.
                const double target = *trimBefore_;
                const double end = m.nextStart;
                if (end <= target)
                    continue;
                if (out.start < target) {
                    // With a target of 10.0 at 48000 Hz, a chunk of 1024 frames starting at 9.99
                    // loses 480 frames, and the remaining 544 start at 10.0.
                    const auto skip =
                        static_cast<std::size_t>(std::llround((target - out.start) * info_.sampleRate));
                    // Samples are interleaved, so whole frames are dropped to keep the channels in
                    // step. The minimum keeps the erase inside the buffer.
                    const std::size_t drop = std::min(skip, out.frames(info_.channels)) * info_.channels;
                    out.samples.erase(out.samples.begin(),
                                      out.samples.begin() + static_cast<std::ptrdiff_t>(drop));
                    out.start = target;
                }
                // The target has been reached, so later chunks skip the trimming.
                trimBefore_.reset();
                // Rounding can drop the whole chunk when it ends less than half a frame past the
                // target.
                if (out.samples.empty())
                    continue;
            }
            return Result::chunk;
        }
        if (rc == AVERROR_EOF)
            return Result::end;
        if (rc != AVERROR(EAGAIN)) {
            // A damaged frame: go on with the next packet.
        }
        // Nothing more can be fed after the end was signalled, so stopping here keeps the loop
        // from running on.
        if (m.drained)
            return Result::end;
        if (!feed(m.stream, error))
            return Result::failed;
    }
}

// Gives the track's decoder one packet or the signal that no more will come. It returns false only
// when demux() failed, which has then filled in `error`.
bool MediaReader::feed(int stream, Foundation::NSError* error) {
    Impl& m = *impl_;
    const bool sound = stream == m.stream;
    AVCodecContext* codec = sound ? m.codec : m.videoCodec;
    switch (demux(stream, error)) {
        case Demux::packet:
            // A damaged packet decodes to nothing: the next one is tried.
            avcodec_send_packet(codec, m.packet);
            av_packet_unref(m.packet);
            return true;
        case Demux::end:
            (sound ? m.drained : m.videoDrained) = true;
            // A null packet makes the decoder hand out the frames it still holds back, and then
            // report the end.
            avcodec_send_packet(codec, nullptr);
            return true;
        case Demux::failed:
            break;
    }
    return false;
}

MediaReader::Result MediaReader::nextPicture(VideoPicture& out, Foundation::NSError* error) {
    Impl& m = *impl_;
    if (m.videoStream < 0 || m.videoGivenUp)
        return Result::end;
    const AVStream* stream = m.format->streams[m.videoStream];
    for (;;) {
        if (cancelled_) {
            if (error)
                *error = mediaError(AVErrorUnknown, "Cancelled");
            return Result::failed;
        }
        const int rc = avcodec_receive_frame(m.videoCodec, m.videoFrame);
        if (rc == 0) {
            double time = m.videoNextTime;
            if (m.videoFrame->best_effort_timestamp != AV_NOPTS_VALUE)
                time = m.videoFrame->best_effort_timestamp * av_q2d(stream->time_base) - m.startOffset;
            out.time = std::max(0.0, time);
            // A frame without a duration is timed by the average rate: 25 per second gives 0.04
            // seconds. A rate that is unknown or below one counts as one per second.
            const double frameDuration = m.videoFrame->pkt_duration > 0
                                             ? m.videoFrame->pkt_duration * av_q2d(stream->time_base)
                                             : 1 / std::max(1.0, av_q2d(stream->avg_frame_rate));
            m.videoNextTime = out.time + frameDuration;
            // The frame's data moves to a new AVFrame owned by the result, so the caller can keep
            // a picture while videoFrame is reused for the next.
            AVFrame* picture = av_frame_alloc();
            av_frame_move_ref(picture, m.videoFrame);
            out.frame = std::shared_ptr<AVFrame>(picture, [](AVFrame* f) { av_frame_free(&f); });
            return Result::chunk;
        }
        if (rc == AVERROR_EOF || m.videoDrained)
            return Result::end;
        // Tested before each further feed. The end is reported rather than a failure, so the
        // queued sound can still be played.
        if (m.soundQueue.size() > kMaxQueuedPackets) {
            m.videoGivenUp = true;
            Impl::clear(m.videoQueue);
            return Result::end;
        }
        if (!feed(m.videoStream, error))
            return Result::failed;
    }
}

// Moves to `seconds` and returns where reading goes on, or nothing when the demuxer cannot seek
// there. An exact seek lands early and lets next() drop the sound before the target.
std::optional<double> MediaReader::seek(double seconds, bool exact) {
    Impl& m = *impl_;
    if (m.stream < 0)
        return seconds;
    const AVStream* stream = m.format->streams[m.stream];
    // Turns the time back into the track's own units: 2.5 seconds with an offset of 0.5 and a time
    // base of 1/1000 is 3000. Rounding down avoids starting after the target.
    const auto ts = static_cast<int64_t>(std::floor((seconds + m.startOffset) / av_q2d(stream->time_base)));
    // The first try goes back to a keyframe; the second accepts any frame, for tracks where no
    // keyframe is found.
    if (av_seek_frame(m.format, m.stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_seek_frame(m.format, m.stream, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY) < 0)
        return std::nullopt;
    // The decoders keep state from the old position, and the resampler may hold samples from it.
    // Without these resets, old sound would come out after the seek.
    avcodec_flush_buffers(m.codec);
    if (m.swr)
        swr_init(m.swr);
    m.drained = false;
    m.nextStart = seconds;
    // Queued packets were read before the move and would otherwise be played first. Clearing the
    // end and the error lets reading resume after either.
    Impl::clear(m.soundQueue);
    Impl::clear(m.videoQueue);
    m.demuxEnded = false;
    m.demuxError.reset();
    if (m.videoCodec) {
        avcodec_flush_buffers(m.videoCodec);
        m.videoDrained = false;
        m.videoNextTime = seconds;
    }
    if (exact) {
        trimBefore_ = seconds;
        return seconds;
    }
    // Drops the target of an earlier exact seek that was not reached yet. If the read below fails,
    // demux() remembers the error and next() reports it.
    trimBefore_.reset();
    // The landing point is the first packet of the track from here.
    if (demux(m.stream, nullptr) != Demux::packet)
        return seconds;
    double landed = seconds;
    // A packet stamped 9800 with a time base of 1/1000 and no offset gives a landing at 9.8
    // seconds, even if 10 was asked for.
    if (m.packet->pts != AV_NOPTS_VALUE)
        landed = std::max(0.0, m.packet->pts * av_q2d(stream->time_base) - m.startOffset);
    // The packet has already left the demuxer, so it goes to the decoder here; otherwise the first
    // sound after the seek would be lost.
    avcodec_send_packet(m.codec, m.packet);
    av_packet_unref(m.packet);
    m.nextStart = landed;
    return landed;
}

}  // namespace AVFoundation
