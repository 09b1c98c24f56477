#pragma once
// What a button of the song action sheet does.

#include <optional>

#include "service/RawEnum.h"

namespace lvt {

enum class ButtonFuntion {
    none = 0,
    btnLike = 1,
    btnAddPlaylistOnline = 2,
    btnAddPlaylistOffline = 3,
    btnRemovePlaylistOnline = 4,
    btnRemovePlaylistOffline = 5,
    btnDownload = 6,
    btnShare = 7,
    btnDelete = 8,
};

// The case of a raw value; none outside 0 to 8.
inline std::optional<ButtonFuntion> buttonFuntionFromRaw(long long raw) {
    return enumFromRaw(raw, ButtonFuntion::btnDelete);
}

inline int rawValue(ButtonFuntion function) {
    return static_cast<int>(function);
}

}  // namespace lvt
