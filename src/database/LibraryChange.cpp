/*
 * Matches groups of SQL statements to named, typed changes of the library and back. Both lookups
 * search one static table from its start: one compares a whole list of statement texts, the other
 * a name. What they return points into that table, so it stays valid until the program's statics
 * are destroyed and is not the caller's to free.
 */
#include "database/LibraryChange.h"

#include <algorithm>

#include "database/LibraryStatements.h"

namespace lvt {

namespace {

const std::vector<LibraryChange::Fixed>& fixedChanges() {
    using Kind = LibraryChange::Kind;
    using S = LibraryStatements;
    // Built on the first call and not altered after, since pointers to its entries are handed out.
    static const std::vector<LibraryChange::Fixed> list = {
        {"play", Kind::play, {S::historyDeleteSong, S::historyInsert()}},
        {"historyCleared", Kind::historyRemoved, {S::historyDeleteAll}},
        {"historyRowRemoved", Kind::historyRemoved, {S::historyDeleteById}},
        {"historySongRemoved", Kind::historyRemoved, {S::historyDeleteSong}},
        {"songAddedToPlaylist", Kind::songAddedToPlaylist, {S::playlistSongInsert}},
        {"songRemovedFromPlaylists", Kind::songRemovedFromPlaylist, {S::playlistSongDeleteSong}},
        {"playlistEmptied", Kind::songRemovedFromPlaylist, {S::playlistSongDeletePlaylist}},
        {"songRemovedFromPlaylist", Kind::songRemovedFromPlaylist, {S::playlistSongDeleteById}},
        {"playlistRemoved", Kind::playlistRemoved, {S::playlistDelete}},
        {"songDownloaded", Kind::songDownloaded, {S::offlineSongInsert()}},
        {"songRemoved", Kind::songRemoved, {S::offlineSongDelete}},
    };
    return list;
}

}  // namespace

const LibraryChange::Fixed* LibraryChange::withStatements(const std::vector<std::string>& sql) {
    const auto& list = fixedChanges();
    // The whole list must match in count, order and exact text: `historyDeleteSong` alone gives
    // "historySongRemoved", but followed by `historyInsert()` it gives "play".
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

// Counts characters without parsing: "VALUES (?, ?)" gives 2.
std::size_t LibraryChange::parameterCount(const std::string& sql) {
    // The fixed statements hold no literal with a question mark.
    return static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?'));
}

}  // namespace lvt
