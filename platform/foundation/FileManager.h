#pragma once
// The app's folders and file operations. The data folder holds everything the app keeps: Documents
// (the local library), Library/Preferences (user defaults) and Library/Caches. It is configurable, and
// tests point it at a fresh temporary folder.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "foundation/NSError.h"

namespace Foundation {

class FileManager {
  public:
    using Path = std::filesystem::path;

    static FileManager& defaultManager();

    // $LVT_DATA_DIR, else $XDG_DATA_HOME/lyravontel, else ~/.local/share/lyravontel.
    Path dataFolder() const;
    void setDataFolder(const Path& folder);

    // Created on first request.
    Path documentsDirectory() const;
    Path cachesDirectory() const;
    Path preferencesDirectory() const;
    Path temporaryDirectory() const;
    // "file:///…/Documents/" with a final slash, as the platform's document-folder URL reads.
    std::string documentsURLString() const;

    bool fileExists(const Path& path) const;
    bool isDirectory(const Path& path) const;
    // An existing folder is no error.
    bool createDirectory(const Path& path, bool withIntermediateDirectories, NSError* error = nullptr) const;
    bool removeItem(const Path& path, NSError* error = nullptr) const;
    // Fails when the target exists.
    bool moveItem(const Path& from, const Path& to, NSError* error = nullptr) const;
    bool copyItem(const Path& from, const Path& to, NSError* error = nullptr) const;
    std::optional<std::string> contentsOfFile(const Path& path) const;
    // Writes through a temporary file and a rename, so readers never see half a file. `synced`: the bytes
    // are on the disk before the name points at them, and the name once this returns, so that a run ended
    // at any moment finds the old file or the new one, whole.
    bool writeAtomically(const Path& path, const std::string& bytes, NSError* error = nullptr,
                         bool synced = false) const;
    // The bytes of the file at `file` on the disk: false when it cannot be opened or synced.
    static bool syncFile(const Path& file);
    // The names in the folder holding `file` (a file made, renamed or removed in it) on the disk.
    static void syncFolderOf(const Path& file);

    // Why no file can be kept in `folder`: it is made with its parents when missing, and a file made in
    // it and removed at once. An empty code when one can.
    std::error_code cannotWriteIn(const Path& folder) const;
    // Whether trying again cannot mend that failure (no right to write, a read-only disk, a file where a
    // folder should be), unlike a full disk or a passing shortage.
    static bool isLasting(const std::error_code& failure);

    // Resolves a path relative to Documents. Refuses absolute paths, "..", and anything that, once
    // symbolic links are followed, lies outside Documents.
    std::optional<Path> resolveInDocuments(const std::string& relative) const;

  private:
    FileManager() = default;
    Path ensure(const Path& p) const;
    std::optional<Path> dataFolder_;
};

// The error domain of file operations.
inline constexpr const char* NSCocoaErrorDomain = "NSCocoaErrorDomain";

}  // namespace Foundation
