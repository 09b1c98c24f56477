/*
 * Plays a prepared list of loading events to a client in place of real media. The builder calls
 * append events to a timeline, registerURL() files the script under its URL, and lookup() hands
 * out copies. start() turns the opening and each event into a separate main run-loop timer, so the
 * order of the builder calls does not set the order of reports, their times do. `stopped_`
 * silences whatever is still pending after stop() or a scripted failure.
 */
#include "avfoundation/ScriptedMedia.h"

#include <cmath>
#include <map>
#include <mutex>

#include "foundation/ProcessReset.h"

namespace AVFoundation {

namespace {

std::mutex gMutex;
std::map<std::string, ScriptedMedia>& registry() {
    // Built on first use, so registration does not depend on the initialization order of other
    // globals.
    static std::map<std::string, ScriptedMedia> r;
    return r;
}

}  // namespace

ScriptedMedia& ScriptedMedia::loadedTo(double at, double seconds) {
    timeline.push_back(Event{Event::Kind::loadedTo, at, seconds, {}, {}});
    return *this;
}

ScriptedMedia& ScriptedMedia::underrun(double at) {
    timeline.push_back(Event{Event::Kind::underrun, at, 0, {}, {}});
    return *this;
}

ScriptedMedia& ScriptedMedia::fail(double at, Foundation::NSError error) {
    timeline.push_back(Event{Event::Kind::fail, at, 0, std::move(error), {}});
    return *this;
}

ScriptedMedia& ScriptedMedia::complete(double at) {
    timeline.push_back(Event{Event::Kind::complete, at, 0, {}, {}});
    return *this;
}

ScriptedMedia& ScriptedMedia::timedMetadata(double at, AVMetadataItems items) {
    timeline.push_back(Event{Event::Kind::timedMetadata, at, 0, {}, std::move(items)});
    return *this;
}

void ScriptedMedia::registerURL(const std::string& url, ScriptedMedia media) {
    // Added before `gMutex` is taken, because the hook locks that mutex itself.
    Foundation::ProcessReset::add("AVFoundation.ScriptedMedia", [] {
        std::lock_guard lock(gMutex);
        registry().clear();
    });
    std::lock_guard lock(gMutex);
    // Registering a URL again replaces its script; sources already made keep their copy.
    registry()[url] = std::move(media);
}

std::optional<ScriptedMedia> ScriptedMedia::lookup(const std::string& url) {
    std::lock_guard lock(gMutex);
    auto it = registry().find(url);
    if (it == registry().end())
        return std::nullopt;
    return it->second;
}

ScriptedMediaSource::~ScriptedMediaSource() {
    stop();
}

// Needs the source to be owned by a shared_ptr, for shared_from_this(). The timer holds it weakly,
// so pending steps do not keep it alive; `self` then holds it while the step runs, which is what
// lets steps capture a bare `this`.
void ScriptedMediaSource::schedule(double delay, std::function<void(MediaSourceClient&)> step) {
    std::weak_ptr<ScriptedMediaSource> weak = shared_from_this();
    pending_.push_back(Foundation::RunLoop::main().asyncAfter(delay, [weak, step = std::move(step)] {
        auto self = weak.lock();
        if (!self || self->stopped_)
            return;
        if (auto client = self->client_.lock())
            step(*client);
    }));
}

void ScriptedMediaSource::start(std::weak_ptr<MediaSourceClient> client) {
    client_ = std::move(client);
    const double openAt = std::max(0.0, media_.openAt);
    bool failsFirst = false;
    // A failure at or before the opening time replaces the opening: with openAt 0.5 and a failure
    // at 0.2, mediaSourceDidOpen is not called.
    for (const auto& e : media_.timeline)
        if (e.kind == ScriptedMedia::Event::Kind::fail && e.at <= openAt)
            failsFirst = true;
    if (!failsFirst) {
        schedule(
            openAt,
            [this](MediaSourceClient& c) {
                opened_ = true;
                MediaInfo info;
                info.duration = media_.duration;
                info.metadata = media_.metadata;
                info.lyrics = media_.lyrics;
                c.mediaSourceDidOpen(info);
            });
    }
    for (const auto& e : media_.timeline) {
        // Other events wait for the opening, while a failure may come before it. With openAt 1, a
        // load scripted at 0.2 is reported at 1, but a failure at 0.2 stays at 0.2.
        const double at = std::max(e.at, e.kind == ScriptedMedia::Event::Kind::fail ? 0.0 : openAt);
        switch (e.kind) {
            case ScriptedMedia::Event::Kind::loadedTo: {
                // With a duration of 180, loadedTo 60 reports 60 and not complete, and loadedTo
                // 200 reports 180 and complete. A NaN duration sets no cap and is not complete
                // here; that takes a `complete` event.
                const double end =
                    std::isnan(media_.duration) ? e.seconds : std::min(e.seconds, media_.duration);
                const bool complete = !std::isnan(media_.duration) && e.seconds >= media_.duration;
                schedule(at,
                         [end, complete](MediaSourceClient& c) { c.mediaSourceDidLoad(0, end, complete); });
                break;
            }
            case ScriptedMedia::Event::Kind::underrun:
                schedule(at, [](MediaSourceClient& c) { c.mediaSourceDidRunDry(); });
                break;
            case ScriptedMedia::Event::Kind::fail:
                schedule(at, [this, error = e.error](MediaSourceClient& c) {
                    // Set before the client is told, so later timers find it and return without
                    // reporting.
                    stopped_ = true;  // a failure is final
                    c.mediaSourceDidFail(error);
                });
                break;
            case ScriptedMedia::Event::Kind::complete: {
                // With a NaN duration the range is 0 to 0, and only the complete flag carries
                // meaning.
                const double end = std::isnan(media_.duration) ? 0 : media_.duration;
                schedule(at, [end](MediaSourceClient& c) { c.mediaSourceDidLoad(0, end, true); });
                break;
            }
            case ScriptedMedia::Event::Kind::timedMetadata:
                schedule(at, [items = e.metadata](MediaSourceClient& c) {
                    c.mediaSourceDidReadTimedMetadata(items);
                });
                break;
        }
    }
}

void ScriptedMediaSource::seek(std::uint64_t generation, double seconds, bool exact) {
    (void)exact;
    // Goes through the run loop even with no delay, so the client is not called back from inside
    // its own seek(). The landing time is the requested one, unclamped.
    schedule(0, [generation, seconds](MediaSourceClient& c) { c.mediaSourceDidSeek(generation, seconds); });
}

// May be called repeatedly, and runs again from the destructor. The flag also covers a step that
// the cancelling does not reach.
void ScriptedMediaSource::stop() {
    stopped_ = true;
    for (auto id : pending_)
        Foundation::RunLoop::main().cancel(id);
    pending_.clear();
}

}  // namespace AVFoundation
