#pragma once
// The copy a damaged library is taken back from. It is the last good copy (`LibraryBackup::copyPath`),
// except after a restore: the copy the library was taken back from is then kept aside
// ("….backup-before-restore") until the restored library's first checked copy is in place, and a library
// damaged again meanwhile is taken back from it.

#include <filesystem>

namespace lvt {

class LibraryRestoreSource {
  public:
    // The copy the library at `library` was last taken back from, kept until the restored library's first
    // checked copy is in place.
    static std::filesystem::path beforeRestorePath(const std::filesystem::path& library);
    // The copy a damaged library at `library` is taken back from: the one kept from before the last
    // restore while it is there, else the last good copy.
    static std::filesystem::path copyToRestoreFrom(const std::filesystem::path& library);
    // The library at `library` is being taken back from `copyToRestoreFrom`: that copy is kept aside as
    // `beforeRestorePath` (when none is kept yet), the rename synced. Done again, it does nothing.
    static void keepCopyBeforeRestore(const std::filesystem::path& library);
    // A checked copy of the restored library at `library` is in place: the copy kept from before the
    // restore goes. On any thread; the caller syncs the folder.
    static void releaseCopyBeforeRestore(const std::filesystem::path& library);
};

}  // namespace lvt
