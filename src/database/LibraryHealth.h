#pragma once
// Whether the local library is sound, judged during a run: SQLite's quick check of a file, and the mark
// left beside the library when it is found damaged ("….sqlite3-found-damaged"), so that the next start
// takes it back as one found damaged at the start, never trusting the file.
//
// The library is checked on a worker thread, never on the main loop: when its last good copy fails its
// check (`LibraryBackup` asks `checkAndMark` on its own worker), and when one of its statements fails with
// a code of damage (`noteFailure`: SQLITE_CORRUPT, SQLITE_NOTADB; a busy, locked or full library is not
// damaged). A library found damaged is marked (the mark synced with its folder before it is told), and
// `foundDamaged` runs once, on the main run loop, as it is found.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

namespace lvt {

class LibraryHealth : public std::enable_shared_from_this<LibraryHealth> {
  public:
    // The mark left beside the library at `library` when it was found damaged during a run.
    static std::filesystem::path markPath(const std::filesystem::path& library);
    static bool isMarked(const std::filesystem::path& library);
    // Removes the mark, the removal synced to the disk: the damaged library has been taken back.
    static void removeMark(const std::filesystem::path& library);
    // Whether the database at `file` passes SQLite's quick check: none when it cannot be checked (it
    // cannot be opened, or stays busy). On any thread.
    static std::optional<bool> passesCheck(const std::filesystem::path& file);
    // On a worker: the library at `library` checked now, and marked when it fails: whether it did.
    static bool checkAndMark(const std::filesystem::path& library);
    // Whether a statement's failure with SQLite's result `code` tells of a damaged file.
    static bool isDamageCode(int code);

    // The health of the library at `library` for this run; `foundDamaged` runs once, on the main run loop,
    // when it is found damaged.
    LibraryHealth(std::filesystem::path library, std::function<void()> foundDamaged);
    ~LibraryHealth();
    LibraryHealth(const LibraryHealth&) = delete;
    LibraryHealth& operator=(const LibraryHealth&) = delete;

    // The library was found damaged (and marked) during this run.
    bool isFoundDamaged() const { return damaged_; }
    // A check of the library is under way on the worker.
    bool isChecking() const { return checking_; }
    // How many checks of this run found the library sound.
    std::size_t checksPassed() const { return checksPassed_; }
    // On the main run loop: the library was found damaged and marked (by `checkAndMark`); told once.
    void found();
    // A statement of the library failed with SQLite's result `code`: a code of damage has the library
    // checked on the worker (one check at a time; none once it was found damaged).
    void noteFailure(int code);

  private:
    void joinWorker();

    std::filesystem::path library_;
    std::function<void()> foundDamaged_;
    bool damaged_ = false;
    bool checking_ = false;
    std::size_t checksPassed_ = 0;
    std::thread worker_;
};

}  // namespace lvt
