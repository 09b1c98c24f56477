/*
 * Hands both syncs to `FileManager`; only the file's sync reports failure, the folder's returns
 * nothing.
 */
#include "database/DiskSync.h"

#include "foundation/FileManager.h"

namespace lvt {

bool DiskSync::file(const std::filesystem::path& file) {
    return Foundation::FileManager::syncFile(file);
}

void DiskSync::folderOf(const std::filesystem::path& file) {
    Foundation::FileManager::syncFolderOf(file);
}

}  // namespace lvt
