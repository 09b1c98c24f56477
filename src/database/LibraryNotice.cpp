/*
 * Holds one pending notice as JSON text under a single user defaults key, which is the only state
 * these functions share. Every change rewrites the whole text: `kept` parses it, a static method
 * alters the value, `keep` writes it back. `keepRestored` has to come before `keepTakenBack`,
 * since it replaces the counts and lists that the latter adjusts. `take` ends the cycle by
 * clearing the key.
 */
#include "database/LibraryNotice.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <utility>

#include "foundation/UserDefaults.h"

namespace lvt {

// A row not taken back; a notice kept by an older run names it alone.
void to_json(nlohmann::json& json, const LibraryNotice::Row& row) {
    json = {{"id", row.id}, {"name", row.name}};
}

void from_json(const nlohmann::json& json, LibraryNotice::Row& row) {
    // A bare name gets id 0, meaning unknown, so `keepTakenBack` never looks such a row up.
    if (json.is_string()) {
        row = {0, json.get<std::string>()};
        return;
    }
    // An absent key gives the default, but one of the wrong type throws, and `kept` then drops the
    // whole notice.
    row.id = json.value("id", std::int64_t{0});
    row.name = json.value("name", std::string());
}

// A field absent from the text keeps its default, so a notice written before a field was added
// still reads. The `Loss` values are stored as their numbers: reordering that enum would change
// what a kept notice says. The two times are not listed in these macros, so `keep` and `kept`
// carry them under keys of their own.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LibraryNotice::Recovered::FromCopy, songs, playlists,
                                                playlistSongs, history, mayUndoLaterChanges)

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(LibraryNotice::Recovered, songs, playlists, historyRows,
                                                playlistsLost, playlistSongsLost, historyLost,
                                                playlistsLostCount, playlistSongsLostCount, historyLostCount,
                                                playlistSongsLostWithPlaylists, playlistsNotTakenBack,
                                                songsNotTakenBack, playlistsUnnamed, songsUnnamed,
                                                latestChangesLost, fromCopyPastLog, playlistsMissingSongs,
                                                songsMissingFiles, filesNotListed)

namespace {

constexpr const char* kDamagedCopy = "damagedCopy";
constexpr const char* kRecovered = "recovered";
// The last good copy's time, and the time every change before which was read, in whole seconds since the
// epoch.
constexpr const char* kLastCopyWritten = "lastCopyWritten";
constexpr const char* kEveryChangeReadUntil = "everyChangeReadUntil";

using TimePoint = std::optional<std::chrono::system_clock::time_point>;

TimePoint timeIn(const nlohmann::json& json, const char* key) {
    const auto found = json.find(key);
    if (found == json.end() || !found->is_number_integer())
        return std::nullopt;
    return std::chrono::system_clock::time_point(std::chrono::seconds(found->get<std::int64_t>()));
}

// No time leaves the key out, which `timeIn` reads back as none. Fractions of a second are cut:
// 1000.9 s is kept as 1000.
void putTime(nlohmann::json& json, const char* key, const TimePoint& time) {
    if (time)
        json[key] = static_cast<std::int64_t>(
            std::chrono::duration_cast<std::chrono::seconds>(time->time_since_epoch()).count());
}

// The notice kept, none when there is none or it cannot be read (the defaults are untrusted text).
std::optional<LibraryNotice> kept() {
    const auto text = Foundation::UserDefaults::standard().string(LibraryNotice::pendingKey);
    if (!text)
        return std::nullopt;
    // With exceptions off, garbled text gives a discarded value, which fails the object check
    // below just as an array or a number does.
    const auto json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    try {
        LibraryNotice notice;
        if (const auto copy = json.find(kDamagedCopy); copy != json.end() && copy->is_string())
            notice.damagedCopy = std::filesystem::path(copy->get<std::string>());
        if (const auto recovered = json.find(kRecovered); recovered != json.end())
            notice.recovered = recovered->get<LibraryNotice::Recovered>();
        // Set after `recovered` is assigned whole, which would otherwise wipe both times.
        notice.recovered.lastCopyWritten = timeIn(json, kLastCopyWritten);
        notice.recovered.everyChangeReadUntil = timeIn(json, kEveryChangeReadUntil);
        return notice;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

void keep(const LibraryNotice& notice) {
    nlohmann::json json{{kRecovered, notice.recovered}};
    if (notice.damagedCopy)
        json[kDamagedCopy] = notice.damagedCopy->string();
    putTime(json, kLastCopyWritten, notice.recovered.lastCopyWritten);
    // Names and paths may hold bytes that are not UTF-8; the `replace` handler below substitutes
    // them, where the default one would throw and keep nothing.
    putTime(json, kEveryChangeReadUntil, notice.recovered.everyChangeReadUntil);
    // On the disk before the steps that rely on it being told: a run ended after them still tells it.
    Foundation::UserDefaults::standard().setSynced(
        json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), LibraryNotice::pendingKey);
}

}  // namespace

void LibraryNotice::keepRestored(const std::filesystem::path& damagedCopy, const Recovered& recovered) {
    LibraryNotice notice{damagedCopy, recovered};
    // The earlier names go in front: "a" held before and "b" found now give "a", "b".
    if (const auto earlier = kept())
        notice.recovered.filesNotListed.insert(notice.recovered.filesNotListed.begin(),
                                               earlier->recovered.filesNotListed.begin(),
                                               earlier->recovered.filesNotListed.end());
    keep(notice);
}

void LibraryNotice::keepTakenBack(std::size_t songs, const std::vector<std::string>& notListed,
                                  const std::optional<Library>& library) {
    auto notice = kept();
    // Songs listed again are told only along with a notice: 3 songs, no notice and no file left
    // out write nothing.
    if (!notice && notListed.empty())
        return;
    if (!notice)
        notice.emplace();
    notice->recovered.songs += songs;
    if (notice->damagedCopy && songs > 0 && library) {
        // The songs listed again from their files are no longer missing.
        Recovered& recovered = notice->recovered;
        recovered.playlistsMissingSongs = library->playlistsMissingSongs;
        // With rows of ids 0, 5 and 9 and a library holding 5, rows 0 and 9 stay.
        std::erase_if(recovered.songsNotTakenBack,
                      [&](const Row& song) { return song.id > 0 && library->holdsSong(song.id); });
    }
    notice->recovered.filesNotListed.insert(notice->recovered.filesNotListed.end(), notListed.begin(),
                                            notListed.end());
    keep(*notice);
}

// Only looks: the notice stays pending for `take`.
bool LibraryNotice::tellsLatestChangesLost() {
    const auto notice = kept();
    return notice && notice->recovered.latestChangesLost;
}

std::optional<LibraryNotice> LibraryNotice::take() {
    auto notice = kept();
    // Removed even when `kept` could not read it, so unreadable text does not linger.
    Foundation::UserDefaults::standard().removeObject(pendingKey);
    return notice;
}

}  // namespace lvt
