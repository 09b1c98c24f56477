#pragma once
// What a downloaded file tells of itself when it is taken back into the library without its row: whether
// the player can play it to its end, and its tags (title, singer, album), length and rate. A file the
// player cannot open as sound, and one whose data ends well before the length it announces (cut short:
// its sound cannot be reached near that end), is not a song to list.
//
// Opening a file costs far more than reading its size: a file is worth a probe where its size says it
// may be cut short, against the length and rate its song is stored with (`mayBeCutShort`).

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
    // Each of `files` probed as `probe` does, several at once on threads of their own (as many as the
    // machine has cores, at most eight): what each is, in their order.
    static std::vector<MediaFileProbe> probeAll(const std::vector<std::filesystem::path>& files);
    // How many files were probed since the start of the run.
    static std::size_t probesThisRun();

    // Whether a downloaded file of `bytes` may be cut short by its size: it holds less than its song's
    // length (`seconds`) at its rate (`kbps`), as the song's row or record stores them. Where either is
    // not known (a video's quality, `catId` "1", is not a rate) nothing says so.
    static bool mayBeCutShort(std::uintmax_t bytes, std::string_view catId, std::string_view seconds,
                              std::string_view kbps);

  private:
    // What `file` is, uncounted (any thread).
    static MediaFileProbe examine(const std::filesystem::path& file);
};

}  // namespace lvt
