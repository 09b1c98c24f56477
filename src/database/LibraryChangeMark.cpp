#include "database/LibraryChangeMark.h"

#include <fcntl.h>
#include <unistd.h>

#include <system_error>

#include "database/DiskSync.h"
#include "database/LibraryFiles.h"
#include "database/LibraryNotice.h"

namespace lvt {

namespace fs = std::filesystem;

fs::path LibraryChangeMark::pathFor(const fs::path& library) {
    return LibraryFiles::withSuffix(library, LibraryFiles::kChangedSinceCopy);
}

void LibraryChangeMark::set(const fs::path& library) {
    const fs::path mark = pathFor(library);
    // Once per copy: every commit after the first finds it there.
    if (::access(mark.c_str(), F_OK) == 0)
        return;
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    ::close(fd);
    // On the disk no later than the change it tells of.
    DiskSync::file(mark);
    DiskSync::folderOf(mark);
}

void LibraryChangeMark::clear(const fs::path& library) {
    // Changes lost with a damaged log are told first: until then the library still differs from what the
    // listener last saw.
    if (LibraryNotice::tellsLatestChangesLost())
        return;
    std::error_code error;
    if (fs::remove(pathFor(library), error))
        DiskSync::folderOf(library);
}

bool LibraryChangeMark::isSet(const fs::path& library) {
    std::error_code error;
    return fs::exists(pathFor(library), error);
}

}  // namespace lvt
