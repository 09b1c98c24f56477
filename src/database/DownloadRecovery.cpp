#include "database/DownloadRecovery.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <strings.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "database/DamagedLibraryReader.h"
#include "database/DatabaseConnection.h"
#include "database/DownloadFolder.h"
#include "database/DownloadRecord.h"
#include "database/LibraryFiles.h"
#include "database/LibraryNotice.h"
#include "database/MediaFileProbe.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/SongRowFields.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/Timer.h"
#include "foundation/UserDefaults.h"
#include "service/StringUtils.h"

namespace lvt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kLogCategory = "database";
// The songs taken back that are stored in one transaction.
constexpr std::size_t kSongsStoredTogether = 500;

struct Waiting {
    std::shared_ptr<SongEntity> record;
    std::function<void(const SongEntity&, std::int64_t rowId)> stored;
};

// The retry on the main run loop: it goes with the run (the state put back at a restart), never firing
// into the next one.
struct RetryTimer {
    std::shared_ptr<Foundation::Timer> timer;

    RetryTimer() = default;
    RetryTimer(RetryTimer&& other) noexcept : timer(std::move(other.timer)) {}
    RetryTimer& operator=(RetryTimer&& other) noexcept {
        if (this != &other) {
            stop();
            timer = std::move(other.timer);
        }
        return *this;
    }
    ~RetryTimer() { stop(); }
    void stop() {
        if (timer)
            timer->invalidate();
        timer.reset();
    }
};

struct RecoveryState {
    std::vector<Waiting> waiting;
    // Files of the downloads folder that `takeBack` found and could not store.
    bool filesLeft = false;
    RetryTimer retry;
    std::size_t takenBack = 0;
    // The names of the files found this run that are not listed (not sound, or cut short).
    std::vector<std::string> notListed;
    std::function<std::vector<std::string>()> filesInUse;
    std::function<void(const SongEntity&)> fetchCover;
};

RecoveryState& recoveryState() {
    return Foundation::ProcessReset::state<RecoveryState>("lvt.DownloadRecovery");
}

void logRecovery(const std::string& line) {
    Foundation::Log::info(kLogCategory, line);
}

// --- Lists kept in the user defaults ---------------------------------------------------------------

// The JSON value kept as text at `key`; null when there is none or it cannot be read.
nlohmann::json keptList(const char* key) {
    const auto text = Foundation::UserDefaults::standard().string(key);
    return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
}

// Keeps `list` as text at `key`; an empty list removes the key.
void keepList(const char* key, const nlohmann::json& list) {
    auto& defaults = Foundation::UserDefaults::standard();
    if (list.empty())
        defaults.removeObject(key);
    else
        defaults.set(list.dump(), key);
}

// --- The files the listener removed -----------------------------------------------------------------

std::vector<std::string> removedFiles() {
    std::vector<std::string> files;
    const auto list = keptList(DownloadRecovery::removedFilesKey);
    if (!list.is_array())
        return files;
    for (const auto& entry : list)
        if (entry.is_string())
            files.push_back(entry.get<std::string>());
    return files;
}

void keepRemovedFiles(const std::vector<std::string>& files) {
    keepList(DownloadRecovery::removedFilesKey, nlohmann::json(files));
}

// The removed files that are still there; the list forgets the others.
std::set<std::string> removedFilesStillThere(const fs::path& documents) {
    const auto listed = removedFiles();
    std::vector<std::string> kept;
    for (const auto& file : listed) {
        std::error_code ec;
        if (fs::exists(documents / file, ec))
            kept.push_back(file);
    }
    if (kept.size() != listed.size())
        keepRemovedFiles(kept);
    return {kept.begin(), kept.end()};
}

// --- The files left alone ------------------------------------------------------------------------------

// The files of the downloads folder found not to be songs to list, by their size then: told once, and
// not looked at again while they stay as they were. The user defaults' JSON object.
std::map<std::string, std::uintmax_t> leftAloneFiles() {
    std::map<std::string, std::uintmax_t> files;
    const auto list = keptList(DownloadRecovery::leftAloneFilesKey);
    if (!list.is_object())
        return files;
    for (const auto& [file, size] : list.items())
        if (size.is_number_unsigned())
            files.emplace(file, size.get<std::uintmax_t>());
    return files;
}

void keepLeftAloneFiles(const std::map<std::string, std::uintmax_t>& files) {
    keepList(DownloadRecovery::leftAloneFilesKey, nlohmann::json(files));
}

std::optional<std::uintmax_t> sizeOf(const fs::path& file) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    return ec ? std::nullopt : std::optional<std::uintmax_t>(size);
}

// The left-alone files still there as they were; the list forgets the others.
std::map<std::string, std::uintmax_t> leftAloneFilesAsTheyWere(const fs::path& documents) {
    const auto listed = leftAloneFiles();
    std::map<std::string, std::uintmax_t> kept;
    for (const auto& [file, size] : listed)
        if (sizeOf(documents / file) == size)
            kept.emplace(file, size);
    if (kept.size() != listed.size())
        keepLeftAloneFiles(kept);
    return kept;
}

// --- Damaged copies of the library ----------------------------------------------------------------------

// The copies that the library kept aside when it found its file damaged, newest first.
std::vector<fs::path> damagedCopies(const fs::path& documents) {
    std::vector<std::pair<fs::file_time_type, fs::path>> copies;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(documents, ec)) {
        // Its journal companions go with it: they are not copies of their own.
        if (!LibraryFiles::isDamagedCopy(entry.path(), DatabaseConnection::databaseFileName))
            continue;
        std::error_code fileError;
        if (!entry.is_regular_file(fileError))
            continue;
        copies.emplace_back(entry.last_write_time(fileError), entry.path());
    }
    std::sort(copies.begin(), copies.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<fs::path> paths;
    for (auto& copy : copies)
        paths.push_back(std::move(copy.second));
    return paths;
}

// The damaged copies already read for the downloads folder's files, by their size then: each is read once.
// A file that no row claims later (a download whose row could not be stored) is newer than the copies.
std::map<std::string, std::uintmax_t> damagedCopiesRead(const fs::path& documents) {
    std::map<std::string, std::uintmax_t> read;
    const auto list = keptList(DownloadRecovery::damagedCopiesReadKey);
    if (list.is_object())
        for (const auto& [name, size] : list.items())
            if (size.is_number_unsigned() && sizeOf(documents / name) == size.get<std::uintmax_t>())
                read.emplace(name, size.get<std::uintmax_t>());
    if (list.is_object() ? read.size() != list.size() : !list.is_null())
        keepList(DownloadRecovery::damagedCopiesReadKey, nlohmann::json(read));
    return read;
}

// The rows of the damaged copies not read before, by their media file's path, the newest copy's row first;
// `read` takes the copies read (name and size).
std::map<std::string, SongEntity> rowsOfDamagedCopies(const fs::path& documents,
                                                      const std::set<std::string>& wanted,
                                                      std::map<std::string, std::uintmax_t>& read) {
    std::map<std::string, SongEntity> rows;
    if (wanted.empty())
        return rows;
    const auto readBefore = damagedCopiesRead(documents);
    for (const fs::path& copy : damagedCopies(documents)) {
        const std::string name = copy.filename().string();
        const auto size = sizeOf(copy);
        if (!size || (readBefore.count(name) && readBefore.at(name) == *size))
            continue;
        std::size_t found = 0;
        DamagedLibraryReader reader(copy);
        SongRowFields::Reader fields;
        reader.read(OfflineSongService::tblOfflineSong, DamagedLibraryReader::kEveryId,
                    [&](std::int64_t id, sqlite3_stmt* row) {
                        SongEntity song;
                        fields.read(row, song);
                        // Under its row's id: the playlists' links to it hold again.
                        song.id = std::to_string(id);
                        const std::string path = DownloadFolder::normalPath(song.localUrl);
                        if (wanted.count(path) && !rows.count(path)) {
                            rows.emplace(path, std::move(song));
                            ++found;
                        }
                        return true;
                    });
        read.emplace(name, *size);
        logRecovery("Rows read from the damaged copy " + name + ": " + std::to_string(found));
    }
    return rows;
}

// Marks the damaged copies `read` as read, once what they gave is stored.
void keepDamagedCopiesRead(const fs::path& documents, const std::map<std::string, std::uintmax_t>& read) {
    if (read.empty())
        return;
    auto kept = damagedCopiesRead(documents);
    for (const auto& [name, size] : read)
        kept[name] = size;
    keepList(DownloadRecovery::damagedCopiesReadKey, nlohmann::json(kept));
}

// --- Taking a file back -----------------------------------------------------------------------------------

// The pictures of the cover folder, by their name without its extension.
std::map<std::string, std::string> coversByStem(const fs::path& documents) {
    std::map<std::string, std::string> covers;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(documents / DownloadFolder::coverFolder, ec)) {
        std::error_code fileError;
        if (!entry.is_regular_file(fileError))
            continue;
        covers.emplace(entry.path().stem().string(),
                       std::string(DownloadFolder::coverFolder) + "/" + entry.path().filename().string());
    }
    return covers;
}

SongEntity recordFromTags(const MediaFileProbe& probe, const std::string& path) {
    SongEntity song;
    song.catId = probe.video ? "1" : "";
    song.musicTitle = probe.title.empty() ? fs::path(path).stem().string() : probe.title;
    song.musicArtist = probe.artist;
    song.musicAlbum = probe.album;
    if (probe.seconds)
        song.musicLength = std::to_string(*probe.seconds);
    if (probe.kbps)
        song.musicBitrate = std::to_string(*probe.kbps);
    return song;
}

void scheduleRetry();

void retry() {
    RecoveryState& s = recoveryState();
    // Fired: the next one is scheduled afresh.
    s.retry.timer.reset();
    auto songs = OfflineSongService::shared();
    std::vector<Waiting> waiting = std::exchange(s.waiting, {});
    for (Waiting& entry : waiting) {
        if (const auto rowId = songs->insert(*entry.record)) {
            logRecovery("A downloaded song is stored at a later try: " + entry.record->localUrl);
            if (entry.stored)
                entry.stored(*entry.record, *rowId);
        } else {
            recoveryState().waiting.push_back(std::move(entry));
        }
    }
    if (recoveryState().filesLeft)
        DownloadRecovery::takeBack();
    scheduleRetry();
}

void scheduleRetry() {
    RecoveryState& s = recoveryState();
    if (s.retry.timer || (s.waiting.empty() && !s.filesLeft))
        return;
    s.retry.timer = Foundation::Timer::scheduledTimer(DownloadRecovery::kRetrySeconds, false,
                                                      [](Foundation::Timer&) { retry(); });
}

// A file of the downloads folder that no row claims, and what can be read of it.
struct Found {
    std::string file;
    std::optional<SongEntity> record;
    MediaFileProbe media;
};

// The files of the downloads folder `present` that no row claims, but those the listener removed, those
// in use and those left alone at an earlier start; none when what the rows claim cannot be told.
std::optional<std::set<std::string>> unclaimedFiles(const fs::path& documents,
                                                    const std::vector<std::string>& present,
                                                    const std::map<std::string, std::uintmax_t>& leftAlone) {
    std::set<std::string> claimed;
    if (!DatabaseConnection::shared()->query(
            "SELECT \"localUrl\" FROM \"OfflineSong\"", {}, [&](SQLite::Statement& row) {
                claimed.insert(DownloadFolder::normalPath(row.getColumn(0).getString()));
            }))
        return std::nullopt;
    const std::set<std::string> removed = removedFilesStillThere(documents);
    RecoveryState& s = recoveryState();
    std::set<std::string> inUse;
    if (s.filesInUse)
        for (const std::string& file : s.filesInUse())
            inUse.insert(DownloadFolder::normalPath(file));
    for (const Waiting& entry : s.waiting)
        inUse.insert(DownloadFolder::normalPath(entry.record->localUrl));
    std::set<std::string> unclaimed;
    for (const std::string& file : present)
        if (!claimed.count(file) && !removed.count(file) && !inUse.count(file) && !leftAlone.count(file))
            unclaimed.insert(file);
    return unclaimed;
}

// The name a file not listed is told by: the title it is known by, else its file's name.
std::string nameOfFile(const std::string& file, const std::optional<SongEntity>& record,
                       const MediaFileProbe& media) {
    std::string name = record ? record->musicTitle : "";
    if (StringUtils::isBlank(name))
        name = media.title;
    if (StringUtils::isBlank(name))
        name = fs::path(file).filename().string();
    return name;
}

// Each file's own record, and what the file is: the sound ones, to list, in the order of `unclaimed`. One
// that is not a song to list is left alone (added to `leftAlone`) and named in `notListed`. The files to
// open are opened several at once.
std::vector<Found> soundFiles(const fs::path& documents, const std::set<std::string>& unclaimed,
                              std::map<std::string, std::uintmax_t>& leftAlone,
                              std::vector<std::string>& notListed) {
    std::vector<Found> each;
    std::vector<std::size_t> toOpen;
    for (const std::string& file : unclaimed) {
        std::optional<DownloadRecord::SoundCheck> checked;
        std::optional<SongEntity> record = DownloadRecord::read(file, &checked);
        MediaFileProbe media;
        if (record && checked && sizeOf(documents / file) == checked->bytes) {
            // Found sound as its download was stored, and of that size still: not opened again.
            media.verdict = MediaFileProbe::Verdict::sound;
            media.seconds = checked->seconds;
        } else {
            toOpen.push_back(each.size());
        }
        each.push_back({file, std::move(record), std::move(media)});
    }
    std::vector<fs::path> paths;
    for (const std::size_t i : toOpen)
        paths.push_back(documents / each[i].file);
    std::vector<MediaFileProbe> opened = MediaFileProbe::probeAll(paths);
    for (std::size_t k = 0; k < toOpen.size(); ++k)
        each[toOpen[k]].media = std::move(opened[k]);

    std::vector<Found> found;
    for (Found& one : each) {
        if (one.media.verdict == MediaFileProbe::Verdict::sound) {
            found.push_back(std::move(one));
            continue;
        }
        const std::string& file = one.file;
        logRecovery(one.media.verdict == MediaFileProbe::Verdict::endsEarly
                        ? "A file no row claims ends well before the length it announces; not listed, "
                          "left alone: " +
                              file
                        : "A file no row claims is not a song the player can open; left alone: " + file);
        notListed.push_back(nameOfFile(file, one.record, one.media));
        if (const auto size = sizeOf(documents / file))
            leftAlone[file] = *size;
    }
    return found;
}

// How a sound file is listed: the song, where it was read from, and whether its record's cover is to be
// fetched again.
struct Listing {
    SongEntity song;
    const char* source = nullptr;
    bool coverToFetch = false;
};

// The song a sound file is listed as: from its own record, else its row in a damaged copy, else its tags,
// with the cover beside it.
Listing listingOf(const Found& found, const std::map<std::string, SongEntity>& copies,
                  const std::map<std::string, std::string>& covers) {
    const auto& [file, record, media] = found;
    const auto copy = copies.find(file);
    Listing listing;
    listing.source = record                 ? "its own record"
                     : copy != copies.end() ? "its row in a damaged copy"
                                            : "its tags";
    SongEntity& song = listing.song;
    song = record ? *record : copy != copies.end() ? copy->second : recordFromTags(media, file);
    if (record) {
        // What the record cannot say, the file's tags tell.
        const SongEntity tagged = recordFromTags(media, file);
        for (auto member : {&SongEntity::musicTitle, &SongEntity::musicArtist, &SongEntity::musicAlbum,
                            &SongEntity::musicLength, &SongEntity::musicBitrate})
            if (StringUtils::isBlank(song.*member))
                song.*member = tagged.*member;
    }
    song.localUrl = file;
    // The cover its record names is fetched again when its file has gone.
    listing.coverToFetch = record && !DownloadFolder::fileThere(song.localImg) &&
                           !StringUtils::isBlank(song.localImg) && !StringUtils::isBlank(song.coverUrl);
    if (!DownloadFolder::fileThere(song.localImg)) {
        const auto cover = covers.find(fs::path(file).stem().string());
        if (cover != covers.end())
            song.localImg = cover->second;
        else if (!listing.coverToFetch)
            song.localImg.clear();
    }
    return listing;
}

// Lists the sound files found, those without a record from their rows in the damaged copies where those
// can be read: how many were listed; `notStored` counts those that could not be stored now.
std::size_t listSoundFiles(const fs::path& documents, const std::vector<Found>& found,
                           std::size_t& notStored) {
    std::set<std::string> withoutRecord;
    for (const Found& each : found)
        if (!each.record)
            withoutRecord.insert(each.file);
    std::map<std::string, std::uintmax_t> copiesRead;
    const auto copies = rowsOfDamagedCopies(documents, withoutRecord, copiesRead);
    const auto covers = coversByStem(documents);
    auto songs = OfflineSongService::shared();
    std::size_t taken = 0;
    notStored = 0;
    // Stored a chunk at a time, each in one transaction: a sync of the log for many songs, not one each.
    for (std::size_t from = 0; from < found.size(); from += kSongsStoredTogether) {
        const std::size_t to = std::min(found.size(), from + kSongsStoredTogether);
        std::vector<Listing> listings;
        std::vector<const SongEntity*> chunk;
        listings.reserve(to - from);
        for (std::size_t i = from; i < to; ++i)
            listings.push_back(listingOf(found[i], copies, covers));
        for (const Listing& listing : listings)
            chunk.push_back(&listing.song);
        // Under its row's id when its record tells it: the playlists' links to it hold again.
        if (!songs->insertAllKeepingIds(chunk)) {
            notStored += chunk.size();
            continue;
        }
        taken += chunk.size();
        for (std::size_t i = from; i < to; ++i) {
            const Listing& listing = listings[i - from];
            logRecovery(std::string("A downloaded song no row claimed is listed again, from ") +
                        listing.source + ": " + found[i].file);
            if (listing.coverToFetch && !DownloadFolder::fileThere(listing.song.localImg) &&
                recoveryState().fetchCover)
                recoveryState().fetchCover(listing.song);
        }
    }
    if (notStored == 0)
        keepDamagedCopiesRead(documents, copiesRead);
    return taken;
}

// What the library holds now, for the notice of a library taken back.
LibraryNotice::Library libraryNow() {
    LibraryNotice::Library library;
    auto db = DatabaseConnection::shared();
    db->query(
        PlaylistDetailService::playlistsMissingSongsQuery(), {},
        [&](SQLite::Statement& row) {
            library.playlistsMissingSongs.emplace_back(row.getColumn(0).getString(),
                                                       static_cast<std::size_t>(row.getColumn(1).getInt64()));
        });
    library.holdsSong = [db](std::int64_t id) {
        bool holds = false;
        db->query("SELECT 1 FROM \"OfflineSong\" WHERE \"id\" = ?", {id},
                  [&](SQLite::Statement&) { holds = true; });
        return holds;
    };
    return library;
}

}  // namespace

std::size_t DownloadRecovery::takeBack() {
    RecoveryState& s = recoveryState();
    s.filesLeft = false;
    const fs::path documents = Foundation::FileManager::defaultManager().documentsDirectory();
    const std::vector<std::string> present = DownloadFolder::mediaFiles(documents);
    if (present.empty())
        return 0;
    // Its table made before the files are matched with its rows.
    OfflineSongService::shared();
    if (!DatabaseConnection::shared()->connection())
        return 0;
    // The files left alone at an earlier start are not looked at again, nor is a damaged copy read for them.
    auto leftAlone = leftAloneFilesAsTheyWere(documents);
    const auto unclaimed = unclaimedFiles(documents, present, leftAlone);
    if (!unclaimed) {
        // What the rows claim cannot be told (the table not yet made on a full disk): later.
        logRecovery("The downloaded files cannot be matched with the library now; tried again later");
        s.filesLeft = true;
        scheduleRetry();
        return 0;
    }
    if (unclaimed->empty())
        return 0;

    const std::size_t leftAloneBefore = leftAlone.size();
    std::vector<std::string> notListed;
    const std::vector<Found> found = soundFiles(documents, *unclaimed, leftAlone, notListed);
    if (leftAlone.size() != leftAloneBefore)
        keepLeftAloneFiles(leftAlone);
    s.notListed.insert(s.notListed.end(), notListed.begin(), notListed.end());

    std::size_t notStored = 0;
    const std::size_t taken = listSoundFiles(documents, found, notStored);
    s.takenBack += taken;
    if (taken > 0 || !notListed.empty())
        LibraryNotice::keepTakenBack(taken, notListed,
                                     taken > 0 ? std::optional(libraryNow()) : std::nullopt);
    logRecovery("Downloaded songs listed again: " + std::to_string(taken) +
                (notStored > 0 ? ", not stored yet: " + std::to_string(notStored) : ""));
    if (notStored > 0) {
        s.filesLeft = true;
        scheduleRetry();
    }
    return taken;
}

std::size_t DownloadRecovery::takenBackThisRun() {
    return recoveryState().takenBack;
}

std::vector<std::string> DownloadRecovery::notListedThisRun() {
    return recoveryState().notListed;
}

void DownloadRecovery::setCoverFetch(std::function<void(const SongEntity&)> fetch) {
    recoveryState().fetchCover = std::move(fetch);
}

void DownloadRecovery::storeLater(std::shared_ptr<SongEntity> record,
                                  std::function<void(const SongEntity&, std::int64_t rowId)> stored) {
    if (!record)
        return;
    recoveryState().waiting.push_back({std::move(record), std::move(stored)});
    scheduleRetry();
}

std::size_t DownloadRecovery::waitingCount() {
    return recoveryState().waiting.size();
}

void DownloadRecovery::setFilesInUse(std::function<std::vector<std::string>()> files) {
    recoveryState().filesInUse = std::move(files);
}

void DownloadRecovery::noteRemoved(const std::string& localUrl) {
    const std::string file = DownloadFolder::normalPath(localUrl);
    if (!DownloadFolder::isDownloadPath(file))
        return;
    auto files = removedFiles();
    if (std::find(files.begin(), files.end(), file) != files.end())
        return;
    files.push_back(file);
    keepRemovedFiles(files);
    logRecovery("A removed song's file stays; it is not to be listed again: " + file);
}

}  // namespace lvt
