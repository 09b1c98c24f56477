#pragma once
// Bytes of a media resource read by the decoder on its worker thread: a download, or answers of a
// resource-loader delegate. Reads block until data, the end or a failure; cancel() (any thread) makes
// every blocked and later read fail at once.

#include <cstdint>
#include <optional>

#include "foundation/NSError.h"

namespace AVFoundation {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to `size` bytes at the current offset: the count read, 0 at the end, or -1 on failure (see
    // error()).
    virtual int read(std::uint8_t* buffer, int size) = 0;
    // Moves the current offset; false when the resource cannot move there.
    virtual bool seek(std::int64_t offset) = 0;
    // The length of the resource, or -1 while unknown.
    virtual std::int64_t size() = 0;
    virtual void cancel() = 0;
    // Why the last read failed.
    virtual std::optional<Foundation::NSError> error() const = 0;
};

}  // namespace AVFoundation
