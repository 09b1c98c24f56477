#pragma once
// What comes back after the local library was found damaged, and from where. The damaged file is kept
// aside and a fresh library started (`DatabaseConnection`); then
// - every table's rows come back from the damaged file where they can still be read (they are the
//   newest), and from the last good copy (`LibraryBackup`) for the rest: a row of the copy whose id the
//   damaged file was read through without finding it was removed since, and stays removed;
// - then the downloaded files that no row claims are taken into the library again (`DownloadRecovery`).

#include <cstddef>
#include <filesystem>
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
    // What the library's restore and `DownloadRecovery::takeBack` brought back since the start of the run.
    static Recovered recoveredThisRun();
};

}  // namespace lvt
