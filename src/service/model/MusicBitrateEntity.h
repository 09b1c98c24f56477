#pragma once
// One quality choice in the player's, the video overlay's and the settings' lists.

#include <optional>
#include <string>

namespace lvt {

class MusicBitrateEntity {
  public:
    MusicBitrateEntity() = default;
    // An absent value is stored as 0; the flag is always stored.
    MusicBitrateEntity(std::string musicBitrateName, std::string musicBitrateUrl,
                       std::optional<int> musicBitrateValue, bool isActive)
        : musicBitrateName(std::move(musicBitrateName)),
          musicBitrateUrl(std::move(musicBitrateUrl)),
          musicBitrateValue(musicBitrateValue.value_or(0)),
          isActive(isActive) {}

    std::string musicBitrateName;  // such as "128kbps"
    std::string musicBitrateUrl;   // empty when the song has no such file
    int musicBitrateValue = 0;     // identifies the choice in its list
    std::optional<bool> isActive;
};

}  // namespace lvt
