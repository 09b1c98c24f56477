#pragma once
// One transfer of the download queue as its owner sees it: the target file name, where it goes, its
// status, progress and sizes. The queue writes these fields; owners read them.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Foundation {
class URLSessionDownloadTask;
}

namespace DownloadQueue {

enum class TaskStatus { downloading, paused, failed, finished, cancelled };

// A size as shown: a number and its unit ("bytes", "KB", "MB", "GB").
struct SizeValue {
    double value = 0;
    std::string unit;

    bool operator==(const SizeValue&) const = default;
    // 1536 gives 1.5 "KB"; below 1024 the count in "bytes".
    static SizeValue fromBytes(std::int64_t bytes);
};

class DownloadTaskModel {
  public:
    std::optional<std::string> fileName;
    std::string urlText;
    std::string destinationPath;
    // The owner's words for the transfer (a song's title), kept with it across runs as the system keeps
    // a background task's description.
    std::string taskDescription;
    TaskStatus status = TaskStatus::downloading;
    // From 0 to 1; 0 while the total is unknown.
    float progress = 0;
    std::optional<SizeValue> totalSize;
    std::optional<SizeValue> downloadedSize;

  private:
    friend class DownloadQueue;
    std::shared_ptr<Foundation::URLSessionDownloadTask> task_;
    std::optional<std::string> resumeData_;
    // Pausing waits for the transfer's resume data; a resume asked meanwhile starts when it comes.
    bool awaitingResumeData_ = false;
    bool resumeWhenStopped_ = false;
    double lastProgressReport_ = -1;
};

}  // namespace DownloadQueue
