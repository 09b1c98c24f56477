#pragma once
// Registers interface files once. A screen lists its own class and the row classes it shows; each class
// whose name (the bare class name) has no builder yet registers its file, in the order given. A builder
// that is already there, a test's among them, is kept.
//
//   InterfaceFiles::registerMissing<TabSongNewViewController, SongTypeTwoTableViewCell>();

#include <string>

#include "shell/NSObjectExtension.h"

namespace lvt {

class InterfaceFiles {
  public:
    template <class... Views>
    static void registerMissing() {
        (registerIfMissing(NSObjectExtension::classNameText<Views>(), &Views::registerInterfaceFile), ...);
    }

  private:
    static void registerIfMissing(const std::string& name, void (*registerFile)());
};

}  // namespace lvt
