#pragma once
// Songs of the device's own music library and the tags of local audio files. The shell's general
// helpers derive from this holder.

#include <map>
#include <memory>
#include <string>
#include <variant>

#include "foundation/URL.h"
#include "mediaplayer/MPMediaLibrary.h"

namespace UIKit {
class UIImage;
}

namespace lvt {

// Keyed by the media-item property keys (title, genre, album title, artist, artwork, lyrics); every
// value is text except the artwork, which is an image.
using SongMetadataValue = std::variant<std::string, std::shared_ptr<UIKit::UIImage>>;
using SongMetadata = std::map<std::string, SongMetadataValue>;

struct LibsMedia {
    // The tags of the audio file at `url`: title, genre, album title and artist as text (each printed),
    // the attached picture as an image, and the lyrics (empty text when the file has none). Empty when
    // the file cannot be read or carries no tags at all.
    static SongMetadata readFileMetadata(const Foundation::URL& url);

    // Every song of the device's music library; empty when the library gives none or refuses access.
    static MediaPlayer::MPMediaItems deviceSongs();
};

}  // namespace lvt
