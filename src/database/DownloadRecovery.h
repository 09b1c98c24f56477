#pragma once
// The downloaded files that no row claims, taken into the library again (after a damaged library's tables
// came back, `LibraryRestore`).
//
// A download's file lands under Documents/mp3 (`DownloadFolder`) before its row is stored, and a row can be
// lost while its file stays: a damaged library kept aside and started afresh, a finished download whose row
// could not be stored (a full disk, a busy library), the app ended between the two. Such a file is listed
// again with what can be read of it: its own record beside it (`DownloadRecord`: the row as it was stored,
// its cover fetched again when its file has gone), else its row in a damaged copy of the library
// ("LVT_database.sqlite3.damaged…" in Documents, the newest first; each copy read once, and only for
// files that are sound and have no record) where that row can still be read, else
// what the file carries (title, singer and album from its tags, its length) and the picture of the same
// name under Documents/images. It is then a stored song like any other and plays from its file. A file
// the player cannot open as sound, or cannot play to its end (cut short), is not listed (one whose record
// tells it was found sound as its download was stored, and which still has the size it had then, is not
// opened again): it is left where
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

namespace lvt {

class DownloadRecovery {
  public:
    static constexpr double kRetrySeconds = 10;
    // The user defaults' list (JSON text) of the files whose rows the listener removed while the file
    // stayed; an entry goes once its file has gone.
    static constexpr const char* removedFilesKey = "LVTRemovedDownloadFiles";
    // The user defaults' list (JSON text) of the files left alone, by their size then; an entry goes once
    // its file has gone or changed.
    static constexpr const char* leftAloneFilesKey = "LVTLeftAloneDownloadFiles";
    // The user defaults' list (JSON text) of the damaged copies of the library already read for the
    // downloads folder's files, by their size then: each is read once, and read again only when it changed.
    static constexpr const char* damagedCopiesReadKey = "LVTDamagedCopiesRead";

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
    static void storeLater(std::shared_ptr<SongEntity> record,
                           std::function<void(const SongEntity&, std::int64_t rowId)> stored);
    // The records `storeLater` still holds.
    static std::size_t waitingCount();

    // The files (paths relative to Documents) that a download in progress is about to store: left to
    // it, never taken back meanwhile.
    static void setFilesInUse(std::function<std::vector<std::string>()> files);

    // The listener removed the row of the song at `localUrl` and its file stays (it could not be
    // removed): the file is never taken back.
    static void noteRemoved(const std::string& localUrl);
};

}  // namespace lvt
