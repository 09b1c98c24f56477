/*
 * Publishes the player on the session bus and keeps what clients read in step with the
 * application. start() opens the connection and registers the object, whose property getters read
 * only the locked copy in Shared. update() builds a fresh Snapshot, stores it as current_ and in
 * Shared, and then emitChanges() compares it with the previous one to decide which signals to
 * send. In the other direction, bus methods post their name to command(), which turns it into a
 * remote command or a remote-control event. Once headless_ is set nothing here clears it, and
 * update() does nothing more.
 */
#include "mediaplayer/DesktopMediaControls.h"

#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>
#include <algorithm>
#include <cmath>
#include <fstream>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"
#include "mediaplayer/MPRemoteCommandCenter.h"
#include "sessionbus/SessionBusConnection.h"
#include "uikit/UIApplication.h"
#include "uikit/UIImage.h"

namespace MediaPlayer {

namespace {

constexpr const char* kCategory = "platform.mediaplayer";
constexpr const char* kRoot = "org.mpris.MediaPlayer2";
constexpr const char* kPlayer = "org.mpris.MediaPlayer2.Player";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
constexpr const char* kNoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
// A position further than this from where the clock would have carried it is a seek.
constexpr double kSeekTolerance = 1.0;

using Metadata = std::map<std::string, sdbus::Variant>;

// Number 0 gives the NoTrack path, while 7 gives "/org/lyravontel/track/7".
std::string trackPath(std::uint64_t number) {
    return number == 0 ? kNoTrack : "/org/lyravontel/track/" + std::to_string(number);
}

// The track id is present even without a track, where it is the only entry. Empty texts and an
// unknown length are left out rather than sent as blank values.
Metadata metadataOf(const DesktopMediaControls::Snapshot& s) {
    Metadata m{{"mpris:trackid", sdbus::Variant(sdbus::ObjectPath(trackPath(s.trackNumber)))}};
    if (s.trackNumber == 0)
        return m;
    if (!s.title.empty())
        m["xesam:title"] = sdbus::Variant(s.title);
    // The artist travels as a list of strings, unlike title and album, so the single name is
    // wrapped in a vector.
    if (!s.artist.empty())
        m["xesam:artist"] = sdbus::Variant(std::vector<std::string>{s.artist});
    if (!s.album.empty())
        m["xesam:album"] = sdbus::Variant(s.album);
    if (s.lengthMicroseconds)
        m["mpris:length"] = sdbus::Variant(*s.lengthMicroseconds);
    if (!s.artURL.empty())
        m["mpris:artUrl"] = sdbus::Variant(s.artURL);
    return m;
}

// Compares the fields that metadataOf() turns into entries. A field added there must be added here
// too, or its change would not be signalled.
bool sameMetadata(const DesktopMediaControls::Snapshot& a, const DesktopMediaControls::Snapshot& b) {
    return a.trackNumber == b.trackNumber && a.title == b.title && a.artist == b.artist &&
           a.album == b.album && a.lengthMicroseconds == b.lengthMicroseconds && a.artURL == b.artURL;
}

// Where the clock has carried the position since the snapshot, within the track.
double positionOf(const DesktopMediaControls::Snapshot& s, double now) {
    // The clock counts only while playing. With elapsed 170, rate 1 and a stamp 15 seconds ago
    // this gives 185, which a 180-second track then caps to 180. Without a length there is no
    // upper cap, and a negative result becomes 0.
    double seconds = s.elapsed + (s.status == "Playing" ? (now - s.stamp) * s.rate : 0.0);
    if (s.lengthMicroseconds)
        seconds = std::min(seconds, static_cast<double>(*s.lengthMicroseconds) / 1e6);
    return std::max(seconds, 0.0);
}

// An explicit state wins over the rate. Only the unknown state falls through to the last line,
// where a rate of 0 or below reads as paused.
std::string statusOf(MPNowPlayingPlaybackState state, double rate) {
    switch (state) {
        case MPNowPlayingPlaybackState::playing:
            return "Playing";
        case MPNowPlayingPlaybackState::paused:
        case MPNowPlayingPlaybackState::interrupted:
            return "Paused";
        case MPNowPlayingPlaybackState::stopped:
            return "Stopped";
        case MPNowPlayingPlaybackState::unknown:
            break;
    }
    return rate > 0 ? "Playing" : "Paused";
}

std::int64_t microseconds(double seconds) {
    return static_cast<std::int64_t>(std::llround(seconds * 1e6));
}

// The stored type must be exactly T. A missing key and a value of another type both give an empty
// T.
template <class T>
std::string textOf(const NowPlayingInfo& info, const char* key) {
    auto it = info.find(key);
    const auto* value = it == info.end() ? nullptr : std::get_if<T>(&it->second);
    return value ? *value : T();
}

// As with textOf() the type must match exactly, so a duration is found only as a double and a rate
// only as a float. Otherwise the result is empty, which the caller can tell from a real 0.
template <class T>
std::optional<double> numberOf(const NowPlayingInfo& info, const char* key) {
    auto it = info.find(key);
    const auto* value = it == info.end() ? nullptr : std::get_if<T>(&it->second);
    return value ? std::optional<double>(static_cast<double>(*value)) : std::nullopt;
}

}  // namespace

// State used from both sides, so each access takes the mutex. The getters hold their own
// shared_ptr to it and need no pointer to the controls. read() returns a copy, so the lock is not
// held while a reply is built.
struct DesktopMediaControls::Shared {
    std::mutex mutex;
    Snapshot snapshot;
    std::string busName;

    Snapshot read() {
        std::lock_guard lock(mutex);
        return snapshot;
    }
};

std::shared_ptr<DesktopMediaControls> DesktopMediaControls::start(const std::string& address) {
    if (address.empty())
        return nullptr;
    // The constructor is private, which rules out make_shared. shared_ is filled before open()
    // because the callbacks passed there dereference it.
    std::shared_ptr<DesktopMediaControls> controls(new DesktopMediaControls());
    controls->shared_ = std::make_shared<Shared>();
    controls->bus_ = SessionBus::SessionBusConnection::open(
        address,
        [raw = controls.get()](sdbus::IConnection& connection, SessionBus::SessionBusConnection& bus) {
            // The fallback name carries the process id, so process 4321 would ask for the base
            // name followed by ".instance4321". Only the first request is caught here. If the
            // second is refused too, the error leaves this callback.
            const std::string instance = std::string(kBusName) + ".instance" + std::to_string(::getpid());
            std::string name = kBusName;
            try {
                connection.requestName(name);
            } catch (const sdbus::Error&) {
                name = instance;
                connection.requestName(name);
            }
            {
                std::lock_guard lock(raw->shared_->mutex);
                raw->shared_->busName = name;
            }
            raw->object_ = sdbus::createObject(connection, kObjectPath);
            auto& object = *raw->object_;
            auto shared = raw->shared_;
            // command() reads current_, which belongs to the main thread, so the method handlers
            // hand over just the name through the bus instead of calling it directly.
            auto post = [raw, &bus](std::string name) {
                bus.post([raw, name = std::move(name)] { raw->command(name); });
            };

            for (const char* name : {"Raise", "Quit"})
                object.registerMethod(name).onInterface(kRoot).implementedAs([post, name] { post(name); });
            object.registerProperty("CanQuit").onInterface(kRoot).withGetter([] { return true; });
            object.registerProperty("CanRaise").onInterface(kRoot).withGetter([] { return false; });
            object.registerProperty("HasTrackList").onInterface(kRoot).withGetter([] { return false; });
            object.registerProperty("Identity").onInterface(kRoot).withGetter([] {
                return std::string("Lyravontel");
            });
            object.registerProperty("DesktopEntry").onInterface(kRoot).withGetter([] {
                return std::string("lyravontel");
            });
            for (const char* name : {"SupportedUriSchemes", "SupportedMimeTypes"})
                object.registerProperty(name).onInterface(kRoot).withGetter(
                    [] { return std::vector<std::string>{}; });

            for (const char* name : {"Play", "Pause", "PlayPause", "Stop", "Next", "Previous"})
                object.registerMethod(name).onInterface(kPlayer).implementedAs([post, name] { post(name); });
            // Throwing sdbus::Error from a handler sends the caller an error reply. This agrees
            // with CanSeek being false below.
            object.registerMethod("Seek").onInterface(kPlayer).withInputParamNames("Offset").implementedAs(
                [](std::int64_t) {
                    throw sdbus::Error("org.freedesktop.DBus.Error.NotSupported", "Seeking is not offered");
                });
            object.registerMethod("SetPosition")
                .onInterface(kPlayer)
                .withInputParamNames("TrackId", "Position")
                .implementedAs([](sdbus::ObjectPath, std::int64_t) {
                    throw sdbus::Error("org.freedesktop.DBus.Error.NotSupported", "Seeking is not offered");
                });
            object.registerSignal("Seeked").onInterface(kPlayer).withParameters<std::int64_t>("Position");

            object.registerProperty("PlaybackStatus").onInterface(kPlayer).withGetter([shared] {
                return shared->read().status;
            });
            object.registerProperty("Metadata").onInterface(kPlayer).withGetter([shared] {
                return metadataOf(shared->read());
            });
            // Worked out at each read from the snapshot's stamp, so it advances between updates.
            // emitChanges() does not list Position among the changed properties; jumps are told
            // through Seeked.
            object.registerProperty("Position").onInterface(kPlayer).withGetter([shared] {
                return microseconds(positionOf(shared->read(), Foundation::RunLoop::main().now()));
            });
            for (const char* name : {"Rate", "MinimumRate", "MaximumRate", "Volume"})
                object.registerProperty(name).onInterface(kPlayer).withGetter([] { return 1.0; });
            object.registerProperty("CanSeek").onInterface(kPlayer).withGetter([] { return false; });
            object.registerProperty("CanControl").onInterface(kPlayer).withGetter([] { return true; });
            object.registerProperty("CanPlay").onInterface(kPlayer).withGetter(
                [shared] { return shared->read().canPlay; });
            object.registerProperty("CanPause").onInterface(kPlayer).withGetter([shared] {
                return shared->read().canPause;
            });
            object.registerProperty("CanGoNext").onInterface(kPlayer).withGetter([shared] {
                return shared->read().canGoNext;
            });
            object.registerProperty("CanGoPrevious").onInterface(kPlayer).withGetter([shared] {
                return shared->read().canGoPrevious;
            });
            // Makes the registered interfaces available on the bus, so every method, property and
            // signal has to be registered before it.
            object.finishRegistration();
        },
        [raw = controls.get()](bool up, const std::string& why) {
            if (up) {
                std::lock_guard lock(raw->shared_->mutex);
                raw->busName_ = raw->shared_->busName;
                Foundation::Log::info(kCategory, "Media controls on the session bus as " + raw->busName_);
                return;
            }
            raw->headless_ = true;
            Foundation::Log::info(kCategory, "Media controls stay headless: " + why);
        });
    return controls;
}

// The object was created on the bus connection, so the connection is closed first, the object
// destroyed next and the connection released last. The artwork file goes too, with the error_code
// overload so that a failed removal cannot throw from the destructor.
DesktopMediaControls::~DesktopMediaControls() {
    if (bus_)
        bus_->close();
    object_.reset();
    bus_.reset();
    if (!artworkFile_.empty()) {
        std::error_code ec;
        std::filesystem::remove(artworkFile_, ec);
    }
}

bool DesktopMediaControls::isPublished() const {
    return bus_ && bus_->isUp() && !headless_;
}

void DesktopMediaControls::update(const std::optional<NowPlayingInfo>& info,
                                  MPNowPlayingPlaybackState state) {
    if (headless_)
        return;
    Snapshot next;
    next.stamp = Foundation::RunLoop::main().now();
    if (info) {
        next.title = textOf<std::string>(*info, MPMediaItemPropertyTitle);
        next.artist = textOf<std::string>(*info, MPMediaItemPropertyArtist);
        next.album = textOf<std::string>(*info, MPMediaItemPropertyAlbumTitle);
        // A track is recognised by its three texts, since the dictionary is not asked for an id. A
        // new elapsed time or artwork keeps the number, while a changed title takes the next one.
        // After an update without a dictionary current_ has number 0, so even the same song gets a
        // new number.
        const bool sameTrack = current_.trackNumber != 0 && next.title == current_.title &&
                               next.artist == current_.artist && next.album == current_.album;
        next.trackNumber = sameTrack ? current_.trackNumber : ++tracks_;
        // A missing, zero, negative or non-finite duration leaves the length unset, so no length
        // is published and the position is not capped. A duration of 215.5 becomes 215500000.
        if (auto duration = numberOf<double>(*info, MPMediaItemPropertyPlaybackDuration);
            duration && std::isfinite(*duration) && *duration > 0)
            next.lengthMicroseconds = microseconds(*duration);
        auto elapsed = numberOf<double>(*info, MPNowPlayingInfoPropertyElapsedPlaybackTime);
        next.elapsed = elapsed && std::isfinite(*elapsed) ? *elapsed : 0.0;
        auto rate = numberOf<float>(*info, MPNowPlayingInfoPropertyPlaybackRate);
        // A missing or non-finite rate counts as 0, which makes the status "Paused" when the state
        // is unknown.
        next.rate = rate && std::isfinite(*rate) ? *rate : 0.0;
        next.status = statusOf(state, next.rate);
        auto artwork = info->find(MPMediaItemPropertyArtwork);
        const auto* art = artwork == info->end()
                              ? nullptr
                              : std::get_if<std::shared_ptr<MPMediaItemArtwork>>(&artwork->second);
        next.artURL = writeArtwork(art ? *art : nullptr);
        auto& commands = MPRemoteCommandCenter::shared();
        // These flags are sampled here only, so enabling or disabling a command reaches the
        // desktop with the next update().
        next.canPlay = commands.playCommand().isEnabled();
        next.canPause = commands.pauseCommand().isEnabled();
        next.canGoNext = commands.nextTrackCommand().isEnabled();
        next.canGoPrevious = commands.previousTrackCommand().isEnabled();
    } else {
        // The other fields keep their defaults, with status "Stopped" and no texts. Passing no
        // artwork also deletes the file of the last track.
        next.trackNumber = 0;
        writeArtwork(nullptr);
    }
    // current_ may be replaced only now, because the track comparison and writeArtwork() above
    // read its old value. The shared copy is stored before any signal goes out, so a client that
    // reads back on a signal finds the new values.
    const Snapshot before = current_;
    current_ = next;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->snapshot = next;
    }
    if (isPublished())
        emitChanges(before, next);
}

std::string DesktopMediaControls::writeArtwork(const std::shared_ptr<MPMediaItemArtwork>& artwork) {
    // Artwork is compared by pointer, so an unchanged object is neither rendered nor written
    // again, even if its earlier write failed. The URL returned is that of the previous snapshot.
    if (artwork == artwork_)
        return current_.artURL;
    artwork_ = artwork;
    if (!artworkFile_.empty()) {
        std::error_code ec;
        std::filesystem::remove(artworkFile_, ec);
        artworkFile_.clear();
    }
    auto image = artwork ? artwork->image(artwork->bounds().size) : nullptr;
    auto png = image ? UIKit::UIImagePNGRepresentation(*image) : std::string();
    // No artwork, no image from the handler and an empty PNG all end here without a URL. The
    // previous file has already been removed by then.
    if (png.empty())
        return "";
    const auto folder = Foundation::FileManager::defaultManager().cachesDirectory() / "now-playing";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Each picture gets a new file name and thus a new URL. With a fixed name, sameMetadata()
    // would see no difference when only the picture changed.
    const auto file = folder / ("artwork-" + std::to_string(++artworkCount_) + ".png");
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // On a reported failure the file is removed and artworkFile_ stays empty, so it names only a
    // file that was kept.
    if (!out.good()) {
        out.close();
        std::filesystem::remove(file, ec);
        return "";
    }
    artworkFile_ = file;
    return Foundation::URL::fileURLWithPath(file.string()).absoluteString();
}

void DesktopMediaControls::emitChanges(const Snapshot& before, const Snapshot& after) {
    Metadata changed;
    if (before.status != after.status)
        changed["PlaybackStatus"] = sdbus::Variant(after.status);
    if (!sameMetadata(before, after))
        changed["Metadata"] = sdbus::Variant(metadataOf(after));
    for (auto [name, was, is] : {std::tuple{"CanPlay", before.canPlay, after.canPlay},
                                 std::tuple{"CanPause", before.canPause, after.canPause},
                                 std::tuple{"CanGoNext", before.canGoNext, after.canGoNext},
                                 std::tuple{"CanGoPrevious", before.canGoPrevious, after.canGoPrevious}})
        if (was != is)
            changed[name] = sdbus::Variant(is);
    // A seek needs the same track on both sides; a new track is told by its metadata alone. If the
    // old snapshot was playing at 10 seconds with rate 1 and 5 seconds have passed, 15 is
    // expected. A new elapsed of 15.4 is within the tolerance, while 60 is a seek.
    const bool sameTrack = before.trackNumber != 0 && before.trackNumber == after.trackNumber;
    const bool seeked =
        sameTrack && std::abs(after.elapsed - positionOf(before, after.stamp)) > kSeekTolerance;
    try {
        if (!changed.empty()) {
            auto signal = object_->createSignal(kProperties, "PropertiesChanged");
            // The arguments are the interface, the changed values and the names of invalidated
            // properties. That last list is empty because each changed property is sent with its
            // value.
            signal << std::string(kPlayer) << changed << std::vector<std::string>{};
            object_->emitSignal(signal);
        }
        if (seeked)
            object_->emitSignal("Seeked").onInterface(kPlayer).withArguments(microseconds(after.elapsed));
    } catch (const sdbus::Error& error) {
        // A refused signal ends publishing for good: isPublished() turns false and later updates
        // return at once.
        headless_ = true;
        Foundation::Log::info(kCategory, "Media controls stay headless: the session bus refused a signal (" +
                                             error.getMessage() + ")");
    }
}

void DesktopMediaControls::command(const std::string& name) {
    using UIKit::UIEventSubtype;
    auto& commands = MPRemoteCommandCenter::shared();
    // Prefers the application's own handlers. The event is sent only when the command has no
    // target, so one key press is not handled twice.
    auto route = [](MPRemoteCommand& command, UIEventSubtype subtype) {
        if (command.targetCount() > 0)
            command.invoke();
        else
            UIKit::UIApplication::shared().simulateRemoteControlEvent(subtype);
    };
    const bool playing = current_.status == "Playing";
    if (name == "Play") {
        route(commands.playCommand(), UIEventSubtype::remoteControlPlay);
    } else if (name == "Pause") {
        route(commands.pauseCommand(), UIEventSubtype::remoteControlPause);
    } else if (name == "PlayPause") {
        // Kept apart from route() because the fallback event depends on the current status.
        // "Playing" sends pause, while "Paused" and "Stopped" both send play.
        if (commands.togglePlayPauseCommand().targetCount() > 0)
            commands.togglePlayPauseCommand().invoke();
        else
            UIKit::UIApplication::shared().simulateRemoteControlEvent(
                playing ? UIEventSubtype::remoteControlPause : UIEventSubtype::remoteControlPlay);
    } else if (name == "Stop") {
        // Stop goes straight to the event without looking for command targets.
        UIKit::UIApplication::shared().simulateRemoteControlEvent(UIEventSubtype::remoteControlStop);
    } else if (name == "Next") {
        route(commands.nextTrackCommand(), UIEventSubtype::remoteControlNextTrack);
    } else if (name == "Previous") {
        route(commands.previousTrackCommand(), UIEventSubtype::remoteControlPreviousTrack);
    } else if (name == "Quit") {
        // Quitting means stopping the main run loop. "Raise" matches no branch and has no effect,
        // in keeping with CanRaise being false.
        Foundation::Log::info(kCategory, "The desktop asked the application to quit");
        Foundation::RunLoop::main().stop();
    }
}

}  // namespace MediaPlayer
