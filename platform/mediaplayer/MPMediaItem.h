#pragma once
// A song of the device's own music library, and a collection of them (a playlist). Items are compared by
// identity: a playlist holds the same item objects as the songs query.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/URL.h"
#include "mediaplayer/MPMediaItemArtwork.h"

namespace MediaPlayer {

// Property keys of media items besides those of the now-playing information.
inline constexpr const char* MPMediaItemPropertyGenre = "genre";
inline constexpr const char* MPMediaItemPropertyComposer = "composer";
inline constexpr const char* MPMediaItemPropertyLyrics = "lyrics";
inline constexpr const char* MPMediaItemPropertyAssetURL = "assetURL";
inline constexpr const char* MPMediaItemPropertyPlayCount = "playCount";
inline constexpr const char* MPMediaItemPropertyPersistentID = "persistentID";
inline constexpr const char* MPMediaPlaylistPropertyName = "name";

// A property's value; none (monostate) when the item has no such property or it is unset.
using MPMediaPropertyValue = std::variant<std::monostate, std::string, std::uint64_t, Foundation::URL,
                                          std::shared_ptr<MPMediaItemArtwork>>;

class MPMediaItem {
  public:
    std::uint64_t persistentID = 0;
    // "ipod-library://item/item.<ext>?id=<persistentID>" for the library's own songs; may be none.
    std::optional<Foundation::URL> assetURL;
    std::optional<std::string> title;
    std::optional<std::string> genre;
    std::optional<std::string> albumTitle;
    std::optional<std::string> artist;
    std::optional<std::string> composer;
    std::optional<std::string> lyrics;
    std::shared_ptr<MPMediaItemArtwork> artwork;
    std::uint64_t playCount = 0;

    MPMediaPropertyValue valueForProperty(const std::string& key) const;
};

class MPMediaItemCollection {
  public:
    std::vector<std::shared_ptr<MPMediaItem>> items;
    // A playlist's name (MPMediaPlaylistPropertyName).
    std::optional<std::string> name;

    MPMediaPropertyValue valueForProperty(const std::string& key) const;
};

}  // namespace MediaPlayer
