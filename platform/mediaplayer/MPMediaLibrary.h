#pragma once
// The device's own music library and its queries. The library is empty on this machine; tests fill it
// from a fixture or by hand, and can make it refuse access (queries then give no list at all).
//
// Fixture format (JSON):
//   {"songs": [{"id": "a", "title": "...", "artist": "...", "albumTitle": "...", "genre": "...",
//               "composer": "...", "lyrics": "...", "playCount": 3, "artwork": "cover.png",
//               "assetURL": false}],
//    "playlists": [{"name": "...", "songs": ["a"]}]}
// Every field is optional. "artwork" is an image file, relative to the fixture's folder. A song gets a
// synthetic asset URL unless "assetURL" is false (a song without one) or a text (used as given).

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "mediaplayer/MPMediaItem.h"

namespace MediaPlayer {

using MPMediaItems = std::vector<std::shared_ptr<MPMediaItem>>;
using MPMediaItemCollections = std::vector<std::shared_ptr<MPMediaItemCollection>>;

class MPMediaLibrary {
  public:
    static MPMediaLibrary& defaultMediaLibrary();

    const MPMediaItems& songs() const { return songs_; }
    const MPMediaItemCollections& playlists() const { return playlists_; }

    // Test hooks.
    void setContents(MPMediaItems songs, MPMediaItemCollections playlists = {});
    // Replaces the contents with a fixture file's. False, leaving the library empty, when the file cannot
    // be read or is not a fixture.
    bool loadFixture(const std::filesystem::path& path);
    void setAccessible(bool accessible) { accessible_ = accessible; }
    bool isAccessible() const { return accessible_; }

  private:
    MPMediaLibrary() = default;
    MPMediaItems songs_;
    MPMediaItemCollections playlists_;
    bool accessible_ = true;
};

class MPMediaQuery {
  public:
    // Every song of the library.
    static MPMediaQuery songs() { return MPMediaQuery(Kind::songs); }
    // Every playlist of the library.
    static MPMediaQuery playlists() { return MPMediaQuery(Kind::playlists); }

    // The songs; none without access. A playlists query gives the items of every playlist in turn.
    std::optional<MPMediaItems> items() const;
    // The playlists; none without access. A songs query gives one collection per song.
    std::optional<MPMediaItemCollections> collections() const;

  private:
    enum class Kind { songs, playlists };
    explicit MPMediaQuery(Kind kind) : kind_(kind) {}
    Kind kind_;
};

}  // namespace MediaPlayer
