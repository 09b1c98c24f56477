#pragma once
// The position of a row (tables) or an item (collections): a section and an index within it. Index
// paths order by section, then by row.

#include <compare>
#include <string>

namespace UIKit {

struct IndexPath {
    long section = 0;
    long row = 0;

    static constexpr IndexPath forRow(long row, long section) { return {section, row}; }
    static constexpr IndexPath forItem(long item, long section) { return {section, item}; }
    // Collections call the index an item.
    constexpr long item() const { return row; }

    friend constexpr auto operator<=>(const IndexPath&, const IndexPath&) = default;
    std::string description() const {
        return "[" + std::to_string(section) + ", " + std::to_string(row) + "]";
    }
};

}  // namespace UIKit
