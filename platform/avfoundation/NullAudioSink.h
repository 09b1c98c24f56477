#pragma once
// A sink that keeps nothing and counts the frames it was given.

#include <atomic>
#include <mutex>

#include "avfoundation/AudioSink.h"

namespace AVFoundation {

class NullAudioSink : public AudioSink {
  public:
    bool open(int sampleRate, int channels) override;
    void write(const std::int16_t* samples, std::size_t frames) override;
    void close() override {}
    void itemDidFinish() override { ++finishedItems_; }

    std::size_t framesWritten() const { return frames_.load(); }
    int sampleRate() const { return sampleRate_.load(); }
    int channels() const { return channels_.load(); }
    // The largest absolute sample value seen (volume tests).
    int peak() const { return peak_.load(); }
    // Items whose sound was written out to their end.
    int finishedItems() const { return finishedItems_.load(); }

  private:
    std::atomic<std::size_t> frames_{0};
    std::atomic<int> sampleRate_{0};
    std::atomic<int> channels_{0};
    std::atomic<int> peak_{0};
    std::atomic<int> finishedItems_{0};
};

}  // namespace AVFoundation
