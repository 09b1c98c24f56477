#pragma once
// Fixed sizes in points, the screen width taken once, and the sizes of grid cells.

#include <vector>

#include "service/model/SongEntity.h"
#include "uikit/UIFont.h"
#include "uikit/UIGeometry.h"

namespace lvt {

struct ConstantsSize {
    static constexpr double userBannerHeight = 80;
    static constexpr double tabBarHeight = 50;
    // Pull-to-refresh: letting go at or below -refreshStartOffset starts the indicator; settling at or
    // below -refreshReloadOffset reloads the list.
    static constexpr double refreshReloadOffset = 60;
    static constexpr double refreshStartOffset = 100;
    static constexpr double dialogFontSize = 14;

    // The main screen's bounds and width as they were at first use; kept for the rest of the run.
    static UIKit::CGRect screenBounds();
    static double screenWidth();
    // The application font at 14 points, used to measure album titles.
    static UIKit::UIFont defaultFont();

    // One album cell: 120 x 175 on screens up to 320 points wide, else 148 x 203, one text line taller
    // when any album title needs two lines.
    static UIKit::CGSize albumCellSize(const std::vector<SongEntity>& albums);
    static UIKit::CGSize albumCellSize(const std::vector<std::shared_ptr<SongEntity>>& albums);

    // Cells of a two-column grid, from the main screen's width now.
    static UIKit::CGSize halfWidthTitledItemSize();
    static UIKit::CGSize halfWidthSquareItemSize();
    static UIKit::CGSize halfWidthRatioItemSize();
};

}  // namespace lvt
