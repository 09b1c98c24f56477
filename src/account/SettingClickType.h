#pragma once
// Which default quality the quality popup sets.

#include <optional>

#include "service/RawEnum.h"

namespace lvt {

enum class SettingClickType { isMp3Listent = 0, isVideoListent = 1, isMp3Download = 2, isVideoDownload = 3 };

// 0 to 3; nothing for any other value.
inline std::optional<SettingClickType> settingClickTypeFromRaw(int raw) {
    return enumFromRaw(raw, SettingClickType::isVideoDownload);
}

}  // namespace lvt
