#pragma once
// The mark beside the local library ("….sqlite3-changed-since-copy") that tells the library holds changes
// its last good copy does not: set as a change is committed (before it is on the disk), cleared once a
// copy holding every change is in place (`LibraryBackup`), unless the listener is still to be told that
// the latest changes may be lost (`LibraryNotice`). A library taken back wholly from its copy, or with
// commits of its log lost, tells the listener that changes may be lost only while the mark is set (or, for
// the log, where the copy holds nothing of the commits lost: another program's commits set no mark).

#include <filesystem>

namespace lvt {

class LibraryChangeMark {
  public:
    static std::filesystem::path pathFor(const std::filesystem::path& library);
    // A change of the library at `library` is being committed.
    static void set(const std::filesystem::path& library);
    // A copy holding every change of the library at `library` is in place: the mark goes, once changes
    // told lost have been told.
    static void clear(const std::filesystem::path& library);
    static bool isSet(const std::filesystem::path& library);
};

}  // namespace lvt
