/*
 * Streams interleaved 16-bit samples to disk behind a 44-byte header that is rewritten in place.
 * open() creates the file with a provisional header, write() appends and counts frames, and
 * itemDidFinish() and close() bring the header's lengths up to that count. One mutex guards the
 * handle, the format and the counters; updateHeader() takes no lock and relies on its caller
 * holding it.
 */
#include "avfoundation/WavFileAudioSink.h"

#include <cstring>

namespace AVFoundation {

namespace {

void put32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void put16(unsigned char* p, std::uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace

WavFileAudioSink::WavFileAudioSink(std::string path) : path_(std::move(path)) {}

WavFileAudioSink::~WavFileAudioSink() {
    close();
}

bool WavFileAudioSink::open(int sampleRate, int channels) {
    std::lock_guard lock(mutex_);
    // A finished file is not opened again, since "wb" would empty it.
    if (finished_)
        return false;
    if (file_) {
        if (sampleRate == sampleRate_ && channels == channels_)
            return true;
        // One format per file.
        updateHeader();
        std::fclose(file_);
        file_ = nullptr;
        finished_ = true;
        return false;
    }
    file_ = std::fopen(path_.c_str(), "wb");
    if (!file_)
        return false;
    sampleRate_ = sampleRate;
    channels_ = channels;
    // With no frames yet, this reserves the 44 bytes that the samples must follow.
    updateHeader();
    return true;
}

void WavFileAudioSink::write(const std::int16_t* samples, std::size_t frames) {
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    // WAV data is little-endian, as is every machine this runs on.
    std::fwrite(samples, sizeof(std::int16_t) * static_cast<std::size_t>(channels_), frames, file_);
    frames_ += frames;
}

void WavFileAudioSink::close() {
    std::lock_guard lock(mutex_);
    if (!file_)
        return;
    updateHeader();
    std::fclose(file_);
    file_ = nullptr;
    finished_ = true;
}

void WavFileAudioSink::itemDidFinish() {
    std::lock_guard lock(mutex_);
    if (file_)
        updateHeader();
    ++finishedItems_;
}

int WavFileAudioSink::finishedItems() const {
    std::lock_guard lock(mutex_);
    return finishedItems_;
}

std::size_t WavFileAudioSink::framesWritten() const {
    std::lock_guard lock(mutex_);
    return frames_;
}

void WavFileAudioSink::updateHeader() {
    // Two bytes per sample: 1000 stereo frames make 4000 bytes.
    const std::uint32_t dataBytes =
        static_cast<std::uint32_t>(frames_ * static_cast<std::size_t>(channels_) * 2);
    unsigned char h[44];
    std::memcpy(h, "RIFF", 4);
    // The RIFF length leaves out its own first eight bytes: 36 remain of the header, then the
    // data.
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);
    put16(h + 22, static_cast<std::uint16_t>(channels_));
    put32(h + 24, static_cast<std::uint32_t>(sampleRate_));
    put32(h + 28, static_cast<std::uint32_t>(sampleRate_ * channels_ * 2));
    put16(h + 32, static_cast<std::uint16_t>(channels_ * 2));
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, file_);
    // Goes back to the end of the samples so that the next write() appends; on a new file that is
    // just after the header.
    std::fseek(file_, here > 44 ? here : 44, SEEK_SET);
    std::fflush(file_);
}

}  // namespace AVFoundation
