#pragma once
// The listener's changes of the library that may wait their turn (`LibraryWriteQueue`) and be kept
// beside it for the next start (`KeptChanges`): each is one of the table services' own fixed statements
// (`LibraryStatements`), or a few written together, known by a name of its own and told to the listener by
// its kind. Only these wait: a kept change is data (its name and bound values), and the statements run for
// it are always the app's own.

#include <cstddef>
#include <string>
#include <vector>

namespace lvt {

class LibraryChange {
  public:
    // What a change is to the listener.
    enum class Kind {
        play,
        songAddedToPlaylist,
        songDownloaded,
        songRemovedFromPlaylist,
        songRemoved,
        historyRemoved,
        playlistRemoved,
    };

    struct Fixed {
        // Its name where it is kept; never changed once given.
        const char* name;
        Kind kind;
        // The statements, in order, written together.
        std::vector<std::string> statements;
    };

    // The fixed change made of the statements `sql` (their texts in order); none for any other.
    static const Fixed* withStatements(const std::vector<std::string>& sql);
    // The fixed change of that name; none for any other name.
    static const Fixed* named(const std::string& name);
    // How many values the statement `sql` of a fixed change binds.
    static std::size_t parameterCount(const std::string& sql);
};

}  // namespace lvt
