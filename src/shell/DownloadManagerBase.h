#pragma once
// The shell's view of the download queue: the transfers it lists, in order, each by identity, what
// each is (its description: the song's title), and cancelling the one at an index; and the transfers of
// an earlier run that its damaged list could not give back.

#include <cstddef>
#include <memory>
#include <optional>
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

    // The transfers of an earlier run that are not listed because the list of them could not be read
    // whole: how many (none when not even that can be told) and the descriptions that could be read.
    struct LostTransfers {
        std::optional<std::size_t> count = 0;
        std::vector<std::string> descriptions;
    };
    virtual LostTransfers lostTransfers() const { return {}; }
};

}  // namespace lvt
