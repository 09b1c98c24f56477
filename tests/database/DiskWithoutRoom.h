#pragma once
// A disk without room for SQLite: while `full` is set, its writes fail with ENOSPC as on a full disk, every
// file of every connection alike (the log, its shared index, the library, a copy), through the system calls
// SQLite's own file layer lets a program replace; they pass through to the system otherwise. Other files
// (those the app writes itself) are written as usual.

#include <sqlite3.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace lvt::testing {

class DiskWithoutRoom {
  public:
    DiskWithoutRoom() : vfs_(sqlite3_vfs_find(nullptr)) {
        write_ = reinterpret_cast<Write>(vfs_->xGetSystemCall(vfs_, "write"));
        pwrite_ = reinterpret_cast<Pwrite>(vfs_->xGetSystemCall(vfs_, "pwrite"));
        pwrite64_ = reinterpret_cast<Pwrite>(vfs_->xGetSystemCall(vfs_, "pwrite64"));
        vfs_->xSetSystemCall(vfs_, "write", reinterpret_cast<sqlite3_syscall_ptr>(&failingWrite));
        vfs_->xSetSystemCall(vfs_, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&failingPwrite));
        vfs_->xSetSystemCall(vfs_, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&failingPwrite64));
    }
    ~DiskWithoutRoom() {
        full = false;
        vfs_->xSetSystemCall(vfs_, nullptr, nullptr);
    }
    DiskWithoutRoom(const DiskWithoutRoom&) = delete;
    DiskWithoutRoom& operator=(const DiskWithoutRoom&) = delete;

    static inline bool full = false;

  private:
    using Write = ssize_t (*)(int, const void*, size_t);
    using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
    // A write refused as the full disk refuses it.
    static bool refused() {
        if (full)
            errno = ENOSPC;
        return full;
    }
    static ssize_t failingWrite(int fd, const void* bytes, size_t size) {
        return refused() ? -1 : write_(fd, bytes, size);
    }
    static ssize_t failingPwrite(int fd, const void* bytes, size_t size, off_t at) {
        return refused() ? -1 : pwrite_(fd, bytes, size, at);
    }
    static ssize_t failingPwrite64(int fd, const void* bytes, size_t size, off_t at) {
        return refused() ? -1 : pwrite64_(fd, bytes, size, at);
    }
    sqlite3_vfs* vfs_;
    static inline Write write_ = nullptr;
    static inline Pwrite pwrite_ = nullptr;
    static inline Pwrite pwrite64_ = nullptr;
};

}  // namespace lvt::testing
