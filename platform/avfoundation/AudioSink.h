#pragma once
// Where decoded sound goes: 16-bit interleaved PCM, written by the decoding worker. A sink is opened
// with the format of the track, and opened again when a later track has another format.
//
// Players take the sink of AudioSink::makeDefault() unless one is given (AVPlayer::setAudioSink). The
// default is a NullAudioSink; the app chooses the live sink with AudioSink::setDefaultFactory.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace AVFoundation {

class AudioSink {
  public:
    virtual ~AudioSink() = default;
    // Prepares for PCM of this format; false when the sink cannot take it.
    virtual bool open(int sampleRate, int channels) = 0;
    virtual void write(const std::int16_t* samples, std::size_t frames) = 0;
    // Ends the output (a file is completed).
    virtual void close() = 0;
    // Everything of an item that played to its end has been written.
    virtual void itemDidFinish() {}
    // How far ahead of the media clock the worker may write, in seconds: 0 for sinks that only record,
    // some latency for a sound device.
    virtual double lead() const { return 0; }

    using Factory = std::function<std::shared_ptr<AudioSink>()>;
    static std::shared_ptr<AudioSink> makeDefault();
    // Replaces the default sink (reset between tests to a null sink).
    static void setDefaultFactory(Factory factory);
};

}  // namespace AVFoundation
