/*
 * Wraps one libavformat output and its encoders behind a fixed sequence: create, addEncoder for
 * each stream, begin, encode repeatedly, then finish. The container context made first carries the
 * path and owns the streams, while the encoder contexts are kept in a list for draining and
 * freeing. Packets from all encoders pass through one shared packet into the interleaving muxer.
 */
#include "MediaWriter.h"

namespace lvt {

std::string avText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {0};
    av_strerror(code, text, sizeof text);
    return text;
}

// Works after a setup that stopped halfway, since FFmpeg's free functions accept null pointers.
// Streams are not freed here because they go with format_, and the I/O context must be closed
// while format_ still exists.
MediaWriter::~MediaWriter() {
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    for (auto& [codec, stream] : encoders_)
        avcodec_free_context(&codec);
    if (format_) {
        if (opened_)
            avio_closep(&format_->pb);
        avformat_free_context(format_);
    }
}

bool MediaWriter::create(const std::string& formatName, const std::string& path, std::string& error) {
    const int rc = avformat_alloc_output_context2(&format_, nullptr, formatName.c_str(), path.c_str());
    if (rc < 0) {
        error = "cannot make an " + formatName + " writer: " + avText(rc);
        return false;
    }
    format_->flags |= AVFMT_FLAG_BITEXACT;
    return true;
}

AVCodecContext* MediaWriter::addEncoder(AVCodecID id, AVStream*& stream,
                                        const std::function<void(AVCodecContext&)>& configure,
                                        std::string& error) {
    const AVCodec* encoder = avcodec_find_encoder(id);
    if (!encoder) {
        error = std::string("no encoder for ") + avcodec_get_name(id);
        return nullptr;
    }
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    configure(*codec);
    // Added after configure, so the callback cannot drop it by assigning flags. Flags must be in
    // place before avcodec_open2, as must the global header flag that containers such as MP4 ask
    // for.
    codec->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int rc = avcodec_open2(codec, encoder, nullptr);
    if (rc < 0) {
        error = std::string("cannot open the encoder ") + encoder->name + ": " + avText(rc);
        avcodec_free_context(&codec);
        return nullptr;
    }
    stream = avformat_new_stream(format_, nullptr);
    // Until the context joins encoders_ the destructor does not know it, so a failure here must
    // free it.
    rc = avcodec_parameters_from_context(stream->codecpar, codec);
    if (rc < 0) {
        error = "cannot describe the stream: " + avText(rc);
        avcodec_free_context(&codec);
        return nullptr;
    }
    // Only a request: writing the header may change the stream's time base, which is why encode()
    // rescales.
    stream->time_base = codec->time_base;
    encoders_.emplace_back(codec, stream);
    return codec;
}

bool MediaWriter::begin(std::string& error) {
    const std::string path = format_->url ? format_->url : "";
    int rc = avio_open(&format_->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = "cannot write " + path + ": " + avText(rc);
        return false;
    }
    opened_ = true;
    rc = avformat_write_header(format_, nullptr);
    if (rc < 0) {
        error = "cannot write the header: " + avText(rc);
        return false;
    }
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    return true;
}

// One frame may yield no packet or several, so packets are read until the encoder wants more input
// or is fully drained; both count as success.
int MediaWriter::encode(AVCodecContext* codec, AVStream* stream, const AVFrame* input) {
    int rc = avcodec_send_frame(codec, input);
    if (rc < 0)
        return rc;
    for (;;) {
        rc = avcodec_receive_packet(codec, packet_);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
            return 0;
        if (rc < 0)
            return rc;
        // For example, pts 3 in 1/10 s units becomes 3072 in a stream that counts 1/10240 s.
        av_packet_rescale_ts(packet_, codec->time_base, stream->time_base);
        packet_->stream_index = stream->index;
        // Takes over the packet's data and leaves packet_ blank for the next receive.
        rc = av_interleaved_write_frame(format_, packet_);
        if (rc < 0)
            return rc;
    }
}

bool MediaWriter::finish(std::string& error) {
    int rc = 0;
    // A null frame starts draining, after which an encoder accepts no more input. The trailer
    // follows only if every drain succeeded.
    for (auto& [codec, stream] : encoders_)
        if ((rc = encode(codec, stream, nullptr)) < 0)
            break;
    if (rc >= 0)
        rc = av_write_trailer(format_);
    if (rc < 0) {
        error = "cannot encode: " + avText(rc);
        return false;
    }
    return true;
}

}  // namespace lvt
