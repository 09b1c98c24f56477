#pragma once
// The download sheet: one row per file quality of a song or video, the row of the user's download
// quality chosen first. The download button admits the chosen file after the sign-in, duplicate and
// mobile-data checks, prepares its offline-song record and hands it, with a transfer, to the downloads
// screen. Media files go to Documents/mp3 under a fresh UUID name, covers to Documents/images under the
// same UUID.

#include <memory>
#include <string>
#include <vector>

#include "service/model/DownLoadEntity.h"
#include "shell/PopupDowloadViewControllerBase.h"
#include "tasks/Task.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace lvt {

class PopupDowloadViewController : public PopupDowloadViewControllerBase,
                                   public UIKit::UITableViewDataSource,
                                   public UIKit::UITableViewDelegate {
  public:
    static inline const std::string kSignInNeeded =
        "Bạn  phải đăng nhập để có thể download được các bài hát chất lượng cao";
    static inline const std::string kMobileDataQuestion = "Bạn có muốn tiếp tục tải bằng 3G không?";
    static inline const std::string kAlreadyQueued = "Bạn đang tải bài hát có chất lượng này";
    static inline const std::string kAlreadyStored = "Bạn đã tải bài hát có chất lượng này";
    static inline const std::string kQueued = "Đã thêm bài hát vào danh sách tải";
    static inline const std::string kFolderFailed = "Tải về không thành công, xin vui lòng thử lại.";
    // When no file may be made in the folder for downloads (no right to write, a read-only disk).
    static inline const std::string kCannotStore =
        "Không ghi được vào thư mục dữ liệu của ứng dụng, bài hát không lưu được.";
    static inline const std::string kAnalyticsCategory = "Hành động download";

    PopupDowloadViewController();

    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UITableView> tableView;
    std::weak_ptr<UIKit::UIButton> btnCancelTouchInside;
    std::weak_ptr<UIKit::UIButton> btnDownloadTouchInside;
    std::vector<std::shared_ptr<DownLoadEntity>> downloadEntityArray;

    void viewWillAppear(bool animated) override;
    void buildDownloadOptions();

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

    void btnCancelPopupDownloadTouchUpInside(UIKit::UIButton& sender);
    void btnConfirmPopupDownloadTouchUpInside(UIKit::UIButton& sender);
    void confirmDownload();
    void enqueueAfterCellularConfirm(bool confirmed);

    // The extension of a file URL's last path component (query and fragment left out): letters and
    // digits only, at most ten; anything else gives none.
    static std::string fileExtension(const std::string& urlText);

    static void registerInterfaceFile();

  private:
    struct Pending {
        std::shared_ptr<SongEntity> record;
        std::string fileName;
        std::string url;
    };
    // The confirmation dialog over the player when it shows, else over the opener.
    Tasks::Task<bool> confirm(const std::string& message);
    void enqueue(const Pending& pending, const std::string& action);

    std::optional<Pending> pending_;
};

}  // namespace lvt
