/*
 * Plays 16-bit interleaved sound through PulseAudio's simple blocking API; a build without that
 * library compiles the same methods down to refusals and no-ops. makeOrNull() probes for a server
 * and is where impl_ gets created, which open() and write() rely on without checking. open()
 * connects and remembers the format, write() uses that format to size its data, and close() plays
 * out what is left before letting go.
 */
#include "avfoundation/LiveAudioSink.h"

#include "avfoundation/NullAudioSink.h"

#ifdef LVT_HAVE_PULSE
#include <pulse/error.h>
#include <pulse/simple.h>
#endif

namespace AVFoundation {

struct LiveAudioSink::Impl {
#ifdef LVT_HAVE_PULSE
    pa_simple* stream = nullptr;
#endif
    int sampleRate = 0;
    int channels = 0;
};

namespace {

#ifdef LVT_HAVE_PULSE
pa_simple* connect(int sampleRate, int channels) {
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_S16LE;
    spec.rate = static_cast<uint32_t>(sampleRate);
    spec.channels = static_cast<uint8_t>(channels);
    int error = 0;
    return pa_simple_new(nullptr, "Lyravontel", PA_STREAM_PLAYBACK, nullptr, "music", &spec, nullptr, nullptr,
                         &error);
}
#endif

}  // namespace

bool LiveAudioSink::isAvailable() {
#ifdef LVT_HAVE_PULSE
    // The probe is a real playback connection, released at once. open() connects anew, so it can
    // still fail after a successful probe.
    pa_simple* probe = connect(44100, 2);
    if (!probe)
        return false;
    pa_simple_free(probe);
    return true;
#else
    return false;
#endif
}

std::shared_ptr<AudioSink> LiveAudioSink::makeOrNull() {
    if (!isAvailable())
        return std::make_shared<NullAudioSink>();
    std::shared_ptr<LiveAudioSink> sink(new LiveAudioSink());
    sink->impl_ = std::make_unique<Impl>();
    return sink;
}

LiveAudioSink::~LiveAudioSink() {
    close();
}

bool LiveAudioSink::open(int sampleRate, int channels) {
#ifdef LVT_HAVE_PULSE
    // Asking again for the current format keeps the running stream, so sound goes on without a
    // gap.
    if (impl_->stream && impl_->sampleRate == sampleRate && impl_->channels == channels)
        return true;
    close();
    impl_->stream = connect(sampleRate, channels);
    impl_->sampleRate = sampleRate;
    impl_->channels = channels;
    return impl_->stream != nullptr;
#else
    (void)sampleRate;
    (void)channels;
    return false;
#endif
}

void LiveAudioSink::write(const std::int16_t* samples, std::size_t frames) {
#ifdef LVT_HAVE_PULSE
    if (!impl_->stream)
        return;
    int error = 0;
    // The size is in bytes, two per sample: 1024 stereo frames make 1024 * 2 * 2 = 4096. The call
    // blocks while the server's buffer is full.
    pa_simple_write(impl_->stream, samples, frames * static_cast<std::size_t>(impl_->channels) * 2, &error);
#else
    (void)samples;
    (void)frames;
#endif
}

void LiveAudioSink::close() {
#ifdef LVT_HAVE_PULSE
    if (impl_ && impl_->stream) {
        int error = 0;
        // Draining waits until the sound already written has been played; freeing alone would cut
        // it off.
        pa_simple_drain(impl_->stream, &error);
        pa_simple_free(impl_->stream);
        impl_->stream = nullptr;
    }
#endif
}

}  // namespace AVFoundation
