#pragma once
// The shell's fixed values of sign-in: the provider kinds, and the default artwork of covers.

#include <optional>

#include "database/ConstantsImages.h"
#include "service/model/LoginProviderType.h"

namespace lvt {

struct Constants : ConstantsImages {
    using LoginProviderType = ::lvt::LoginProviderType;

    // The provider of a raw value; none outside 0 to 4.
    static std::optional<LoginProviderType> loginProviderType(long long raw) {
        return loginProviderTypeFromRaw(raw);
    }
    static int rawValue(LoginProviderType type) { return static_cast<int>(type); }
};

}  // namespace lvt
