#pragma once
// How the current user signed in. The shell's constants expose it as their sign-in provider kind.

#include <optional>

#include "service/RawEnum.h"

namespace lvt {

enum class LoginProviderType { none = 0, Facebook = 1, Google = 2, Qr = 3, Username = 4 };

// The provider of a raw value; none outside 0 to 4.
inline std::optional<LoginProviderType> loginProviderTypeFromRaw(long long raw) {
    return enumFromRaw(raw, LoginProviderType::Username);
}

}  // namespace lvt
