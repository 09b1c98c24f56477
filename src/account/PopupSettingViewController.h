#pragma once
// The sheet in which the user picks one default quality: a title and one row per quality with a radio
// button, the current choice marked. Selecting a row moves the mark; confirming closes the sheet and,
// once it has closed, stores the marked row's value under the key of its kind and tells the opener
// (also when nothing was stored). Cancelling closes it and changes nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "account/SettingClickType.h"
#include "service/model/MusicBitrateEntity.h"
#include "shell/OnViewControllerReturnResultProtocol.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

namespace lvt {

class PopupSettingViewController : public UIKit::UIViewController,
                                   public UIKit::UITableViewDataSource,
                                   public UIKit::UITableViewDelegate {
  public:
    static constexpr UIKit::CGFloat kRowHeight = 50;

    PopupSettingViewController(std::string titlePopup, std::optional<SettingClickType> settingClickType,
                               std::vector<std::shared_ptr<MusicBitrateEntity>> musicBitrateArrayE);

    std::weak_ptr<UIKit::UITableView> tableView;
    std::weak_ptr<UIKit::UILabel> lblTitle;
    std::vector<std::shared_ptr<MusicBitrateEntity>> musicBitrateArrayE;
    std::weak_ptr<OnViewControllerReturnResultProtocol> onViewControllerReturnResultProtocol;

    void viewDidLoad() override;
    void btnConfirmTouchUpInside(UIKit::UIButton&);
    void btnCancelTouchUpInside(UIKit::UIButton&);

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    std::optional<UIKit::CGFloat> heightForRowAt(UIKit::UITableView&, const UIKit::IndexPath&) override {
        return kRowHeight;
    }
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

    static void registerInterfaceFile();

  private:
    std::string titlePopup;
    std::optional<SettingClickType> settingClickType;

    void storeChoice();
};

}  // namespace lvt
