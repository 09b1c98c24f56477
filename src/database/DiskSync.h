#pragma once
// Writes the local library's files make to the disk before what depends on them: a file's bytes, and a
// folder's names (a file made, renamed or removed in it).

#include <filesystem>

namespace lvt {

class DiskSync {
  public:
    // The bytes of the file at `file` synced: false when it cannot be opened or synced.
    static bool file(const std::filesystem::path& file);
    // The names in the folder holding `file` synced.
    static void folderOf(const std::filesystem::path& file);
};

}  // namespace lvt
