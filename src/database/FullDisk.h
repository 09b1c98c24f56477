#pragma once
// Whether a failure of SQLite's came from a disk that takes nothing more: SQLite's own "full" result, or
// a file of the library (its log, its shared index) that could not grow or be made for want of room or
// quota.

namespace lvt {

class FullDisk {
  public:
    // `code`, SQLite's result code (extended or not); `systemErrno`, the system's error SQLite last met.
    static bool caused(int code, int systemErrno);
};

}  // namespace lvt
