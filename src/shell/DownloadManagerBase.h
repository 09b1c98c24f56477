#pragma once
// The shell's view of the download queue: the transfers it lists, in order, each by identity, and
// cancelling the one at an index.

#include <cstddef>
#include <memory>
#include <vector>

namespace lvt {

class DownloadManagerBase {
  public:
    virtual ~DownloadManagerBase() = default;
    virtual std::vector<std::shared_ptr<const void>> downloadingArray() const = 0;
    virtual void cancelTaskAtIndex(std::size_t index) = 0;
};

}  // namespace lvt
