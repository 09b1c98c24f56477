#include "library/DowloadingViewController.h"

#include <algorithm>

#include "database/DownloadRecord.h"
#include "database/DownloadRecovery.h"
#include "database/OfflineSongService.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "httpclient/Session.h"
#include "library/SongDownloadingTableViewCell.h"
#include "network/URLError.h"
#include "service/StringUtils.h"
#include "shell/AppDelegate.h"
#include "shell/InterfaceFiles.h"
#include "shell/Service.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIImage.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

const std::string kCellIdentifier = "SongDownloadingTableViewCell";
constexpr const char* kLogCategory = "library";

std::string coverUrl(const SongEntity& record) {
    return record.catId == "1" ? Service::videoImageUrl(record) : Service::songImageUrl(record);
}

// A cover that did not come as an image leaves no file.
void keepOnlyImages(const HTTPClient::DownloadResponse& reply, const std::filesystem::path& path) {
    const int status = reply.response ? reply.response->statusCode() : 0;
    if (reply.error) {
        Foundation::Log::info(kLogCategory, "Cover download failed: " + reply.error->domain + " " +
                                                std::to_string(reply.error->code));
    } else {
        Foundation::Log::info(kLogCategory, "Cover downloaded, status " + std::to_string(status));
    }
    if (!reply.destinationURL)
        return;
    if (status < 200 || status > 299 || !UIImage::fromFile(path)) {
        Foundation::FileManager::defaultManager().removeItem(path);
        Foundation::Log::info(kLogCategory, "The cover is not an image; no file kept");
    }
}

}  // namespace

DowloadingViewController::DowloadingViewController() {
    InterfaceFiles::registerMissing<DowloadingViewController>();
}

std::shared_ptr<DownloadQueue::DownloadQueue> DowloadingViewController::queue() {
    if (!downloadManager_) {
        std::function<void()> completion;
        if (auto app = AppDelegate::shared())
            completion = app->backgroundSessionCompletionHandler;
        downloadManager_ =
            std::make_shared<DownloadQueueHandle>(std::make_shared<DownloadQueue::DownloadQueue>(
                kSessionIdentifier, selfAs<DowloadingViewController>(), std::move(completion)));
        // A finished file waits for its record's row: it is not to be taken back from its tags meanwhile.
        std::weak_ptr<DowloadingViewController> weak = selfAs<DowloadingViewController>();
        DownloadRecovery::setFilesInUse([weak] {
            std::vector<std::string> files;
            if (auto screen = weak.lock())
                for (const auto& record : screen->downloadingSongEntityArray)
                    files.push_back(record->localUrl);
            return files;
        });
        // A song taken back from its record whose cover file has gone gets it again.
        DownloadRecovery::setCoverFetch([weak](const SongEntity& song) {
            if (auto screen = weak.lock())
                screen->fetchCover(song);
        });
    }
    return downloadManager_->queue();
}

std::shared_ptr<DownloadManagerBase> DowloadingViewController::downloadManager() {
    queue();
    return downloadManager_;
}

void DowloadingViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setupBackHeader(false);
    if (auto table = tableView_.lock()) {
        table->separatorColor.reset();
        serveCells(*table, kCellIdentifier, kCellIdentifier, selfAs<DowloadingViewController>());
        table->reloadData();
    }
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    sendScreenView(kScreenName);
}

long DowloadingViewController::numberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(queue()->downloadingArray().size());
}

std::shared_ptr<UITableViewCell> DowloadingViewController::cellForRowAt(UITableView& table,
                                                                        const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SongDownloadingTableViewCell>(
        table.dequeueReusableCell(kCellIdentifier, indexPath));
    const auto& tasks = queue()->downloadingArray();
    const auto row = static_cast<std::size_t>(indexPath.row);
    if (cell && row < tasks.size())
        cell->bind(tasks[row], selfAs<DowloadingViewController>());
    return cell;
}

bool DowloadingViewController::matches(const SongEntity& record,
                                       const DownloadQueue::DownloadTaskModel& task) const {
    return task.fileName && record.localFileName == *task.fileName;
}

std::shared_ptr<SongEntity> DowloadingViewController::recordFor(
    const DownloadQueue::DownloadTaskModel& task) const {
    for (const auto& record : downloadingSongEntityArray)
        if (matches(*record, task))
            return record;
    return nullptr;
}

void DowloadingViewController::reloadIfLoaded() {
    if (!isViewLoaded())
        return;
    if (auto table = tableView_.lock())
        table->reloadData();
}

void DowloadingViewController::updateRow(const TaskPtr& task, std::size_t index) {
    if (!isViewLoaded())
        return;
    auto table = tableView_.lock();
    if (!table)
        return;
    auto cell = std::dynamic_pointer_cast<SongDownloadingTableViewCell>(
        table->cellForRow(IndexPath{0, static_cast<long>(index)}));
    if (cell)
        cell->updateProgress(*task);
}

void DowloadingViewController::removeDownload(const TaskPtr& task) {
    std::erase_if(downloadingSongEntityArray, [&](const auto& record) { return matches(*record, *task); });
    auto q = queue();
    const auto tasks = q->downloadingArray();
    for (std::size_t i = 0; i < tasks.size(); ++i)
        if (tasks[i] == task)
            q->cancelTaskAtIndex(i);
    if (auto table = tableView_.lock())
        table->reloadData();
}

void DowloadingViewController::removeCanceledDownload(const TaskPtr& task) {
    // The records go whether or not the list is on screen, so the song can be queued again.
    std::erase_if(downloadingSongEntityArray, [&](const auto& record) { return matches(*record, *task); });
    reloadIfLoaded();
}

void DowloadingViewController::storeFinishedDownload(const TaskPtr& task) {
    auto& files = Foundation::FileManager::defaultManager();
    std::vector<std::shared_ptr<SongEntity>> finished;
    for (const auto& record : downloadingSongEntityArray)
        if (matches(*record, *task))
            finished.push_back(record);
    for (const auto& record : finished) {
        // The file carries its own record before its row is stored: whatever becomes of the row, the
        // file alone tells which song it is, and that it was found sound (so that taking it back at a
        // later start need not open it again while it stays as it is).
        const auto media = files.resolveInDocuments(record->localUrl);
        const auto sound = media ? DownloadRecord::checkSound(*media) : std::nullopt;
        DownloadRecord::write(*record, coverUrl(*record), std::nullopt, sound);
        // Its row's id into its record too, so that it comes back under that id and its playlists keep it;
        // then its cover.
        std::weak_ptr<DowloadingViewController> weak = selfAs<DowloadingViewController>();
        const auto stored = [weak, sound](const SongEntity& song, std::int64_t rowId) {
            DownloadRecord::write(song, coverUrl(song), rowId, sound);
            if (auto screen = weak.lock())
                screen->fetchCover(song);
        };
        // Kept back by another connection's lock, the row is stored in its turn once the lock goes.
        auto rowId = OfflineSongService::shared()->insert(
            *record, [stored, record](std::int64_t rowId) { stored(*record, rowId); });
        if (rowId > 0) {
            stored(*record, *rowId);
        } else if (!rowId) {
            // The listener asked for the file and it came: it stays, and the listener learns where.
            const std::string where = media ? media->string() : record->localUrl;
            Foundation::Log::error(kLogCategory,
                                   "The downloaded song could not be stored; its file is kept: " + where);
            if (auto app = AppDelegate::shared(); app && app->processView)
                app->processView->showNotice(notStoredMessage(record->musicTitle, where), false, 0,
                                             AppDelegate::kNoticeSeconds);
            // Stored as soon as the library can store it (once there is room), then with its cover.
            DownloadRecovery::storeLater(record, stored);
        }
        std::erase(downloadingSongEntityArray, record);
    }
    reloadIfLoaded();
}

std::string DowloadingViewController::notStoredMessage(const std::string& title, const std::string& file) {
    return "\"" + title +
           "\" đã tải xong nhưng chưa lưu được vào thư viện nhạc offline. Tệp được giữ lại ở " + file;
}

void DowloadingViewController::fetchCover(const SongEntity& record) {
    const std::string url = coverUrl(record);
    if (StringUtils::isBlank(url) || StringUtils::isBlank(record.localImg))
        return;
    auto destination = Foundation::FileManager::defaultManager().resolveInDocuments(record.localImg);
    if (!destination)
        return;
    HTTPClient::Session::defaultSession()
        .download(url, HTTPClient::DownloadDestination{*destination, true, true})
        ->response([path = *destination](const HTTPClient::DownloadResponse& reply) {
            keepOnlyImages(reply, path);
        });
}

void DowloadingViewController::taskStarted(const TaskPtr&, std::size_t) {
    reloadIfLoaded();
}

void DowloadingViewController::tasksRestored(const std::vector<TaskPtr>&) {
    reloadIfLoaded();
}

void DowloadingViewController::taskProgressed(const TaskPtr& task, std::size_t index) {
    updateRow(task, index);
}

void DowloadingViewController::taskPaused(const TaskPtr& task, std::size_t index) {
    updateRow(task, index);
}

void DowloadingViewController::taskResumed(const TaskPtr& task, std::size_t index) {
    updateRow(task, index);
}

void DowloadingViewController::taskCancelled(const TaskPtr& task, std::size_t) {
    removeCanceledDownload(task);
}

void DowloadingViewController::taskFinished(const TaskPtr& task, std::size_t) {
    diskFullTold_ = false;
    storeFinishedDownload(task);
}

std::optional<std::string> DowloadingViewController::failureText(
    const DownloadQueue::DownloadTaskModel& task) const {
    if (task.status != DownloadQueue::TaskStatus::failed)
        return std::nullopt;
    for (const auto& [failed, text] : failures_)
        if (failed.lock().get() == &task)
            return text;
    return kFailedText;
}

void DowloadingViewController::taskFailed(const Foundation::NSError& error, const TaskPtr& task,
                                          std::size_t index) {
    const bool diskFull = Foundation::isDiskFullError(error);
    std::erase_if(failures_, [&](const auto& failure) {
        auto failed = failure.first.lock();
        return !failed || failed == task;
    });
    const bool badReply =
        error.domain == Foundation::NSURLErrorDomain && error.code == Foundation::NSURLErrorBadServerResponse;
    failures_.emplace_back(task, diskFull ? kDiskFullRowText : badReply ? kBadReplyRowText : kFailedText);
    Foundation::Log::error(kLogCategory, "A download failed: " + error.localizedDescription);
    updateRow(task, index);
    if (!diskFull || std::exchange(diskFullTold_, true))
        return;
    Foundation::Log::error(kLogCategory, "The disk is full: told once");
    if (auto app = AppDelegate::shared(); app && app->processView)
        app->processView->showNotice(kDiskFullMessage, false, 0, 4);
}

void DowloadingViewController::registerInterfaceFile() {
    SongDownloadingTableViewCell::registerInterfaceFile();
    UINib::registerOwned<DowloadingViewController>(
        [](const std::shared_ptr<DowloadingViewController>& screen) {
            // The screen lies below the header: the list begins at its top.
            auto content = make<UIView>();
            auto views = BaseViewController::layOutOverMiniPlayerSlot(content);
            auto table = make<UITableView>(content->bounds());
            table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            table->setRowHeight(76);
            table->setBackgroundColor(UIColor::white());
            content->addSubview(table);
            if (screen) {
                screen->tableView_ = table;
                screen->viewPlayMp3Bottom = views.slot;
            }
            return views.root;
        });
}

}  // namespace lvt
