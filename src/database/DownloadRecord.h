#pragma once
// A download's own record, kept beside its file in Documents/mp3 so that the file alone tells which song
// it is, whatever becomes of the library, its copies and the settings: the song's row (its text fields:
// the service's id, title, singer, album, the quality chosen, lyric, song page, cover file, …), its kind
// (song or video) and the address its cover is fetched from. `mp3/<name>.<extension>` has its record at
// `mp3/<name>.record.json`.
//
// It is written whole (through a temporary file and a rename) before the row is stored, so that a run
// ended between the two leaves it; it goes when the song is removed. It also tells what the media file was
// found to be as its download was stored, when it was found sound (`SoundCheck`: its size and length), so
// that a file still of that size is known sound without being opened again. A record is read as text anyone
// could have written: a field of another type is not read, the media file it belongs to is the one it
// lies beside (never a path it names), a cover outside the downloads' cover folder and a cover address
// that is not http(s) are dropped.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "service/model/SongEntity.h"

namespace lvt {

class DownloadRecord {
  public:
    // A media file found sound (the player opens it and plays it to its end): its size then, and its
    // length in whole seconds where it tells one.
    struct SoundCheck {
        std::uintmax_t bytes = 0;
        std::optional<long long> seconds;
    };
    // Opens the media file at `file` as the player would: none when it is not sound (`MediaFileProbe`).
    static std::optional<SoundCheck> checkSound(const std::filesystem::path& file);

    static constexpr const char* suffix = ".record.json";
    // A record larger than this is not a record.
    static constexpr std::size_t maxBytes = 1024 * 1024;

    // The record's path (relative to Documents) of the media file at `localUrl`; none for a path that
    // does not lie in the downloads' media folder.
    static std::optional<std::string> pathFor(const std::string& localUrl);
    // Whether a file of the media folder is a record (or a record being written), not media.
    static bool isRecordFileName(const std::string& fileName);

    // Writes the record of `song` (its `localUrl` names its file) with the address its cover comes from,
    // and the id of its row once it is stored (so that it comes back under that id, and the playlists'
    // links to it still hold): false when it could not be written whole.
    static bool write(const SongEntity& song, const std::string& coverUrl,
                      std::optional<std::int64_t> rowId = std::nullopt,
                      const std::optional<SoundCheck>& sound = std::nullopt);
    // The song the record of the media file at `localUrl` tells, with `localUrl` as its file,
    // `coverUrl` as the address its cover comes from and `id` its row's id when the record tells it;
    // none without a readable record. `sound`, when given, gets what the record tells of the file found
    // sound (none when it tells nothing readable of it).
    static std::optional<SongEntity> read(const std::string& localUrl,
                                          std::optional<SoundCheck>* sound = nullptr);
    // Removes the record of the media file at `localUrl`; true when none is left.
    static bool remove(const std::string& localUrl);
};

}  // namespace lvt
