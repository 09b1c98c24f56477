#include "avfoundation/DecodingMediaSource.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

#include "avfoundation/DecodingWorkers.h"
#include "avfoundation/VideoPictureConverter.h"
#include "foundation/ProcessReset.h"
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
    std::atomic<bool> picturesWanted{false};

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

// The sources started and not yet destroyed. The process reset stops them all before it waits for the
// decoding workers, so that a source its test left playing does not hold that wait up.
struct StartedSources {
    std::mutex mutex;
    std::map<const DecodingMediaSource*, std::function<void()>> stops;
};

StartedSources& startedSources() {
    static auto* started = new StartedSources();
    return *started;
}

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
    {
        auto& started = startedSources();
        std::lock_guard lock(started.mutex);
        started.stops.erase(this);
    }
    stop();
}

void DecodingMediaSource::start(std::weak_ptr<MediaSourceClient> client) {
    if (started_ || shared_->stopped)
        return;
    started_ = true;
    shared_->client = std::move(client);
    DecodingWorkers::run(
        [shared = shared_, opener = opener_, whole = wholeOnOpen_] { run(shared, opener, whole); });
    // Registered after the workers' own reset, which waits for them: resets run newest first.
    static const bool resetRegistered = [] {
        Foundation::ProcessReset::add("avfoundation.decodingSources", [] {
            std::vector<std::function<void()>> stops;
            {
                auto& started = startedSources();
                std::lock_guard lock(started.mutex);
                for (const auto& [source, stop] : started.stops)
                    stops.push_back(stop);
            }
            for (const auto& stop : stops)
                stop();
        });
        return true;
    }();
    (void)resetRegistered;
    auto& started = startedSources();
    std::lock_guard lock(started.mutex);
    started.stops[this] = [shared = shared_, bytes = bytes_] { stop(shared, bytes); };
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

void DecodingMediaSource::setPicturesWanted(bool wanted) {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->picturesWanted = wanted;
    }
    shared_->wake.notify_all();
}

void DecodingMediaSource::stop() {
    stop(shared_, bytes_);
}

void DecodingMediaSource::stop(const std::shared_ptr<Shared>& shared,
                               const std::shared_ptr<ByteSource>& bytes) {
    std::shared_ptr<AudioSink> released;
    {
        // Waits for a write in progress, not for the worker to close the media.
        std::scoped_lock lock(shared->mutex, shared->outputMutex);
        shared->stopped = true;
        if (shared->reader)
            shared->reader->cancel();
        released = std::move(shared->sink);
    }
    if (bytes)
        bytes->cancel();
    shared->wake.notify_all();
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

void DecodingMediaSource::reportFailure(const Foundation::NSError& error) {
    if (shared_->stopped)
        return;
    shared_->stopped = true;
    shared_->wake.notify_all();
    if (auto client = shared_->client.lock())
        client->mediaSourceDidFail(error);
}

void DecodingMediaSource::reportRunDry() {
    if (shared_->stopped || !shared_->opened)
        return;
    if (auto client = shared_->client.lock())
        client->mediaSourceDidRunDry();
}

// The worker's side: opens the media, then loops over its steps (a requested seek, writing what the clock
// passed, decoding ahead, waiting) until the source stops.
class DecodingMediaSource::Run {
  public:
    Run(std::shared_ptr<Shared> shared, bool wholeOnOpen)
        : shared_(std::move(shared)), wholeOnOpen_(wholeOnOpen) {}

    void operator()(const Opener& opener) {
        if (!open(opener))
            return;
        for (;;) {
            std::optional<Shared::SeekRequest> seekRequest;
            MediaClock clock;
            {
                std::lock_guard lock(shared_->mutex);
                if (shared_->stopped)
                    break;
                seekRequest = shared_->seekRequest;
                shared_->seekRequest.reset();
                clock = shared_->clock;
            }
            if (seekRequest) {
                seek(*seekRequest);
                continue;
            }
            const auto lead = write(clock);
            if (!lead)
                break;
            pictures(clock);
            if (decode(clock, *lead))
                continue;
            if (!wait(clock))
                break;
        }
        std::lock_guard lock(shared_->mutex);
        shared_->reader = nullptr;
    }

  private:
    // Opens the media and reports what it holds; false when it cannot be read or the source stopped.
    bool open(const Opener& opener) {
        Foundation::NSError error;
        reader_ = opener(&error);
        if (!reader_) {
            fail(error);
            return false;
        }
        info_ = reader_->info();
        if (!info_.hasAudio) {
            fail({AVFoundationErrorDomain, AVErrorFileFormatNotRecognized, "The media has no audio track"});
            return false;
        }
        {
            std::lock_guard lock(shared_->mutex);
            if (shared_->stopped)
                return false;
            shared_->reader = reader_.get();
        }
        Shared::post(shared_, [info = info_, whole = wholeOnOpen_](Shared& s, MediaSourceClient& c) {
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
        return true;
    }

    // Moves decoding to the requested time, drops what was decoded ahead and reports where it landed.
    void seek(const Shared::SeekRequest& request) {
        const double target = request.seconds;
        const double at = reader_->seek(target, request.exact).value_or(target);
        pending_.clear();
        endOfData_ = false;
        decodedTo_ = at;
        current_.reset();
        upcoming_.reset();
        videoEnded_ = false;
        seekedTo_ = request.generation;
        landedAt_ = at;
        const auto generation = request.generation;
        Shared::post(shared_, [generation, at](Shared&, MediaSourceClient& c) {
            c.mediaSourceDidSeek(generation, at);
        });
    }

    // Writes what the clock has passed (everything once the item ended) and tells the sink when the item
    // finished. Returns the sink's lead, or none when the source stopped.
    std::optional<double> write(const MediaClock& clock) {
        std::lock_guard output(shared_->outputMutex);
        if (shared_->stopped)
            return std::nullopt;
        AudioSink* sink = shared_->sink.get();
        const double lead = sink ? sink->lead() : 0;
        const double limit = clock.ended
                                 ? INFINITY
                                 : std::max(0.0, clock.positionAt(Foundation::RunLoop::main().now())) +
                                       (clock.rate != 0 ? lead : 0);
        if (sink)
            writeUpTo(*sink, limit);
        if (clock.ended && endOfData_ && pending_.empty() && !finishReported_ && sink) {
            finishReported_ = true;
            sink->itemDidFinish();
            Foundation::RunLoop::main().async([] {});  // wakes whoever waits on the main loop for it
        }
        if (!clock.ended)
            finishReported_ = false;
        return lead;
    }

    // Writes the decoded sound that starts before `limit` seconds, opening the sink for this format first.
    void writeUpTo(AudioSink& sink, double limit) {
        const int rate = info_.sampleRate;
        const int channels = info_.channels;
        while (!pending_.empty() && pending_.front().start < limit - 1e-9) {
            PcmChunk& chunk = pending_.front();
            const std::size_t available = chunk.frames(channels);
            std::size_t frames = available;
            if (!std::isinf(limit)) {
                const double due = std::ceil((limit - chunk.start) * rate - 1e-6);
                frames = std::min(available, static_cast<std::size_t>(std::max(0.0, due)));
            }
            if (frames == 0)
                return;
            if (openedSink_ != shared_->sinkGeneration) {
                if (!sink.open(rate, channels)) {
                    openedSink_ = 0;
                    return;
                }
                openedSink_ = shared_->sinkGeneration;
            }
            scratch_.assign(chunk.samples.begin(),
                            chunk.samples.begin() + static_cast<std::ptrdiff_t>(frames * channels));
            if (shared_->gain != 1.0f) {
                for (auto& sample : scratch_)
                    sample = static_cast<std::int16_t>(
                        std::clamp(std::lround(sample * shared_->gain), -32768L, 32767L));
            }
            sink.write(scratch_.data(), frames);
            if (frames < available) {
                chunk.samples.erase(chunk.samples.begin(),
                                    chunk.samples.begin() + static_cast<std::ptrdiff_t>(frames * channels));
                chunk.start += static_cast<double>(frames) / rate;
                return;
            }
            pending_.pop_front();
        }
    }

    // Decodes pictures up to the playhead (the landing point of a seek until the clock reflects it),
    // passing over those already late, and converts the one due while pictures are wanted.
    void pictures(const MediaClock& clock) {
        if (!info_.hasVideo)
            return;
        const double playhead = clock.seekGeneration >= seekedTo_
                                    ? std::max(0.0, clock.positionAt(Foundation::RunLoop::main().now()))
                                    : landedAt_;
        for (;;) {
            if (upcoming_ && upcoming_->time <= playhead + kPictureSlack) {
                current_ = std::move(upcoming_);
                upcoming_.reset();
                ++currentSerial_;
                continue;
            }
            if (upcoming_ || videoEnded_)
                break;
            VideoPicture picture;
            Foundation::NSError error;
            // At a failure the pictures end; reading the sound meets the same failure and reports it.
            if (reader_->nextPicture(picture, &error) == MediaReader::Result::chunk)
                upcoming_ = std::move(picture);
            else
                videoEnded_ = true;
        }
        if (!current_ || currentSerial_ == shownSerial_ || !shared_->picturesWanted)
            return;
        shownSerial_ = currentSerial_;
        auto image = converter_.convert(*current_, info_.videoWidth, info_.videoHeight);
        if (!image)
            return;
        Shared::post(shared_, [image, seconds = current_->time](Shared&, MediaSourceClient& c) {
            c.mediaSourceDidRenderPicture(image, seconds);
        });
    }

    // Decodes one more chunk when the sound ahead of the clock runs short (or the item ended); false when
    // there is nothing to decode now.
    bool decode(const MediaClock& clock, double lead) {
        const int channels = info_.channels;
        const double playhead = clock.ended ? INFINITY : clock.positionAt(Foundation::RunLoop::main().now());
        const double decodedTo = pending_.empty() ? playhead
                                                  : pending_.back().start + pending_.back().frames(channels) /
                                                                                double(info_.sampleRate);
        // A clock standing at the declared duration waits to learn where the sound ends: decode on to it.
        const bool atDeclaredEnd = !std::isnan(info_.duration) && playhead >= info_.duration - 1e-6;
        if (endOfData_ || failed_ ||
            !(clock.ended || atDeclaredEnd || decodedTo < playhead + lead + kDecodeAhead))
            return false;
        PcmChunk chunk;
        Foundation::NSError readError;
        switch (reader_->next(chunk, &readError)) {
            case MediaReader::Result::chunk:
                decodedTo_ = chunk.start + chunk.frames(channels) / double(info_.sampleRate);
                pending_.push_back(std::move(chunk));
                break;
            case MediaReader::Result::end:
                endOfData_ = true;
                reportEndOfSound();
                break;
            case MediaReader::Result::failed:
                failed_ = true;
                fail(readError);
                break;
        }
        return true;
    }

    // Sleeps until the next thing to do is due or the main thread wakes the worker; false once stopped.
    bool wait(const MediaClock& clock) {
        std::unique_lock lock(shared_->mutex);
        if (shared_->stopped)
            return false;
        if (shared_->seekRequest)
            return true;
        shared_->wake.wait_for(lock, std::chrono::milliseconds(clock.rate != 0 || clock.ended ? 5 : 50));
        return true;
    }

    // Tells the client where the sound ends, with an error when that is well before the declared duration.
    void reportEndOfSound() {
        const double duration = info_.duration;
        std::optional<Foundation::NSError> early;
        if (!std::isnan(duration) && decodedTo_ <= duration - earlyEndMargin(duration)) {
            char text[96];
            std::snprintf(text, sizeof text, "The media's data ends at %.2f s of its %.2f s", decodedTo_,
                          duration);
            early = Foundation::NSError{AVFoundationErrorDomain, AVErrorFileFailedToParse, text};
        }
        Shared::post(shared_, [end = decodedTo_, early](Shared&, MediaSourceClient& c) {
            c.mediaSourceDidReachEndOfSound(end, early);
        });
    }

    // Reports the failure, which ends the source, unless it stopped already.
    void fail(const Foundation::NSError& error) {
        if (shared_->stopped)
            return;
        Shared::post(shared_, [error](Shared& s, MediaSourceClient& c) {
            s.stopped = true;
            c.mediaSourceDidFail(error);
        });
    }

    std::shared_ptr<Shared> shared_;
    bool wholeOnOpen_;
    std::unique_ptr<MediaReader> reader_;
    MediaInfo info_;
    std::deque<PcmChunk> pending_;
    bool endOfData_ = false;
    double decodedTo_ = 0;  // media time where the decoded sound ends
    bool failed_ = false;
    std::uint64_t openedSink_ = 0;  // generation of the sink opened for this format, 0 for none
    bool finishReported_ = false;
    std::vector<std::int16_t> scratch_;

    // A picture counts as due this close before the playhead.
    static constexpr double kPictureSlack = 1e-6;
    std::optional<VideoPicture> current_;   // the latest picture due
    std::optional<VideoPicture> upcoming_;  // the first picture not yet due
    std::uint64_t currentSerial_ = 0;
    std::uint64_t shownSerial_ = 0;  // the serial of the picture last converted
    bool videoEnded_ = false;
    std::uint64_t seekedTo_ = 0;  // the latest seek done here, and where it landed
    double landedAt_ = 0;
    VideoPictureConverter converter_;
};

void DecodingMediaSource::run(const std::shared_ptr<Shared>& shared, const Opener& opener, bool wholeOnOpen) {
    Run(shared, wholeOnOpen)(opener);
}

}  // namespace AVFoundation
