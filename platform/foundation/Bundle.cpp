/*
 * Supplies the app's version texts and finds the folders that ship with the program. The resources
 * folder comes from an explicit path, then the environment, then a search relative to the
 * executable. The executable's folder and the results of the search are cached for the life of the
 * process, but the explicit path and the environment are consulted on each call.
 */
#include "foundation/Bundle.h"

#include <cstdlib>
#include <map>
#include <mutex>

#ifndef LVT_VERSION_TEXT
// Used only when the build does not define the version itself.
#define LVT_VERSION_TEXT "1.0.0"
#endif
#ifndef LVT_BUILD_NUMBER_TEXT
#define LVT_BUILD_NUMBER_TEXT "1"
#endif

namespace Foundation {

Bundle& Bundle::main() {
    static Bundle* bundle = new Bundle();
    return *bundle;
}

Bundle::Bundle() : shortVersion_(LVT_VERSION_TEXT), buildVersion_(LVT_BUILD_NUMBER_TEXT) {}

std::optional<std::string> Bundle::infoString(const std::string& key) const {
    if (key == "CFBundleShortVersionString")
        return shortVersion_;
    if (key == "CFBundleVersion")
        return buildVersion_;
    return std::nullopt;
}

void Bundle::setInfoString(const std::string& key, std::optional<std::string> value) {
    if (key == "CFBundleShortVersionString")
        shortVersion_ = std::move(value);
    if (key == "CFBundleVersion")
        buildVersion_ = std::move(value);
}

std::filesystem::path Bundle::resourcePath() const {
    if (resourcePath_)
        return *resourcePath_;
    if (const char* dir = std::getenv("LVT_RESOURCES_DIR"); dir && *dir)
        return dir;
    // When neither shipped location exists, the path beside the program is returned anyway, so
    // callers get a path that may not exist.
    return shippedFolder("resources").value_or(bundlePath() / "resources");
}

// The program's folder, and what ships beside it, stay where they are while it runs: both are looked up
// once (images and fonts ask for their folder on every load).
std::filesystem::path Bundle::bundlePath() const {
    static const std::filesystem::path folder = [] {
        std::error_code error;
        // The link points at the running executable whatever the working directory is. If it
        // cannot be read, the current directory stands in.
        auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        return error ? std::filesystem::current_path(error) : program.parent_path();
    }();
    return folder;
}

std::optional<std::filesystem::path> Bundle::shippedFolder(const std::string& name) const {
    // Guards the map of results, which is shared by all threads.
    static std::mutex mutex;
    static std::map<std::string, std::optional<std::filesystem::path>> found;
    std::lock_guard lock(mutex);
    if (auto it = found.find(name); it != found.end())
        return it->second;
    std::optional<std::filesystem::path> result;
    const auto folder = bundlePath();
    // For "fonts" and a program in /opt/app/bin this tries /opt/app/bin/fonts, then
    // /opt/app/share/lyravontel/fonts once the ".." is folded away.
    for (const auto& candidate : {folder / name, folder / ".." / "share" / "lyravontel" / name}) {
        std::error_code error;
        if (std::filesystem::is_directory(candidate, error)) {
            result = candidate.lexically_normal();
            break;
        }
    }
    // Misses are remembered too, so a folder created later is not noticed until the program
    // restarts.
    found.emplace(name, result);
    return result;
}

void Bundle::setResourcePath(const std::filesystem::path& path) {
    resourcePath_ = path;
}

std::optional<std::filesystem::path> Bundle::pathForResource(const std::string& name,
                                                             const std::string& type) const {
    // An empty type adds no dot, so a name that already has its extension can be passed whole.
    auto p = resourcePath() / (type.empty() ? name : name + "." + type);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec))
        return std::nullopt;
    return p;
}

}  // namespace Foundation
