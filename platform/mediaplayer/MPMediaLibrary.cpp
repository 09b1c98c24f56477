/*
 * Holds one process-wide set of songs and playlists and answers queries from it. A JSON fixture is
 * parsed into shared item objects; playlists point at the same objects as the song list, so a
 * change to a song shows in both. Query objects carry only their kind: they look the library up at
 * each call and so see whatever was loaded last. With access off they give nullopt, which a caller
 * can tell from an empty list.
 */
#include "mediaplayer/MPMediaLibrary.h"

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "foundation/ProcessReset.h"
#include "uikit/UIImage.h"

namespace MediaPlayer {

namespace {

// A missing key and a value of another type both give nullopt, so a wrongly typed field counts as
// absent and does not fail the load.
std::optional<std::string> jsonText(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

std::shared_ptr<MPMediaItemArtwork> artworkFromFile(const std::filesystem::path& path) {
    auto image = UIKit::UIImage::fromFile(path);
    if (!image)
        return nullptr;
    // Whatever size is asked for, the lambda returns the one image loaded here, unscaled.
    return std::make_shared<MPMediaItemArtwork>(image->size(), [image](CGSize) { return image; });
}

std::shared_ptr<MPMediaItem> songFrom(const nlohmann::json& entry, std::uint64_t persistentID,
                                      const std::filesystem::path& folder) {
    auto song = std::make_shared<MPMediaItem>();
    song->persistentID = persistentID;
    song->title = jsonText(entry, "title");
    song->artist = jsonText(entry, "artist");
    song->albumTitle = jsonText(entry, "albumTitle");
    song->genre = jsonText(entry, "genre");
    song->composer = jsonText(entry, "composer");
    song->lyrics = jsonText(entry, "lyrics");
    // Only a non-negative JSON integer is taken: -1, 2.5 or "3" leave the item's own default in
    // place.
    if (auto count = entry.find("playCount"); count != entry.end() && count->is_number_unsigned())
        song->playCount = count->get<std::uint64_t>();
    if (auto artwork = jsonText(entry, "artwork"))
        song->artwork = artworkFromFile(folder / *artwork);
    // Three cases: no key builds a URL from the ID (1001 gives one ending in "id=1001"), a string
    // is parsed as given, and any other type, such as false, matches neither branch and leaves
    // assetURL unset here.
    auto asset = entry.find("assetURL");
    if (asset == entry.end()) {
        song->assetURL =
            Foundation::URL::fromString("ipod-library://item/item.mp3?id=" + std::to_string(persistentID));
    } else if (asset->is_string()) {
        song->assetURL = Foundation::URL::fromString(asset->get<std::string>());
    }
    return song;
}

}  // namespace

MPMediaLibrary& MPMediaLibrary::defaultMediaLibrary() {
    static MPMediaLibrary* library = [] {
        auto* created = new MPMediaLibrary();
        // The reset assigns a fresh object at the same address, so references handed out earlier
        // stay valid while the contents and the access flag return to their defaults.
        Foundation::ProcessReset::add("MediaPlayer.MPMediaLibrary",
                                      [created] { *created = MPMediaLibrary(); });
        return created;
    }();
    return *library;
}

void MPMediaLibrary::setContents(MPMediaItems songs, MPMediaItemCollections playlists) {
    songs_ = std::move(songs);
    playlists_ = std::move(playlists);
}

bool MPMediaLibrary::loadFixture(const std::filesystem::path& path) {
    // Cleared before anything can fail, so the early return below leaves no earlier contents
    // behind. The access flag is not touched.
    setContents({}, {});
    std::ifstream in(path, std::ios::binary);
    // With exceptions turned off, malformed text yields a discarded value, which the next check
    // turns into false.
    const auto document = nlohmann::json::parse(in, nullptr, false);
    if (!in || document.is_discarded() || !document.is_object())
        return false;

    MPMediaItems songs;
    std::map<std::string, std::shared_ptr<MPMediaItem>> byId;
    std::uint64_t nextID = 1001;
    if (auto list = document.find("songs"); list != document.end() && list->is_array()) {
        for (const auto& entry : *list) {
            if (!entry.is_object())
                continue;
            // Only object entries use up an ID: an object, a number and another object give songs
            // 1001 and 1002.
            auto song = songFrom(entry, nextID++, path.parent_path());
            // When two songs share an "id", both stay in the list, but playlists resolve that id
            // to the later one.
            if (auto id = jsonText(entry, "id"))
                byId[*id] = song;
            songs.push_back(song);
        }
    }
    MPMediaItemCollections playlists;
    if (auto list = document.find("playlists"); list != document.end() && list->is_array()) {
        for (const auto& entry : *list) {
            if (!entry.is_object())
                continue;
            auto playlist = std::make_shared<MPMediaItemCollection>();
            playlist->name = jsonText(entry, "name");
            if (auto members = entry.find("songs"); members != entry.end() && members->is_array()) {
                for (const auto& id : *members) {
                    if (!id.is_string())
                        continue;
                    // Unknown ids are dropped silently, while an id listed twice adds the same
                    // song twice.
                    if (auto it = byId.find(id.get<std::string>()); it != byId.end())
                        playlist->items.push_back(it->second);
                }
            }
            playlists.push_back(playlist);
        }
    }
    setContents(std::move(songs), std::move(playlists));
    return true;
}

std::optional<MPMediaItems> MPMediaQuery::items() const {
    const auto& library = MPMediaLibrary::defaultMediaLibrary();
    if (!library.isAccessible())
        return std::nullopt;
    if (kind_ == Kind::songs)
        return library.songs();
    // Playlists are joined in order without removing duplicates: [a, b] and [b] give a, b, b.
    MPMediaItems all;
    for (const auto& playlist : library.playlists())
        all.insert(all.end(), playlist->items.begin(), playlist->items.end());
    return all;
}

std::optional<MPMediaItemCollections> MPMediaQuery::collections() const {
    const auto& library = MPMediaLibrary::defaultMediaLibrary();
    if (!library.isAccessible())
        return std::nullopt;
    if (kind_ == Kind::playlists)
        return library.playlists();
    MPMediaItemCollections perSong;
    for (const auto& song : library.songs()) {
        auto collection = std::make_shared<MPMediaItemCollection>();
        collection->items = {song};
        perSong.push_back(collection);
    }
    return perSong;
}

}  // namespace MediaPlayer
