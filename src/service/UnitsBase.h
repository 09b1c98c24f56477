#pragma once
// A byte count and its readable size text. The shell's size helper derives from it.

#include <cstdint>
#include <string>

namespace lvt {

struct UnitsBase {
    int64_t bytes = 0;

    // "1023 bytes", "1.00 KB", "1024.00 MB", "1.00 GB".
    std::string readableUnit() const;
};

}  // namespace lvt
