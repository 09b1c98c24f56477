// Whatever file sits where the local library's database belongs (an old version, a damaged or foreign
// file) opened by the table services: the column migration runs over it, and then a song, a playlist
// and a play stored and read back. Never a crash; a stored song is found again.

#include <cstddef>
#include <cstdint>
#include <fstream>

#include "FuzzSupport.h"
#include "database/DatabaseConnection.h"
#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"
#include "foundation/FileManager.h"

using namespace lvt;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::freshState();
    const auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
    std::filesystem::create_directories(documents);
    {
        std::ofstream out(documents / DatabaseConnection::databaseFileName, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

    auto offline = OfflineSongService::shared();
    SongEntity song("Lạc Trôi", "Sơn Tùng M-TP", "320");
    song.musicId = "1000123";
    const auto songId = offline->insert(song);
    bool found = false;
    for (const auto& stored : offline->getDownloadedSongs())
        found = found || (stored->musicId == song.musicId && stored->musicTitle == song.musicTitle);
    if (songId && !found)
        fuzz::broken("stored song not found again");
    (void)offline->getArtists();
    (void)offline->getAlbums();

    auto playlists = PlaylistService::shared();
    if (const auto playlistId = playlists->insert("Yêu thích")) {
        (void)PlaylistDetailService::shared()->insert(std::to_string(*playlistId), songId);
        (void)playlists->listWithCounts();
    }
    auto history = SongHistoryService::shared();
    (void)history->insert(song);
    (void)history->getSongs();
    (void)history->albums();
    return 0;
}
