#include "avfoundation/DecodingMediaSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <tuple>

#include "avfoundation/DecodingWorkers.h"
#include "foundation/RunLoop.h"

namespace AVFoundation {

struct DecodingMediaSource::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> stopped{false};
    struct SeekRequest {
        std::uint64_t generation;
        double seconds;
        bool exact;
    };
    std::optional<SeekRequest> seekRequest;
    MediaClock clock;
    MediaReader* reader = nullptr;  // while the worker has one, for cancel

    // Held while the worker writes; the sink is reached only under it, so that once the source stopped
    // the worker neither writes nor keeps the sink alive.
    std::mutex outputMutex;
    std::shared_ptr<AudioSink> sink;
    float gain = 1;
    std::uint64_t sinkGeneration = 1;  // a new sink is opened before its first write

    // Main thread only.
    std::weak_ptr<MediaSourceClient> client;
    double duration = std::nan("");
    bool opened = false;
    std::optional<std::tuple<double, double, bool>> pendingProgress;

    // Runs `step` on the main queue with the client, unless the source stopped meanwhile.
    static void post(const std::shared_ptr<Shared>& shared,
                     std::function<void(Shared&, MediaSourceClient&)> step) {
        std::weak_ptr<Shared> weak = shared;
        Foundation::RunLoop::main().async([weak, step = std::move(step)] {
            auto self = weak.lock();
            if (!self || self->stopped)
                return;
            if (auto client = self->client.lock())
                step(*self, *client);
        });
    }
};

namespace {

void reportProgress(double duration, MediaSourceClient& client, double start, double end, bool complete) {
    if (std::isnan(duration))
        return;
    client.mediaSourceDidLoad(start * duration, complete ? duration : end * duration, complete);
}

}  // namespace

DecodingMediaSource::DecodingMediaSource(Opener opener, std::shared_ptr<ByteSource> bytes, bool wholeOnOpen)
    : opener_(std::move(opener)),
      bytes_(std::move(bytes)),
      wholeOnOpen_(wholeOnOpen),
      shared_(std::make_shared<Shared>()) {}

std::shared_ptr<DecodingMediaSource> DecodingMediaSource::forFile(const std::string& path) {
    auto opener = [path](Foundation::NSError* error) { return MediaReader::openFile(path, error); };
    return std::shared_ptr<DecodingMediaSource>(new DecodingMediaSource(opener, nullptr, true));
}

std::shared_ptr<DecodingMediaSource> DecodingMediaSource::forBytes(std::shared_ptr<ByteSource> bytes,
                                                                   bool wholeOnOpen) {
    auto opener = [bytes](Foundation::NSError* error) { return MediaReader::openSource(bytes, error); };
    return std::shared_ptr<DecodingMediaSource>(new DecodingMediaSource(opener, bytes, wholeOnOpen));
}

DecodingMediaSource::~DecodingMediaSource() {
    stop();
}

void DecodingMediaSource::start(std::weak_ptr<MediaSourceClient> client) {
    if (started_ || shared_->stopped)
        return;
    started_ = true;
    shared_->client = std::move(client);
    DecodingWorkers::run(
        [shared = shared_, opener = opener_, whole = wholeOnOpen_] { run(shared, opener, whole); });
}

void DecodingMediaSource::seek(std::uint64_t generation, double seconds, bool exact) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->seekRequest = Shared::SeekRequest{generation, seconds, exact};
    }
    shared_->wake.notify_all();
}

void DecodingMediaSource::setClock(const MediaClock& clock) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->clock = clock;
    }
    shared_->wake.notify_all();
}

void DecodingMediaSource::setOutput(std::shared_ptr<AudioSink> sink, float gain) {
    std::lock_guard lock(shared_->outputMutex);
    if (shared_->stopped)
        return;
    if (sink != shared_->sink)
        ++shared_->sinkGeneration;
    shared_->sink = std::move(sink);
    shared_->gain = gain;
}

void DecodingMediaSource::stop() {
    std::shared_ptr<AudioSink> released;
    {
        // Waits for a write in progress, not for the worker to close the media.
        std::scoped_lock lock(shared_->mutex, shared_->outputMutex);
        shared_->stopped = true;
        if (shared_->reader)
            shared_->reader->cancel();
        released = std::move(shared_->sink);
    }
    if (bytes_)
        bytes_->cancel();
    shared_->wake.notify_all();
}

void DecodingMediaSource::reportLoaded(double startFraction, double endFraction, bool complete) {
    auto& s = *shared_;
    if (s.stopped)
        return;
    if (!s.opened) {
        s.pendingProgress = std::make_tuple(startFraction, endFraction, complete);
        return;
    }
    if (auto client = s.client.lock())
        reportProgress(s.duration, *client, startFraction, endFraction, complete);
}

void DecodingMediaSource::reportRunDry() {
    if (shared_->stopped || !shared_->opened)
        return;
    if (auto client = shared_->client.lock())
        client->mediaSourceDidRunDry();
}

void DecodingMediaSource::run(const std::shared_ptr<Shared>& shared, const Opener& opener, bool wholeOnOpen) {
    Foundation::NSError error;
    std::unique_ptr<MediaReader> reader = opener(&error);
    if (!reader) {
        if (!shared->stopped) {
            Shared::post(shared, [error](Shared& s, MediaSourceClient& c) {
                s.stopped = true;
                c.mediaSourceDidFail(error);
            });
        }
        return;
    }
    {
        std::lock_guard lock(shared->mutex);
        if (shared->stopped)
            return;
        shared->reader = reader.get();
    }
    const MediaInfo info = reader->info();
    const bool whole = wholeOnOpen;
    Shared::post(shared, [info, whole](Shared& s, MediaSourceClient& c) {
        s.opened = true;
        s.duration = info.duration;
        c.mediaSourceDidOpen(info);
        if (s.stopped)
            return;
        if (whole) {
            c.mediaSourceDidLoad(0, std::isnan(info.duration) ? 0 : info.duration, true);
        } else if (s.pendingProgress) {
            auto [a, b, complete] = *s.pendingProgress;
            s.pendingProgress.reset();
            reportProgress(s.duration, c, a, b, complete);
        }
    });

    const int rate = info.sampleRate;
    const int channels = info.channels;
    std::deque<PcmChunk> pending;
    bool endOfData = !info.hasAudio;
    bool failed = false;
    std::uint64_t openedSink = 0;  // generation of the sink opened for this format, 0 for none
    bool finishReported = false;
    std::vector<std::int16_t> scratch;

    auto detach = [&] {
        std::lock_guard lock(shared->mutex);
        shared->reader = nullptr;
    };

    for (;;) {
        std::optional<Shared::SeekRequest> seekRequest;
        MediaClock clock;
        {
            std::lock_guard lock(shared->mutex);
            if (shared->stopped)
                break;
            seekRequest = shared->seekRequest;
            shared->seekRequest.reset();
            clock = shared->clock;
        }
        if (seekRequest) {
            const double target = seekRequest->seconds;
            std::optional<double> landed = info.hasAudio ? reader->seek(target, seekRequest->exact) : target;
            pending.clear();
            endOfData = !info.hasAudio;
            const auto generation = seekRequest->generation;
            const double at = landed.value_or(target);
            Shared::post(shared, [generation, at](Shared&, MediaSourceClient& c) {
                c.mediaSourceDidSeek(generation, at);
            });
            continue;
        }

        // Write what the clock has passed (everything once the item ended).
        double lead = 0;
        {
            std::lock_guard output(shared->outputMutex);
            if (shared->stopped)
                break;
            AudioSink* sink = shared->sink.get();
            const float gain = shared->gain;
            const double now = Foundation::RunLoop::main().now();
            lead = sink ? sink->lead() : 0;
            const double limit =
                clock.ended ? INFINITY : std::max(0.0, clock.positionAt(now)) + (clock.rate != 0 ? lead : 0);
            while (sink && !pending.empty() && pending.front().start < limit - 1e-9) {
                PcmChunk& chunk = pending.front();
                const std::size_t available = chunk.frames(channels);
                std::size_t frames = available;
                if (!std::isinf(limit)) {
                    const double due = std::ceil((limit - chunk.start) * rate - 1e-6);
                    frames = std::min(available, static_cast<std::size_t>(std::max(0.0, due)));
                }
                if (frames == 0)
                    break;
                if (openedSink != shared->sinkGeneration) {
                    if (!sink->open(rate, channels)) {
                        openedSink = 0;
                        break;
                    }
                    openedSink = shared->sinkGeneration;
                }
                scratch.assign(chunk.samples.begin(),
                               chunk.samples.begin() + static_cast<std::ptrdiff_t>(frames * channels));
                if (gain != 1.0f) {
                    for (auto& sample : scratch) {
                        sample = static_cast<std::int16_t>(
                            std::clamp(std::lround(sample * gain), -32768L, 32767L));
                    }
                }
                sink->write(scratch.data(), frames);
                if (frames == available) {
                    pending.pop_front();
                } else {
                    chunk.samples.erase(
                        chunk.samples.begin(),
                        chunk.samples.begin() + static_cast<std::ptrdiff_t>(frames * channels));
                    chunk.start += static_cast<double>(frames) / rate;
                    break;
                }
            }

            if (clock.ended && endOfData && pending.empty() && !finishReported && sink) {
                finishReported = true;
                sink->itemDidFinish();
                Foundation::RunLoop::main().async([] {});  // wakes whoever waits on the main loop for it
            }
        }
        if (!clock.ended)
            finishReported = false;

        // Decode ahead.
        const double playhead = clock.ended ? INFINITY : clock.positionAt(Foundation::RunLoop::main().now());
        const double decodedTo = pending.empty()
                                     ? playhead
                                     : pending.back().start + pending.back().frames(channels) / double(rate);
        if (!endOfData && !failed && (clock.ended || decodedTo < playhead + lead + kDecodeAhead)) {
            PcmChunk chunk;
            Foundation::NSError readError;
            switch (reader->next(chunk, &readError)) {
                case MediaReader::Result::chunk:
                    pending.push_back(std::move(chunk));
                    break;
                case MediaReader::Result::end:
                    endOfData = true;
                    break;
                case MediaReader::Result::failed:
                    failed = true;
                    if (!shared->stopped) {
                        Shared::post(shared, [readError](Shared& s, MediaSourceClient& c) {
                            s.stopped = true;
                            c.mediaSourceDidFail(readError);
                        });
                    }
                    break;
            }
            continue;
        }
        std::unique_lock lock(shared->mutex);
        if (shared->stopped)
            break;
        if (shared->seekRequest)
            continue;
        shared->wake.wait_for(lock, std::chrono::milliseconds(clock.rate != 0 || clock.ended ? 5 : 50));
    }
    detach();
}

}  // namespace AVFoundation
