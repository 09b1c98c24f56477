#pragma once
// A small stand-in for the app's own delegate while its screens are being built: a window with a title,
// a search field, a status line, a button and a table of song rows. Touching a row or the button, or
// submitting the field, writes what happened on the status line.

#include <memory>

#include "uikit/UIApplication.h"
#include "uikit/UITableView.h"

namespace UIKit {
class UILabel;
}

namespace lvt {

class SampleAppDelegate : public UIKit::UIApplicationDelegate,
                          public UIKit::UITableViewDataSource,
                          public UIKit::UITableViewDelegate {
  public:
    static constexpr int rowCount = 30;
    static constexpr double rowHeight = 56;

    bool didFinishLaunching(UIKit::UIApplication&, const UIKit::UserInfoDictionary&) override;
    std::shared_ptr<UIKit::UILabel> status() const { return status_; }

    long numberOfRowsInSection(UIKit::UITableView&, long) override { return rowCount; }
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView&, const UIKit::IndexPath& indexPath) override;

  private:
    std::shared_ptr<UIKit::UILabel> status_;
};

}  // namespace lvt
