#pragma once
// The app bundle: its version texts and its resources folder.

#include <filesystem>
#include <optional>
#include <string>

namespace Foundation {

class Bundle {
  public:
    static Bundle& main();

    // "CFBundleShortVersionString" (the marketing version) and "CFBundleVersion" (the build number).
    std::optional<std::string> infoString(const std::string& key) const;
    // Tests may replace a version text, or remove it with none.
    void setInfoString(const std::string& key, std::optional<std::string> value);

    // The folder of the running program.
    std::filesystem::path bundlePath() const;
    // A folder shipped with the program: "<bundlePath>/<name>", else
    // "<bundlePath>/../share/lyravontel/<name>".
    std::optional<std::filesystem::path> shippedFolder(const std::string& name) const;

    // The resources folder: $LVT_RESOURCES_DIR, else the shipped folder "resources".
    std::filesystem::path resourcePath() const;
    void setResourcePath(const std::filesystem::path& path);
    // "<resourcePath>/<name>.<type>" when that file exists.
    std::optional<std::filesystem::path> pathForResource(const std::string& name,
                                                         const std::string& type) const;

  private:
    Bundle();
    std::optional<std::string> shortVersion_;
    std::optional<std::string> buildVersion_;
    std::optional<std::filesystem::path> resourcePath_;
};

}  // namespace Foundation
