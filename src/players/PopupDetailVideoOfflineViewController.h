#pragma once
// The small sheet of a stored video: its title and a remove row. A tap on the remove row closes the
// sheet and then hands the video to the delegate, which asks for the confirmation; without a delegate
// or a video the tap does nothing.
//
//   auto sheet = UIKit::make<PopupDetailVideoOfflineViewController>();
//   sheet->songE = video;
//   sheet->onEventPopupVideoOfflineProtocol = screen;

#include <memory>

#include "players/OnEventPopupVideoOfflineProtocol.h"
#include "players/StoredItemSheetViewController.h"

namespace lvt {

class PopupDetailVideoOfflineViewController : public StoredItemSheetViewController {
  public:
    static constexpr UIKit::CGFloat kHeight = 106;

    PopupDetailVideoOfflineViewController();

    std::weak_ptr<OnEventPopupVideoOfflineProtocol> onEventPopupVideoOfflineProtocol;

    void viewDidLoad() override;
    void btnRemoveVideoTouchUpInside();

    static void registerInterfaceFile();

  private:
    std::weak_ptr<UIKit::UILabel> lblVideoName;
};

}  // namespace lvt
