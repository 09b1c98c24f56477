#pragma once
// What comes back after the local library was found damaged, and from where. A fresh library is written
// whole beside the damaged file, before that file is kept aside and the fresh one takes its place
// (`LibraryOpening` tells the steps); into it
// - the library's tables are made as their services' schemas tell (never from the damaged file's text),
//   and every table's rows come back, column by column by name, from the damaged file where they can
//   still be read whole (they are the newest; `DamagedLibraryReader`, the copy's first page naming its
//   tables where its own is lost), and from the last good copy (`LibraryBackup`) for the rest (its rows
//   winning wherever a leaf of the damaged file was damaged), read as SQLite reads it when it passes its
//   check, else as a damaged file is, then from the rows of the damaged leaves that still read, for the
//   ids neither gave:
//   a row of the copy whose id the damaged file was read through without finding was removed since, and
//   stays removed, as do the playlists' links to it; a row the damaged file holds damaged comes from the
//   copy, else (a song) takes what it cannot tell from its download's record, else, when only its name
//   cannot be read, is kept under a name that says so, else is named (or counted) as not taken back; a
//   playlist's song whose playlist did not come back goes with it;
// - a downloaded song whose file is cut short is not listed from its row (its file is then named, as any
//   file no row claims is); only a file whose size says it may be is opened to tell;
// - then the downloaded files that no row claims are taken into the library again (`DownloadRecovery`).

#include <chrono>
#include <filesystem>
#include <optional>

#include "database/LibraryNotice.h"

struct sqlite3;

namespace lvt {

class LibraryRestore {
  public:
    using Recovered = LibraryNotice::Recovered;
    // The names a playlist and a song are kept under when their own cannot be read (a second one and
    // later numbered: "… 2").
    static constexpr const char* kUnnamedPlaylist = "Playlist không tên";
    static constexpr const char* kUnnamedSong = "Bài hát không tên";

    // The library at `damaged` was found damaged (it is only read); `fresh` is the library to take its
    // place, still empty. Makes the library's tables in it as their services' schemas tell, with the rows
    // of the damaged file and of the last good copy at `lastGoodCopy`: the damaged file's where they can be
    // read whole, the copy's for the ids it cannot tell. `logCommitsLost`: commits of the damaged file's
    // log could not be read (past a garbled frame, or behind a garbled header), so the file read whole
    // tells no removal: every row of the copy it lacks comes back too (a row removed since the copy comes
    // back rather than one made before it being lost), and is counted for the notice. `copyNewer`: the
    // copy holds a change of those commits, so it was written after every commit the file still reads:
    // its rows win up to the highest id it shows (a row changed by the lost commits comes back as they left
    // it, and one they removed stays removed), the file's rows past that id are newer and kept. All in one
    // transaction: false, with nothing written, when it cannot be written (a full disk). What came back is
    // kept for `recoveredThisRun`.
    static bool restoreLibrary(sqlite3* fresh, const std::filesystem::path& damaged,
                               const std::filesystem::path& lastGoodCopy, bool logCommitsLost = false,
                               bool copyNewer = false);
    // The time the last good copy at `copy` was written; none when it is not there.
    static std::optional<std::chrono::system_clock::time_point> writtenAt(const std::filesystem::path& copy);
    // What the library's last restore in this run took back, and what it could not (before the downloaded
    // files were taken back, `DownloadRecovery`).
    static Recovered recoveredThisRun();
};

}  // namespace lvt
