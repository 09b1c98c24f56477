#pragma once
// A row of the playlists screen, for one of the user's online playlists or an offline playlist of the
// local library: name, song count, description and cover. While the screen is in edit mode the row
// shows its delete and rename buttons; both ask through a dialog, then change an offline playlist in
// the local library or have the screen send the request for an online one.

#include <memory>
#include <optional>
#include <string>

#include "service/model/PlaylistEntity.h"
#include "uikit/IndexPath.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class PlaylistOfflineViewController;

class PlaylistOfflineTableViewCell : public UIKit::UITableViewCell {
  public:
    static inline const std::string kDeleteQuestion = "Bạn có muốn xóa playlist này không?";
    static inline const std::string kBlankNameText = "Xin vui lòng nhập tên playlist.";
    static inline const std::string kNameTakenText = "Tên playlist đã tồn tại, xin vui lòng chọn tên mới.";
    static inline const std::string kUpdateFailedText =
        "Có lỗi trong khi chỉnh sửa playlist, xin vui lòng thử lại.";
    static constexpr UIKit::CGFloat kButtonWidthEditing = 48;
    static constexpr UIKit::CGFloat kButtonWidthResting = 16;

    using UITableViewCell::UITableViewCell;

    std::weak_ptr<UIKit::UILabel> lblPlaylistName;
    std::weak_ptr<UIKit::UILabel> lblSongNum;
    std::weak_ptr<UIKit::UILabel> lblDesc;
    std::weak_ptr<UIKit::UIButton> btnDelete;
    std::weak_ptr<UIKit::UIButton> btnEdit;
    std::weak_ptr<UIKit::NSLayoutConstraint> constraintWidthBtnDelete;
    std::weak_ptr<UIKit::NSLayoutConstraint> constraintWidthBtnEdit;
    std::weak_ptr<PlaylistOfflineViewController> parentViewController;

    void configure(const UIKit::IndexPath& indexPath, const std::shared_ptr<PlaylistEntity>& playlist);

    void btnDeleteAction(UIKit::UIButton& sender);
    void btnEditAction(UIKit::UIButton& sender);
    void confirmDelete();
    void rename();

    void layoutSubviews() override;

    static void registerInterfaceFile();

  private:
    void showEditButtons(bool shown);
    void slideOutThenReload();

    std::weak_ptr<UIKit::UIImageView> imgPlaylist;
    std::shared_ptr<PlaylistEntity> playListE;
    std::optional<UIKit::IndexPath> rowIndex;
};

}  // namespace lvt
