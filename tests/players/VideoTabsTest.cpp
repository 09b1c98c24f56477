// The video screen's texts and pages: the count line, the lyric page's choice of text, and the list
// pages keeping only videos and ignoring values that are no list.

#include <gtest/gtest.h>

#include "VideoFixture.h"
#include "players/TabLyricVideoViewController.h"
#include "players/TabPlaylistVideoViewController.h"
#include "shell/Libs.h"

namespace lvt::testing {
namespace {

// countText judges the two counts apart: a part is shown when its whole text reads as a finite
// number, and the dash appears when both parts are there. So 1e400, too large for a double, is
// left out like NaN, 12abc fails on its tail, 1e3 counts as 1000, and 0 is still shown.
TEST(VideoTexts, TheCountLineLeavesOutCountsThatAreNoNumbers) {
    struct Case {
        const char* listens;
        const char* downloads;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"1500", "20", Libs::formatCount(1500) + " Lượt nghe - " + Libs::formatCount(20) + " Lượt tải"},
        {"nhiều", "4503", Libs::formatCount(4503) + " Lượt tải"},
        {"NaN", "1e400", ""},
        {"-Infinity", "7", Libs::formatCount(7) + " Lượt tải"},
        {" 12 ", "", Libs::formatCount(12) + " Lượt nghe"},
        {"12abc", "inf", ""},
        {"", "nan", ""},
        {"1e3", "0", Libs::formatCount(1000) + " Lượt nghe - " + Libs::formatCount(0) + " Lượt tải"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.listens) + " / " + c.downloads);
        SongEntity video;
        video.musicListen = c.listens;
        video.musicDownloads = c.downloads;
        EXPECT_EQ(PlayerVideoViewController::countText(video), c.expected);
    }
}

// lyricHtml takes the SUB part unless it is blank, then the NOSUB part, then the whole text, and
// gives nullopt when nothing is left. The ends are trimmed but inner line breaks stay; a SUB tag
// that is not closed is dropped and the text after it kept.
TEST(VideoTexts, TheLyricPageShowsTheSungPartThePlainPartOrTheWholeText) {
    struct Case {
        const char* lyric;
        std::optional<std::string> html;
    };
    const std::vector<Case> cases = {
        {"[NOSUB]thường[/NOSUB] [SUB]hát[/SUB]", "hát"},
        {"[SUB]  [/SUB][NOSUB]thường[/NOSUB]", "thường"},
        {"  Dòng một\nDòng hai  \n", "Dòng một\nDòng hai"},
        {"[SUB] \n [/SUB] [NOSUB][/NOSUB]\n", std::nullopt},
        {"", std::nullopt},
        {"[SUB]không đóng", "không đóng"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lyric);
        EXPECT_EQ(TabLyricVideoViewController::lyricHtml(c.lyric), c.html);
    }
}

TEST_F(VideoTest, ListPagesKeepOnlyVideosAndTheLyricPageItsTexts) {
    auto list = videos({"9001"});
    auto shown = open(list[0], ListentType::clickItemVideoSingle, std::nullopt);
    ASSERT_TRUE(ready(*shown, "9001"));
    auto playlist = std::dynamic_pointer_cast<TabPlaylistVideoViewController>(
        shown->listOnloadDataFinishProtocol.at(0).lock());
    ASSERT_TRUE(playlist);
    SongList mixed;
    for (const char* id : {"1", "2", "3", "4", "5"}) {
        auto entry = video(id);
        // A catId of 0 or 2 is no video here, so 2 and 3 fall out of the five and 1, 4 and 5
        // remain in order. The null entry added after the loop must be skipped as well.
        entry->catId = (std::string(id) == "2" || std::string(id) == "3") ? "0" : "1";
        mixed.push_back(entry);
    }
    mixed.push_back(nullptr);
    playlist->onloadDataFinish(mixed);
    std::vector<std::string> ids;
    for (const auto& s : playlist->songEntityArray)
        ids.push_back(s->musicId);
    EXPECT_EQ(ids, (std::vector<std::string>{"1", "4", "5"}));
    // A single record, nothing, or a list of songs only.
    playlist->onloadDataFinish(video("7"));
    // An empty pointer and a single record are no list and leave the three rows alone. A list
    // without videos is still a list, so the one sent next empties the page.
    playlist->onloadDataFinish(std::shared_ptr<SongEntity>());
    EXPECT_EQ(playlist->songEntityArray.size(), 3u);
    SongList songs{video("8")};
    songs[0]->catId = "2";
    playlist->onloadDataFinish(songs);
    EXPECT_TRUE(playlist->songEntityArray.empty());
    // Lays out the table with no rows left, where a stale row count would reach past the empty
    // array.
    playlist->tableViewSong.lock()->layoutIfNeeded();

    auto lyric = std::dynamic_pointer_cast<TabLyricVideoViewController>(
        shown->listOnloadDataFinishProtocol.at(1).lock());
    EXPECT_EQ(lyric->lblProduced.lock()->text(), "Sáng tác: Nhạc sĩ 9001");
    auto plain = video("9002");
    // Blank counts as absent: two spaces give no composer line, and a SUB part of one space gives
    // the text for a missing lyric.
    plain->musicComposer = "  ";
    plain->musicLyric = "[SUB] [/SUB]";
    lyric->onloadDataFinish(plain);
    EXPECT_EQ(lyric->lblProduced.lock()->text().value_or(""), "");
    EXPECT_EQ(lyric->lblLyric.lock()->text(), TabLyricVideoViewController::kNoLyric);
    lyric->onloadDataFinish(SongList{plain});
    EXPECT_EQ(lyric->lblLyric.lock()->text(), TabLyricVideoViewController::kNoLyric) << "a list is ignored";
}

}  // namespace
}  // namespace lvt::testing
