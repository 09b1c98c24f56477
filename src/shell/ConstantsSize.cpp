/*
 * Works out grid cell sizes from the screen width and, for albums, from measured titles. Album
 * cells go by the bounds saved at first use, while the two-column cells read the main screen on
 * each call, so the two can differ once the bounds change. Both albumCellSize overloads just
 * gather title pointers and leave the choice to albumCellSizeOf.
 */
#include "shell/ConstantsSize.h"

#include <optional>

#include "foundation/ProcessReset.h"
#include "shell/StringExtension.h"
#include "shell/UIFontExtension.h"
#include "uikit/UIScreen.h"

namespace lvt {

namespace {

struct AlbumCell {
    double width;
    double baseHeight;
};

AlbumCell albumCell() {
    return ConstantsSize::screenWidth() <= 320 ? AlbumCell{120, 175} : AlbumCell{148, 203};
}

// The cell size for album titles given one by one; stops at the first title taller than one line.
template <class Titles>
UIKit::CGSize albumCellSizeOf(const Titles& titles) {
    const AlbumCell cell = albumCell();
    const UIKit::UIFont font = ConstantsSize::defaultFont();
    // The height of "s" stands for one line, so a taller title must have wrapped. One such title
    // raises the size returned for the whole grid: with a 17-point line, 148 x 203 becomes 148 x
    // 220. Null titles are skipped, and an empty list gives the base size.
    const double lineHeight = StringExtension::heightForWidth("s", font, cell.width);
    for (const std::string* title : titles)
        if (title && StringExtension::heightForWidth(*title, font, cell.width) > lineHeight)
            return {cell.width, cell.baseHeight + lineHeight};
    return {cell.width, cell.baseHeight};
}

double halfWidth() {
    // On a 375-point screen this is (375 - 42) * 0.5 = 166.5.
    return (UIKit::UIScreen::main().bounds().size.width - 32 - 10) * 0.5;
}

}  // namespace

UIKit::CGRect ConstantsSize::screenBounds() {
    static std::optional<UIKit::CGRect> bounds;
    if (!bounds) {
        // Registered just when the bounds are empty; after a reset the next call reads the screen
        // and registers again.
        Foundation::ProcessReset::add("lvt.ConstantsSize.screenBounds", [] { bounds.reset(); });
        bounds = UIKit::UIScreen::main().bounds();
    }
    return *bounds;
}

double ConstantsSize::screenWidth() {
    return screenBounds().size.width;
}

UIKit::UIFont ConstantsSize::defaultFont() {
    return UIFontExtension::mySystemFontOfSize(14);
}

UIKit::CGSize ConstantsSize::albumCellSize(const std::vector<SongEntity>& albums) {
    // Pointers into the caller's albums, valid for this call, which spare copying the texts.
    std::vector<const std::string*> titles;
    titles.reserve(albums.size());
    for (const SongEntity& album : albums)
        titles.push_back(&album.musicAlbum);
    return albumCellSizeOf(titles);
}

UIKit::CGSize ConstantsSize::albumCellSize(const std::vector<std::shared_ptr<SongEntity>>& albums) {
    std::vector<const std::string*> titles;
    titles.reserve(albums.size());
    for (const auto& album : albums)
        titles.push_back(album ? &album->musicAlbum : nullptr);
    return albumCellSizeOf(titles);
}

UIKit::CGSize ConstantsSize::halfWidthTitledItemSize() {
    const double w = halfWidth();
    // For a width of 166.5 the height is 105.75 + 41 = 146.75.
    return {w, w * 94 / 148 + 8 + 17 + 16};
}

UIKit::CGSize ConstantsSize::halfWidthSquareItemSize() {
    const double w = halfWidth();
    return {w, w + 10 + 17 + 16 + 13 + 10};
}

UIKit::CGSize ConstantsSize::halfWidthRatioItemSize() {
    const double w = halfWidth();
    return {w, w * 0.5696969696969697};
}

}  // namespace lvt
