#pragma once
// Where the app's log goes: always to "<data folder>/logs/lyravontel.log", and to the terminal too when
// the user asked for it (--verbose). The file keeps information and above; with --verbose both keep the
// details too (debug records, such as each piece of text an ad document's reader finds). The file keeps
// its size: past 1 MB it becomes "lyravontel.log.1" and a new one begins. Destinations end with this
// object.

#include <filesystem>

#include "foundation/Log.h"

namespace lvt {

class AppLog {
  public:
    AppLog(const std::filesystem::path& dataFolder, bool verbose);

    static std::filesystem::path fileIn(const std::filesystem::path& dataFolder);

  private:
    Foundation::Log::Registration file_;
    Foundation::Log::Registration terminal_;
};

}  // namespace lvt
