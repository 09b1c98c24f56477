/*
 * Scales a byte count in steps of 1024, with GB as the largest unit: 1048576 gives 1 "MB", while
 * 1048575 is still in "KB".
 */
#include "downloadqueue/DownloadTaskModel.h"

namespace DownloadQueue {

SizeValue SizeValue::fromBytes(std::int64_t bytes) {
    constexpr double kKilo = 1024.0;
    const auto amount = static_cast<double>(bytes);
    if (amount < kKilo)
        return {amount, "bytes"};
    if (amount < kKilo * kKilo)
        return {amount / kKilo, "KB"};
    if (amount < kKilo * kKilo * kKilo)
        return {amount / (kKilo * kKilo), "MB"};
    return {amount / (kKilo * kKilo * kKilo), "GB"};
}

}  // namespace DownloadQueue
