#pragma once
// The shell's view of the download queue: the transfers it lists, in order, each by identity, what
// each is (its description: the song's title), and cancelling the one at an index.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace lvt {

class DownloadManagerBase {
  public:
    virtual ~DownloadManagerBase() = default;
    virtual std::vector<std::shared_ptr<const void>> downloadingArray() const = 0;
    virtual void cancelTaskAtIndex(std::size_t index) = 0;
    // The description of the transfer at an index: empty when it has none, or past the end.
    virtual std::string taskDescription(std::size_t index) const = 0;
};

}  // namespace lvt
