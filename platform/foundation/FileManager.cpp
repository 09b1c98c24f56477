/*
 * Wraps file system work in calls that report failure through return values and an optional
 * NSError. The standard folders all hang off one data folder, worked out on each call, and are
 * created when asked for. Whole files are replaced through a temporary file and a rename, so
 * readers see the old or the new content. Relative names can be resolved against Documents with a
 * check that they stay inside it.
 */
#include "foundation/FileManager.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace Foundation {

namespace fs = std::filesystem;

namespace {
// Returns false so that a caller can fill in the error and leave in one statement. The error
// pointer may be null.
bool fail(NSError* error, long code, const std::string& what) {
    if (error)
        *error = NSError{NSCocoaErrorDomain, code, what};
    return false;
}
}  // namespace

FileManager& FileManager::defaultManager() {
    static FileManager* manager = new FileManager();
    return *manager;
}

// The first source that is set wins, and empty environment variables count as unset. The system's
// temporary folder is the last resort when even HOME is missing.
FileManager::Path FileManager::dataFolder() const {
    if (dataFolder_)
        return *dataFolder_;
    if (const char* dir = std::getenv("LVT_DATA_DIR"); dir && *dir)
        return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return Path(xdg) / "lyravontel";
    if (const char* home = std::getenv("HOME"); home && *home)
        return Path(home) / ".local/share/lyravontel";
    return fs::temp_directory_path() / "lyravontel";
}

void FileManager::setDataFolder(const Path& folder) {
    dataFolder_ = folder;
}

// A failure to create the folder is not reported here; it shows when the caller uses the path.
FileManager::Path FileManager::ensure(const Path& p) const {
    std::error_code ec;
    fs::create_directories(p, ec);
    return p;
}

FileManager::Path FileManager::documentsDirectory() const {
    return ensure(dataFolder() / "Documents");
}
FileManager::Path FileManager::cachesDirectory() const {
    return ensure(dataFolder() / "Library" / "Caches");
}
FileManager::Path FileManager::preferencesDirectory() const {
    return ensure(dataFolder() / "Library" / "Preferences");
}
FileManager::Path FileManager::temporaryDirectory() const {
    return ensure(dataFolder() / "tmp");
}

std::string FileManager::documentsURLString() const {
    std::error_code ec;
    Path docs = fs::absolute(documentsDirectory(), ec);
    std::string text = "file://" + docs.string();
    // The closing slash marks the URL as a folder, so a relative name can be appended directly.
    if (text.empty() || text.back() != '/')
        text += '/';
    return text;
}

bool FileManager::fileExists(const Path& path) const {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FileManager::isDirectory(const Path& path) const {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool FileManager::createDirectory(const Path& path, bool intermediate, NSError* error) const {
    std::error_code ec;
    // A folder that already exists is a success, so callers need not check first.
    if (fs::is_directory(path, ec))
        return true;
    if (intermediate)
        fs::create_directories(path, ec);
    else
        fs::create_directory(path, ec);
    if (ec)
        return fail(error, 513, "Cannot create the folder: " + ec.message());
    return true;
}

bool FileManager::removeItem(const Path& path, NSError* error) const {
    std::error_code ec;
    // The status of the link itself is tested, so a link whose target is gone still counts as
    // present and can be removed.
    if (!fs::exists(fs::symlink_status(path, ec)))
        return fail(error, 4, "No such file");
    fs::remove_all(path, ec);
    if (ec)
        return fail(error, 513, ec.message());
    return true;
}

bool FileManager::moveItem(const Path& from, const Path& to, NSError* error) const {
    std::error_code ec;
    // A plain rename would silently replace an existing file, hence the check first.
    if (fs::exists(to, ec))
        return fail(error, 516, "The target exists");
    fs::rename(from, to, ec);
    if (ec) {
        // A rename across file systems fails: copy, then remove.
        fs::copy(from, to, fs::copy_options::recursive, ec);
        if (ec)
            return fail(error, 4, ec.message());
        fs::remove_all(from, ec);
    }
    return true;
}

bool FileManager::copyItem(const Path& from, const Path& to, NSError* error) const {
    std::error_code ec;
    if (fs::exists(to, ec))
        return fail(error, 516, "The target exists");
    fs::copy(from, to, fs::copy_options::recursive, ec);
    if (ec)
        return fail(error, 4, ec.message());
    return true;
}

// No value means that the file could not be opened, while an empty file gives an empty string.
// Binary mode keeps the bytes as they are.
std::optional<std::string> FileManager::contentsOfFile(const Path& path) const {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return std::move(out).str();
}

namespace {

// Asks the system to push what it has cached for the path to the disk. It opens the path itself,
// so it works for folders as well as files, and O_CLOEXEC keeps the descriptor out of programs
// started meanwhile.
bool syncPath(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

bool FileManager::syncFile(const Path& file) {
    return syncPath(file, O_RDONLY);
}

// A rename changes the folder, not the file, so the folder needs its own sync to make the new name
// last. A bare file name has no parent, and the current directory is synced instead.
void FileManager::syncFolderOf(const Path& file) {
    syncPath(file.has_parent_path() ? file.parent_path() : fs::path("."), O_RDONLY | O_DIRECTORY);
}

bool FileManager::writeAtomically(const Path& path, const std::string& bytes, NSError* error,
                                  bool synced) const {
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    // One generator per thread needs no lock, and the random suffix keeps simultaneous writers of
    // the same path apart.
    static thread_local std::mt19937_64 random{std::random_device{}()};
    // The temporary file sits beside the target, because a rename is atomic only within one file
    // system.
    Path temp = path;
    temp += ".tmp-" + std::to_string(random());
    {
        // The inner scope closes the stream before the file is synced and renamed. The flush comes
        // before the check so that a write error still in the buffer, such as a full disk, is
        // caught.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return fail(error, 513, "Cannot write " + temp.filename().string());
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            fs::remove(temp, ec);
            return fail(error, 640, "Write failed");
        }
    }
    // The content has to reach the disk before the rename, or a power loss could leave the new
    // name on incomplete data.
    if (synced && !syncFile(temp)) {
        fs::remove(temp, ec);
        return fail(error, 640, "Write failed");
    }
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        return fail(error, 513, "Rename failed");
    }
    if (synced)
        syncFolderOf(path);
    return true;
}

// An empty code means that the folder accepts files. It finds out by creating one and removing it,
// which also covers cases that permission bits do not show, such as a read-only mount.
std::error_code FileManager::cannotWriteIn(const Path& folder) const {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return ec;
    auto probe = (folder / ".write-test-XXXXXX").string();
    // mkstemp replaces the six X characters in the buffer with a unique name, and the removal
    // below relies on that changed name.
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return {errno, std::generic_category()};
    ::close(fd);
    fs::remove(probe, ec);
    return {};
}

// Separates failures that come from the path or its permissions from those that may pass: a full
// disk is not in the list, so it gives false.
bool FileManager::isLasting(const std::error_code& failure) {
    static const std::errc lasting[] = {
        std::errc::permission_denied,
        std::errc::operation_not_permitted,
        std::errc::read_only_file_system,
        std::errc::not_a_directory,
        std::errc::file_exists,
        std::errc::no_such_file_or_directory,
        std::errc::too_many_symbolic_link_levels,
        std::errc::filename_too_long,
    };
    for (const auto code : lasting)
        if (failure == code)
            return true;
    return false;
}

std::optional<FileManager::Path> FileManager::resolveInDocuments(const std::string& relative) const {
    // A null byte would end the path early in system calls, so the name checked and the name
    // opened could differ.
    if (relative.empty() || relative.find('\0') != std::string::npos)
        return std::nullopt;
    Path rel(relative);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        return std::nullopt;
    // Any ".." part is refused, even in "a/../b", which would stay inside.
    for (const auto& part : rel)
        if (part == "..")
            return std::nullopt;
    std::error_code ec;
    const Path root = fs::weakly_canonical(documentsDirectory(), ec);
    if (ec)
        return std::nullopt;
    // weakly_canonical follows links in the part that exists and keeps the rest as written, so a
    // file not yet created can be resolved too.
    const Path full = fs::weakly_canonical(root / rel, ec);
    if (ec)
        return std::nullopt;
    // Containment after following every link that exists on the way.
    auto r = root.begin();
    auto f = full.begin();
    // Comparing part by part avoids the trap of a text prefix: with the root /d/Documents, the
    // path /d/Documents2/x differs at the second name, although its text begins the same.
    for (; r != root.end(); ++r, ++f)
        if (f == full.end() || *r != *f)
            return std::nullopt;
    if (f == full.end())
        return std::nullopt;  // Documents itself is no file of the library
    // The path is returned with links below the root unresolved, so removing it removes a link and
    // not its target.
    return root / rel;
}

}  // namespace Foundation
