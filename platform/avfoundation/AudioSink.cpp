/*
 * Hands out the sink of the registered factory, or a null sink when there is no factory or it
 * returns none.
 */
#include "avfoundation/AudioSink.h"

#include <mutex>

#include "avfoundation/NullAudioSink.h"
#include "foundation/ProcessReset.h"

namespace AVFoundation {

namespace {
std::mutex gMutex;
AudioSink::Factory& factory() {
    static AudioSink::Factory f;
    return f;
}
}  // namespace

std::shared_ptr<AudioSink> AudioSink::makeDefault() {
    Factory f;
    {
        // Only the copy is made under the lock, so a factory may itself call setDefaultFactory
        // without deadlock.
        std::lock_guard lock(gMutex);
        f = factory();
    }
    if (f) {
        if (auto sink = f())
            return sink;
    }
    return std::make_shared<NullAudioSink>();
}

void AudioSink::setDefaultFactory(Factory f) {
    Foundation::ProcessReset::add("AVFoundation.AudioSink", [] {
        std::lock_guard lock(gMutex);
        factory() = nullptr;
    });
    std::lock_guard lock(gMutex);
    factory() = std::move(f);
}

}  // namespace AVFoundation
