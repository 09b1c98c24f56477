/*
 * Tells by which files exist where a damaged library is restored from: a copy kept aside is
 * preferred to the last good one. That copy is made by a rename, so it takes no second copying of
 * the bytes.
 */
#include "database/LibraryRestoreSource.h"

#include <system_error>

#include "database/DiskSync.h"
#include "database/LibraryBackup.h"
#include "database/LibraryFiles.h"

namespace lvt {

namespace fs = std::filesystem;

fs::path LibraryRestoreSource::beforeRestorePath(const fs::path& library) {
    return LibraryFiles::withSuffix(library, LibraryFiles::kCopyBeforeRestore);
}

fs::path LibraryRestoreSource::copyToRestoreFrom(const fs::path& library) {
    std::error_code ignored;
    const fs::path kept = beforeRestorePath(library);
    return fs::is_regular_file(kept, ignored) ? kept : LibraryBackup::copyPath(library);
}

void LibraryRestoreSource::keepCopyBeforeRestore(const fs::path& library) {
    std::error_code error;
    const fs::path copy = LibraryBackup::copyPath(library);
    if (fs::exists(beforeRestorePath(library), error) || !fs::exists(copy, error))
        return;
    fs::rename(copy, beforeRestorePath(library), error);
    // Only a rename that went through changed the folder's entries, so only then is the folder
    // synced.
    if (!error)
        DiskSync::folderOf(library);
}

void LibraryRestoreSource::releaseCopyBeforeRestore(const fs::path& library) {
    std::error_code ignored;
    fs::remove(beforeRestorePath(library), ignored);
}

}  // namespace lvt
