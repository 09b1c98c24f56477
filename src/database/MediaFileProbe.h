#pragma once
// What a downloaded file tells of itself when it is taken back into the library without its row: whether
// the player can play it to its end, and its tags (title, singer, album), length and rate. A file the
// player cannot open as sound, and one whose data ends well before the length it announces (cut short:
// its sound cannot be reached near that end), is not a song to list.

#include <filesystem>
#include <optional>
#include <string>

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
};

}  // namespace lvt
