#pragma once
// What the listener is still to be told of the local library: the library found damaged, where it was kept
// aside and what came back of it and what did not, and the downloaded files found at a start that are not
// listed (cut short, or not sound). It is kept in the user defaults from the moment it is known (the
// library taken back, a file left alone), so that a run ended before the notice showed leaves it to the
// next start; the shell takes it when it shows it, once.
//
// What it tells is true once the downloaded files were taken back (`DownloadRecovery`): a song that came
// back from its file is not told lost, nor is a playlist's song that came back so.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lvt {

class LibraryNotice {
  public:
    // The user defaults' key of the notice still to be told (JSON text).
    static constexpr const char* pendingKey = "LVTLibraryNoticePending";

    // How much of a part of the library could not be taken back.
    enum class Loss { none, some, all };
    // A row that could not be taken back: its id, and its name (a playlist's, a song's title); an empty
    // name when that could not be read either.
    struct Row {
        std::int64_t id = 0;
        std::string name;
        bool operator==(const Row&) const = default;
    };
    // What a start after a damage took back, and what it could not.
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
        // How many rows of each were lost, where that is known (the damaged leaves holding them tell how
        // many cells they held): 0 where it is not.
        std::size_t playlistsLostCount = 0;
        std::size_t playlistSongsLostCount = 0;
        std::size_t historyLostCount = 0;
        // The playlists' songs that went with the playlists not taken back.
        std::size_t playlistSongsLostWithPlaylists = 0;
        // Rows the damaged file shows damaged (reading nothing where they never hold nothing) that the last
        // good copy could not give back either, nor their files.
        std::vector<Row> playlistsNotTakenBack{};
        std::vector<Row> songsNotTakenBack{};
        // Rows taken back whose name alone could not be read, kept under a name that says so
        // (`LibraryRestore::kUnnamedPlaylist`, `kUnnamedSong`).
        std::size_t playlistsUnnamed = 0;
        std::size_t songsUnnamed = 0;
        // When nothing of the damaged file could be read, every row came from the last good copy and the
        // library was changed after it was written: the time that copy was written.
        std::optional<std::chrono::system_clock::time_point> lastCopyWritten{};
        // Commits past a garbled frame of the damaged file's log could not be read, and the library had
        // changed since its last good copy: its latest changes may be lost; every one made before
        // `everyChangeReadUntil` (the time that copy was written, where it is known) was read.
        bool latestChangesLost = false;
        std::optional<std::chrono::system_clock::time_point> everyChangeReadUntil{};
        // Commits of the damaged file's log could not be read, or the library was changed since its last
        // good copy and a damaged part of it cannot tell its rows: the rows the last good copy gave there.
        // They may undo a change made since the copy, or be back after being removed since.
        struct FromCopy {
            std::size_t songs = 0;
            std::size_t playlists = 0;
            std::size_t playlistSongs = 0;
            std::size_t history = 0;
            // Whether they may: not where the copy holds every commit the log lost and the library was
            // not changed after it (what it gives back is then what the listener last had).
            bool mayUndoLaterChanges = true;
            bool operator==(const FromCopy&) const = default;
        };
        FromCopy fromCopyPastLog{};
        // Playlists some of whose songs are not in the library any more, by name, with how many.
        std::vector<std::pair<std::string, std::size_t>> playlistsMissingSongs{};
        // Downloaded songs whose rows came back but whose files are gone (they are not listed), by title.
        std::vector<std::string> songsMissingFiles{};
        // Downloaded files not listed, by the song's title where known, else the file's name.
        std::vector<std::string> filesNotListed{};
    };
    // What the library holds once the downloaded files were taken back.
    struct Library {
        // Whether it holds a song with this id.
        std::function<bool(std::int64_t id)> holdsSong;
        // The playlists linked to songs it does not hold, as `Recovered::playlistsMissingSongs`.
        std::vector<std::pair<std::string, std::size_t>> playlistsMissingSongs;
    };

    // Where the damaged library was kept aside; none when no library was taken back.
    std::optional<std::filesystem::path> damagedCopy;
    Recovered recovered;

    // The library was found damaged, kept aside at `damagedCopy` and taken back with `recovered`: what an
    // earlier notice still to be told held of it is replaced, its files not listed kept.
    static void keepRestored(const std::filesystem::path& damagedCopy, const Recovered& recovered);
    // Downloaded songs listed again from their files (told with a library taken back) and files not
    // listed (told in any case), added to what is still to be told; with songs listed, what a library
    // taken back is told to miss is what `library` misses now.
    static void keepTakenBack(std::size_t songs, const std::vector<std::string>& notListed,
                              const std::optional<Library>& library = std::nullopt);
    // Whether what is still to be told says that the latest changes may be lost.
    static bool tellsLatestChangesLost();
    // What is still to be told, forgotten now: none when nothing is.
    static std::optional<LibraryNotice> take();
};

}  // namespace lvt
