#pragma once
// What comes back after the local library was found damaged, and from where. The damaged file is kept
// aside and a fresh library started (`DatabaseConnection`); then
// - every table's rows come back from the damaged file where they can still be read (they are the
//   newest), and from the last good copy (`LibraryBackup`) for the rest: a row of the copy whose id the
//   damaged file was read through without finding it was removed since, and stays removed;
// - then the downloaded files that no row claims are taken into the library again.
//
// A download's file lands under Documents/mp3 before its row is stored, and a row can be lost while its file
// stays: a damaged library kept aside and started afresh, a finished download whose row could not be stored
// (a full disk, a busy library), the app ended between the two. Such a file is listed again with what can be
// read of it: its own record beside it (`DownloadRecord`: the row as it was stored, its cover fetched again
// when its file has gone), else its row in a damaged copy of the library
// ("LVT_database.sqlite3.damaged…" in Documents, the newest first; each copy read once, and only for
// files that are sound and have no record) where that row can still be read, else
// what the file carries (title, singer and album from its tags, its length) and the picture of the same
// name under Documents/images. It is then a stored song like any other and plays from its file. A file
// the player cannot open as sound, or cannot play to its end (cut short), is not listed: it is left where
// it is, never deleted, logged and named once (`notListedThisRun`), and not looked at again while it
// stays as it was. A file whose row the listener removed never comes back.
//
// `takeBack` runs at the start. A finished download whose row cannot be stored is handed to
// `storeLater`. What could not be stored is tried again every `kRetrySeconds` (a timer on the main run
// loop, ended with the run) until it is, so that it is listed once there is room again, without a restart.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "service/model/SongEntity.h"

struct sqlite3;

namespace lvt {

class DownloadRecovery {
  public:
    static constexpr double kRetrySeconds = 10;
    // The folders of Documents a download's media and cover go to.
    static constexpr const char* mediaFolder = "mp3";
    static constexpr const char* coverFolder = "images";
    // The user defaults' list (JSON text) of the files whose rows the listener removed while the file
    // stayed; an entry goes once its file has gone.
    static constexpr const char* removedFilesKey = "LVTRemovedDownloadFiles";
    // The user defaults' list (JSON text) of the files left alone, by their size then; an entry goes once
    // its file has gone or changed.
    static constexpr const char* leftAloneFilesKey = "LVTLeftAloneDownloadFiles";
    // The user defaults' list (JSON text) of the damaged copies of the library already read for the
    // downloads folder's files, by their size then: each is read once, and read again only when it changed.
    static constexpr const char* damagedCopiesReadKey = "LVTDamagedCopiesRead";

    // How much of a part of the library could not be taken back.
    enum class Loss { none, some, all };
    // What a start after a damage took back, and what it could not, for the listener's notice.
    struct Recovered {
        // Downloaded songs and videos listed again: their rows, and the files no row claimed.
        std::size_t songs = 0;
        std::size_t playlists = 0;
        std::size_t historyRows = 0;
        // Rows that neither the damaged file nor the last good copy could give back, as far as is known
        // (the ids the damaged file had given).
        Loss playlistsLost = Loss::none;
        Loss playlistSongsLost = Loss::none;
        Loss historyLost = Loss::none;
        // Playlists some of whose songs are not in the library any more, by name, with how many.
        std::vector<std::pair<std::string, std::size_t>> playlistsMissingSongs{};
        // Downloaded songs whose rows came back but whose files are gone (they are not listed), by title.
        std::vector<std::string> songsMissingFiles{};
        // Downloaded files not listed, by the song's title where known, else the file's name.
        std::vector<std::string> filesNotListed{};
    };

    // The library was found damaged and kept aside as `damaged`; `fresh` is the library started in its
    // place, still empty. Makes every table of the damaged file or of the last good copy at
    // `lastGoodCopy` in it, with the rows of both: the damaged file's where it can be read, the copy's
    // for the ids it cannot tell. All in one transaction: false, with nothing written, when it cannot
    // be written (a full disk). What came back is kept for `recoveredThisRun`.
    static bool restoreLibrary(sqlite3* fresh, const std::filesystem::path& damaged,
                               const std::filesystem::path& lastGoodCopy);
    // What the library's restore and `takeBack` brought back since the start of the run.
    static Recovered recoveredThisRun();

    // Takes every file of the downloads folder that no row claims (but those in use) into the library:
    // the number of songs listed again. Opens the library only when the folder holds a file. What
    // cannot be stored now is tried again later.
    static std::size_t takeBack();
    // The songs `takeBack` listed again since the start of the run.
    static std::size_t takenBackThisRun();
    // The files `takeBack` found and did not list since the start of the run (not sound, or cut short),
    // each by the title its record or tags give, else by its file's name; a file left alone at an earlier
    // run is not among them.
    static std::vector<std::string> notListedThisRun();

    // Fetches the cover of a song taken back from its record whose cover file has gone.
    static void setCoverFetch(std::function<void(const SongEntity&)> fetch);

    // A finished download whose row could not be stored: stored again every `kRetrySeconds` until it
    // is, and then `stored` runs with it. Its file is left to it meanwhile.
    static void storeLater(std::shared_ptr<SongEntity> record, std::function<void(const SongEntity&)> stored);
    // The records `storeLater` still holds.
    static std::size_t waitingCount();

    // The files (paths relative to Documents) that a download in progress is about to store: left to
    // it, never taken back meanwhile.
    static void setFilesInUse(std::function<std::vector<std::string>()> files);

    // The listener removed the row of the song at `localUrl` and its file stays (it could not be
    // removed): the file is never taken back.
    static void noteRemoved(const std::string& localUrl);

    // Whether `path` (relative to Documents) lies in the downloads' media or cover folder.
    static bool isDownloadPath(const std::string& path);
    // "mp3/./A.mp3" and "mp3/A.mp3" are the same file; surrounding blanks are not part of a stored path.
    static std::string normalPath(const std::string& path);
};

}  // namespace lvt
