#pragma once
// What the local library tells the shell of its damage, of a full disk and of the changes it could not
// keep, for the listener (`DatabaseConnection::setListener`): each on the main run loop, once (what is
// still held as the run ends, as it ends).

#include <cstddef>
#include <filesystem>
#include <vector>

#include "database/LibraryChange.h"

namespace lvt {

class LibraryListener {
  public:
    virtual ~LibraryListener() = default;
    // The library found at the start was damaged: it was kept aside at `damagedCopy` and a fresh library
    // started with what came back of it (`LibraryNotice` tells what). On a later turn than the statement
    // that opened the library.
    virtual void libraryStartedAfresh(const std::filesystem::path& damagedCopy) = 0;
    // The library found at the start was damaged and could not be taken back now (a full disk): it stays
    // at `damagedFile`, to be taken back at the next start, and the library is absent for the run. On a
    // later turn than the statement that opened the library.
    virtual void libraryNotTakenBack(const std::filesystem::path& damagedFile) = 0;
    // The library open now, at `library`, was found damaged during the run; it is taken back at the next
    // start. As it is found.
    virtual void libraryFoundDamaged(const std::filesystem::path& library) = 0;
    // The library at `library` is held by another process's lock at the start: it is empty until the
    // lock goes, and opened then (`libraryOpenedAfterLock`). On a later turn than the statement that
    // first asked for it.
    virtual void libraryWaitsForLock(const std::filesystem::path& library) = 0;
    // The library at `library`, held by another process's lock at the start, is open now: what shows it
    // reads it again. On a later turn.
    virtual void libraryOpenedAfterLock(const std::filesystem::path& library) = 0;
    // The disk holding the library at `library` takes nothing more: nothing can be saved until there is
    // room. The changes made meanwhile are held (kept beside it where that can be written) and written
    // then. Told at the start when the library could be opened only to read (or not at all), and during
    // the run as a change first meets the full disk; again only after the disk took a change since. On a
    // later turn.
    virtual void libraryFull(const std::filesystem::path& library) = 0;
    // A change that waits its turn (for room, or for another process's lock) could not be kept beside the
    // library at `library` either (the disk took not even that): it is held in memory only, and lost if
    // the run ends before it is written. Told once, again only after a change was kept on the disk since.
    // On a later turn.
    virtual void libraryChangesInMemoryOnly(const std::filesystem::path& library) = 0;
    // The library at `library`, opened only to read at the start for want of room, is open to changes now
    // that there is room: what was held meanwhile is being written, and what shows it reads it again. On a
    // later turn.
    virtual void libraryOpenedWithRoom(const std::filesystem::path& library) = 0;
    // The run ends while the disk still has no room for the changes held: `kinds` names each.
    // `keptForNextStart`, they are kept beside the library and written at the next start; else they are
    // lost. As the run ends.
    virtual void libraryChangesHeldAtEnd(const std::vector<LibraryChange::Kind>& kinds,
                                         bool keptForNextStart) = 0;
    // Changes of the library that waited their turn (another connection's lock kept them back, or they were
    // kept for the next start) could never be written afterwards (a table gone); `kinds` names
    // each, those found together told at once. On a later turn, once for each.
    virtual void libraryChangesNotWritten(const std::vector<LibraryChange::Kind>& kinds) = 0;
    // The changes an earlier run kept for the next start could not be read (their file garbled or cut): the
    // file is kept aside at `keptAside`, and none of it is written; `changes`, how many it held as far as
    // can be told (0 when nothing can be). On a later turn than the statement that opened the library.
    virtual void libraryKeptChangesUnreadable(const std::filesystem::path& keptAside,
                                              std::size_t changes) = 0;
};

}  // namespace lvt
