// The player's queue rules, stream choice and shuffle order, and the mini player and quality row, on
// screens made alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "coretelephony/CTTelephonyNetworkInfo.h"
#include "players/AudioSmallView.h"
#include "players/MusicBitrateUITableViewCell.h"
#include "players/PlayerMp3ViewController.h"
#include "service/GlobalEntity.h"
#include "shell/ConstantsColor.h"
#include "support/TestSupport.h"
#include "systemconfiguration/InjectedReachabilityProvider.h"
#include "systemconfiguration/ReachabilityProvider.h"
#include "uikit/UIImage.h"

namespace lvt::testing {
namespace {

using UIKit::make;

// Only the id and the group are set; the group defaults to "Playlist" because setTrackList counts
// songs by that text, while the shuffle and suggestion tests need no more than distinct ids.
std::shared_ptr<SongEntity> song(const std::string& id, const std::string& group = "Playlist") {
    auto s = std::make_shared<SongEntity>();
    s->musicId = id;
    s->songGroup = group;
    return s;
}

// The groups become the queue, one song each. Every case starts with shuffle on and repeat 1, so
// shuffleAfter true with repeatAfter 1 means that both settings were left alone.
struct PlayModeCase {
    const char* name;
    std::vector<std::string> groups;
    ListentType type;
    bool shuffleAfter;
    int repeatAfter;
};

TEST(PlayerQueue, SetTrackListAppliesThePlayModeRuleOfItsType) {
    // For a single click the songs in group "Playlist" are counted, not the whole list: the first
    // case queues two songs but has one of that group, so repeat becomes 2 and shuffle goes off.
    // With two of the group, repeat becomes 0.
    const std::vector<PlayModeCase> cases = {
        {"single, one song of the playlist",
         {"Playlist", "Cùng ca sĩ"},
         ListentType::clickItemSingle,
         false,
         2},
        {"single, two songs of the playlist",
         {"Playlist", "Playlist"},
         ListentType::clickItemSingle,
         false,
         0},
        {"single, none of the playlist: shuffle on stores repeat off",
         {"Cùng ca sĩ"},
         ListentType::clickItemSingle,
         true,
         0},
        {"caller's list of one", {"Playlist"}, ListentType::clickItemHavePlaylist, false, 0},
        {"queue song: only redrawn", {"Playlist"}, ListentType::clickItemPlaylist, true, 0},
        {"empty list", {}, ListentType::clickItemHavePlaylist, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are global and the previous case has changed them, so they are set again
        // here; otherwise a result would depend on the order of the cases.
        GlobalEntity::setMusicRandom(true);
        GlobalEntity::setMusicRepeat(1);
        auto player = make<PlayerMp3ViewController>();
        SongList list;
        for (std::size_t i = 0; i < c.groups.size(); ++i)
            list.push_back(song(std::to_string(i), c.groups[i]));
        player->setTrackList(list, c.type);
        // The group steers the modes only: songs of other groups still enter the queue.
        EXPECT_EQ(player->track_list.size(), list.size());
        EXPECT_EQ(GlobalEntity::musicRandom(), c.shuffleAfter);
        EXPECT_EQ(GlobalEntity::musicRepeat(), c.repeatAfter);
    }
}

// A quality is known by its position in files, and preference and bitrateAfter use the same
// numbers: preference 1 asks for files[1].
struct StreamCase {
    const char* name;
    SystemConfiguration::SCNetworkReachabilityFlags flags;
    std::optional<std::string> radio;
    bool listen3G;
    int preference;
    std::array<const char*, 4> files;  // 128, 320, m4a, 32
    std::string expected;
    // The index of the file really chosen, which can differ from the preference: with preference 2
    // and no m4a file, the 320 file is taken and this is 1.
    int bitrateAfter;
};

TEST(PlayerStream, TheFileFollowsNetworkSettingAndPreference) {
    using namespace SystemConfiguration;
    constexpr SCNetworkReachabilityFlags wifi = kSCNetworkReachabilityFlagsReachable;
    // The mobile network is the reachable flag plus the WWAN bit. The wifi cases carry the LTE
    // radio too, so the radio alone must not make a connection count as mobile.
    constexpr SCNetworkReachabilityFlags cell = wifi | kSCNetworkReachabilityFlagsIsWWAN;
    const auto lte = std::optional<std::string>(CoreTelephony::CTRadioAccessTechnologyLTE);
    // On 4G without leave the first file that is not blank wins, whatever the preference: "  " and
    // "a320" give "a320". Otherwise the preferred file is taken unless it is empty, and a single
    // space does not count as empty. If it is missing or the preference is outside 0 to 3, the
    // first file that is not empty is used.
    const std::vector<StreamCase> cases = {
        {"wifi, 320 preferred", wifi, lte, false, 1, {"a128", "a320", "", ""}, "a320", 1},
        {"4G without leave: first file", cell, lte, false, 1, {"a128", "a320", "", ""}, "a128", 0},
        {"4G, spaces skipped", cell, lte, false, 1, {"  ", "a320", "", ""}, "a320", 1},
        {"4G with leave: preference", cell, lte, true, 1, {"a128", "a320", "", ""}, "a320", 1},
        {"4G, all blank: preference", cell, lte, false, 0, {" ", "", "", ""}, " ", 0},
        {"wifi, spaces accepted as preferred", wifi, lte, false, 0, {" ", "a320", "", ""}, " ", 0},
        {"wifi, preferred missing", wifi, lte, false, 2, {"", "a320", "", "a32"}, "a320", 1},
        {"preference out of range", wifi, lte, false, 7, {"", "", "m4a", ""}, "m4a", 2},
        {"offline counts as not mobile", 0, std::nullopt, false, 3, {"a128", "", "", "a32"}, "a32", 3},
        {"nothing at all", wifi, lte, false, 1, {"", "", "", ""}, "", 1},
    };
    auto provider = std::make_shared<InjectedReachabilityProvider>();
    ReachabilityProvider::setCurrent(provider);
    // One player serves all cases, so musicBitrate enters each one with the previous result. The
    // last case shows that it is written even when no file exists: it goes from 3 to the
    // preference, 1.
    auto player = make<PlayerMp3ViewController>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        provider->setFlags(c.flags);
        CoreTelephony::CTTelephonyNetworkInfo::setCurrentRadioAccessTechnology(c.radio);
        GlobalEntity::setIsCheckListen3G(c.listen3G);
        GlobalEntity::setMusicBitrateMp3(c.preference);
        SongEntity s;
        s.setFileUrl(c.files[0]);
        s.setFile320Url(c.files[1]);
        s.setFileM4aUrl(c.files[2]);
        s.setFile32Url(c.files[3]);
        EXPECT_EQ(player->streamUrl(s), c.expected);
        // streamUrl stores its choice in musicBitrate as a side effect, so this is read after the
        // call.
        EXPECT_EQ(player->musicBitrate, c.bitrateAfter);
    }
}

TEST(PlayerShuffle, TheOrderIsAPermutationLedByThePlayingSong) {
    struct Case {
        const char* name;
        std::size_t count;
        // The position of the song whose isPlay is set. It takes precedence over indexPlaying:
        // marked 2 with playing index 0 leads with 2.
        std::optional<int> marked;
        int indexPlaying;
        int lead;
    };
    const std::vector<Case> cases = {
        {"third song marked", 6, 2, 0, 2},
        {"nothing marked: the playing index", 6, std::nullopt, 4, 4},
        {"nothing marked, index outside: the first", 6, std::nullopt, 9, 0},
        {"one song", 1, std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = make<PlayerMp3ViewController>();
        // The queue is filled directly, so the play mode rule of setTrackList does not come into
        // it.
        for (std::size_t i = 0; i < c.count; ++i)
            player->track_list.push_back(song(std::to_string(i)));
        if (c.marked)
            player->track_list[static_cast<std::size_t>(*c.marked)]->isPlay = true;
        player->indexPlaying = c.indexPlaying;
        player->buildShuffleOrder();
        ASSERT_EQ(player->listRandomNow.size(), c.count);
        EXPECT_EQ(player->listRandomNow.front(), c.lead);
        // The order is random, so a sorted copy is compared with 0 to count - 1. This fails if an
        // index is missing or doubled, which would leave a song out or play it twice.
        auto sorted = player->listRandomNow;
        std::sort(sorted.begin(), sorted.end());
        std::vector<int> all(c.count);
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(sorted, all);
    }
    // With no songs there is no index to lead the order, and stepping must cope with an empty
    // order as well.
    auto empty = make<PlayerMp3ViewController>();
    empty->buildShuffleOrder();
    empty->playNextShuffled();
    EXPECT_TRUE(empty->listRandomNow.empty());
}

TEST(PlayerQueue, SuggestionsBecomeTheQueueWithoutVideos) {
    auto player = make<PlayerMp3ViewController>();
    player->songListenEntity = std::make_shared<SongListenEntity>();
    player->songListenEntity->data->music = song("3");
    auto video = song("v");
    // A catId of "1" is what marks a song as a video here.
    video->catId = "1";
    // The "3" in this list is a different object from the current song, so the match is by
    // musicId. Dropping the video turns 1, v, 2, 3, 4 into 1, 2, 3, 4 and moves song 3 from index
    // 3 to 2.
    SongList suggestions = {song("1"), video, song("2"), song("3"), song("4")};
    player->songListenEntity->data->_sugessgion = suggestions;
    player->loadSuggestionQueue();
    ASSERT_EQ(player->track_list.size(), 4u);
    EXPECT_EQ(player->indexPlaying, 2) << "the current song's place without the video";
    EXPECT_TRUE(player->track_list[2]->isPlay);
    EXPECT_FALSE(player->track_list[0]->isPlay);

    // A list that is present but empty leaves the current song as a queue of one, unlike the
    // absent list further down.
    player->songListenEntity->data->_sugessgion = SongList{};
    player->loadSuggestionQueue();
    ASSERT_EQ(player->track_list.size(), 1u);
    EXPECT_EQ(player->track_list[0]->musicId, "3");

    player->songListenEntity->data->_sugessgion.reset();
    player->loadSuggestionQueue();
    EXPECT_TRUE(player->track_list.empty()) << "no suggestion list acts as an empty queue";
}

TEST(PlayerTime, TimesOutsideA32BitCountShowZero) {
    // Seconds are cut, not rounded: 65.9 gives 01:05. The hour appears from 3600 on. 4.0e9 is
    // above 2147483647, the largest signed 32-bit value, and converting it, NaN or infinity to
    // such an integer is undefined in C++, so the check has to come before the conversion.
    const std::vector<std::pair<double, std::string>> cases = {
        {0, "00:00"},        {65.9, "01:05"},  {3600, "01:00:00"}, {-1, "00:00"}, {std::nan(""), "00:00"},
        {INFINITY, "00:00"}, {4.0e9, "00:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(PlayerMp3ViewController::timeText(seconds), text) << seconds;
}

TEST(PlayerRepeat, StoredModesOutsideTheRangeCountAsOff) {
    // The 7 is stored first and then read through repeatMode, which maps it to 0, so callers can
    // rely on a known mode whatever the settings hold.
    GlobalEntity::setMusicRepeat(7);
    EXPECT_EQ(PlayerMp3ViewController::repeatMode(), 0);
    GlobalEntity::setMusicRepeat(2);
    EXPECT_EQ(PlayerMp3ViewController::repeatMode(), 2);
}

TEST(QualityRow, AReusedActiveCellTurnsWhite) {
    // The interface file has to be registered before nibNamed can load the cell by that name.
    MusicBitrateUITableViewCell::registerInterfaceFile();
    auto cell = std::dynamic_pointer_cast<MusicBitrateUITableViewCell>(
        UIKit::UINib::nibNamed("MusicBitrateUITableViewCell").instantiate(nullptr).front());
    ASSERT_TRUE(cell);
    cell->configure(MusicBitrateEntity("320kbps", "u", 1, true));
    EXPECT_EQ(cell->lblMusicBitrateName.lock()->textColor(), ConstantsColor::primary());
    // The same cell is configured again, as a table does when it reuses a row. configure must set
    // the colour for inactive entries too, or the primary colour of the 320kbps row would stay.
    cell->configure(MusicBitrateEntity("128kbps", "u", 0, false));
    EXPECT_EQ(cell->lblMusicBitrateName.lock()->text(), "128kbps");
    EXPECT_EQ(cell->lblMusicBitrateName.lock()->textColor(), UIKit::UIColor::white());
    // An entity whose active flag was never set is drawn like an inactive one.
    MusicBitrateEntity unset;
    cell->configure(unset);
    EXPECT_EQ(cell->lblMusicBitrateName.lock()->textColor(), UIKit::UIColor::white());
}

}  // namespace
}  // namespace lvt::testing
