#pragma once
// A small download delegate of a URL session: reports the combined progress of all the session's
// download tasks, and copies a finished file into Documents under `saveFileName`, then reports the name
// and where the file is. A song may carry one (`SongEntity::downloadManager`).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/URL.h"
#include "network/URLSessionDelegate.h"

namespace lvt {

class DownloadManager : public Foundation::URLSessionDelegate {
  public:
    std::int64_t totalBytesWritten = 0;
    std::int64_t totalBytesExpectedToWrite = 0;
    std::function<void(float progress)> onProgress;
    std::function<void(const std::string& fileName, const Foundation::URL& location)> onDownloadComplete;

    // Bytes received over bytes expected, summed over (received, expected) pairs; 0 when nothing is
    // expected. An unknown length counts as nothing expected.
    static float combinedProgress(const std::vector<std::pair<std::int64_t, std::int64_t>>& tasks);

    void didWriteData(const std::shared_ptr<Foundation::URLSession>& session,
                      const std::shared_ptr<Foundation::URLSessionDownloadTask>& task,
                      std::int64_t bytesWritten, std::int64_t totalBytesWritten,
                      std::int64_t totalBytesExpectedToWrite) override;
    void didFinishDownloadingTo(const std::shared_ptr<Foundation::URLSession>& session,
                                const std::shared_ptr<Foundation::URLSessionDownloadTask>& task,
                                const Foundation::URL& location) override;
    void didCompleteWithError(const std::shared_ptr<Foundation::URLSession>& session,
                              const std::shared_ptr<Foundation::URLSessionTask>& task,
                              const std::optional<Foundation::NSError>& error) override;

  private:
    std::string saveFileName = "no_name.mp3";
};

}  // namespace lvt
