#pragma once
// A sink that writes a 16-bit PCM WAV file. The header's lengths are brought up to date on close() and
// on destruction. A later track of another format ends the file: the rest is not written.

#include <cstdio>
#include <mutex>
#include <string>

#include "avfoundation/AudioSink.h"

namespace AVFoundation {

class WavFileAudioSink : public AudioSink {
  public:
    explicit WavFileAudioSink(std::string path);
    ~WavFileAudioSink() override;

    bool open(int sampleRate, int channels) override;
    void write(const std::int16_t* samples, std::size_t frames) override;
    void close() override;
    void itemDidFinish() override;

    std::size_t framesWritten() const;
    // Items whose sound was written out to their end.
    int finishedItems() const;
    const std::string& path() const { return path_; }

  private:
    void updateHeader();
    std::string path_;
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    bool finished_ = false;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::size_t frames_ = 0;
    int finishedItems_ = 0;
};

}  // namespace AVFoundation
