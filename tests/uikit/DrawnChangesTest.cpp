// Every property a view's drawing reads, set on a view in a window whose picture is kept, is drawn again
// in the next frame: a kept picture whose pixels are taken again from a whole drawing only where a look
// marked a change (as a window's picture is) holds what the whole drawing holds, also where the view draws
// past its bounds, and the same value set again marks nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "quartzcore/CALayerChanges.h"
#include "support/DrawnChangeCases.h"

using namespace UIKit;

namespace {

// Takes the pixels under `marked` (rectangles of points) from `whole` into `kept`, both `width` pixels wide
// at `scale` pixels a point.
void takeMarked(std::vector<std::uint8_t>& kept, const std::vector<std::uint8_t>& whole, int width,
                double scale, const std::vector<CGRect>& marked) {
    const int height = static_cast<int>(whole.size() / 4 / static_cast<std::size_t>(width));
    for (const auto& r : marked) {
        const int x0 = std::clamp(static_cast<int>(std::floor(r.minX() * scale)), 0, width);
        const int x1 = std::clamp(static_cast<int>(std::ceil(r.maxX() * scale)), x0, width);
        const int y0 = std::clamp(static_cast<int>(std::floor(r.minY() * scale)), 0, height);
        const int y1 = std::clamp(static_cast<int>(std::ceil(r.maxY() * scale)), y0, height);
        for (int y = y0; y < y1; ++y) {
            const auto from = (static_cast<std::size_t>(y) * width + x0) * 4;
            std::copy(whole.begin() + from, whole.begin() + from + (x1 - x0) * 4, kept.begin() + from);
        }
    }
}

// The pixels that differ between two pictures of one size.
long differing(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size())
        return -1;
    long n = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4)
        n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2] || a[i + 3] != b[i + 3];
    return n;
}

TEST(DrawnChanges, EveryDrawnPropertyOfEveryControlIsDrawnAgainAsAWholePictureWouldShowIt) {
    constexpr double scale = 2;
    for (const auto& c : lvt::testing::drawn::cases()) {
        SCOPED_TRACE(c.what);
        auto view = c.make();
        auto window = lvt::testing::drawn::windowHolding(view);
        QuartzCore::CALayerChanges changes;
        changes.take(*window->layer());
        const auto first = window->snapshot(scale);
        const auto& before = first->rgba();
        auto kept = before;

        c.change(*view);
        window->layoutIfNeeded();
        const auto marked = changes.take(*window->layer());
        const auto whole = window->snapshot(scale)->rgba();
        takeMarked(kept, whole, first->width(), scale, marked);
        EXPECT_GT(differing(before, whole), 0) << "the change draws something";
        EXPECT_EQ(differing(kept, whole), 0) << "pixels left as they were";

        c.change(*view);  // the same value again
        window->layoutIfNeeded();
        const auto again = changes.take(*window->layer());
        if (!lvt::testing::drawn::changesAgain(c)) {
            EXPECT_TRUE(again.empty()) << "the same value again marks nothing";
        }
    }
}

}  // namespace
