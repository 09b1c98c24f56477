#include "database/DiskSync.h"

#include <fcntl.h>
#include <unistd.h>

namespace lvt {

namespace {

bool syncOpened(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

bool DiskSync::file(const std::filesystem::path& file) {
    return syncOpened(file, O_RDONLY);
}

void DiskSync::folderOf(const std::filesystem::path& file) {
    syncOpened(file.parent_path(), O_RDONLY | O_DIRECTORY);
}

}  // namespace lvt
