#include "database/FullDisk.h"

#include <sqlite3.h>

#include <cerrno>

namespace lvt {

bool FullDisk::caused(int code, int systemErrno) {
    const int primary = code & 0xff;
    if (primary == SQLITE_FULL)
        return true;
    // The shared index, the log or a journal that could not be made or grown is said as an I/O failure.
    return (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) &&
           (systemErrno == ENOSPC || systemErrno == EDQUOT);
}

}  // namespace lvt
