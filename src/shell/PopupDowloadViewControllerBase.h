#pragma once
// The shell's view of the download-quality pop-up: the screen that opened it and the song.

#include <memory>

#include "service/model/SongEntity.h"
#include "uikit/UIViewController.h"

namespace lvt {

class BaseViewController;

class PopupDowloadViewControllerBase : public UIKit::UIViewController {
  public:
    using UIViewController::UIViewController;

    // The screen that opened it last; that screen holds the pop-up.
    std::weak_ptr<BaseViewController> baseViewController;
    std::shared_ptr<SongEntity> entity;
};

}  // namespace lvt
