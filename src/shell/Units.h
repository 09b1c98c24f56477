#pragma once
// A byte count and its readable size text ("1.00 KB").

#include <cstdint>

#include "service/UnitsBase.h"

namespace lvt {

struct Units : UnitsBase {
    Units() = default;
    explicit Units(int64_t byteCount) { bytes = byteCount; }
};

}  // namespace lvt
