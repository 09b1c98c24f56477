#pragma once
// What a downloaded file tells of itself when it is taken back into the library without its row: whether
// the player can play it to its end, and its tags (title, singer, album), length and rate. A file the
// player cannot open as sound, and one whose data ends well before the length it announces (cut short:
// its sound cannot be reached near that end), is not a song to list.
//
// Opening a file costs far more than reading its size: a file is worth a probe where its size says it
// may be cut short, against the length and rate its song is stored with (`mayBeCutShort`).

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "service/model/SongEntity.h"

namespace lvt {

class MediaFileProbe {
  public:
    enum class Verdict { sound, notSound, endsEarly };

    // The share of its announced length a file's sound must reach.
    static constexpr double kShareReached = 0.85;

    Verdict verdict = Verdict::notSound;
    std::string title;
    std::string artist;
    std::string album;
    std::optional<long long> seconds;
    std::optional<long long> kbps;
    bool video = false;

    static MediaFileProbe probe(const std::filesystem::path& file);
    // How many files were probed since the start of the run.
    static std::size_t probesThisRun();

    // Whether the size of the file at `file` of the downloaded `song` says it may be cut short: it holds
    // less than the song's length (`musicLength`, seconds) at its rate (`musicBitrate`, kbps). Where
    // either is not known (a video's quality is not a rate) nothing says so.
    static bool mayBeCutShort(const std::filesystem::path& file, const SongEntity& song);
};

}  // namespace lvt
