#pragma once
// The shell's view of a list of the device's songs (offline, history or favourites): the left menu makes it
// through ShellFactory and pushes it.

#include "shell/BaseViewController.h"
#include "shell/SongPageDevice.h"

namespace lvt {

class SongInDeviceViewControllerBase : public BaseViewController {
  public:
    using BaseViewController::BaseViewController;
    SongPageDevice songPageDevice = SongPageDevice::offline;
};

}  // namespace lvt
