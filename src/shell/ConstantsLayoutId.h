#pragma once
// The row layouts a song list can use; the list pages pick their row cell by it.

#include <optional>

#include "service/RawEnum.h"

namespace lvt {

struct ConstantsLayoutId {
    enum class LayoutId {
        none = 0,
        SONG_TYPE_ONE_TABLEVIEW_CELL = 1,
        SONG_TYPE_TWO_TABLEVIEW_CELL = 2,
        SONG_TYPE_THREE_TABLEVIEW_CELL = 3,
        SONG_TYPE_FOUR_TABLEVIEW_CELL = 4,
        VIDEO_TYPE_ONE_TABLEVIEW_CELL = 5,
        VIDEO_TYPE_TWO_TABLEVIEW_CELL = 6,
        SONG_TYPE_OFFLINE_TABLEVIEW_CELL = 7,
        SINGER_OFFLINE_TABLEVIEW_CELL = 8,
        SINGER_ONLINE_TABLE_VIEW_CELL = 9,
    };

    // The layout of a raw value; none outside 0 to 9.
    static std::optional<LayoutId> layoutIdFromRaw(long long raw) {
        return enumFromRaw(raw, LayoutId::SINGER_ONLINE_TABLE_VIEW_CELL);
    }
    static int rawValue(LayoutId id) { return static_cast<int>(id); }
};

}  // namespace lvt
