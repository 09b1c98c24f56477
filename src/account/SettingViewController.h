#pragma once
// The settings screen: four switches (streaming and downloading over mobile data, headphone behaviour,
// keeping the listening history) written through to the user defaults at once, four default-quality
// rows that open the quality popup, copying the device's own songs into the local library and clearing
// the listening history. It holds no settings of its own: what it shows is read again whenever the
// popup reports back.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "account/SettingClickType.h"
#include "shell/SettingViewControllerBase.h"
#include "ui/CheckboxButton.h"
#include "ui/Presenter.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"

namespace lvt {

class SettingViewController : public SettingViewControllerBase, public OnViewControllerReturnResultProtocol {
  public:
    static inline const std::string kSyncDoneText = "Đồng bộ thành công!";
    static inline const std::string kClearDoneText = "Xóa thành công!";
    static inline const std::string kFailedText = "Có lỗi xảy ra, xin vui lòng thử lại.";
    static inline const std::string kLibraryDeniedText = "Không đọc được thư viện nhạc trong máy.";
    static constexpr double kMessageSeconds = 2;

    SettingViewController();

    // The quality popup's sheet for a list of n rows, on the bottom edge of the screen.
    const std::function<std::shared_ptr<Presenter>(float)> presenterPopup;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void showSettingValues();
    void confirmClearHistory();
    // Copies the device's songs and playlists into the local library (the work after the confirmation).
    void syncDeviceLibrary();
    void onReturnResult(bool isSuccess) override;

    // Actions.
    void chkListent3gValueChanged(CheckboxButton& sender);
    void chkDownload3gValueChanged(CheckboxButton& sender);
    void chkHeadphoneValueChanged(CheckboxButton& sender);
    void chkSaveHistoryValueChanged(CheckboxButton& sender);
    void viewMusicBitrateMp3TouchUpInside(UIKit::UIGestureRecognizer&);
    void viewMusicBitrateVideoTouchUpInside(UIKit::UIGestureRecognizer&);
    void viewMusicBitrateMp3DownloadTouchUpInside(UIKit::UIGestureRecognizer&);
    void viewMusicBitrateVideoDownloadTouchUpInside(UIKit::UIGestureRecognizer&);
    void viewSyncTouchupInside(UIKit::UIGestureRecognizer&);
    void viewDeleteSongHistoryTouchUpInside(UIKit::UIGestureRecognizer&) { confirmClearHistory(); }

    static void registerInterfaceFile();

    // --- What tests reach -----------------------------------------------------------------------------
    std::shared_ptr<UIKit::UIScrollView> scrollView() const { return contentView.lock(); }
    // The four switches in the screen's order: streaming and downloading over mobile data, headphones,
    // the listening history.
    std::array<std::shared_ptr<CheckboxButton>, 4> switches() const;
    // The row of a default quality, which opens its popup, and the summary under its caption.
    std::shared_ptr<UIKit::UIView> qualityRow(SettingClickType type) const;
    std::shared_ptr<UIKit::UILabel> qualityLabel(SettingClickType type) const;

  private:
    // The row and the summary label of a default quality.
    std::pair<std::weak_ptr<UIKit::UIView>, std::weak_ptr<UIKit::UILabel>> qualityOutlets(
        SettingClickType type) const;

    std::weak_ptr<UIKit::UIScrollView> contentView;
    std::weak_ptr<UIKit::UIView> viewMusicBitrateMp3Download;
    std::weak_ptr<UIKit::UIView> viewMusicBitrateVideoListen;
    std::weak_ptr<CheckboxButton> chkListent3g;
    std::weak_ptr<CheckboxButton> chkDownload3g;
    std::weak_ptr<CheckboxButton> chkHeadPhone;
    std::weak_ptr<UIKit::UILabel> lblVideoDownloadMusicBitrate;
    std::weak_ptr<UIKit::UILabel> lblMp3DownloadMusicBitrate;
    std::weak_ptr<UIKit::UILabel> lblListenVideoMusicBitrate;
    std::weak_ptr<UIKit::UILabel> lblListenMp3MusicBitrate;
    std::weak_ptr<CheckboxButton> chkSaveHistory;
    std::weak_ptr<UIKit::UIView> viewMusicBitrateVideoDownload;
    std::weak_ptr<UIKit::UIView> viewMusicBitrateMp3Listen;

    void openQualityPopup(SettingClickType type);
    // Asks with `message`; `onConfirm` runs after "OK".
    void confirm(const std::string& message, std::function<void()> onConfirm);
    void showMessage(const std::string& text);

    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
};

}  // namespace lvt
