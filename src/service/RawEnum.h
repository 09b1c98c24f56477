#pragma once
// The case of an enumeration whose cases are the raw values 0 to `last` without gaps.

#include <optional>

namespace lvt {

// None outside 0 to `last`.
template <class E>
std::optional<E> enumFromRaw(long long raw, E last) {
    if (raw < 0 || raw > static_cast<long long>(last))
        return std::nullopt;
    return static_cast<E>(raw);
}

}  // namespace lvt
