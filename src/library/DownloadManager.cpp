#include "library/DownloadManager.h"

#include <filesystem>

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "network/URLSession.h"

namespace lvt {

namespace {
constexpr const char* kDownloadLog = "library";
}

float DownloadManager::combinedProgress(const std::vector<std::pair<std::int64_t, std::int64_t>>& tasks) {
    std::int64_t received = 0;
    std::int64_t expected = 0;
    for (const auto& [bytes, total] : tasks) {
        received += bytes;
        expected += total > 0 ? total : 0;
    }
    return expected >= 1 ? static_cast<float>(static_cast<double>(received) / static_cast<double>(expected))
                         : 0.0f;
}

void DownloadManager::didWriteData(const std::shared_ptr<Foundation::URLSession>& session,
                                   const std::shared_ptr<Foundation::URLSessionDownloadTask>& task,
                                   std::int64_t, std::int64_t written, std::int64_t expected) {
    if (expected < 1)
        return;
    if (onProgress && session) {
        std::weak_ptr<DownloadManager> self = std::static_pointer_cast<DownloadManager>(session->delegate());
        session->getTasksWithCompletionHandler([self](auto, auto, auto downloads) {
            auto manager = self.lock();
            if (!manager || !manager->onProgress)
                return;
            std::vector<std::pair<std::int64_t, std::int64_t>> counts;
            for (const auto& t : downloads)
                counts.emplace_back(t->countOfBytesReceived(), t->countOfBytesExpectedToReceive());
            manager->onProgress(combinedProgress(counts));
        });
    }
    totalBytesWritten = written;
    totalBytesExpectedToWrite = expected;
    Foundation::Log::info(kDownloadLog,
                          "Progress " + task->description() + " " +
                              std::to_string(static_cast<double>(written) / static_cast<double>(expected)));
}

void DownloadManager::didFinishDownloadingTo(const std::shared_ptr<Foundation::URLSession>&,
                                             const std::shared_ptr<Foundation::URLSessionDownloadTask>&,
                                             const Foundation::URL& location) {
    Foundation::Log::info(kDownloadLog, "Download finished: " + location.path());
    auto& files = Foundation::FileManager::defaultManager();
    const auto documents = files.documentsDirectory();
    const auto destination = documents / saveFileName;
    Foundation::NSError error;
    bool copied = false;
    // The name must stay a name in Documents.
    if (auto inside = files.resolveInDocuments(saveFileName); inside && inside->parent_path() == documents)
        copied = files.copyItem(location.path(), destination, &error);
    else
        error.localizedDescription = "The name leads outside the documents folder.";
    if (!copied)
        Foundation::Log::info(kDownloadLog, "Error creating a file " + destination.string() + " : " +
                                                error.localizedDescription);
    files.removeItem(location.path());
    if (copied && onDownloadComplete)
        onDownloadComplete(saveFileName, Foundation::URL::fileURLWithPath(destination.string()));
}

void DownloadManager::didCompleteWithError(const std::shared_ptr<Foundation::URLSession>&,
                                           const std::shared_ptr<Foundation::URLSessionTask>& task,
                                           const std::optional<Foundation::NSError>& error) {
    Foundation::Log::info(kDownloadLog, "Task completed: " + task->description() + ", error: " +
                                            (error ? error->localizedDescription : std::string("nil")));
}

}  // namespace lvt
