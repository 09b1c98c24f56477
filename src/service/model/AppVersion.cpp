/*
 * Builds the version text from two bundle entries.
 */
#include "service/model/AppVersion.h"

#include "foundation/Bundle.h"

namespace lvt {

std::string AppVersion::appVersionText() {
    const auto& bundle = Foundation::Bundle::main();
    const std::string version = bundle.infoString("CFBundleShortVersionString").value_or("");
    const auto build = bundle.infoString("CFBundleVersion");
    // Version "2.1" with build "45" gives "2.1(45)"; a missing or equal build gives "2.1".
    if (build && *build != version)
        return version + "(" + *build + ")";
    return version;
}

}  // namespace lvt
