#pragma once
// The names of the files the local library keeps beside its own, "<library><suffix>": SQLite's companions
// (its write-ahead log, the log's shared memory, a rollback journal) and the app's (the last good copy,
// the damaged file kept aside, the library made afresh before it takes its place, the marks and the kept
// changes). Each suffix is named here alone.

#include <filesystem>
#include <string>
#include <string_view>

namespace lvt {

class LibraryFiles {
  public:
    static constexpr std::string_view kLog = "-wal";
    static constexpr std::string_view kSharedMemory = "-shm";
    static constexpr std::string_view kJournal = "-journal";
    static constexpr std::string_view kLastGoodCopy = ".backup";
    // A last good copy being written: "….backup-new-<pid>-<n>".
    static constexpr std::string_view kCopyBeingWritten = ".backup-new";
    static constexpr std::string_view kCopyBeforeRestore = ".backup-before-restore";
    static constexpr std::string_view kDamaged = ".damaged";
    static constexpr std::string_view kRestoring = "-restoring";
    static constexpr std::string_view kFoundDamaged = "-found-damaged";
    static constexpr std::string_view kChangedSinceCopy = "-changed-since-copy";
    static constexpr std::string_view kKeptChanges = "-kept-changes";
    // Where the log stood when the last good copy was taken.
    static constexpr std::string_view kCopysLogPosition = "-copy-log-position";

    // `file`'s name with `suffix` after it, beside it.
    static std::filesystem::path withSuffix(const std::filesystem::path& file, std::string_view suffix);
    // The write-ahead log beside `file`.
    static std::filesystem::path logOf(const std::filesystem::path& file) { return withSuffix(file, kLog); }
    // The `n`th name (from 1) a damaged `library` is kept aside under: "….damaged", "….damaged-2", ….
    static std::filesystem::path damagedAside(const std::filesystem::path& library, int n);

    // Whether `file` is one of the files of the library at `library`: the library itself, or one whose name
    // is the library's followed by one of the suffixes above (a damaged copy's number and SQLite's
    // companions of the app's files included).
    static bool isLibraryFile(const std::filesystem::path& file, const std::filesystem::path& library);
    // Whether `file` is a damaged copy of the library at `library` kept aside ("….damaged[-n]"), not a
    // companion of one.
    static bool isDamagedCopy(const std::filesystem::path& file, const std::filesystem::path& library);
};

}  // namespace lvt
