#pragma once
// The shell's view of the song action sheet: the screen whose operations its buttons call, and the song
// it shows.

#include <memory>

#include "service/model/SongEntity.h"
#include "shell/PopupDetailSongProtocol.h"
#include "uikit/UIViewController.h"

namespace lvt {

class BaseViewController;

class PopupDetailViewControllerBase : public UIKit::UIViewController {
  public:
    using UIViewController::UIViewController;

    // The screen that made the sheet and holds it.
    std::weak_ptr<BaseViewController> baseViewController;
    std::weak_ptr<PopupDetailSongProtocol> popupDetailSongProtocol;
    std::shared_ptr<SongEntity> songE;
};

}  // namespace lvt
