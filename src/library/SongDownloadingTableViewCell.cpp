/*
 * Draws one download task as a table row and turns taps into calls on the queue or the screen.
 * bind ties the row to a task and its screen, then runs updateProgress, which can also be called
 * alone to refresh the bar and sizes. The row shares the task object with the queue, so a tap
 * reads the task's current status. The screen supplies the stored title, the failure text and the
 * queue; once it is gone, both buttons do nothing.
 */
#include "library/SongDownloadingTableViewCell.h"

#include <cstdio>

#include "browse/RowViews.h"
#include "library/DowloadingViewController.h"
#include "shell/UIColorExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;
using DownloadQueue::TaskStatus;

std::string SongDownloadingTableViewCell::sizeText(const std::optional<DownloadQueue::SizeValue>& size,
                                                   const std::string& unknown) {
    if (!size)
        return unknown;
    char text[64];
    // The format ends in a space that parts number from unit: 1.5 with unit MB gives "1.50 MB".
    std::snprintf(text, sizeof text, "%.2f ", size->value);
    return text + size->unit;
}

void SongDownloadingTableViewCell::bind(const std::shared_ptr<DownloadQueue::DownloadTaskModel>& task,
                                        const std::shared_ptr<DowloadingViewController>& screen) {
    // Both fields are set before updateProgress runs below, as it asks the stored screen for the
    // failure text.
    downloadModel = task;
    dowloadingViewController = screen;
    if (auto bar = progessView.lock())
        bar->setProgress(0);
    if (auto title = lblSongName.lock()) {
        // A reused row never keeps another song's title.
        auto record = screen && task ? screen->recordFor(*task) : nullptr;
        title->setText(record ? record->musicTitle : std::string());
    }
    // This title comes before updateProgress, which replaces it when the task has failed.
    if (auto button = btnResumePause.lock())
        button->setTitle(task && task->status == TaskStatus::paused ? kResumeTitle : kPauseTitle);
    // A reused row shows this task's sizes, not the last ones of the task it showed before.
    if (task)
        updateProgress(*task);
}

void SongDownloadingTableViewCell::updateProgress(const DownloadQueue::DownloadTaskModel& task) {
    if (auto bar = progessView.lock())
        bar->setProgress(task.progress);
    // A failed task says why, and its button that it failed (a tap tries again).
    auto screen = dowloadingViewController.lock();
    // Without a screen there is no failure text, and the row falls back to the sizes, such as
    // "1.50 MB/Getting information..." while the total is unknown.
    const auto failure = screen ? screen->failureText(task) : std::nullopt;
    if (auto sizes = lblDowload.lock()) {
        sizes->setText(failure ? *failure
                               : sizeText(task.downloadedSize, kUnknownDownloaded) + "/" +
                                     sizeText(task.totalSize, kUnknownTotal));
    }
    // Without a failure the button is left alone, so a progress update does not undo the title set
    // by bind or by a tap.
    if (auto button = btnResumePause.lock(); button && failure)
        button->setTitle(kFailedTitle);
}

void SongDownloadingTableViewCell::btnPauseResume(UIButton& sender) {
    auto screen = dowloadingViewController.lock();
    if (!downloadModel || !screen)
        return;
    auto queue = screen->queue();
    const auto status = downloadModel->status;
    if (status == TaskStatus::downloading || status == TaskStatus::paused || status == TaskStatus::failed) {
        // The queue works by position, so the task is looked up by identity in a copy of its list.
        // The copy keeps the loop steady even if a call changes the queue's own list. A
        // downloading task is paused; a paused or failed one is resumed.
        const auto tasks = queue->downloadingArray();
        for (std::size_t i = 0; i < tasks.size(); ++i) {
            if (tasks[i] != downloadModel)
                continue;
            if (status == TaskStatus::downloading)
                queue->pauseTaskAtIndex(i);
            else
                queue->resumeTaskAtIndex(i);
        }
    }
    // The status is read again here, because the call above may have changed it: the title follows
    // the state the task is in now, not the one before the tap.
    switch (downloadModel->status) {
        case TaskStatus::downloading:
            sender.setTitle(kPauseTitle);
            break;
        case TaskStatus::paused:
            sender.setTitle(kResumeTitle);
            break;
        case TaskStatus::failed:
            sender.setTitle(kFailedTitle);
            break;
        default:
            break;
    }
}

void SongDownloadingTableViewCell::btnRemoveDownload(UIButton&) {
    auto screen = dowloadingViewController.lock();
    if (downloadModel && screen)
        screen->removeDownload(downloadModel);
}

void SongDownloadingTableViewCell::registerInterfaceFile() {
    UINib::registerCell<SongDownloadingTableViewCell>(
        CGRect{0, 0, 375, 76},
        [](const std::shared_ptr<SongDownloadingTableViewCell>& cell) {
            auto title = make<UILabel>(CGRect{16, 8, 200, 22});
            // When the named font is not available, the system font of the same size takes its
            // place.
            title->setFont(UIFont::named("SFProDisplay-Semibold", 15).value_or(UIFont::systemFont(15)));
            auto bar = make<UIProgressView>(CGRect{16, 38, 200, 4});
            bar->progressTintColor = UIColorExtension::fromHex("#FF2D55");
            auto sizes = make<UILabel>(CGRect{16, 48, 200, 18});
            sizes->setFont(UIFont::named("SFProDisplay-Regular", 12).value_or(UIFont::systemFont(12)));
            sizes->setTextColor(UIColorExtension::fromHex("#B7B5B4"));
            auto pause = make<UIButton>(CGRect{226, 20, 76, 36});
            pause->setTitleColor(UIColorExtension::fromHex("#4A90E2"));
            pause->setTitle(kPauseTitle);
            auto remove = make<UIButton>(CGRect{306, 20, 60, 36});
            remove->setTitleColor(UIColorExtension::fromHex("#FF2D55"));
            remove->setTitle("Xóa");
            RowViews::stretchWithRow({title.get(), bar.get(), sizes.get()}, {pause.get(), remove.get()});
            addSubviews(*cell->contentView(), {title, bar, sizes, pause, remove});
            // The cell's fields are weak; the content view owns the views from addSubviews on.
            cell->lblSongName = title;
            cell->progessView = bar;
            cell->lblDowload = sizes;
            cell->btnResumePause = pause;
            cell->btnRemove = remove;
            pause->addTarget(cell, &SongDownloadingTableViewCell::btnPauseResume,
                             UIControlEventTouchUpInside);
            remove->addTarget(cell, &SongDownloadingTableViewCell::btnRemoveDownload,
                              UIControlEventTouchUpInside);
        });
}

}  // namespace lvt
