/*
 * Looks for three font files in the bundle's fonts folder and returns the full paths of those
 * absent, joined by commas.
 */
#include "ShippedResources.h"

#include <filesystem>

#include "foundation/Bundle.h"

namespace lvt::bench {

std::string missingShippedFonts() {
    const auto folder = Foundation::Bundle::main().resourcePath() / "fonts";
    std::string missing;
    for (const char* name : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf", "NotoColorEmoji.ttf"}) {
        std::error_code error;
        // With an error_code, a path that cannot be examined counts as missing instead of
        // throwing.
        if (!std::filesystem::is_regular_file(folder / name, error))
            missing += (missing.empty() ? "" : ", ") + (folder / name).string();
    }
    return missing;
}

}  // namespace lvt::bench
