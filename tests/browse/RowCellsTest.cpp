// The row cells and tiles: the texts and colours they show for a song, video, artist or album, where
// their pictures come from, and their buttons.

#include <gtest/gtest.h>

#include "BrowseFixture.h"
#include "browse/AlbumOfflineCollectionViewCell.h"
#include "browse/ArtistTableViewCell.h"
#include "browse/CommentTableViewCell.h"
#include "browse/PlaylistOfTopicCollectionViewCell.h"
#include "browse/RowViews.h"
#include "browse/SingerOfflineTableViewCell.h"
#include "browse/SongTypeFourTableViewCell.h"
#include "browse/SongTypeOfflineTableViewCell.h"
#include "browse/SongTypeOneTableViewCell.h"
#include "browse/SongTypeThreeTableViewCell.h"
#include "browse/SongTypeTwoTableViewCell.h"
#include "browse/VideoGridCollectionViewCell.h"
#include "browse/VideoTypeOneTableViewCell.h"
#include "browse/VideoTypeTwoTableViewCell.h"
#include "shell/Constants.h"
#include "shell/UIColorExtension.h"
#include "support/TestSupport.h"
#include "ui/DialogBoxHelper.h"
#include "uikit/UINib.h"

namespace lvt::testing {
namespace {

using namespace UIKit;

// Builds a cell from its interface file. The class name, read from a throwaway cell, is the key
// for both the check and the load, and the registration is skipped when a builder already exists
// under it.
template <class Cell>
std::shared_ptr<Cell> load() {
    if (!UINib::hasBuilder(Cell().className())) {
        Cell::registerInterfaceFile();
    }
    return UINib::load<Cell>(Cell().className());
}

// Labels are held weakly, so one that is gone reads as "<no label>". That keeps it apart from a
// label that exists but is empty, which several cases expect.
std::string text(const std::weak_ptr<UILabel>& label) {
    auto l = label.lock();
    return l ? l->text().value_or("") : "<no label>";
}

std::string colour(const std::weak_ptr<UILabel>& label) {
    auto l = label.lock();
    return l ? l->textColor().hexString() : "<no label>";
}

// Sends the expected colour through the same conversion as the label's, so the mix of upper and
// lower case in the tables does not matter.
std::string hex(const std::string& text) {
    return UIColorExtension::fromHex(text).hexString();
}

// The tests pass "1" as catId for videos and "2" for songs. Title, artist and album all differ, so
// a label filled from the wrong field is noticed.
std::shared_ptr<SongEntity> entry(const std::string& catId, const std::string& bitrate) {
    auto s = std::make_shared<SongEntity>();
    s->catId = catId;
    s->musicTitle = "Lạc trôi";
    s->musicArtist = "Sơn Tùng M-TP";
    s->musicAlbum = "m-tp M-TP";
    s->musicBitrate = bitrate;
    return s;
}

TEST(RowCellsTest, SongRowsShowTheBitrateInItsColour) {
    struct Case {
        const char* bitrate;
        const char* text;
        const char* colour;
    };
    // The pairs mark the colour bands: 128 and 192 share one colour, 256 and 320 the next, 500 has
    // its own. 96 and an empty bitrate are black, and 1000 is shown as a word instead of a number.
    const Case cases[] = {{"96", "96kbps", "#000000"},     {"128", "128kbps", "#92d94a"},
                          {"192", "192kbps", "#92d94a"},   {"256", "256kbps", "#4A90E2"},
                          {"320", "320kbps", "#4A90E2"},   {"500", "500kbps", "#f5a725"},
                          {"1000", "Lossless", "#FF2D55"}, {"", "", "#000000"}};
    // One cell takes all the cases, as a reused row would. The last case therefore also proves
    // that the colour and text of "Lossless" are cleared by an empty bitrate.
    auto cell = load<SongTypeTwoTableViewCell>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitrate);
        cell->configure(nullptr, entry("2", c.bitrate));
        EXPECT_EQ(text(cell->lblMusicBitrate), c.text);
        EXPECT_EQ(colour(cell->lblMusicBitrate), hex(c.colour));
        EXPECT_EQ(text(cell->lblSongName), "Lạc trôi");
        EXPECT_EQ(text(cell->lblSingerName), "Sơn Tùng M-TP");
    }
}

TEST(RowCellsTest, SongRowVariantsShowTheirTitleAndPosition) {
    auto song = entry("2", "320");
    song->position = "07";

    auto numbered = load<SongTypeThreeTableViewCell>();
    numbered->configure(nullptr, song);
    EXPECT_EQ(text(numbered->lblPosition), "07");
    EXPECT_EQ(text(numbered->lblSongName), "Lạc trôi");

    auto album = load<SongTypeOneTableViewCell>();
    // The last argument picks the text of the name label: 0 shows the album's name, 1 the song's
    // title.
    album->configure(nullptr, song, 0);
    EXPECT_EQ(text(album->lblSongName), "m-tp M-TP");
    album->configure(nullptr, song, 1);
    EXPECT_EQ(text(album->lblSongName), "Lạc trôi");

    auto textOnly = load<SongTypeFourTableViewCell>();
    textOnly->configure(nullptr, song);
    // configure has to cope with a picture outlet that was never connected, and still fill the
    // other labels.
    EXPECT_EQ(textOnly->imgSong.lock(), nullptr) << "a text-only row has no picture to load";
    EXPECT_EQ(text(textOnly->lblMusicBitrate), "320kbps");
}

// Lists of thousands of rows are real: a four-digit position fits its column whole, left of the row's
// content, in every numbered row.
TEST(RowCellsTest, FourDigitPositionsFitTheirColumn) {
    auto song = entry("2", "320");
    song->position = "1994";
    auto chart = load<SongTypeThreeTableViewCell>();
    chart->configure(nullptr, song);
    auto video = load<VideoTypeOneTableViewCell>();
    video->configure(nullptr, song);
    auto stored = load<SongTypeOfflineTableViewCell>();
    // Stored rows count from their index, 1993 + 1 = 1994, while the chart and video rows show the
    // position set above. Note that forRow takes the row first, whereas IndexPath{0, 9} elsewhere
    // begins with the section.
    stored->configure(IndexPath::forRow(1993, 0), song);
    auto singer = load<SingerOfflineTableViewCell>();
    singer->configure(IndexPath::forRow(1993, 0), song);
    for (const auto& position : {chart->lblPosition.lock(), video->lblPosition.lock(),
                                 stored->positionLabel(), singer->positionLabel()}) {
        ASSERT_TRUE(position);
        EXPECT_EQ(position->text(), "1994");
        // The width the text asks for, set against the width the label has; a larger value would
        // be drawn shortened.
        const CGFloat width = position->intrinsicContentSize().width;
        EXPECT_LE(width, position->bounds().width()) << "the number is cut";
        // With the centre at 23, a right edge of at most 42 leaves 19 points on each side, so the
        // column can be no wider than 38.
        EXPECT_LE(position->frame().maxX(), 42);
        // Centred where the column of three digits had its centre.
        EXPECT_EQ(position->frame().midX(), 23);
    }
}

TEST(RowCellsTest, StoredRowsShowVideoQualityOnlyWhenNotRemovable) {
    struct Case {
        const char* catId;
        const char* bitrate;
        bool removable;
        const char* text;
        const char* colour;
    };
    // The 720 rows show the rule: a stored video reads "720p" in its own colour, but in a
    // removable row the same number is treated as a bitrate and becomes "720kbps" in black.
    const Case cases[] = {
        {"1", "720", false, "720p", "#f5a725"},     {"1", "360", false, "360p", "#7fd323"},
        {"1", "480", false, "480p", "#4A90E2"},     {"1", "1080", false, "1080p", "#FF2D55"},
        {"1", "720", true, "720kbps", "#000000"},   {"2", "320", false, "320kbps", "#4A90E2"},
        {"2", "1000", true, "Lossless", "#FF2D55"},
    };
    // The cell is shared by both kinds of row and the cases switch between them, so each configure
    // method must set the buttons and colours fully and not rely on a fresh cell.
    auto cell = load<SongTypeOfflineTableViewCell>();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.bitrate) + (c.removable ? " removable" : ""));
        const auto song = entry(c.catId, c.bitrate);
        if (c.removable) {
            // The removable case uses row 9 and the other row 0, which gives the numbers 10 and 1
            // expected below; no position is set on the entity.
            cell->configureRemovable(IndexPath{0, 9}, song);
        } else {
            cell->configure(IndexPath{0, 0}, song);
        }
        EXPECT_EQ(text(cell->qualityLabel()), c.text);
        EXPECT_EQ(colour(cell->qualityLabel()), hex(c.colour));
        EXPECT_EQ(text(cell->positionLabel()), c.removable ? "10" : "1");
        // Exactly one of the two buttons is visible: the dot in a normal row, the remove button in
        // a removable one.
        EXPECT_EQ(cell->dotButton()->isHidden(), c.removable);
        EXPECT_EQ(cell->removeButton()->isHidden(), !c.removable);
    }
}

TEST(RowCellsTest, VideoRowsShowDurationAndViewCount) {
    struct Case {
        const char* length;
        const char* listen;
        const char* timer;
        const char* watch;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds, and the hours appear only when there are
    // some: 600 is "10:00". Counts are shortened from 1000 upwards, so 2345678 becomes "2.3m". A
    // length that is no number counts as zero, but such a view count shows nothing.
    const Case cases[] = {{"59", "999", "00:59", "999"},
                          {"600", "1000", "10:00", "1.0k"},
                          {"3725", "2345678", "01:02:05", "2.3m"},
                          {"0", "1500", "00:00", "1.5k"},
                          {"abc", "", "00:00", ""},
                          // Counts that are no finite number show nothing.
                          {"60", "NaN", "01:00", ""},
                          {"60", "1e400", "01:00", ""},
                          {"60", "-inf", "01:00", ""}};
    auto plain = load<VideoTypeTwoTableViewCell>();
    auto numbered = load<VideoTypeOneTableViewCell>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        auto video = entry("1", "720");
        video->musicLength = c.length;
        video->musicListen = c.listen;
        video->position = "03";
        plain->configure(nullptr, video, false);
        numbered->configure(nullptr, video);
        // Both rows are read through their common base, which holds the timer and view count
        // labels. The casts give the list a single element type.
        for (const SongRowCell* cell :
             {static_cast<SongRowCell*>(plain.get()), static_cast<SongRowCell*>(numbered.get())}) {
            EXPECT_EQ(text(cell->lblTimer), c.timer);
            EXPECT_EQ(text(cell->lblWatch), c.watch);
        }
        EXPECT_EQ(text(numbered->lblPosition), "03");
    }
}

TEST(RowCellsTest, VideoRowsFallBackToOtherTitleAndArtistFields) {
    // Built by hand because entry() would fill musicTitle and musicArtist, and the other fields
    // are used only when those are empty.
    auto video = std::make_shared<SongEntity>();
    video->catId = "1";
    video->videoTitle = "Hãy trao cho anh";
    auto cell = load<VideoTypeTwoTableViewCell>();
    cell->configure(nullptr, video, false);
    EXPECT_EQ(text(cell->lblSongName), "Hãy trao cho anh");
    // With no artist in any field the row says "Unknown"; once albumArtist is set, the same cell
    // must replace that word.
    EXPECT_EQ(text(cell->lblSingerName), "Unknown");
    video->albumArtist = "Snoop Dogg";
    cell->configure(nullptr, video, false);
    EXPECT_EQ(text(cell->lblSingerName), "Snoop Dogg");
}

TEST(RowCellsTest, PlayerListsDrawThePlayingVideoTitleInTheAccent) {
    auto cell = load<VideoTypeTwoTableViewCell>();
    auto video = entry("1", "720");
    // The accent needs the playing flag on the entity; the same cell is then configured with the
    // flag off, as happens when the next song starts.
    video->isPlay = true;
    cell->configure(nullptr, video, true);
    EXPECT_EQ(colour(cell->lblSongName), hex("#FF2D55"));
    video->isPlay = false;
    cell->configure(nullptr, video, true);
    EXPECT_EQ(colour(cell->lblSongName), hex("#000000")) << "a reused row goes back to black";
}

// The home page's video tiles: under the picture, the title and the singer each as tall as their font's
// line, so that descenders ("g", "y", "ộ") are drawn whole, and both inside the tile.
TEST(RowCellsTest, VideoTileTextsAreAsTallAsTheirFontsLines) {
    auto cell = load<VideoGridCollectionViewCell>();
    cell->configure(entry("2", "320"));
    auto title = cell->lblSongName.lock();
    auto singer = cell->lblSingerName.lock();
    auto picture = cell->imgSong.lock();
    // Stops here if an outlet is missing, since the checks below use all three without looking.
    ASSERT_TRUE(title && singer && picture);
    for (const auto& label : {title, singer}) {
        SCOPED_TRACE(label->text().value_or(""));
        EXPECT_GE(label->frame().size.height, label->font().lineHeight());
        // The label may start exactly at the lower edge of the picture, but not above it.
        EXPECT_GE(label->frame().origin.y, picture->frame().origin.y + picture->frame().size.height);
        EXPECT_LE(label->frame().origin.y + label->frame().size.height, cell->bounds().size.height);
    }
    EXPECT_LE(title->frame().origin.y + title->frame().size.height, singer->frame().origin.y);
}

// The album and playlist tiles: under the cover, the title, the singer and the detail each as tall as
// their font's line (descenders and marks under vowels drawn whole), one under the other, within the tile.
TEST(RowCellsTest, AlbumTileTextsAreAsTallAsTheirFontsLines) {
    auto cell = make<UIView>();
    // The tile is built straight into a plain view, so its layout is checked without a cell class
    // or an entity.
    const auto tile = RowViews::albumTile(*cell);
    // Carries the lower edge of the view above. Each label must start at or below it, and after
    // the loop it holds the bottom of the last label, which must still be inside the tile.
    CGFloat top = tile.cover->frame().maxY();
    for (const auto& label : {tile.title, tile.singer, tile.detail}) {
        // The labels have no texts of their own here, so the font size tells them apart in a
        // failure.
        SCOPED_TRACE(label->font().pointSize());
        EXPECT_GE(label->frame().size.height, label->font().lineHeight());
        EXPECT_GE(label->frame().origin.y, top);
        top = label->frame().maxY();
    }
    EXPECT_LE(top, cell->bounds().size.height);
}

TEST(RowCellsTest, ArtistAndAlbumCountRows) {
    // One entity feeds all three rows; each picks the fields it needs, and two of them write the
    // count with a different capital letter.
    auto artist = std::make_shared<SongEntity>();
    artist->musicArtist = "Mỹ Tâm";
    artist->musicAlbum = "Tâm 9";
    artist->count = 12;

    auto singer = load<SingerOfflineTableViewCell>();
    singer->configure(IndexPath{0, 2}, artist);
    EXPECT_EQ(text(singer->songCountLabel()), "12 bài hát");
    EXPECT_EQ(text(singer->positionLabel()), "3");
    EXPECT_EQ(text(singer->singerLabel()), "Mỹ Tâm");

    auto album = load<AlbumOfflineCollectionViewCell>();
    album->configure(IndexPath{0, 0}, artist);
    EXPECT_EQ(text(album->songCountLabel()), "12 Bài hát");
    EXPECT_EQ(text(album->albumNameLabel()), "Tâm 9");
    // The entity has no picture, so the tile must fall back to the shared default image.
    EXPECT_EQ(album->coverView()->image(), Constants::defaultSongImage());

    artist->artistName = "Mỹ Tâm";
    auto online = load<ArtistTableViewCell>();
    online->configure(nullptr, artist);
    EXPECT_EQ(text(online->nameLabel()), "Mỹ Tâm");
    // Selecting is asked for directly, as a table would on a tap, and the cell has to ignore it.
    online->setSelected(true, false);
    EXPECT_FALSE(online->isSelected()) << "an artist row never shows a selected state";
}

TEST(RowCellsTest, CommentRowShowsItsSampleAuthorLine) {
    auto cell = load<CommentTableViewCell>();
    const auto line = cell->userNameLabel()->attributedText();
    ASSERT_TRUE(line);
    // Must hold before runs 1 and 2 are read by index. The line comes with the loaded cell, as
    // configure is not called.
    ASSERT_EQ(line->runs().size(), 3u);
    EXPECT_EQ(line->runs()[1].text, " at ");
    EXPECT_EQ(line->runs()[2].text, "00:03");
    EXPECT_EQ(line->runs()[2].attributes.foregroundColor, UIColorExtension::fromHex("#FF2D55"));
}

// --- Against the stub: pictures and buttons -----------------------------------------------------

class RowCellsStubTest : public BrowseTest {
  protected:
    // The path is what the request log is searched by; the full address is what goes into an
    // entity. The stub's base address already ends in a slash, hence the difference at the start.
    std::string coverPath(const std::string& name) const { return "/images/covers/" + name; }
    std::string coverUrl(const std::string& name) const { return stub->baseUrl() + "images/covers/" + name; }
};

TEST_F(RowCellsStubTest, StoredVideoShowsItsOwnPictureAndLoadsNoUrl) {
    auto cell = load<VideoTypeTwoTableViewCell>();
    auto stored = entry("1", "720");
    stored->isOnline = false;
    // A stored video may still carry an address. It must be ignored, and the request log shows
    // whether it was.
    stored->previewUrl = coverUrl("cover-2.png");
    cell->configure(nullptr, stored, false);
    auto online = load<VideoTypeTwoTableViewCell>();
    auto video = entry("1", "720");
    video->previewUrl = coverUrl("cover-1.png");
    online->configure(nullptr, video, false);

    // Both cells were configured before this wait, so by the time the online picture has arrived a
    // wrong request for the stored one would have had time to reach the stub.
    EXPECT_TRUE(waitFor([&] { return online->imgSong.lock()->image() != Constants::defaultSongImage(); },
                        "the online thumbnail"));
    EXPECT_EQ(sentTo(coverPath("cover-2.png")).size(), 0u);
    EXPECT_EQ(sentTo(coverPath("cover-1.png")).size(), 1u);
    EXPECT_EQ(cell->imgSong.lock()->image(), Constants::defaultSongImage());
}

TEST_F(RowCellsStubTest, TopicTileLoadsOnlyACoverThatIsAUrlAsItStands) {
    struct Case {
        std::string cover;
        bool loads;
    };
    // A raw space or an accented letter is not allowed in a URL. Such a cover is not repaired by
    // escaping: the tile keeps the default image, just as for an empty or blank text.
    const Case cases[] = {{"", false},
                          {"   ", false},
                          {coverUrl("cover 1.png"), false},
                          {coverUrl("bìa.png"), false},
                          {coverUrl("cover-2.png"), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.cover + "\"");
        stub->clearRequests();
        // A new tile for each case, so that a picture loaded earlier cannot pass for the result of
        // this one.
        auto tile = load<PlaylistOfTopicCollectionViewCell>();
        auto playlist = std::make_shared<PlaylistEntity>();
        playlist->playlistTitle = "Nhạc trẻ";
        playlist->playlistDesc = "Những bài hát mới";
        playlist->playlistCover = c.cover;
        tile->configure(IndexPath{0, 0}, playlist);
        EXPECT_EQ(text(tile->nameLabel()), "Nhạc trẻ");
        EXPECT_EQ(text(tile->descriptionLabel()), "Những bài hát mới");
        if (c.loads) {
            EXPECT_TRUE(waitFor([&] { return tile->coverView()->image() != Constants::defaultSongImage(); },
                                "the cover"));
        } else {
            EXPECT_EQ(tile->coverView()->image(), Constants::defaultSongImage());
        }
        EXPECT_EQ(sentTo(coverPath("cover-2.png")).size(), c.loads ? 1u : 0u);
    }
}

TEST_F(RowCellsStubTest, DotButtonOpensTheSheetOnlyWithAScreenAndASong) {
    auto cell = load<SongTypeTwoTableViewCell>();
    // The button is searched for among the direct subviews of the content view; if there were
    // several, the last would be taken.
    auto button = [&] {
        std::shared_ptr<UIButton> dot;
        for (const auto& v : cell->contentView()->subviews()) {
            if (auto b = std::dynamic_pointer_cast<UIButton>(v)) {
                dot = b;
            }
        }
        return dot;
    }();
    ASSERT_TRUE(button);
    // Pressed before any configure call, so the cell has neither song nor screen. The next press
    // has a song only, and both must do nothing.
    button->sendActions(UIControlEventTouchUpInside);
    cell->configure(nullptr, song("77"));
    button->sendActions(UIControlEventTouchUpInside);
    EXPECT_TRUE(sentTo("/api/listen_info_music").empty()) << "no screen: nothing opens";

    // The same cell now gets a screen to present on, and this third press is the only one that may
    // send a request.
    cell->configure(host, song("77"));
    button->sendActions(UIControlEventTouchUpInside);
    const auto asked = sentTo("/api/listen_info_music");
    ASSERT_EQ(asked.size(), 1u) << "the sheet asks for the song's listen information";
}

}  // namespace
}  // namespace lvt::testing
