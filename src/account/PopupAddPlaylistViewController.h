#pragma once
// A pop-up with a title and a field for a new playlist's name. The playlists screen keeps a slot for
// one but asks for names through the input dialog; this pop-up does nothing beyond showing its view.

#include <memory>
#include <string>

#include "uikit/UILabel.h"
#include "uikit/UITextField.h"
#include "uikit/UIViewController.h"

namespace lvt {

class PopupAddPlaylistViewController : public UIKit::UIViewController {
  public:
    static constexpr UIKit::CGFloat kHeight = 120;
    static inline const std::string kTitle = "Thêm Playlist";
    static inline const std::string kPlaceholder = "Nhập tên playlist";

    PopupAddPlaylistViewController();

    std::weak_ptr<UIKit::UITextField> edtEnterPlaylistName;
    std::weak_ptr<UIKit::UILabel> lblTitle;

    static void registerInterfaceFile();
};

}  // namespace lvt
