/*
 * Makes the folder, opens its lock file and tries the lock once, ending with either a held
 * descriptor or a closed one and the outcome in `state_` and `failure_`. Closing the descriptor in
 * the destructor is what gives the lock up.
 */
#include "foundation/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace Foundation {

FolderLock::FolderLock(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder, failure_);
    if (failure_)
        return;
    const auto file = fileIn(folder);
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        failure_ = {errno, std::generic_category()};
        // A lock needs no right to write: an existing lock file locks a read-only folder too.
        fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        failure_.clear();
    }
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
        state_ = State::held;
        return;
    }
    // `errno` is read before `close`, which may overwrite it. A folder held elsewhere leaves
    // `failure_` empty.
    if (errno == EWOULDBLOCK)
        state_ = State::heldElsewhere;
    else
        failure_ = {errno, std::generic_category()};
    ::close(fd_);
    fd_ = -1;
}

FolderLock::~FolderLock() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::filesystem::path FolderLock::fileIn(const std::filesystem::path& folder) {
    return folder / ".lock";
}

}  // namespace Foundation
