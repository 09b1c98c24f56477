#pragma once
// The fixed categories of the catalogue; the left menu opens 1 to 9.

#include <optional>

#include "service/RawEnum.h"

namespace lvt {

enum class CategoryId {
    CATETGORY_BXH = 0,
    CATETGORY_VIDEO_CLIP = 1,
    CATETGORY_PLAYBACK = 2,
    CATETGORY_VIET_NAM = 3,
    CATETGORY_US_UK = 4,
    CATETGORY_K_POP = 5,
    CATETGORY_J_POP = 6,
    CATETGORY_C_POP = 7,
    CATETGORY_F_POP = 8,
    CATETGORY_OTHER = 9,
};

// None outside 0 to 9.
inline std::optional<CategoryId> categoryIdFromRaw(long long raw) {
    return enumFromRaw(raw, CategoryId::CATETGORY_OTHER);
}

}  // namespace lvt
