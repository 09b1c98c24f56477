#pragma once
// The shell's view of the downloads screen: the application delegate makes the one instance at launch
// and cancels the transfers its queue restored from an earlier run.

#include <memory>

#include "shell/BaseViewController.h"
#include "shell/DownloadManagerBase.h"
#include "uikit/UITableView.h"

namespace lvt {

class DowloadingViewControllerBase : public BaseViewController {
  public:
    using BaseViewController::BaseViewController;

    // The download queue, made on first use with the transfers restored from an earlier run.
    virtual std::shared_ptr<DownloadManagerBase> downloadManager() = 0;
    // The list of transfers, reloaded when the menu opens the screen again; none before the view loads.
    virtual std::shared_ptr<UIKit::UITableView> tableView() const { return nullptr; }
};

}  // namespace lvt
