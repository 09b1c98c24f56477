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
#include <unordered_set>
#include <utility>

#include "database/DamagedLibraryReader.h"
#include "database/DatabaseConnection.h"
#include "database/DownloadRecord.h"
#include "database/LibraryNotice.h"
#include "database/LibraryTableCopier.h"
#include "database/MediaFileProbe.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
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
    std::function<void(const SongEntity&)> stored;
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
    // What the library's last restore took back, and what it could not.
    DownloadRecovery::Recovered restored;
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

// --- Taking a damaged library's tables back ------------------------------------------------------------

using IdRange = DamagedLibraryReader::IdRange;
using IdRanges = DamagedLibraryReader::IdRanges;

int runSql(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
}

// `ranges` with every id past `last` left out.
IdRanges upTo(const IdRanges& ranges, std::int64_t last) {
    IdRanges kept;
    for (const IdRange& range : ranges)
        if (range.first <= last)
            kept.push_back({range.first, std::min(range.last, last)});
    return kept;
}

// Whether some id of `ranges` lies outside `known`.
bool reachesPast(const IdRanges& ranges, const IdRanges& known) {
    for (const IdRange& range : ranges)
        if (!DamagedLibraryReader::complement(known, range).empty())
            return true;
    return false;
}

// How much of a table may be lost: the ids the damaged file had given (up to its counter) that neither
// it nor the copy could tell of.
DownloadRecovery::Loss lossOf(const IdRanges& unknown, const IdRanges& knownFromCopy,
                              std::optional<std::int64_t> counter, std::size_t cameBack) {
    // The row ids given start at 1; without its counter the damaged file may have given any.
    const IdRanges given =
        upTo(DamagedLibraryReader::complement(IdRanges{{INT64_MIN, 0}}, DamagedLibraryReader::kEveryId),
             counter.value_or(INT64_MAX));
    IdRanges asked;
    for (const IdRange& range : given)
        for (const IdRange& part : unknown)
            if (part.first <= range.last && range.first <= part.last)
                asked.push_back({std::max(part.first, range.first), std::min(part.last, range.last)});
    if (!reachesPast(asked, knownFromCopy))
        return DownloadRecovery::Loss::none;
    return cameBack > 0 ? DownloadRecovery::Loss::some : DownloadRecovery::Loss::all;
}

// Raises the fresh library's counter of row ids of `table` to `counter`, so that no id is given twice.
void keepCounter(sqlite3* db, const std::string& table, std::int64_t counter) {
    sqlite3_stmt* raise = nullptr;
    if (sqlite3_prepare_v2(db,
                           "INSERT INTO sqlite_sequence (\"name\", \"seq\") SELECT ?1, ?2 WHERE NOT EXISTS"
                           " (SELECT 1 FROM sqlite_sequence WHERE \"name\" = ?1)",
                           -1, &raise, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(raise, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(raise, 2, counter);
        sqlite3_step(raise);
    }
    sqlite3_finalize(raise);
    raise = nullptr;
    if (sqlite3_prepare_v2(db, "UPDATE sqlite_sequence SET \"seq\" = ?2 WHERE \"name\" = ?1 AND \"seq\" < ?2",
                           -1, &raise, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(raise, 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(raise, 2, counter);
        sqlite3_step(raise);
    }
    sqlite3_finalize(raise);
}

// The playlists of the fresh library linked to songs it does not hold, with how many such links each.
std::vector<std::pair<std::string, std::size_t>> playlistsMissingSongs(sqlite3* db) {
    std::vector<std::pair<std::string, std::size_t>> playlists;
    sqlite3_stmt* query = nullptr;
    const std::string sql =
        std::string("SELECT p.\"name\", count(*) FROM \"") + PlaylistDetailService::tblPlaylistDetail +
        "\" d JOIN \"" + PlaylistService::tblPlaylist +
        "\" p ON p.\"id\" = d.\"playlist_id\" WHERE d.\"song_id\" > 0 AND NOT EXISTS (SELECT 1 FROM \"" +
        OfflineSongService::tblOfflineSong +
        "\" s WHERE s.\"id\" = d.\"song_id\") GROUP BY p.\"id\" ORDER BY p.\"id\"";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &query, nullptr) == SQLITE_OK) {
        while (sqlite3_step(query) == SQLITE_ROW) {
            const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
            playlists.emplace_back(name ? name : "",
                                   static_cast<std::size_t>(sqlite3_column_int64(query, 1)));
        }
    }
    sqlite3_finalize(query);
    return playlists;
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

bool fileThere(const std::string& relative) {
    if (StringUtils::isBlank(relative))
        return false;
    const auto path = Foundation::FileManager::defaultManager().resolveInDocuments(relative);
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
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

// The media files of the downloads folder, as paths relative to Documents.
std::vector<std::string> mediaFiles(const fs::path& documents) {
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

void scheduleRetry();

void retry() {
    State& s = state();
    // Fired: the next one is scheduled afresh.
    s.retry.timer.reset();
    auto songs = OfflineSongService::shared();
    std::vector<Waiting> waiting = std::exchange(s.waiting, {});
    for (Waiting& entry : waiting) {
        if (songs->insert(*entry.record)) {
            logRecovery("A downloaded song is stored at a later try: " + entry.record->localUrl);
            if (entry.stored)
                entry.stored(*entry.record);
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
        if (!songs->insert(song)) {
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

namespace {

// The names the damaged file and the last good copy are attached under.
const std::string kDamagedSchema = "damaged";
const std::string kLastCopySchema = "lastcopy";

// Makes the tables in `fresh` and takes their rows back from `newer` and `older`, in one transaction:
// `failure` tells why it was rolled back.
DownloadRecovery::Recovered takeBackTables(
    sqlite3* fresh, const std::vector<std::pair<std::string, std::vector<std::string>>>& tables,
    DamagedLibraryReader& newer, DamagedLibraryReader* older, bool byRanges, int& failure) {
    using Loss = DownloadRecovery::Loss;
    DownloadRecovery::Recovered recovered;
    failure = runSql(fresh, "BEGIN");
    if (failure != SQLITE_OK)
        return recovered;
    // The downloaded songs whose files are gone, by row id: such a song cannot be played, and its row is
    // not taken back.
    std::map<std::int64_t, std::string> filesGone;
    std::unordered_set<std::string> present;
    for (const auto& [name, statements] : tables) {
        const bool made = std::any_of(statements.begin(), statements.end(), [&](const std::string& sql) {
            return !sql.empty() && runSql(fresh, sql) == SQLITE_OK;
        });
        if (!made) {
            logRecovery("The table " + name + " cannot be made again; its rows are left in the damaged file");
            continue;
        }
        LibraryTableCopier copier(fresh, name, byRanges);
        if (!copier.ready())
            continue;
        if (name == OfflineSongService::tblOfflineSong) {
            // The files of the downloads' folder are listed once; another path is looked at itself.
            const auto files = mediaFiles(Foundation::FileManager::defaultManager().documentsDirectory());
            present.insert(files.begin(), files.end());
            copier.leaveOut(
                {"localUrl", "musicTitle"}, [&](std::int64_t id, const std::vector<std::string>& row) {
                    const std::string& url = row[0];
                    if (present.count(url) || !DownloadRecovery::isDownloadPath(url) || fileThere(url))
                        return false;
                    filesGone[id] = row[1].empty() ? fs::path(url).filename().string() : row[1];
                    return true;
                });
        }
        const IdRanges readWhole =
            copier.copy(newer, kDamagedSchema, newer.cover(name, DamagedLibraryReader::kEveryId));
        const std::size_t fromDamaged = copier.copied();
        const IdRanges unknown = DamagedLibraryReader::complement(readWhole);
        IdRanges knownFromCopy;
        std::optional<std::int64_t> copyCounter;
        if (older && !unknown.empty()) {
            IdRanges inCopy;
            for (const IdRange& range : unknown) {
                const IdRanges covered = older->cover(name, range);
                inCopy.insert(inCopy.end(), covered.begin(), covered.end());
            }
            // What the copy was read through holds every row it knew; its counter tells which ids it had
            // given when it was made.
            copyCounter = older->sequenceOf(name);
            knownFromCopy =
                upTo(copier.copy(*older, kLastCopySchema, inCopy), copyCounter.value_or(INT64_MAX));
        }
        if ((failure = copier.failure()) != SQLITE_OK)
            break;
        for (const DamagedLibraryReader* reader : {&newer, older ? &*older : nullptr}) {
            if (!reader)
                continue;
            for (const std::string& index : reader->indexesOf(name))
                runSql(fresh, index);
        }
        std::optional<std::int64_t> counter = newer.sequenceOf(name);
        if (!counter && older && older->isReadable() && !newer.isReadable())
            // Nothing tells what the damaged file held past the copy: nothing is said lost.
            counter = copyCounter;
        if (const auto highest = std::max(counter.value_or(0), copyCounter.value_or(0)); highest > 0)
            keepCounter(fresh, name, highest);

        logRecovery("Rows of " + name + " taken back: " + std::to_string(fromDamaged) +
                    " from the damaged file, " + std::to_string(copier.copied() - fromDamaged) +
                    " from the last good copy");
        const Loss loss = lossOf(unknown, knownFromCopy, counter, copier.copied());
        if (name == OfflineSongService::tblOfflineSong) {
            recovered.songs = copier.copied();
        } else if (name == PlaylistService::tblPlaylist) {
            recovered.playlists = copier.copied();
            recovered.playlistsLost = loss;
        } else if (name == PlaylistDetailService::tblPlaylistDetail) {
            recovered.playlistSongsLost = loss;
        } else if (name == SongHistoryService::tblSongHistory) {
            recovered.historyRows = copier.copied();
            recovered.historyLost = loss;
        }
    }
    if (!newer.isReadable() && !(older && older->isReadable())) {
        // Nothing tells what the library held.
        recovered.playlistsLost = Loss::all;
        recovered.historyLost = Loss::all;
    }
    for (auto& [id, title] : filesGone)
        recovered.songsMissingFiles.push_back(std::move(title));
    if (failure == SQLITE_OK) {
        recovered.playlistsMissingSongs = playlistsMissingSongs(fresh);
        failure = runSql(fresh, "COMMIT");
    }
    if (failure != SQLITE_OK && !sqlite3_get_autocommit(fresh))
        runSql(fresh, "ROLLBACK");
    return recovered;
}

}  // namespace

bool DownloadRecovery::restoreLibrary(sqlite3* fresh, const fs::path& damaged, const fs::path& lastGoodCopy) {
    DamagedLibraryReader newer(damaged);
    std::optional<DamagedLibraryReader> older;
    std::error_code ec;
    if (fs::is_regular_file(lastGoodCopy, ec))
        older.emplace(lastGoodCopy);
    logRecovery(std::string("The damaged library's tables ") +
                (!newer.isReadable()    ? "cannot be read"
                 : newer.headerRemade() ? "are read with its header made afresh"
                                        : "are read") +
                "; the last good copy " +
                (!older                ? "is not there"
                 : older->isReadable() ? "is read for what the damaged file cannot tell"
                                       : "cannot be read either"));

    // Every table of either file, by name: the damaged file's statement first.
    std::vector<std::pair<std::string, std::vector<std::string>>> tables;
    for (const DamagedLibraryReader* reader : {&newer, older ? &*older : nullptr}) {
        if (!reader)
            continue;
        for (const DamagedLibraryReader::Table& table : reader->tables()) {
            auto known = std::find_if(tables.begin(), tables.end(),
                                      [&](const auto& t) { return t.first == table.name; });
            if (known == tables.end())
                tables.push_back({table.name, {table.sql}});
            else
                known->second.push_back(table.sql);
        }
    }

    // Each file is attached for copying whole ranges; a range a statement cannot read is read row by row.
    const bool newerAttached = newer.attach(fresh, kDamagedSchema);
    const bool olderAttached = older && older->attach(fresh, kLastCopySchema);
    const auto detach = [&] {
        if (newerAttached)
            runSql(fresh, "DETACH " + kDamagedSchema);
        if (olderAttached)
            runSql(fresh, "DETACH " + kLastCopySchema);
    };
    Recovered recovered;
    // A statement meeting a damaged part may end the transaction: then it is done again row by row.
    int failure = SQLITE_OK;
    for (const bool byRanges : {true, false}) {
        recovered = takeBackTables(fresh, tables, newer, older ? &*older : nullptr, byRanges, failure);
        if (failure == SQLITE_OK || LibraryTableCopier::isWritingFault(failure))
            break;
    }
    detach();
    if (failure != SQLITE_OK) {
        logRecovery("The damaged library's rows cannot be written into the new library (" +
                    std::string(sqlite3_errstr(failure)) + ")");
        return false;
    }
    state().restored = std::move(recovered);
    return true;
}

DownloadRecovery::Recovered DownloadRecovery::recoveredThisRun() {
    // With the downloaded files `takeBack` listed again, and those it did not.
    Recovered recovered = state().restored;
    recovered.songs += state().takenBack;
    recovered.filesNotListed.insert(recovered.filesNotListed.end(), state().notListed.begin(),
                                    state().notListed.end());
    return recovered;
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
                                  std::function<void(const SongEntity&)> stored) {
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
