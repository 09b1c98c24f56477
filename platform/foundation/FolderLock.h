#pragma once
// A folder held by one process at a time: an exclusive lock on a file in the folder (`.lock`), taken
// without waiting and kept while this object lives. The lock belongs to the open file, so it goes with the
// process however that ends (a killed one leaves none behind), and programs the process starts do not
// inherit it.

#include <filesystem>
#include <system_error>

namespace Foundation {

class FolderLock {
  public:
    enum class State {
        held,           // this object holds the folder
        heldElsewhere,  // another holder has it (another process, or another lock of this one)
        unavailable,    // no lock can be had there (see failure()): the folder cannot be made, or neither
                        // made nor holds the lock file (a read-only folder), or it takes no locks
    };

    // Takes the lock of `folder`, which is made with its parents when missing. A folder that cannot be
    // written still takes it through a lock file made there before.
    explicit FolderLock(const std::filesystem::path& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State state() const { return state_; }
    // Why the lock is unavailable; empty otherwise.
    std::error_code failure() const { return failure_; }

    // The lock file of `folder`.
    static std::filesystem::path fileIn(const std::filesystem::path& folder);

  private:
    int fd_ = -1;
    State state_ = State::unavailable;
    std::error_code failure_;
};

}  // namespace Foundation
