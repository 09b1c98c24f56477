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
#include "database/DownloadRecord.h"
#include "database/LibraryNotice.h"
#include "database/MediaFileProbe.h"
#include "database/OfflineSongService.h"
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

struct State {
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

State& state() {
    return Foundation::ProcessReset::state<State>("lvt.DownloadRecovery");
}

void logRecovery(const std::string& line) {
    Foundation::Log::info(kLogCategory, line);
}

std::string normalPath(const std::string& path) {
    return DownloadRecovery::normalPath(path);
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
    const std::string prefix = std::string(DatabaseConnection::databaseFileName) + ".damaged";
    std::vector<std::pair<fs::file_time_type, fs::path>> copies;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(documents, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0)
            continue;
        // Its journal companions go with it: they are not copies of their own.
        const std::string rest = name.substr(prefix.size());
        if (rest.find("-journal") != std::string::npos || rest.find("-wal") != std::string::npos ||
            rest.find("-shm") != std::string::npos)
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
                    [&](std::int64_t, sqlite3_stmt* row) {
                        SongEntity song;
                        fields.read(row, song);
                        const std::string path = normalPath(song.localUrl);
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
    for (const auto& entry : fs::directory_iterator(documents / DownloadRecovery::coverFolder, ec)) {
        std::error_code fileError;
        if (!entry.is_regular_file(fileError))
            continue;
        covers.emplace(entry.path().stem().string(),
                       std::string(DownloadRecovery::coverFolder) + "/" + entry.path().filename().string());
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
    State& s = state();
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
            state().waiting.push_back(std::move(entry));
        }
    }
    if (state().filesLeft)
        DownloadRecovery::takeBack();
    scheduleRetry();
}

void scheduleRetry() {
    State& s = state();
    if (s.retry.timer || (s.waiting.empty() && !s.filesLeft))
        return;
    s.retry.timer = Foundation::Timer::scheduledTimer(DownloadRecovery::kRetrySeconds, false,
                                                      [](Foundation::Timer&) { retry(); });
}

}  // namespace

bool DownloadRecovery::isDownloadPath(const std::string& path) {
    const fs::path normal(normalPath(path));
    if (normal.empty() || normal.is_absolute())
        return false;
    auto part = normal.begin();
    const std::string folder = part->string();
    if (folder != mediaFolder && folder != coverFolder)
        return false;
    int parts = 0;
    for (const auto& each : normal) {
        if (each == "..")
            return false;
        ++parts;
    }
    return parts > 1;
}

bool DownloadRecovery::fileThere(const std::string& relative) {
    if (StringUtils::isBlank(relative))
        return false;
    const auto path = Foundation::FileManager::defaultManager().resolveInDocuments(relative);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

std::vector<std::string> DownloadRecovery::mediaFiles(const fs::path& documents) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(documents / DownloadRecovery::mediaFolder, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code fileError;
        if (name.empty() || name[0] == '.' || DownloadRecord::isRecordFileName(name) ||
            !entry.is_regular_file(fileError))
            continue;
        files.push_back(std::string(DownloadRecovery::mediaFolder) + "/" + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::size_t DownloadRecovery::takeBack() {
    State& s = state();
    s.filesLeft = false;
    const fs::path documents = Foundation::FileManager::defaultManager().documentsDirectory();
    const std::vector<std::string> present = mediaFiles(documents);
    if (present.empty())
        return 0;
    auto songs = OfflineSongService::shared();
    auto db = DatabaseConnection::shared();
    if (!db->connection())
        return 0;

    std::set<std::string> claimed;
    if (!db->query("SELECT \"localUrl\" FROM \"OfflineSong\"", {}, [&](SQLite::Statement& row) {
            claimed.insert(normalPath(row.getColumn(0).getString()));
        })) {
        // What the rows claim cannot be told (the table not yet made on a full disk): later.
        logRecovery("The downloaded files cannot be matched with the library now; tried again later");
        state().filesLeft = true;
        scheduleRetry();
        return 0;
    }
    const std::set<std::string> removed = removedFilesStillThere(documents);
    std::set<std::string> inUse;
    if (s.filesInUse)
        for (const std::string& file : s.filesInUse())
            inUse.insert(normalPath(file));
    for (const Waiting& entry : s.waiting)
        inUse.insert(normalPath(entry.record->localUrl));

    // The files left alone at an earlier start are not looked at again, nor is a damaged copy read for them.
    auto leftAlone = leftAloneFilesAsTheyWere(documents);
    const std::size_t leftAloneBefore = leftAlone.size();
    std::set<std::string> unclaimed;
    for (const std::string& file : present)
        if (!claimed.count(file) && !removed.count(file) && !inUse.count(file) && !leftAlone.count(file))
            unclaimed.insert(file);
    if (unclaimed.empty())
        return 0;

    // Each file's own record, and what the file is: one that is not a song to list is left alone, told once.
    struct Found {
        std::string file;
        std::optional<SongEntity> record;
        MediaFileProbe media;
    };
    std::vector<Found> found;
    std::set<std::string> withoutRecord;
    std::vector<std::string> notListed;
    for (const std::string& file : unclaimed) {
        std::optional<SongEntity> record = DownloadRecord::read(file);
        MediaFileProbe media = MediaFileProbe::probe(documents / file);
        if (media.verdict == MediaFileProbe::Verdict::sound) {
            if (!record)
                withoutRecord.insert(file);
            found.push_back({file, std::move(record), std::move(media)});
            continue;
        }
        logRecovery(media.verdict == MediaFileProbe::Verdict::endsEarly
                        ? "A file no row claims ends well before the length it announces; not listed, "
                          "left alone: " +
                              file
                        : "A file no row claims is not a song the player can open; left alone: " + file);
        // By the title it is known by, else by its file's name.
        std::string name = record ? record->musicTitle : "";
        if (StringUtils::isBlank(name))
            name = media.title;
        if (StringUtils::isBlank(name))
            name = fs::path(file).filename().string();
        notListed.push_back(name);
        if (const auto size = sizeOf(documents / file))
            leftAlone[file] = *size;
    }
    if (leftAlone.size() != leftAloneBefore)
        keepLeftAloneFiles(leftAlone);
    state().notListed.insert(state().notListed.end(), notListed.begin(), notListed.end());

    // A file without its own record is listed from its row in a damaged copy where that can be read.
    std::map<std::string, std::uintmax_t> copiesRead;
    const auto copies = rowsOfDamagedCopies(documents, withoutRecord, copiesRead);
    const auto covers = coversByStem(documents);
    std::size_t taken = 0;
    std::size_t notStored = 0;
    for (const auto& [file, record, media] : found) {
        const auto copy = copies.find(file);
        const char* source = record                 ? "its own record"
                             : copy != copies.end() ? "its row in a damaged copy"
                                                    : "its tags";
        SongEntity song = record                 ? *record
                          : copy != copies.end() ? copy->second
                                                 : recordFromTags(media, file);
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
        const bool coverToFetch = record && !fileThere(song.localImg) &&
                                  !StringUtils::isBlank(song.localImg) &&
                                  !StringUtils::isBlank(song.coverUrl);
        if (!fileThere(song.localImg)) {
            const auto cover = covers.find(fs::path(file).stem().string());
            if (cover != covers.end())
                song.localImg = cover->second;
            else if (!coverToFetch)
                song.localImg.clear();
        }
        // Under its row's id when its record tells it: the playlists' links to it hold again.
        if (!songs->insertKeepingId(song)) {
            ++notStored;
            continue;
        }
        ++taken;
        logRecovery(std::string("A downloaded song no row claimed is listed again, from ") + source + ": " +
                    file);
        if (coverToFetch && !fileThere(song.localImg) && state().fetchCover)
            state().fetchCover(song);
    }
    state().takenBack += taken;
    if (taken > 0 || !notListed.empty())
        LibraryNotice::keepTakenBack(taken, notListed);
    logRecovery("Downloaded songs listed again: " + std::to_string(taken) +
                (notStored > 0 ? ", not stored yet: " + std::to_string(notStored) : ""));
    if (notStored > 0) {
        state().filesLeft = true;
        scheduleRetry();
    } else {
        keepDamagedCopiesRead(documents, copiesRead);
    }
    return taken;
}

std::size_t DownloadRecovery::takenBackThisRun() {
    return state().takenBack;
}

std::vector<std::string> DownloadRecovery::notListedThisRun() {
    return state().notListed;
}

void DownloadRecovery::setCoverFetch(std::function<void(const SongEntity&)> fetch) {
    state().fetchCover = std::move(fetch);
}

std::string DownloadRecovery::normalPath(const std::string& path) {
    std::string text = fs::path(std::string(StringUtils::trimmed(path))).lexically_normal().generic_string();
    if (text.rfind("./", 0) == 0)
        text.erase(0, 2);
    return text;
}

void DownloadRecovery::storeLater(std::shared_ptr<SongEntity> record,
                                  std::function<void(const SongEntity&, std::int64_t rowId)> stored) {
    if (!record)
        return;
    state().waiting.push_back({std::move(record), std::move(stored)});
    scheduleRetry();
}

std::size_t DownloadRecovery::waitingCount() {
    return state().waiting.size();
}

void DownloadRecovery::setFilesInUse(std::function<std::vector<std::string>()> files) {
    state().filesInUse = std::move(files);
}

void DownloadRecovery::noteRemoved(const std::string& localUrl) {
    const std::string file = normalPath(localUrl);
    if (!isDownloadPath(file))
        return;
    auto files = removedFiles();
    if (std::find(files.begin(), files.end(), file) != files.end())
        return;
    files.push_back(file);
    keepRemovedFiles(files);
    logRecovery("A removed song's file stays; it is not to be listed again: " + file);
}

}  // namespace lvt
