#pragma once
// Where the app's log goes: always to "<data folder>/logs/lyravontel.log", and to the terminal too when
// the user asked for it (--verbose). Destinations end with this object.

#include <filesystem>

#include "foundation/Log.h"

namespace lvt {

class AppLog {
  public:
    AppLog(const std::filesystem::path& dataFolder, bool toTerminal);

    static std::filesystem::path fileIn(const std::filesystem::path& dataFolder);

  private:
    Foundation::Log::Registration file_;
    Foundation::Log::Registration terminal_;
};

}  // namespace lvt
