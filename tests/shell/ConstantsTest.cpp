/*
 * Checks the shell's shared constants: colours parsed from hex text, enumerations looked up from
 * raw numbers, cell sizes worked out from the screen and album titles, and the application font.
 * The size tests change the shared UIScreen, and one width is kept from its first reading, so
 * their results depend on what ran earlier in the same process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/Constants.h"
#include "shell/ConstantsColor.h"
#include "shell/ConstantsLayoutId.h"
#include "shell/ConstantsSize.h"
#include "shell/UIColorExtension.h"
#include "shell/UIFontExtension.h"
#include "uikit/UIScreen.h"

using lvt::ConstantsSize;
using lvt::SongEntity;
using UIKit::CGSize;

namespace {

// Sets only the album title, the one field these size tests vary.
SongEntity album(const std::string& title) {
    SongEntity song;
    song.musicAlbum = title;
    return song;
}

// A title that wraps onto a second line in a 120-point cell at 14 points (7 points per character).
const std::string kLongTitle = "Những bài hát hay nhất";

}  // namespace

// Three-digit texts double each digit, so "#abc" gives aa, bb, cc: 170, 187, 204. Reading stops at
// the first character that is not hex: "#12G456" yields 0x12, which is 18 in the blue channel.
TEST(UIColorExtension, HexTexts) {
    struct Case {
        const char* hex;
        int red, green, blue;
    };
    const Case cases[] = {
        {"#ff2f56", 255, 47, 86}, {"ff2f56", 255, 47, 86}, {"#FFF", 255, 255, 255},
        {"#abc", 170, 187, 204},  {"#12G456", 0, 0, 18},   {"#000000", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const UIKit::UIColor colour = lvt::UIColorExtension::fromHex(c.hex, 0.5);
        EXPECT_EQ(colour, UIKit::UIColor(c.red / 255.0, c.green / 255.0, c.blue / 255.0, 0.5)) << c.hex;
    }
    EXPECT_EQ(lvt::ConstantsColor::primary(), UIKit::UIColor(1, 45 / 255.0, 85 / 255.0, 1));
    EXPECT_EQ(lvt::ConstantsColor::bitrateLow(), lvt::UIColorExtension::fromHex("#92d94a"));
}

// The last valid raw values are 4 and 9; one past the end gives nullopt instead of an unlisted
// enumerator.
TEST(ConstantsEnumerations, RawValuesOutsideTheTablesGiveNone) {
    EXPECT_EQ(lvt::Constants::loginProviderType(4), lvt::Constants::LoginProviderType::Username);
    EXPECT_EQ(lvt::Constants::loginProviderType(5), std::nullopt);
    EXPECT_EQ(lvt::Constants::loginProviderType(-1), std::nullopt);
    using Layout = lvt::ConstantsLayoutId::LayoutId;
    EXPECT_EQ(lvt::ConstantsLayoutId::layoutIdFromRaw(9), Layout::SINGER_ONLINE_TABLE_VIEW_CELL);
    EXPECT_EQ(lvt::ConstantsLayoutId::layoutIdFromRaw(10), std::nullopt);
    EXPECT_EQ(lvt::ConstantsLayoutId::rawValue(Layout::SONG_TYPE_OFFLINE_TABLEVIEW_CELL), 7);
}

TEST(ConstantsSize, AlbumCellsOnANarrowScreen) {
    UIKit::UIScreen::main().setSize({320, 568});
    const double line = std::ceil(ConstantsSize::defaultFont().lineHeight());  // measured in whole points
    EXPECT_EQ(ConstantsSize::albumCellSize(std::vector<SongEntity>{}), (CGSize{120, 175}));
    EXPECT_EQ(ConstantsSize::albumCellSize({album("Mưa"), album("Hè")}), (CGSize{120, 175}));
    // One long title makes the size taller for the whole list, by one line at most. At 7 points
    // per character the 22-character title needs 154 points and the doubled one 308, which would
    // fill three lines of 120, yet only one line is added.
    EXPECT_EQ(ConstantsSize::albumCellSize({album("Mưa"), album(kLongTitle), album(kLongTitle + kLongTitle)}),
              (CGSize{120, 175 + line}));
}

// Needs a 375-point screen at the start and a width not yet read in this process.
TEST(ConstantsSize, ScreenWidthIsTakenOnceAndGridCellsFollowTheScreen) {
    EXPECT_EQ(ConstantsSize::screenWidth(), 375);
    EXPECT_EQ(ConstantsSize::albumCellSize(std::vector<SongEntity>{}), (CGSize{148, 203}));
    // Two columns share the width less 42 points: (375 - 42) / 2 = 166.5, with 66 more in height.
    // At 320 the same sum gives 139 and 205.
    EXPECT_EQ(ConstantsSize::halfWidthSquareItemSize(), (CGSize{166.5, 232.5}));
    EXPECT_DOUBLE_EQ(ConstantsSize::halfWidthTitledItemSize().height, 166.5 * 94 / 148 + 41);
    EXPECT_DOUBLE_EQ(ConstantsSize::halfWidthRatioItemSize().height, 166.5 * 94 / 165);

    // Resizing after the first reading separates the kept width from the sizes worked out at each
    // call.
    UIKit::UIScreen::main().setSize({320, 568});
    EXPECT_EQ(ConstantsSize::screenWidth(), 375) << "kept from its first use";
    EXPECT_EQ(ConstantsSize::halfWidthSquareItemSize(), (CGSize{139, 205})) << "read at each call";
}

TEST(UIFontExtension, ApplicationFont) {
    EXPECT_EQ(lvt::UIFontExtension::mySystemFontOfSize(17).fontName(), "SFProDisplay-Regular");
    EXPECT_EQ(ConstantsSize::defaultFont().pointSize(), 14);
}
