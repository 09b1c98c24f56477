/*
 * Answers property lookups by string key for items and playlists, giving monostate for an unknown
 * key or an unset value.
 */
#include "mediaplayer/MPMediaItem.h"

#include "mediaplayer/MPNowPlayingInfoCenter.h"

namespace MediaPlayer {

namespace {

// Only an unset optional becomes none; a set but empty string is returned as an empty string.
template <class T>
MPMediaPropertyValue orNone(const std::optional<T>& value) {
    if (value)
        return *value;
    return std::monostate{};
}

}  // namespace

MPMediaPropertyValue MPMediaItem::valueForProperty(const std::string& key) const {
    if (key == MPMediaItemPropertyTitle)
        return orNone(title);
    if (key == MPMediaItemPropertyGenre)
        return orNone(genre);
    if (key == MPMediaItemPropertyAlbumTitle)
        return orNone(albumTitle);
    if (key == MPMediaItemPropertyArtist)
        return orNone(artist);
    if (key == MPMediaItemPropertyComposer)
        return orNone(composer);
    if (key == MPMediaItemPropertyLyrics)
        return orNone(lyrics);
    if (key == MPMediaItemPropertyAssetURL)
        return orNone(assetURL);
    // Play count and persistent ID are plain numbers, so they are returned even when 0.
    if (key == MPMediaItemPropertyPlayCount)
        return playCount;
    if (key == MPMediaItemPropertyPersistentID)
        return persistentID;
    // Null artwork falls through to none, so callers do not receive a variant holding a null
    // pointer.
    if (key == MPMediaItemPropertyArtwork && artwork)
        return artwork;
    return std::monostate{};
}

MPMediaPropertyValue MPMediaItemCollection::valueForProperty(const std::string& key) const {
    if (key == MPMediaPlaylistPropertyName)
        return orNone(name);
    return std::monostate{};
}

}  // namespace MediaPlayer
