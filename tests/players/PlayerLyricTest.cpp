// The player's lyric page: time codes, the lyric modes and their button titles, the local-file rules,
// and the karaoke highlight driven by progress reports and by the song playing on the virtual clock.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>

#include "PlayerFixture.h"
#include "foundation/UserDefaults.h"
#include "players/KaraokeLineTableViewCell.h"
#include "players/TabLyricMp3ViewController.h"
#include "service/GlobalEntity.h"
#include "shell/UILabelExtension.h"
#include "uikit/UIColor.h"
#include "uikit/UIGraphicsImageRenderer.h"
#include "uikit/UIImage.h"
#include "uikit/UITouchInjection.h"

namespace lvt::testing {
namespace {

using Lyric = TabLyricMp3ViewController;

// Checks how karaoke time codes are parsed and how the lyric page turns a song's text into what
// the listener sees. Most tests put a song into the player, choose a lyric setting, have the page
// show its lyric, and then read back the label, the karaoke rows or the mode button. The order
// matters, since showing the lyric uses both the song and the setting. Highlights come from
// progress reports, from updateKaraoke directly or from a song really playing, and
// tab()->lastIndex holds the line reached. The lyric settings live in shared storage outside the
// player, so a test that depends on one sets it first.
TEST(KaraokeTimeCode, ReadsCodesScaledByTheirDigitsAndSkipsTheUnreadable) {
    // Minutes and seconds need at least two digits, while the fraction counts by its place: ".5"
    // and ".50" are both 500 ms, and ".5059" is cut to 505. "02:03.04" gives 2 * 60000 + 3 * 1000
    // + 40 = 123040. The last two cases stand on either side of the int64_t limit:
    // 9223372036854775800 ms still fits, and 9223372036854776000 does not, so the code must be
    // refused rather than wrap round.
    const std::vector<std::pair<const char*, std::optional<int64_t>>> cases = {
        {"00:00.00", 0},
        {"00:00.5", 500},
        {"00:00.50", 500},
        {"00:00.505", 505},
        {"00:00.5059", 505},
        {"02:03.04", 123040},
        {"01:02", 62000},
        {"1:02.50", std::nullopt},
        {"0:1", std::nullopt},
        {"ab:01.00", std::nullopt},
        {"01:0x.00", std::nullopt},
        {"01:02.", std::nullopt},
        {"01:02.5a", std::nullopt},
        {"00:-1.00", std::nullopt},
        {"00:99999999999999999999.00", std::nullopt},
        {"00:9223372036854775.80", 9223372036854775800},
        {"00:9223372036854776.00", std::nullopt},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(Lyric::parseTimeCode(code), expected) << code;
}

// The helpers read what the page displays, not the text it was given, so one check serves the
// plain label and the karaoke rows alike.
class PlayerLyricTest : public PlayerTest {
  protected:
    std::shared_ptr<Lyric> tab() const { return player->tabLyricViewController; }

    // Makes `song` the player's current song without playing it.
    void setCurrent(const std::string& lyric, const std::optional<std::string>& karaoke) {
        // Builds the listen reply by hand, without a request. With no karaoke given, musicKara is
        // left untouched rather than filled with an empty text. The callers follow this with
        // showLyricsForPreferredMode or showLyric to bring the page up to date.
        auto reply = std::make_shared<SongListenEntity>();
        auto song = std::make_shared<SongEntity>();
        song->musicId = "900";
        song->musicLyric = lyric;
        if (karaoke) {
            song->musicKara = std::make_shared<KaraokeInfo>();
            song->musicKara->musicKara = *karaoke;
        }
        reply->data->music = song;
        player->songListenEntity = reply;
    }
    // No mode removes the stored key, which is a state of its own: the page then has no number to
    // start from, unlike with a stored 0, 1 or 2.
    static void setPreference(std::optional<int> mode) {
        if (mode)
            GlobalEntity::setCurrentLyricsMode(*mode);
        else
            Foundation::UserDefaults::standard().removeObject("CURRENT_LYRICS_MODE");
    }
    // The text shown: the label's, or the karaoke rows' one under another.
    std::string lyricText() const {
        // displayKaraoke decides which of the two views is read, so a page that shows karaoke
        // while the flag is off fails the text checks.
        if (tab()->displayKaraoke) {
            std::string text;
            for (long row = 0; row < tab()->numberOfKaraokeRows(); ++row)
                text += (row ? "\n" : "") + tab()->karaokeRowText(row).string();
            return text;
        }
        // The label may hold styled or plain text. The styled text goes first, and a label with
        // neither reads as empty instead of failing here.
        auto label = tab()->lblLyric.lock();
        return label->attributedText() ? label->attributedText()->string() : label->text().value_or("");
    }
    std::string buttonTitle() const {
        return player->btnSub.lock()->title(UIKit::UIControlStateNormal).value_or("");
    }
    bool buttonHidden() const { return player->btnSub.lock()->isHidden(); }
    // The cyan text of one karaoke row.
    std::string cyanOfRow(long row) const {
        std::string text;
        const auto shown = tab()->karaokeRowText(row);
        for (const auto& run : shown.runs())
            if (run.attributes.foregroundColor == UIKit::UIColor::cyan())
                text += run.text;
        return text;
    }
    // The text shown in bold cyan, and the text shown in cyan at all.
    std::string cyanText(bool boldOnly) const {
        // Goes through all rows, not just the sung one, so a line left highlighted by mistake adds
        // its text to the result. The runs are joined with nothing between them: a sung
        // "Ba<br/>Dịch ba" reads "BaDịch ba", and with boldOnly just "Ba".
        std::string text;
        for (long row = 0; row < tab()->numberOfKaraokeRows(); ++row) {
            const auto shown = tab()->karaokeRowText(row);
            for (const auto& run : shown.runs()) {
                if (run.attributes.foregroundColor != UIKit::UIColor::cyan())
                    continue;
                // Bold is told by the end of the font's name. A run without a font counts as not
                // bold.
                if (boldOnly && !(run.attributes.font && run.attributes.font->fontName().ends_with("-Bold")))
                    continue;
                text += run.text;
            }
        }
        return text;
    }
    // Writes the lyric page's picture (at scale 2, over black as over the player's dark backdrop) to
    // <test folder>/pictures/<name>.png and returns it.
    std::shared_ptr<CoreGraphics::CGImage> writePicture(const std::string& name) const {
        auto view = tab()->view();
        // Layout has to be done before drawing, or the picture could show rows at places they are
        // about to leave.
        view->layoutIfNeeded();
        auto image = UIKit::UIGraphicsImageRenderer::forView(*view, 2).image([&](CoreGraphics::CGContext& c) {
            c.setFillColor(UIKit::UIColor::black().cgColor());
            c.fill(view->bounds());
            view->drawHierarchy(view->bounds(), true);
        });
        const auto folder = std::filesystem::current_path() / "pictures";
        std::filesystem::create_directories(folder);
        // A failed write is reported but does not end the helper, so the caller can still check
        // the pixels of the picture in memory.
        EXPECT_TRUE(CoreGraphics::CGImageWritePNG(*image->cgImage(), folder / (name + ".png")));
        return image->cgImage();
    }
    // The cyan pixels of a picture at scale 2 within `rect` (in points).
    static int cyanPixels(const CoreGraphics::CGImage& picture, const UIKit::CGRect& rect) {
        int count = 0;
        // The rect is in points and the picture has two pixels to the point, hence the doubling.
        // The lower and right edges are left out, so rows that touch do not share pixels. The rect
        // must lie within the picture, as nothing here cuts it to size.
        for (int y = static_cast<int>(rect.minY() * 2); y < static_cast<int>(rect.maxY() * 2); ++y)
            for (int x = static_cast<int>(rect.minX() * 2); x < static_cast<int>(rect.maxX() * 2); ++x) {
                const auto c = picture.pixel(x, y);
                // White text fails on red and the black backdrop on green and blue. Glyph edges
                // blended halfway into the black, about 0.5 in green and blue, are not counted
                // either, so the count is lower than the area the text covers.
                count += c.red < 0.3 && c.green > 0.7 && c.blue > 0.7 ? 1 : 0;
            }
        return count;
    }
    // Karaoke of `count` lines a second apart from 00:00, line i's text `text(i)`.
    static std::string karaokeOf(int count, const std::function<std::string(int)>& text) {
        std::string karaoke;
        for (int i = 0; i < count; ++i) {
            char code[32];
            std::snprintf(code, sizeof code, "[%02d:%02d.00]", i / 60, i % 60);
            karaoke += code + text(i) + "\n";
        }
        return karaoke;
    }
    // The height of `html` in the lyric's font at the rows' width, centred, as one label would show it.
    UIKit::CGFloat measuredHeight(const std::string& html) const {
        // Measures in a label of its own with the hidden label's frame and font, so the page is
        // not changed by being measured.
        auto label = UIKit::make<UIKit::UILabel>(tab()->lblLyricsHidden.lock()->frame());
        label->setFont(tab()->lblLyricsHidden.lock()->font());
        label->setNumberOfLines(0);
        UILabelExtension::setHTML(*label, html, true);
        // The height of 1e7 stands for no limit. With the line count set to 0 as well, the width
        // alone decides how the text wraps.
        return label->sizeThatFits({label->frame().size.width, 1e7}).height;
    }
};

// A title names the mode shown and then the one a tap leads to. The stored numbers are 0 for KAR,
// 1 for SUB and 2 for LYR, and the modes go round as SUB, LYR, KAR, passing over those the song
// lacks. With 1 stored and a song of plain lyric and karaoke, SUB is missing, so LYR is shown and
// the title is "LYR > KAR".
struct LyricModeCase {
    const char* name;
    std::string lyric;
    std::optional<std::string> karaoke;
    std::optional<int> preference;  // none: never set
    std::string title;              // empty: the button is hidden
    std::string shown;              // a part of the text shown
};

TEST_F(PlayerLyricTest, ThePreferredModeOrTheNextOneTheSongHasIsShownWithItsTitle) {
    const std::string both = "[SUB]Có phụ đề[/SUB][NOSUB]Không phụ đề[/NOSUB]";
    const std::string kara = "[00:01.00]Dòng một\n[00:02.00]Dòng hai";
    // The order of the cases counts in one place: "nothing at all" hides the button, and the case
    // after it checks that the button comes back. With no preference the search starts at KAR, so
    // a song with both parts but no karaoke lands on SUB.
    const std::vector<LyricModeCase> cases = {
        {"plain lyric, no preference", "Lời bài hát", std::nullopt, std::nullopt, "LYR", "Lời bài hát"},
        {"both parts, no preference", both, std::nullopt, std::nullopt, "SUB > LYR", "Có phụ đề"},
        {"no SUB part, LYR next", "Lời thường", kara, 1, "LYR > KAR", "Lời thường"},
        {"nothing at all", " \n", std::nullopt, 0, "", Lyric::kNoLyricText},
        {"only karaoke left, the button back", "", kara, 1, "KAR", "Dòng hai"},
        {"karaoke preferred", both, kara, 0, "KAR > SUB", "Dòng một"},
        {"LYR preferred", both, kara, 2, "LYR > KAR", "Không phụ đề"},
        {"only a SUB part: its text is the lyric too", "[SUB]Chỉ phụ đề[/SUB]", std::nullopt, 2, "LYR > SUB",
         "Chỉ phụ đề"},
        {"a stored mode out of range reads as none", "Lời", std::nullopt, 7, "LYR", "Lời"},
        {"bytes that are not UTF-8 show replacement characters", "",
         "[00:01.00]Sai\xff"
         "mã",
         0, "KAR", "Sai\xEF\xBF\xBDmã"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrent(c.lyric, c.karaoke);
        // The value 7 goes into the defaults as text under the key itself, not through
        // setCurrentLyricsMode, so the reading side has to cope with a number outside 0 to 2.
        if (c.preference == 7)
            Foundation::UserDefaults::standard().set("7", "CURRENT_LYRICS_MODE");
        else
            setPreference(c.preference);
        tab()->showLyricsForPreferredMode();
        EXPECT_NE(lyricText().find(c.shown), std::string::npos) << lyricText();
        // An empty title in a case means a hidden button, and the title is then not compared,
        // since a hidden button may still hold an old one.
        EXPECT_EQ(buttonHidden(), c.title.empty());
        if (!c.title.empty()) {
            EXPECT_EQ(buttonTitle(), c.title);
        }
        EXPECT_EQ(tab()->displayKaraoke, c.title.starts_with("KAR"));
    }
}

TEST_F(PlayerLyricTest, TheModeButtonStepsTheModeOnlyOnTheLyricPage) {
    setCurrent("[SUB]Phụ đề[/SUB][NOSUB]Lời[/NOSUB]", "[00:01.00]Dòng");
    setPreference(1);
    tab()->showLyricsForPreferredMode();
    auto pager = player->parentTabViewController;
    // Starts away from the lyric page, so that the first tap has a page to move to and must leave
    // the stored mode at 1.
    pager->moveToViewController(0, false);
    player->btnSubTouchUpInside(*player->btnSub.lock());
    settle();
    EXPECT_EQ(pager->currentIndex(), PlayerMp3ViewController::kLyricPage);
    EXPECT_EQ(GlobalEntity::currentLyricsMode(), 1) << "elsewhere the button only moves to the lyric page";
    // From the stored 1 the taps give 2, 0 and then 1 again, one full round for a song that has
    // all three modes.
    const std::vector<std::pair<int64_t, std::string>> steps = {
        {2, "LYR > KAR"}, {0, "KAR > SUB"}, {1, "SUB > LYR"}};
    for (const auto& [mode, title] : steps) {
        player->btnSubTouchUpInside(*player->btnSub.lock());
        EXPECT_EQ(GlobalEntity::currentLyricsMode(), mode);
        EXPECT_EQ(buttonTitle(), title);
    }
    // With nothing stored, a tap has to step from the mode on show. The page is still the lyric
    // page here, so the tap changes the mode instead of moving the pager.
    setPreference(std::nullopt);
    tab()->showLyricsForPreferredMode();
    ASSERT_EQ(buttonTitle(), "KAR > SUB") << "the unset mode shows the first one the song has";
    player->btnSubTouchUpInside(*player->btnSub.lock());
    EXPECT_EQ(GlobalEntity::currentLyricsMode(), 1) << "from the KAR shown to SUB";
}

// One tap of the mode button, in the player on screen, switches between the karaoke and the plain
// lyric, each way, whatever mode was preferred before: none, one the song lacks, or the one it shows.
TEST_F(PlayerLyricTest, OneTapOfTheModeButtonSwitchesTheLyricEachWay) {
    const std::string karaoke = "[00:00.50]Câu hát\n[00:01.50]Câu sau\n";
    const struct {
        const char* name;
        std::optional<int> preference;
        std::string firstTitle;
    } cases[] = {
        {"no mode preferred", std::nullopt, "KAR > LYR"},
        {"SUB preferred, which the song lacks", 1, "LYR > KAR"},
        {"KAR preferred", 0, "KAR > LYR"},
    };
    // No pre-roll ad comes over the player: the ad list is refused.
    stub->addRoute(stub::Route::withBody("*", "/api/code_ads/ios_preroll", "", 404));
    // Raised before use, so the cases play songs 711, 712 and 713, each with its own listen
    // answer.
    int id = 710;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string song = std::to_string(++id);
        std::string body = R"({"code": 200, "data": {"music": )" + songJson(song);
        // Takes off the closing brace of the song's JSON so that more fields can follow. The four
        // braces added at the end close music_kara, music, data and the whole reply.
        // Json(...).dump() quotes the karaoke and escapes its line breaks, which would otherwise
        // make the reply invalid.
        body.pop_back();
        body += R"(, "music_lyric": "Lời thường", "music_kara": {"music_lyric_karaoke": )" +
                Json(karaoke).dump() + "}}}}";
        answerListen(song, body);
        // Set before the song starts, because this test makes no show call of its own: the player
        // has to pick the mode while it loads the song.
        setPreference(c.preference);
        auto entry = std::make_shared<SongEntity>();
        entry->musicId = song;
        screen->playSong(entry, ListentType::clickItemSingle, std::nullopt, true, true);
        ASSERT_TRUE(playing(song));
        // On screen, its pages walked, then on the lyric page, where the button switches the text.
        ASSERT_TRUE(waitFor(
            [&] {
                settle(0.1);
                return player->isShowPlayerMp3;
            },
            "the player on screen"));
        settle();
        // On another page the first tap would only move here, and the count of taps below would be
        // one off.
        player->parentTabViewController->moveToViewController(PlayerMp3ViewController::kLyricPage, false);
        settle(0.5);
        ASSERT_EQ(player->parentTabViewController->currentIndex(), PlayerMp3ViewController::kLyricPage);
        ASSERT_EQ(buttonTitle(), c.firstTitle);
        const bool karaokeFirst = c.firstTitle.starts_with("KAR");
        for (int tap = 1; tap <= 2; ++tap) {
            SCOPED_TRACE(tap);
            ASSERT_TRUE(UIKit::TouchInjector::tap(player->btnSub.lock()));
            settle(0.5);
            // An odd number of taps turns the first state round and an even number restores it.
            // For a song that opens on karaoke, tap 1 gives the plain lyric and tap 2 the karaoke
            // again.
            const bool karaokeNow = karaokeFirst != (tap % 2 == 1);
            EXPECT_EQ(tab()->displayKaraoke, karaokeNow);
            EXPECT_NE(lyricText().find(karaokeNow ? "Câu hát" : "Lời thường"), std::string::npos)
                << lyricText();
            EXPECT_EQ(buttonTitle(), karaokeNow ? "KAR > LYR" : "LYR > KAR");
        }
    }
}

TEST_F(PlayerLyricTest, ASongFromAFileShowsItsLyricByTheSubtitleSetting) {
    struct Case {
        const char* name;
        std::string lyric;
        bool subActive;
        std::string shown;
        bool buttonHidden;
    };
    // The button shows when the text has a complete SUB part, whatever the setting. A NOSUB part
    // alone, a text without markers or an unclosed marker leaves it hidden.
    const std::vector<Case> cases = {
        {"only a SUB part, sub-titles on", "[SUB]Phụ đề[/SUB]", true, "Phụ đề", false},
        {"both parts, sub-titles off", "[SUB]Phụ đề[/SUB][NOSUB]Lời gốc[/NOSUB]", false, "Lời gốc", false},
        {"both parts, sub-titles on", "[SUB]Phụ đề[/SUB][NOSUB]Lời gốc[/NOSUB]", true, "Phụ đề", false},
        {"only a NOSUB part, sub-titles on", "[NOSUB]Lời gốc[/NOSUB]", true, "Lời gốc", true},
        {"only a NOSUB part, sub-titles off", "[NOSUB]Lời gốc[/NOSUB]", false, "Lời gốc", true},
        {"no markers", "Lời thường", true, "Lời thường", true},
        {"line breaks stay", "Dòng một\r\nDòng hai", true, "Dòng một\nDòng hai", true},
        {"an unclosed marker is no part", "[SUB]Phụ đề", true, "Phụ đề", true},
        {"blank", "  ", true, Lyric::kNoLyricText, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case carries karaoke, and displayKaraoke is switched on before showLyric, so the
        // checks prove that showLyric leaves the karaoke by itself and shows the lyric instead.
        setCurrent(c.lyric, "[00:01.00]Dòng");
        GlobalEntity::setSubActive(c.subActive);
        tab()->displayKaraoke = true;
        tab()->showLyric();
        EXPECT_NE(lyricText().find(c.shown), std::string::npos) << lyricText();
        // Looks for a single bracket, which also catches the marker of the unclosed case, where no
        // pair can be cut out.
        EXPECT_EQ(lyricText().find("["), std::string::npos) << "no marker shows";
        EXPECT_EQ(buttonHidden(), c.buttonHidden);
        EXPECT_FALSE(tab()->displayKaraoke);
        if (auto attributed = tab()->lblLyric.lock()->attributedText()) {
            for (const auto& run : attributed->runs())
                EXPECT_EQ(run.attributes.foregroundColor, UIKit::UIColor::white())
                    << "readable on the dark page";
        }
    }
}

TEST_F(PlayerLyricTest, TheHighlightIsTheLatestLineStartedBeforeEachReport) {
    // Of these lines, the one with a one-digit minute is dropped for its code and the one of
    // spaces for having none. "Lùi lại" at 1200 ms comes after a line at 1500 ms, so it is shown
    // at first but gets no place among the timed lines. That leaves four, at 500, 1000, 1500 and
    // 2000 ms.
    setCurrent("",
               "[00:00.50]Một\r\n"
               "[00:01]Hai\n"
               "[1:02.00]Sai mã\n"
               "   \n"
               "[00:01.5]Ba<br/>Dịch ba\n"
               "[00:01.20]Lùi lại\n"
               "[00:02.00]Bốn");
    setPreference(0);
    tab()->showLyricsForPreferredMode();
    // Ends the test on a wrong count, because the checks below index into the list.
    ASSERT_EQ(tab()->karaokeLines.size(), 4u);
    EXPECT_EQ(tab()->karaokeLines[0].startTime, 500);
    EXPECT_EQ(tab()->karaokeLines[1].startTime, 1000);
    EXPECT_EQ(tab()->karaokeLines[2].startTime, 1500);
    EXPECT_NE(lyricText().find("Lùi lại"), std::string::npos) << "shown in the first rendering";
    EXPECT_EQ(lyricText().find("Sai mã"), std::string::npos);
    EXPECT_EQ(lyricText().find('\r'), std::string::npos);

    struct Step {
        double seconds;
        std::string bold;  // what is bold cyan after the report
        std::string cyan;
    };
    // A line is sung once its start is strictly before the report, so 0.5 s does not yet reach the
    // line at 500 ms. At 1.7 s "Hai" is passed over for "Ba" at 1500 ms. A report that goes back,
    // or one that is not a number, must leave the highlight where it is.
    const std::vector<Step> steps = {
        {0.5, "", ""},             // equal to the first start: not yet
        {0.6, "Một", "Một"},       // the first line highlights
        {0.9, "Một", "Một"},       // no new line
        {1.7, "Ba", "BaDịch ba"},  // a line passed over; the second part in cyan, not bold
        {1.2, "Ba", "BaDịch ba"},  // backwards: the highlight stays
        {std::numeric_limits<double>::quiet_NaN(), "Ba", "BaDịch ba"},
        {2.1, "Bốn", "Bốn"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.seconds);
        player->didUpdateProgression(*player->playerAudio, step.seconds, 0);
        EXPECT_EQ(cyanText(true), step.bold);
        EXPECT_EQ(cyanText(false), step.cyan);
        if (!step.bold.empty()) {
            EXPECT_EQ(lyricText().find("Lùi lại"), std::string::npos) << "a line not later is not kept";
        }
    }

    // A slider release lets the next report find the latest started line again, backwards too.
    tab()->lastIndex = -1;
    // With lastIndex at -1 no line counts as reached, so the search is free to go back: at 1200 ms
    // the latest line started is "Hai" at 1000 ms, although "Bốn" was highlighted before.
    player->didUpdateProgression(*player->playerAudio, 1.2, 0);
    EXPECT_EQ(cyanText(true), "Hai");
    // While the slider is dragged, reports move nothing.
    player->isSliderMoving = true;
    // At 2.5 s "Bốn" would be due, so the highlight staying on "Hai" shows that the report was
    // ignored.
    player->didUpdateProgression(*player->playerAudio, 2.5, 0);
    EXPECT_EQ(cyanText(true), "Hai");
    player->isSliderMoving = false;
}

TEST_F(PlayerLyricTest, TheSungLineScrollsIntoViewOnlyPastTheLead) {
    setCurrent("", karaokeOf(60, [](int i) { return "Dòng số " + std::to_string(i); }));
    setPreference(0);
    tab()->showLyricsForPreferredMode();
    settle(1);
    auto table = tab()->tblKaraoke.lock();
    for (double seconds : {2.5, 40.5, 55.5}) {
        SCOPED_TRACE(seconds);
        // Back to the top each time, so that an offset of 0 afterwards means no scroll was made,
        // not that an earlier one was kept.
        table->setContentOffset({0, 0}, false);
        tab()->updateKaraoke(seconds);
        settle(1);
        const auto sung = table->rectForRow({0, tab()->lastIndex});
        // The sung line ends 200 points below the top of the view, less the top margin.
        const long lead = static_cast<long>(sung.origin.y + sung.size.height - 16) - 200;
        // The row's place includes the table's top margin of 16 points, which is taken off before
        // the lead of 200. Fractions are cut, and a lead under one whole point moves nothing.
        EXPECT_EQ(static_cast<long>(table->contentOffset().y), lead >= 1 ? lead : 0);
        EXPECT_TRUE(seconds < 10 ? lead < 1 : lead > 0);
    }
}

// The rows stand as the lines of one text would: the table's height and its scroll agree with a label
// measuring the whole text, for lines that wrap, carry a second line or show nothing.
TEST_F(PlayerLyricTest, TheRowsAndTheScrollAgreeWithTheMeasuredText) {
    const std::string wrapping =
        "Một câu hát rất dài cứ kéo dài mãi qua nhiều dòng trên màn hình hẹp của điện thoại";
    struct Case {
        const char* name;
        std::function<std::string(int)> text;
    };
    // Each text strains the row heights in its own way: wrapping, a second line, rows with nothing
    // to show, tags and entities inside the text, and emoji joined from several code points.
    const std::vector<Case> cases = {
        {"long lines wrap", [&](int i) { return i % 3 ? "Dòng " + std::to_string(i) : wrapping; }},
        {"second lines", [](int i) { return "Câu " + std::to_string(i) + "<br/>Dịch câu"; }},
        {"empty and spaced lines",
         [&](int i) { return i % 4 == 0   ? std::string()
                             : i % 4 == 1 ? wrapping + "   "
                                          : "  Câu  "; }},
        {"tags of the text itself",
         [](int i) { return "<b>Đậm</b> " + std::to_string(i) + "<p>đoạn</p>&amp;"; }},
        {"emoji", [](int i) { return "Câu " + std::to_string(i) + " \U0001F3B6\U0001F469\u200D\U0001F3A4"; }},
    };
    auto table = tab()->tblKaraoke.lock();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setCurrent("", karaokeOf(40, c.text));
        setPreference(0);
        tab()->showLyricsForPreferredMode();
        settle(1);
        for (double seconds : {0.5, 4.5, 20.5, 39.5}) {
            SCOPED_TRACE(seconds);
            table->setContentOffset({0, 0}, false);
            tab()->updateKaraoke(seconds);
            settle(1);
            // The text as one label would hold it, the sung line styled; and the lines up to that one.
            std::string whole, upToSung;
            // Rebuilds the whole lyric as one HTML text. The sung line has to carry its real
            // style, since bold letters are wider and may wrap onto one more line than the same
            // words in white.
            for (long k = 0; k < 40; ++k) {
                const std::string line = c.text(static_cast<int>(k));
                if (k == tab()->lastIndex) {
                    // A line without a break gives npos, and substr(0, npos) is then the whole
                    // line. The 5 further down is the length of "<br/>".
                    const auto br = line.find("<br/>");
                    whole += "<b><font color=\"cyan\">" + line.substr(0, br) + "</font></b>";
                    if (br != std::string::npos)
                        whole += "<br/><font color=\"cyan\">" + line.substr(br + 5) + "</font>";
                    // Copied before the break that follows is added, so its height ends at the
                    // bottom of the sung line.
                    upToSung = whole;
                } else {
                    whole += "<font color=\"white\">" + line + "</font>";
                }
                if (k < 39)
                    whole += "<br/>";
            }
            // The table is 32 points higher than its text, 16 of them above the first row. The
            // lead below needs no such correction, because the measured label has no margin.
            EXPECT_NEAR(table->contentSize().height, measuredHeight(whole) + 32, 1);
            const long lead = static_cast<long>(measuredHeight(upToSung)) - 200;
            EXPECT_NEAR(table->contentOffset().y, lead >= 1 ? lead : 0, 1);
            // Each shown row's label holds its text whole.
            for (const auto& cell : table->visibleCells()) {
                // A label lower than its text needs at that width would cut the text off, even if
                // the table's total height came out right.
                auto line = std::dynamic_pointer_cast<KaraokeLineTableViewCell>(cell)->lblLine();
                EXPECT_GE(std::ceil(line->frame().size.height),
                          line->sizeThatFits({line->frame().size.width, 1e7}).height);
            }
        }
    }
}

// A long karaoke steps as a short one does: a highlight restyles the line it leaves and the one it
// reaches, and every other row shown stays as it was drawn.
TEST_F(PlayerLyricTest, AHighlightInALongKaraokeRestylesOnlyTheLinesItChanges) {
    setCurrent("", karaokeOf(3000, [](int i) { return "Câu hát số " + std::to_string(i); }));
    setPreference(0);
    tab()->showLyricsForPreferredMode();
    settle(1);
    auto table = tab()->tblKaraoke.lock();
    ASSERT_EQ(tab()->numberOfKaraokeRows(), 3000);
    EXPECT_LT(table->visibleCells().size(), 40u) << "rows are made for the shown area only";
    // Three steps in a row, a jump far down, one more step, and then the very last line, which
    // covers both small moves and long scrolls.
    for (double seconds : {5.5, 6.5, 7.5, 1500.5, 1501.5, 2999.5}) {
        SCOPED_TRACE(seconds);
        const long before = tab()->lastIndex;
        std::map<long, std::pair<std::shared_ptr<UIKit::UILabel>, int>> drawn;
        for (const auto& path : table->indexPathsForVisibleRows()) {
            auto line =
                std::dynamic_pointer_cast<KaraokeLineTableViewCell>(table->cellForRow(path))->lblLine();
            // Keeps the label along with its draw count, because a row given another label could
            // show the same count by chance.
            drawn[path.row] = {line, line->drawCount()};
        }
        tab()->updateKaraoke(seconds);
        settle(1);
        const long sung = static_cast<long>(seconds - 0.5);
        EXPECT_EQ(tab()->lastIndex, sung);
        EXPECT_EQ(cyanOfRow(sung), "Câu hát số " + std::to_string(sung));
        if (before >= 0) {
            EXPECT_EQ(cyanOfRow(before), "") << "the line left is white again";
        }
        for (const auto& path : table->indexPathsForVisibleRows()) {
            auto it = drawn.find(path.row);
            // Rows that were not on screen before have nothing to be compared with, and the line
            // left and the line reached are meant to be redrawn. After the jump from 7.5 to 1500.5
            // no earlier row is left in view, so this check works on the single steps.
            if (it == drawn.end() || path.row == sung || path.row == before)
                continue;
            auto line =
                std::dynamic_pointer_cast<KaraokeLineTableViewCell>(table->cellForRow(path))->lblLine();
            EXPECT_EQ(line, it->second.first) << "row " << path.row;
            EXPECT_EQ(line->drawCount(), it->second.second) << "row " << path.row;
        }
        const auto rect = table->rectForRow({0, sung});
        // These lines are short enough for one line of text each, so a row's top is the margin of
        // 16 plus the line heights above it. The small tolerance also shows that no error builds
        // up over thousands of rows.
        EXPECT_NEAR(rect.origin.y, 16 + sung * UIKit::UIFont::systemFont(16).lineHeight(), 0.01);
        EXPECT_GE(rect.origin.y, table->contentOffset().y);
        EXPECT_LE(rect.origin.y + rect.size.height, table->contentOffset().y + table->bounds().size.height);
        if (seconds == 1500.5) {
            // The picture: the sung row in cyan, the row before it in white.
            const auto picture = writePicture("karaoke-3000-lines");
            const auto inPicture = [&](long row) {
                // The picture is drawn from the page's view, so a row's place has to be converted
                // from the table's scrolled coordinates to that view's.
                return table->convertRectTo(table->rectForRow({0, row}), tab()->view());
            };
            EXPECT_GT(cyanPixels(*picture, inPicture(sung)), 20);
            EXPECT_EQ(cyanPixels(*picture, inPicture(sung - 1)), 0);
        }
    }
}

TEST_F(PlayerLyricTest, ASongPlayingOnTheClockHighlightsInStep) {
    std::string karaoke;
    for (int i = 0; i < 6; ++i)
        karaoke +=
            "[00:0" + std::to_string(i / 2) + (i % 2 ? ".75" : ".25") + "]Câu " + std::to_string(i) + "\n";
    std::string body = R"({"code": 200, "data": {"music": )" + songJson("701");
    body.pop_back();
    body += R"(, "music_kara": {"music_lyric_karaoke": )" + Json(karaoke).dump() + "}}}}";
    stub->addRoute(stub::Route::withBody("*", "/api/listen_info_music", body));
    setPreference(0);
    auto song = std::make_shared<SongEntity>();
    song->musicId = "701";
    screen->playSong(song, ListentType::clickItemSingle, std::nullopt, false, true);
    ASSERT_TRUE(playing("701"));
    ASSERT_TRUE(tab()->displayKaraoke);
    int highlights = 0;
    // Ticks that end before the song does (3 s): its end puts the time back to the start, its lines as
    // they were until it starts again.
    for (int tick = 0; tick < 6 && timeLeft() > 0.6; ++tick) {
        // The loop goes on while more than 0.6 s is left, so this half second ends before the song
        // does.
        settle(0.5);
        // The expected line is worked out from the time the slider shows rather than from the
        // test's own count of seconds, so a report that comes a little late does not fail the
        // comparison.
        const double reported = player->sliderTime.lock()->value();
        std::string expected;
        // The start times rise from line to line, so the last one that matches is the latest
        // started. At 0.8 s both 250 and 750 ms match, and "Câu 1" stays.
        for (const auto& line : tab()->karaokeLines) {
            if (line.startTime < static_cast<int64_t>(reported * 1000))
                expected = line.text;
        }
        EXPECT_EQ(cyanText(true), expected) << "at " << reported;
        highlights += !expected.empty();
    }
    // Without this the test could pass with nothing ever highlighted, because an empty expected
    // text equals an empty display.
    EXPECT_GE(highlights, 3);
}

}  // namespace
}  // namespace lvt::testing
