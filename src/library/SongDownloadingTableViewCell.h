#pragma once
// A row of the downloads screen: the song's title, the transfer's progress and sizes, a pause and resume
// button and a remove button.

#include <memory>

#include "downloadqueue/DownloadTaskModel.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UIProgressView.h"
#include "uikit/UITableView.h"

namespace lvt {

class DowloadingViewController;

class SongDownloadingTableViewCell : public UIKit::UITableViewCell {
  public:
    using UITableViewCell::UITableViewCell;

    static inline const std::string kPauseTitle = "Dừng";
    static inline const std::string kResumeTitle = "Tiếp tục";
    static inline const std::string kFailedTitle = "Thất bại ";
    static inline const std::string kUnknownTotal = "Getting information...";
    static inline const std::string kUnknownDownloaded = "Calculating...";

    std::weak_ptr<UIKit::UILabel> lblSongName;
    std::weak_ptr<UIKit::UILabel> lblDowload;
    std::weak_ptr<UIKit::UIButton> btnResumePause;
    std::weak_ptr<UIKit::UIButton> btnRemove;
    // Held weakly: the screen holds its table and so its rows.
    std::weak_ptr<DowloadingViewController> dowloadingViewController;

    void bind(const std::shared_ptr<DownloadQueue::DownloadTaskModel>& task,
              const std::shared_ptr<DowloadingViewController>& screen);
    void updateProgress(const DownloadQueue::DownloadTaskModel& task);
    void btnPauseResume(UIKit::UIButton& sender);
    void btnRemoveDownload(UIKit::UIButton& sender);

    // "1.50 MB", or `unknown` when the size is not known.
    static std::string sizeText(const std::optional<DownloadQueue::SizeValue>& size,
                                const std::string& unknown);

    static void registerInterfaceFile();

  private:
    std::weak_ptr<UIKit::UIProgressView> progessView;
    std::shared_ptr<DownloadQueue::DownloadTaskModel> downloadModel;
};

}  // namespace lvt
