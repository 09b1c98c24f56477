#pragma once
// The sound device, through the sound server when one is running. make() gives none when there is no
// server (or the build has no sound library), so that callers fall back to a null sink.

#include <memory>

#include "avfoundation/AudioSink.h"

namespace AVFoundation {

class LiveAudioSink : public AudioSink {
  public:
    // A live sink, or a NullAudioSink when no sound server answers.
    static std::shared_ptr<AudioSink> makeOrNull();
    static bool isAvailable();

    ~LiveAudioSink() override;
    bool open(int sampleRate, int channels) override;
    void write(const std::int16_t* samples, std::size_t frames) override;
    void close() override;
    double lead() const override { return 0.25; }

  private:
    LiveAudioSink() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace AVFoundation
