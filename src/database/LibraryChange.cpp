#include "database/LibraryChange.h"

#include <algorithm>

#include "database/OfflineSongService.h"
#include "database/PlaylistDetailService.h"
#include "database/PlaylistService.h"
#include "database/SongHistoryService.h"

namespace lvt {

namespace {

const std::vector<LibraryChange::Fixed>& fixedChanges() {
    using Kind = LibraryChange::Kind;
    static const std::vector<LibraryChange::Fixed> list = {
        {"play",
         Kind::play,
         {SongHistoryService::deleteSongStatement, SongHistoryService::insertStatement()}},
        {"historyCleared", Kind::historyRemoved, {SongHistoryService::deleteAllStatement}},
        {"historyRowRemoved", Kind::historyRemoved, {SongHistoryService::deleteByIdStatement}},
        {"historySongRemoved", Kind::historyRemoved, {SongHistoryService::deleteSongStatement}},
        {"songAddedToPlaylist", Kind::songAddedToPlaylist, {PlaylistDetailService::insertStatement}},
        {"songRemovedFromPlaylists",
         Kind::songRemovedFromPlaylist,
         {PlaylistDetailService::deleteSongStatement}},
        {"playlistEmptied", Kind::songRemovedFromPlaylist, {PlaylistDetailService::deletePlaylistStatement}},
        {"songRemovedFromPlaylist",
         Kind::songRemovedFromPlaylist,
         {PlaylistDetailService::deleteByIdStatement}},
        {"playlistRemoved", Kind::playlistRemoved, {PlaylistService::deleteStatement}},
        {"songDownloaded", Kind::songDownloaded, {OfflineSongService::insertStatement()}},
        {"songRemoved", Kind::songRemoved, {OfflineSongService::deleteStatement}},
    };
    return list;
}

}  // namespace

const LibraryChange::Fixed* LibraryChange::withStatements(const std::vector<std::string>& sql) {
    const auto& list = fixedChanges();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Fixed& fixed) { return fixed.statements == sql; });
    return found == list.end() ? nullptr : &*found;
}

const LibraryChange::Fixed* LibraryChange::named(const std::string& name) {
    const auto& list = fixedChanges();
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const Fixed& fixed) { return fixed.name == name; });
    return found == list.end() ? nullptr : &*found;
}

std::size_t LibraryChange::parameterCount(const std::string& sql) {
    // The fixed statements hold no literal with a question mark.
    return static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?'));
}

}  // namespace lvt
