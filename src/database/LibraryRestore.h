#pragma once
// What comes back after the local library was found damaged, and from where. The damaged file is kept
// aside and a fresh library started (`DatabaseConnection`); then
// - the library's tables are made as their services' schemas tell (never from the damaged file's text),
//   and every table's rows come back, column by column by name, from the damaged file where they can
//   still be read whole (they are the newest), and from the last good copy (`LibraryBackup`) for the rest:
//   a row of the copy whose id the damaged file was read through without finding was removed since, and
//   stays removed, as do the playlists' links to it; a row the damaged file holds damaged comes from the
//   copy, else is named as not taken back;
// - then the downloaded files that no row claims are taken into the library again (`DownloadRecovery`).

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace lvt {

class LibraryRestore {
  public:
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
        // Rows the damaged file shows damaged (reading nothing where they never hold nothing) that the last
        // good copy could not give back either, by the playlist's name, the song's title.
        std::vector<std::string> playlistsNotTakenBack{};
        std::vector<std::string> songsNotTakenBack{};
        // When nothing of the damaged file could be read and every row came from the last good copy, the
        // time that copy was written: what was changed after it may be lost.
        std::optional<std::chrono::system_clock::time_point> lastCopyWritten{};
        // Playlists some of whose songs are not in the library any more, by name, with how many.
        std::vector<std::pair<std::string, std::size_t>> playlistsMissingSongs{};
        // Downloaded songs whose rows came back but whose files are gone (they are not listed), by title.
        std::vector<std::string> songsMissingFiles{};
        // Downloaded files not listed, by the song's title where known, else the file's name.
        std::vector<std::string> filesNotListed{};
    };

    // The library was found damaged and kept aside as `damaged`; `fresh` is the library started in its
    // place, still empty. Makes the library's tables in it as their services' schemas tell, with the rows
    // of the damaged file and of the last good copy at `lastGoodCopy`: the damaged file's where they can be
    // read whole, the copy's for the ids it cannot tell. All in one transaction: false, with nothing
    // written, when it cannot be written (a full disk). What came back is kept for `recoveredThisRun`.
    static bool restoreLibrary(sqlite3* fresh, const std::filesystem::path& damaged,
                               const std::filesystem::path& lastGoodCopy);
    // What the library's restore and `DownloadRecovery::takeBack` brought back since the start of the run.
    static Recovered recoveredThisRun();
};

}  // namespace lvt
