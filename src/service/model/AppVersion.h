#pragma once
// The running app's version text, as the version check and the about page send it.

#include <string>

namespace lvt {

class AppVersion {
  public:
    AppVersion() = delete;
    // The bundle's short version (empty when absent), followed by "(" build number ")" when the build
    // number differs from it.
    static std::string appVersionText();
};

}  // namespace lvt
