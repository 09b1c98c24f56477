#pragma once
// The downloads screen and the owner of the download queue: one instance for the whole run, made by the
// application delegate at launch. It keeps the records the download sheet prepared for admitted
// downloads (`downloadingSongEntityArray`, matched to a transfer by file name), shows each transfer with
// its progress and pause, resume and remove buttons, and turns a finished transfer into a stored song
// whose cover it then fetches. A finished file gets its own record beside it (`DownloadRecord`) before its
// row is stored. A finished file whose row cannot be stored is kept, the listener is told where it is, and
// its row is stored as soon as the library can store it (`DownloadRecovery`), at a later start too.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "downloadqueue/DownloadQueueDelegate.h"
#include "library/DownloadQueueHandle.h"
#include "service/model/SongEntity.h"
#include "shell/DowloadingViewControllerBase.h"
#include "uikit/UITableView.h"

namespace lvt {

class DowloadingViewController : public DowloadingViewControllerBase,
                                 public UIKit::UITableViewDataSource,
                                 public UIKit::UITableViewDelegate,
                                 public DownloadQueue::DownloadQueueDelegate {
  public:
    using TaskPtr = DownloadQueue::TaskPtr;

    static inline const std::string kSessionIdentifier = "vn.lyravontel.client.downloads";
    static inline const std::string kScreenName = "Màn hình đang tải";
    // A failed row's text, and what the app says (once while the disk stays full) when a download
    // could not be written for want of space (a notice: no later toast covers it before its time).
    static inline const std::string kFailedText = "Tải về không thành công";
    static inline const std::string kDiskFullRowText = "Bộ nhớ đã đầy";
    // A failed row's text when the service's reply was not the song's file (a part that ran past its
    // range): trying again asks for it anew.
    static inline const std::string kBadReplyRowText = "Tệp từ máy chủ bị lỗi";
    static inline const std::string kDiskFullMessage =
        "Bộ nhớ của máy đã đầy, bài hát không lưu được. Hãy giải phóng bộ nhớ rồi tải lại.";
    // What the app says when a finished download's row cannot be stored: its file is kept, at `file`.
    static std::string notStoredMessage(const std::string& title, const std::string& file);

    DowloadingViewController();

    std::vector<std::shared_ptr<SongEntity>> downloadingSongEntityArray;

    std::shared_ptr<DownloadManagerBase> downloadManager() override;
    // The queue itself, made on first use like downloadManager.
    std::shared_ptr<DownloadQueue::DownloadQueue> queue();
    std::shared_ptr<UIKit::UITableView> tableView() const override { return tableView_.lock(); }

    void viewDidLoad() override;

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;

    // The row's remove button: drops the task's records and cancels it.
    void removeDownload(const TaskPtr& task);
    void storeFinishedDownload(const TaskPtr& task);
    void removeCanceledDownload(const TaskPtr& task);
    // The first record waiting for this task's file, or none.
    std::shared_ptr<SongEntity> recordFor(const DownloadQueue::DownloadTaskModel& task) const;
    // Why the task failed, as its row says it; none while it has not failed.
    std::optional<std::string> failureText(const DownloadQueue::DownloadTaskModel& task) const;

    // The queue's events.
    void taskStarted(const TaskPtr& task, std::size_t index) override;
    void tasksRestored(const std::vector<TaskPtr>& tasks) override;
    void taskProgressed(const TaskPtr& task, std::size_t index) override;
    void taskPaused(const TaskPtr& task, std::size_t index) override;
    void taskResumed(const TaskPtr& task, std::size_t index) override;
    void taskCancelled(const TaskPtr& task, std::size_t index) override;
    void taskFinished(const TaskPtr& task, std::size_t index) override;
    void taskFailed(const Foundation::NSError& error, const TaskPtr& task, std::size_t index) override;

    static void registerInterfaceFile();

  private:
    void reloadIfLoaded();
    void updateRow(const TaskPtr& task, std::size_t index);
    void fetchCover(const SongEntity& record);
    bool matches(const SongEntity& record, const DownloadQueue::DownloadTaskModel& task) const;

    std::weak_ptr<UIKit::UITableView> tableView_;
    std::shared_ptr<DownloadQueueHandle> downloadManager_;
    std::vector<std::pair<std::weak_ptr<DownloadQueue::DownloadTaskModel>, std::string>> failures_;
    // The full disk was told and no download has been stored since.
    bool diskFullTold_ = false;

    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
};

}  // namespace lvt
