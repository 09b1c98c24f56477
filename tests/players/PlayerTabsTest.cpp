// The player's pager and its queue and cover pages, the time slider and the artist's songs, in the
// launched app against the stub; and the artist page's rows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PlayerFixture.h"
#include "analytics/GAI.h"
#include "analytics/GAIFields.h"
#include "browse/PlaylistTitleMp3SectionTableViewCell.h"
#include "browse/TabArtistViewController.h"
#include "foundation/FileManager.h"
#include "gifview/GIFManager.h"
#include "imageloader/RemoteImageLoader.h"
#include "players/SongTypePlayListMp3TableViewCell.h"
#include "players/TabInfoMp3ViewController.h"
#include "players/TabLyricMp3ViewController.h"
#include "players/TabPlaylistMp3ViewController.h"
#include "service/GlobalEntity.h"
#include "service/model/UserEntity.h"
#include "shell/Constants.h"
#include "shell/ConstantsColor.h"
#include "support/LocalImages.h"
#include "uikit/UIImage.h"
#include "uikit/UIScreen.h"
#include "uikit/UITouchInjection.h"

namespace lvt::testing {
namespace {

using Kind = AudioPlayerState::Kind;
using UIKit::IndexPath;

// Builds a song with just an id and a group, which is enough for the grouping and row-count tests,
// since nothing made here is played.
std::shared_ptr<SongEntity> grouped(const std::string& id, const std::string& group) {
    auto song = std::make_shared<SongEntity>();
    song->musicId = id;
    song->songGroup = group;
    return song;
}

// Grouping must keep two orders: sections come in the order their group first appears, and songs
// keep their queue order inside a section. With 1 Playlist, 2 Cùng ca sĩ, 3 Playlist the result is
// {1, 3} then {2}. An empty queue gives no sections at all, not one empty section.
TEST(QueueGroups, SectionsFollowTheFirstOccurrenceOfEachGroup) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> queue;  // id, group
        std::vector<std::vector<std::string>> sections;          // ids
    };
    const std::vector<Case> cases = {
        {"empty queue", {}, {}},
        {"two groups interleaved",
         {{"1", "Playlist"}, {"2", "Cùng ca sĩ"}, {"3", "Playlist"}},
         {{"1", "3"}, {"2"}}},
        {"an empty group is a group", {{"1", ""}, {"2", "Playlist"}, {"3", ""}}, {{"1", "3"}, {"2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SongList queue;
        for (const auto& [id, group] : c.queue)
            queue.push_back(grouped(id, group));
        std::vector<std::vector<std::string>> ids;
        for (const auto& section : TabPlaylistMp3ViewController::groupBySongGroup(queue)) {
            // The id list is opened before the section's songs are read, so a section without
            // songs would still show up as an empty list and fail the comparison.
            ids.emplace_back();
            for (const auto& song : section)
                ids.back().push_back(song->musicId);
        }
        EXPECT_EQ(ids, c.sections);
    }
}

// Runs the launched player against the stub and adds ways to read what the tests compare: the
// engine's position, the recorded tab events, the current page and the queue's table. The helpers
// that read through the player hold no state of their own, so each call reports the moment it is
// made.
class PlayerTabsTest : public PlayerTest {
  protected:
    // No ad covers the player here: the ad list is refused.
    void SetUp() override {
        PlayerTest::SetUp();
        stub->addRoute(stub::Route::withBody("*", "/api/code_ads/ios_preroll", "", 404));
    }
    // The playing position of the engine's media player, in seconds.
    double position() const {
        // Without a platform player or a current item the answer is -1, which cannot be mistaken
        // for a song standing at its start.
        const auto& platform = player->playerAudio->player();
        if (!platform || !platform->currentItem())
            return -1;
        return platform->currentItem()->currentTime().seconds();
    }
    // Picks the tab-change hits out of all recorded analytics and returns their actions in
    // recorded order. Nothing is cleared here, so a test that wants the new events must note the
    // size beforehand and compare with it.
    std::vector<std::string> tabEvents() const {
        std::vector<std::string> actions;
        for (const auto& hit : Analytics::GAI::sharedInstance()->hits()) {
            auto category = hit.find(Analytics::GAIFields::eventCategory);
            if (category != hit.end() && category->second == "Hành động chuyển tab trong player mp3")
                actions.push_back(hit.at(Analytics::GAIFields::eventAction));
        }
        return actions;
    }
    int page() const { return player->parentTabViewController->currentIndex(); }
    std::shared_ptr<TabPlaylistMp3ViewController> queueTab() const {
        return player->tabPlaylistViewController;
    }
    std::shared_ptr<UIKit::UITableView> queueTable() const { return queueTab()->tableViewPlaylist.lock(); }
    // Runs the clock until the player is on screen (or off it).
    bool shown(bool on = true) {
        // Gives the player up to 50 steps of 0.1 s, 5 s of the test's clock, and stops as soon as
        // the flag matches. A mismatch is reported here, and the returned value lets the caller's
        // ASSERT end the test.
        for (int i = 0; i < 50 && player->isShowPlayerMp3 != on; ++i)
            settle(0.1);
        EXPECT_EQ(player->isShowPlayerMp3, on) << (on ? "the player on screen" : "the player closed");
        return player->isShowPlayerMp3 == on;
    }
    // Answers the artist request with the given profile fragment and songs 801, 802 and so on, and
    // registers a listen reply for each of those songs. The fragment is pasted in just before
    // "list_music", so it must either be empty or end with its own comma. With songs at 0 the list
    // is an empty array.
    std::string artistProfileRoute(const std::string& profile, int songs) {
        std::string list = "[";
        for (int i = 1; i <= songs; ++i) {
            list += (i > 1 ? "," : "") + songJson("80" + std::to_string(i));
            answerListen("80" + std::to_string(i));
        }
        list += "]";
        std::string body =
            R"({"code": 200, "data": {)" + profile + R"("list_music": {"data": )" + list + "}}}";
        // Tests call this several times for the same path and rely on the newest route being the
        // one that answers.
        stub->addRoute(stub::Route::withBody("*", "/api/artist/profile", body));
        return body;
    }
};

// Showing the player passes through its pages and comes to rest on the cover. The resting page
// alone cannot show that, so the test looks for the queue and lyric events that the walk leaves in
// the analytics.
TEST_F(PlayerTabsTest, ComingOnScreenWalksThePagesAndEndsOnTheCover) {
    auto songs = album(2);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, true, true);
    ASSERT_TRUE(playing("501"));
    ASSERT_TRUE(shown());
    EXPECT_EQ(page(), PlayerMp3ViewController::kInfoPage);
    EXPECT_EQ(player->pageControl.lock()->currentPage(), 1);
    const auto walked = tabEvents();
    EXPECT_NE(std::find(walked.begin(), walked.end(), "User đã chuyển qua tab Playlist/Artist"),
              walked.end());
    EXPECT_NE(std::find(walked.begin(), walked.end(), "User đã chuyển qua tab Lyric"), walked.end());
    auto info = player->tabInfoViewController;
    EXPECT_EQ(info->lblSongName.lock()->text(), "Bài 501");
    EXPECT_EQ(info->lblSingerName.lock()->text(), "Ca sĩ 501");
    EXPECT_EQ(queueTable()->numberOfSections(), 1) << "the walk regrouped the queue";

    // Two swipes to the left reach the lyric page; the dots and the analytics follow.
    const std::size_t seen = tabEvents().size();
    // The dot goes from 1 to 2 over these two swipes, so the pager must also cope with a swipe
    // that takes it no further. The pause after each one lets the page come to rest before the
    // next touch.
    for (int i = 0; i < 2; ++i) {
        UIKit::TouchInjector::pan(player->parentTabViewController->containerView(),
                                  {{-40, 0}, {-90, 0}, {-140, 0}, {-200, 0}});
        settle(0.5);
    }
    EXPECT_EQ(page(), PlayerMp3ViewController::kLyricPage);
    EXPECT_EQ(player->pageControl.lock()->currentPage(), 2);
    const auto swiped = tabEvents();
    // The walk has already recorded a lyric event, so the last event proves something only if the
    // list has grown since the swipes began.
    ASSERT_GT(swiped.size(), seen);
    EXPECT_EQ(swiped.back(), "User đã chuyển qua tab Lyric");

    // Closed and shown again: back on the cover.
    player->btnClosePlayerMp3(*player->btnClosePlayerMp3TouchUpInside.lock());
    // The close has to be waited for: while the flag still says the player is on screen, the next
    // shown() would pass at once without a second opening.
    ASSERT_TRUE(shown(false));
    screen->playSong(songs[1], ListentType::clickItemHavePlaylist, songs, true, false);
    ASSERT_TRUE(playing("502"));
    ASSERT_TRUE(shown());
    EXPECT_EQ(page(), PlayerMp3ViewController::kInfoPage);
}

// Follows the mark on the playing row through the ways it can change: the next track, a pause, a
// reload and a tap. Ids are "50" plus the position counted from 1, so songs[19] is 5020 and
// playNext() leads to songs[20], which is 5021.
TEST_F(PlayerTabsTest, TheQueuePageMarksThePlayingRowAndPlaysATappedOne) {
    auto songs = album(30);
    screen->playSong(songs[19], ListentType::clickItemHavePlaylist, songs, true, true);
    ASSERT_TRUE(playing("5020"));
    ASSERT_TRUE(shown());
    player->parentTabViewController->moveToViewController(0, false);
    // The next track starts with the queue grouped: its row is marked and centred.
    player->playNext();
    ASSERT_TRUE(playing("5021"));
    settle(0.5);
    auto table = queueTable();
    EXPECT_TRUE(songs[20]->isPlay);
    EXPECT_FALSE(songs[19]->isPlay);
    // The row's middle, less the scroll offset, is its place in the visible table, and that must
    // be half the table's height to within a point. Row 20 of 30 has enough rows on both sides for
    // the table to scroll it there.
    auto playingRow = table->rectForRow(IndexPath::forRow(20, 0));
    EXPECT_NEAR(playingRow.origin.y + playingRow.size.height / 2 - table->contentOffset().y,
                table->bounds().size.height / 2, 1);
    // Finds the row's image view afresh on each call, since a reload may put another cell in the
    // row. The result is null when the row has no cell or its holder has no subview, so the tests
    // assert it before looking inside.
    auto rowImage = [&] {
        auto cell = std::dynamic_pointer_cast<SongTypePlayListMp3TableViewCell>(
            table->cellForRow(IndexPath::forRow(20, 0)));
        auto holder = cell ? cell->viewImage.lock() : nullptr;
        return holder && !holder->subviews().empty()
                   ? std::dynamic_pointer_cast<UIKit::UIImageView>(holder->subviews().front())
                   : nullptr;
    };
    ASSERT_TRUE(rowImage());
    EXPECT_TRUE(GIFView::GIFManager::shared().gifImage(rowImage())) << "the wave";
    player->togglePlayPause();
    settle(0.5);
    ASSERT_TRUE(rowImage());
    // Pausing takes the animation off the image view and leaves the still picture, so both the
    // missing GIF and the image's name are checked.
    EXPECT_FALSE(GIFView::GIFManager::shared().gifImage(rowImage()));
    EXPECT_EQ(rowImage()->image()->name(), "wav");
    player->togglePlayPause();

    // The first row of the first section goes to the top, its section title in view.
    songs[20]->isPlay = false;
    // The mark is moved by hand, with nothing played, because the reload finds the current row by
    // these flags. Centring would not do for row 0, where the section title above it has to stay
    // visible.
    songs[0]->isPlay = true;
    queueTab()->reloadAndScrollToCurrent();
    EXPECT_EQ(table->contentOffset().y, 0);

    // Cleared so that the first listen request found at the end is the one the tap sent, not one
    // from the tracks played before.
    stub->clearRequests();
    // A table has cells just for the rows in view, so row 2 is scrolled into view before its cell
    // is fetched and tapped.
    table->scrollToRow(IndexPath::forRow(2, 0), UIKit::UITableViewScrollPosition::middle, false);
    ASSERT_TRUE(UIKit::TouchInjector::tap(table->cellForRow(IndexPath::forRow(2, 0))));
    // Checked before waiting for the song: the tap moves the mark at once and does not depend on
    // the listen reply.
    EXPECT_TRUE(songs[2]->isPlay);
    EXPECT_FALSE(songs[0]->isPlay) << "cleared in the tapped section";
    ASSERT_TRUE(playing("503"));
    EXPECT_EQ(listenRequests().front(), "503");
}

// Loads an artist by key and follows the header, the artist id and the queue through three steps:
// the artist's first song, the move to the second, and a song from elsewhere. The first two keep
// the header and the id, and the last clears both.
TEST_F(PlayerTabsTest, AnArtistsSongsFillTheHeaderAndTheQueue) {
    artistProfileRoute(
        R"("profile": {"artist_id": 77, "artist_nickname": "Ca sĩ Bảy", "artist_avatar_thumb": "file:///etc/passwd"},)",
        3);
    auto user = std::make_shared<UserEntity>();
    // Both the sid and the artist key contain "&", which separates query parameters. They arrive
    // whole at the stub only if they are escaped when the request is built.
    user->setSid("sid 1&x");
    user->isUpdated = true;
    GlobalEntity::setCurrentUser(user);
    player->loadArtistSongs("77&a=b", nullptr);
    ASSERT_TRUE(playing("801"));
    std::optional<stub::LoggedRequest> profile;
    for (const auto& r : stub->requests()) {
        if (r.path == "/api/artist/profile")
            profile = r;
    }
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->method, "POST");
    EXPECT_EQ(profile->queryValue("sid"), "sid 1&x");
    EXPECT_EQ(profile->queryValue("artist_id"), "77&a=b");
    EXPECT_EQ(profile->queryValue("page_music"), "2");
    // Three songs enter the queue, but a listen request goes out for the first alone; the others
    // wait for their turn.
    EXPECT_EQ(listenRequests(), std::vector<std::string>{"801"});
    ASSERT_EQ(player->track_list.size(), 3u);
    EXPECT_EQ(player->track_list[2]->musicId, "803");
    auto tab = queueTab();
    EXPECT_FALSE(tab->artistProfileViewGroup.lock()->isHidden());
    EXPECT_EQ(tab->artistName.lock()->text(), "Ca sĩ Bảy");
    // The id kept is the one in the reply, where it is the number 77, and not the key "77&a=b"
    // that was asked for.
    EXPECT_EQ(tab->artistId, "77");
    EXPECT_FALSE(ImageLoader::RemoteImageLoader::shared()->imageURL(tab->artistAvatar.lock()))
        << "a file link loads nothing";
    EXPECT_EQ(tab->playlist.lock()->numberOfRowsInSection(0), 3);
    // The queue moving on to the artist's next song keeps the header and the artist.
    stub->clearRequests();
    // Reports the step from playing to stopped by hand, as at the end of a track, so the queue
    // moves on to 802 without the song having to run out.
    player->didChangeState(*player->playerAudio, Kind::playing, Kind::stopped);
    ASSERT_TRUE(playing("802"));
    EXPECT_EQ(listenRequests(), std::vector<std::string>{"802"});
    EXPECT_FALSE(tab->artistProfileViewGroup.lock()->isHidden());
    EXPECT_EQ(tab->artistId, "77");
    EXPECT_EQ(tab->playlist.lock()->numberOfRowsInSection(0), 3);
    // A song from elsewhere hides it and forgets the artist.
    screen->playSong(onlineSong("901"), ListentType::clickItemSingle, std::nullopt, false, false);
    ASSERT_TRUE(playing("901"));
    EXPECT_TRUE(tab->artistProfileViewGroup.lock()->isHidden());
    EXPECT_FALSE(tab->artistId);
}

// The artist's list, filled once as the artist's songs arrive, marks the song that plays as it starts, as
// play moves on and as it pauses, as the queue does: the title in the accent colour, the wave moving
// while it plays.
TEST_F(PlayerTabsTest, TheArtistsListMarksTheSongThatPlays) {
    // Both settings are global and decide which song follows, so they are set here instead of
    // being taken as found. The marks below count on the order 801, 802, 803.
    GlobalEntity::setMusicRandom(false);
    GlobalEntity::setMusicRepeat(0);
    artistProfileRoute(R"("profile": {"artist_id": 77, "artist_nickname": "Ca sĩ Bảy"},)", 3);
    auto artist = std::make_shared<SongEntity>();
    // This entity stands for an artist and carries no song id. Playing it fetches the artist's
    // songs and starts the first, which is why 801 is awaited next.
    artist->isArtist = true;
    artist->artistId = "77";
    screen->playSong(artist, ListentType::clickItemSingle, std::nullopt, true, true, "77");
    ASSERT_TRUE(playing("801"));
    ASSERT_TRUE(shown());
    player->parentTabViewController->moveToViewController(0, false);
    settle(0.5);
    auto table = queueTab()->playlist.lock();
    ASSERT_FALSE(queueTab()->artistProfileViewGroup.lock()->isHidden());
    // Per row: whether its title is in the accent colour, and whether its wave moves.
    auto marks = [&] {
        // Lays the table out first, so that cells due after a reload are in place when they are
        // read.
        table->layoutIfNeeded();
        std::vector<std::pair<bool, bool>> rows;
        for (long i = 0; i < table->numberOfRowsInSection(0); ++i) {
            auto cell = std::dynamic_pointer_cast<SongTypePlayListMp3TableViewCell>(
                table->cellForRow(IndexPath::forRow(i, 0)));
            // A row without a cell is entered as unmarked, which keeps the result's positions
            // equal to the row numbers. If it is the playing row, the comparison then fails
            // instead of the lookup crashing.
            if (!cell) {
                rows.emplace_back(false, false);
                continue;
            }
            auto holder = cell->viewImage.lock();
            auto image = holder && !holder->subviews().empty()
                             ? std::dynamic_pointer_cast<UIKit::UIImageView>(holder->subviews().front())
                             : nullptr;
            rows.emplace_back(cell->lblSongName.lock()->textColor() == ConstantsColor::primary(),
                              image && GIFView::GIFManager::shared().gifImage(image) != nullptr);
        }
        return rows;
    };
    using Marks = std::vector<std::pair<bool, bool>>;
    // The pairs read title first, wave second, so {true, true} is a song playing and {true,
    // false}, used further down, is the same song paused. Comparing the whole list also catches a
    // mark left behind on an earlier row.
    EXPECT_EQ(marks(), (Marks{{true, true}, {false, false}, {false, false}})) << "the first, as it starts";
    ASSERT_TRUE(UIKit::TouchInjector::tap(player->btnNext.lock()));
    ASSERT_TRUE(playing("802"));
    settle(0.5);
    EXPECT_EQ(marks(), (Marks{{false, false}, {true, true}, {false, false}})) << "play moved on";
    ASSERT_TRUE(UIKit::TouchInjector::tap(player->btnPlayPause.lock()));
    settle(0.5);
    ASSERT_TRUE(player->playerAudio->state().is(Kind::paused));
    EXPECT_EQ(marks(), (Marks{{false, false}, {true, false}, {false, false}})) << "paused: the wave stands";
    ASSERT_TRUE(UIKit::TouchInjector::tap(player->btnPlayPause.lock()));
    // Nothing is tapped after play resumes, so 803 can start only when 802 runs out. This covers
    // the move that the player makes by itself.
    ASSERT_TRUE(playUntil([&] { return songPlaying() == "803"; }, "the third song, as the second ends"));
    settle(0.5);
    EXPECT_EQ(marks(), (Marks{{false, false}, {false, false}, {true, true}})) << "the end of a track";
}

// The header shows an artist's own pictures or the placeholders: an artist whose avatar and cover
// cannot be shown never keeps the pictures of the artist opened before, nor gets them late.
TEST_F(PlayerTabsTest, AnArtistWithoutUsablePicturesShowsThePlaceholdersNotTheArtistBefore) {
    auto tab = queueTab();
    const auto placeholder = Constants::defaultSongImage();
    std::shared_ptr<UIKit::UIImageView> avatar, cover;
    // Serves an artist whose avatar and cover share one address, opens it, and waits for the name,
    // which contains the id and so tells one artist from the next. It cannot wait for the
    // pictures, as some cases have none to show. False comes back if the name does not appear or
    // an image view is gone.
    auto showArtist = [&](const std::string& id, const std::string& picture) {
        artistProfileRoute(R"("profile": {"artist_id": )" + id + R"(, "artist_nickname": "Ca sĩ )" + id +
                               R"(", "artist_avatar_thumb": ")" + picture + R"(", "artist_cover": ")" +
                               picture + R"("},)",
                           1);
        player->loadArtistSongs(id, nullptr);
        const bool shown = waitFor(
            [&] {
                auto name = tab->artistName.lock();
                return name && name->text() == "Ca sĩ " + id;
            },
            "artist " + id);
        avatar = tab->artistAvatar.lock();
        cover = tab->artistCover.lock();
        return shown && avatar && cover;
    };
    // Every load of an address has ended once the loader hands it over.
    auto loaded = [&](const std::string& address) {
        auto url = Foundation::URL::fromString(address);
        // An address that gives no URL has no load to wait for.
        if (!url)
            return;
        // Asks the shared loader for the same address and waits until that task completes, whether
        // it succeeds or fails. The short settle afterwards gives the image views time to receive
        // the outcome.
        auto task = ImageLoader::RemoteImageLoader::shared()->fetch(*url);
        waitFor([&] { return task.isCompleted(); }, "the load of " + address);
        settle(0.1);
    };
    const std::string good = stub->baseUrl() + "media-host/artist/good.jpg";
    struct Case {
        const char* what;
        std::string picture;
    };
    const Case cases[] = {
        {"blank", ""},
        {"no web address", "ftp://127.0.0.1/artist/2.jpg"},
        {"a failed load", stub->baseUrl() + "no/such/picture.jpg"},
        {"a reply that is no image", stub->baseUrl() + "app/gioithieu.php"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an artist whose pictures really are on screen. Otherwise the
        // placeholders expected afterwards could simply be left from the start.
        ASSERT_TRUE(showArtist("1", good));
        ASSERT_TRUE(waitFor([&] { return avatar->image() != placeholder && cover->image() != placeholder; },
                            "the first artist's pictures"));
        ASSERT_TRUE(showArtist("2", c.picture));
        // The load must be over before the pictures are judged, since a placeholder seen while it
        // is still running would say nothing about how it ends.
        loaded(c.picture);
        EXPECT_EQ(avatar->image(), placeholder);
        EXPECT_EQ(cover->image(), placeholder);
    }

    // The picture of the artist before, held back until the next artist is shown, does not land.
    const std::string late = stub->baseUrl() + "media-host/artist/late.jpg";
    // Only the first request for the picture is held; later ones, such as the one loaded() may
    // send, are answered without the delay.
    stub->setFault("GET", "/media-host/artist/late.jpg", stub::Fault::delay(60).only(1));
    ASSERT_TRUE(showArtist("3", late));
    // Artist 4 is opened only after the stub has the request. Otherwise the release could come
    // before there is a held reply, and the late arrival would go untested.
    ASSERT_TRUE(pollFor(
        [&] {
            const auto all = stub->requests();
            return std::any_of(all.begin(), all.end(),
                               [](const auto& r) { return r.path == "/media-host/artist/late.jpg"; });
        },
        "the held picture's request"));
    ASSERT_TRUE(showArtist("4", ""));
    stub->releaseHeldReplies();
    loaded(late);
    EXPECT_EQ(avatar->image(), placeholder);
    EXPECT_EQ(cover->image(), placeholder);
}

// Goes through three lookups that yield no usable artist: a reply without a profile, a blank key,
// and a profile whose id is 0. The first two leave the player as it was, and the third shows the
// header without holding an artist.
TEST_F(PlayerTabsTest, AnArtistReplyWithoutAUsableProfileChangesNothingOrLeavesNoArtist) {
    auto songs = album(2);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, false, true);
    ASSERT_TRUE(playing("501"));
    // No profile: nothing happens at all.
    artistProfileRoute("", 2);
    stub->clearRequests();
    player->loadArtistSongs("77", nullptr);
    ASSERT_TRUE(pollFor([&] { return stub->requestCount() > 0; }, "the artist request"));
    // What follows checks that nothing changed, so the reply needs time to arrive and be handled
    // first; the request alone having gone out is not enough.
    settle(1);
    EXPECT_TRUE(queueTab()->artistProfileViewGroup.lock()->isHidden());
    EXPECT_EQ(player->track_list.size(), 2u);
    EXPECT_TRUE(listenRequests().empty());
    // Blank keys send nothing.
    stub->clearRequests();
    // A key of spaces and a line break counts as blank although it is not empty, and it must be
    // stopped before a request is made.
    player->loadArtistSongs("  \n", nullptr);
    settle(1);
    EXPECT_EQ(stub->requestCount(), 0u);
    // An id of 0 shows the header but holds no artist: a tap then plays the tapped song.
    stub->clearRequests();
    artistProfileRoute(R"("profile": {"artist_id": 0, "artist_nickname": "Không rõ"},)", 0);
    player->loadArtistSongs("0", songs[0]);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return !queueTab()->artistProfileViewGroup.lock()->isHidden();
        },
        "the header"));
    EXPECT_FALSE(queueTab()->artistId);
    EXPECT_EQ(player->track_list.size(), 2u) << "an empty artist list keeps the queue";
    stub->clearRequests();
    // The artist's list is empty, so row 0 lies outside it. The handler has to accept such an
    // index and, with no artist held, must not ask for a profile.
    queueTab()->didSelectRowAt(*queueTab()->playlist.lock(), IndexPath::forRow(0, 0));
    settle(0.5);
    // The queue's rows are rebuilt from the two album songs before one is chosen, so row 1 is 502.
    queueTab()->reloadPlaylist();
    queueTab()->didSelectRowAt(*queueTable(), IndexPath::forRow(1, 0));
    ASSERT_TRUE(playing("502"));
    for (const auto& r : stub->requests())
        EXPECT_NE(r.path, "/api/artist/profile");
}

// A drag has two halves: while the finger is down only the label follows it, and the seek comes
// with the release. The test starts from a paused song, where the release must also set it
// playing.
TEST_F(PlayerTabsTest, TheSliderShowsADragAndSeeksOnReleaseAlsoWhenPaused) {
    auto songs = album(1);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, true, true);
    ASSERT_TRUE(playing("501"));
    ASSERT_TRUE(shown());
    auto slider = player->sliderTime.lock();
    // Lets the song run a little before the pause, so the position noted below is not simply the
    // start.
    settle(0.6);
    player->togglePlayPause();
    settle(0.2);
    ASSERT_TRUE(player->playerAudio->state().is(Kind::paused));
    const double before = position();
    // Gives the middle of the thumb in window coordinates, where touches are sent. It is worked
    // out anew for each drag because the thumb moves with the time.
    auto thumbAt = [&] {
        auto track = slider->trackRect(slider->bounds());
        auto thumb = slider->thumbRect(slider->bounds(), track, slider->value());
        return slider->convertPointTo(
            {thumb.origin.x + thumb.size.width / 2, thumb.origin.y + thumb.size.height / 2}, nullptr);
    };
    const double width = slider->trackRect(slider->bounds()).size.width;
    const double target = 2.0;
    // The slider's value is in seconds, so the way to the target is its share of the full range
    // times the track's width. On a 10 s song with a 300 point track, going from 0.5 to 2 s would
    // take 1.5 / 10 * 300 = 45 points.
    const double dx = (target - slider->value()) / slider->maximumValue() * width;
    {
        UIKit::TouchSequence drag(thumbAt());
        ASSERT_TRUE(drag.isActive());
        drag.moveBy({static_cast<UIKit::CGFloat>(dx / 2), 0});
        drag.moveBy({static_cast<UIKit::CGFloat>(dx), 0});
        EXPECT_TRUE(player->isSliderMoving);
        EXPECT_EQ(player->lblCurrentTime.lock()->text(), "00:02");
        // A report of 0.7 s would turn the label to 00:00 if it were let through, so an unchanged
        // 00:02 shows that reports are ignored during the drag.
        player->didUpdateProgression(*player->playerAudio, 0.7, 0);
        EXPECT_EQ(player->lblCurrentTime.lock()->text(), "00:02") << "reports leave the dragged time alone";
        EXPECT_NEAR(position(), before, 0.01) << "no seek yet";
        drag.end();
    }
    EXPECT_FALSE(player->isSliderMoving);
    EXPECT_EQ(player->tabLyricViewController->lastIndex, -1);
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return player->playerAudio->state().is(Kind::playing);
        },
        "playing on"));
    // The song has been playing since the release and is looked at in steps of 0.1 s, so the
    // position may already be a little past the target.
    EXPECT_NEAR(position(), target, 0.6);

    // A cancelled drag seeks nothing and lets the reports move the time again.
    {
        UIKit::TouchSequence drag(thumbAt());
        drag.moveBy({-40, 0});
        EXPECT_TRUE(player->isSliderMoving);
        drag.cancel();
    }
    EXPECT_FALSE(player->isSliderMoving);
    // The cancelled drag has to give the label back to the reports: 1.0 s must now read 00:01,
    // where the same kind of report was ignored during the first drag.
    player->didUpdateProgression(*player->playerAudio, 1.0, 0);
    EXPECT_EQ(player->lblCurrentTime.lock()->text(), "00:01");
}

// A touch on the slider that moves no thumb, on the track or on the thumb, ends as every touch ends: the
// reports move the time and the slider on, for this song and the next.
TEST_F(PlayerTabsTest, ATapOnTheSliderLeavesTheTimeMoving) {
    // Songs of half a minute: the time moves on for several seconds without running out.
    songFile = "media/songs/1000123.mp3";
    // The album is built after songFile is set, so that its songs are served from the longer file.
    auto songs = album(2);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, true, true);
    ASSERT_TRUE(playing("501"));
    ASSERT_TRUE(shown());
    auto slider = player->sliderTime.lock();
    auto label = player->lblCurrentTime.lock();
    // Turns a share of the track's width, from 0 at its left end to 1 at its right, into a window
    // point at the track's mid-height. A tap at 0.9 is far from the thumb while the song is near
    // its start.
    const auto onTrack = [&](UIKit::CGFloat fraction) {
        const auto track = slider->trackRect(slider->bounds());
        return slider->convertPointTo({track.minX() + track.size.width * fraction, track.midY()}, nullptr);
    };
    const auto onThumb = [&] {
        const auto thumb =
            slider->thumbRect(slider->bounds(), slider->trackRect(slider->bounds()), slider->value());
        return slider->convertPointTo({thumb.midX(), thumb.midY()}, nullptr);
    };
    // Each look moves the clock just past the song's next whole second, where its time label changes.
    const auto timeMovesOn = [&](const std::string& what) {
        const std::string before = label->text().value_or("");
        const float value = slider->value();
        return waitFor(
            [&] {
                const auto elapsed = player->playerAudio->itemElapsedSeconds();
                // Goes to 0.05 s past the next whole second: at 3.40 s it runs the clock for 3 +
                // 1.05 - 3.40 = 0.65 s and lands on 4.05. Without an elapsed time from the engine
                // it steps 0.25 s and looks again.
                settle(elapsed ? std::floor(*elapsed) + 1.05 - *elapsed : 0.25);
                return label->text().value_or("") != before && slider->value() > value;
            },
            what);
    };
    ASSERT_TRUE(timeMovesOn("the time moving"));
    for (const auto& [what, at] : std::vector<std::pair<const char*, UIKit::CGPoint>>{
             {"the track, far from the thumb", onTrack(0.9)}, {"the thumb", onThumb()}}) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(UIKit::TouchInjector::tap(at));
        EXPECT_FALSE(player->isSliderMoving);
        EXPECT_TRUE(timeMovesOn("the time moving after the tap"));
    }
    ASSERT_TRUE(UIKit::TouchInjector::tap(onTrack(0.9)));
    screen->playSong(songs[1], ListentType::clickItemHavePlaylist, songs, true, true);
    ASSERT_TRUE(playing("502"));
    // The slider has to drop back to the new song's start before the next measurement. If the old
    // song's value were noted instead, the new one would have to play past it before it counted as
    // moving.
    ASSERT_TRUE(waitFor(
        [&] {
            settle(0.1);
            return slider->value() < 1;
        },
        "the next song from its start"));
    EXPECT_TRUE(timeMovesOn("the next song's time moving"));
}

TEST_F(PlayerTabsTest, TheCoverPageFitsSmallScreensShowsCoversAndClosesOnADownwardSwipe) {
    // Each row is the screen's width, the height of the blurred background, the cover's width and
    // the gap above the cover. The narrower screen gets a smaller cover and background but a
    // larger gap.
    const std::vector<std::tuple<UIKit::CGFloat, UIKit::CGFloat, UIKit::CGFloat, UIKit::CGFloat>> widths = {
        {320, 180, 200, 30}, {375, 240, 220, 16}};
    for (const auto& [width, blur, cover, top] : widths) {
        SCOPED_TRACE(width);
        // The screen is resized before the page is made, so the constraints set up as its view
        // loads see the new width.
        UIKit::UIScreen::main().setSize({width, 667});
        auto page = UIKit::make<TabInfoMp3ViewController>(screen, player, std::make_shared<TabEntity>());
        page->loadViewIfNeeded();
        EXPECT_EQ(page->heightImageBlurConstraint.lock()->constant(), blur);
        EXPECT_EQ(page->widthImageConstraint.lock()->constant(), cover);
        EXPECT_EQ(page->imageSongTopConstraint.lock()->constant(), top);
    }
    // The screen is shared by the whole app, so its size is put back before the remaining steps
    // use the player again.
    UIKit::UIScreen::main().setSize({375, 667});

    // On a tablet's page the cover, its background and its gaps grow as far as the page's width and height
    // both allow; the title and singer stay on the page under it.
    const struct {
        UIKit::CGSize page;
        UIKit::CGFloat cover;
    } pages[] = {
        {{375, 331}, 220}, {{414, 500}, 220}, {{768, 688}, 450}, {{768, 400}, 265}, {{1024, 1100}, 600}};
    // The two pages 768 wide show that height counts too: 688 high allows a cover of 450, but 400
    // high allows just 265. The first two pages keep the phone's 220.
    for (const auto& c : pages) {
        SCOPED_TRACE(std::to_string(c.page.width) + "x" + std::to_string(c.page.height));
        auto page = UIKit::make<TabInfoMp3ViewController>(screen, player, std::make_shared<TabEntity>());
        page->loadViewIfNeeded();
        // The frame is set after the view has loaded, so the cover has to follow the page's own
        // size at layout and not a size read once at loading.
        page->view()->setFrame({{0, 0}, c.page});
        page->view()->layoutIfNeeded();
        const auto cover = page->viewImage.lock()->frame();
        EXPECT_EQ(cover.width(), c.cover);
        EXPECT_EQ(cover.height(), c.cover);
        EXPECT_NEAR(cover.midX(), c.page.width / 2, 0.5);
        EXPECT_GE(page->imgSongBlur.lock()->frame().maxY(), cover.maxY()) << "the background behind it";
        EXPECT_LE(page->lblSingerName.lock()->frame().maxY(), c.page.height);
        EXPECT_GE(page->lblSongName.lock()->frame().minY(), cover.maxY());
    }

    auto info = player->tabInfoViewController;
    auto local = std::make_shared<SongEntity>();
    local->musicTitle = "Bài tải về";
    const auto picture = UIKit::UIImage::named("img_share_big")->cgImage();
    const auto documents = Foundation::FileManager::defaultManager().documentsDirectory();
    // Stores a real picture in the documents directory, where the song's plain file name
    // "cover.png" is looked up.
    ASSERT_TRUE(CoreGraphics::CGImageWritePNG(*picture, documents / "cover.png"));
    local->localImg = "cover.png";
    local->localCover = LocalCover::file;
    // The page reads the song from the player's listen entity, so one is put there by hand and no
    // playback is needed for this part.
    player->songListenEntity = std::make_shared<SongListenEntity>();
    player->songListenEntity->data->music = local;
    info->showLocalSong();
    // The stored picture is loaded in the background, so the image view is read only once that
    // work has ended.
    ASSERT_TRUE(lvt::testing::awaitLocalImages());
    const auto storedCover = info->imgSong.lock()->image();
    EXPECT_NE(storedCover->name(), "img_default_song_album") << "the stored cover";
    EXPECT_EQ(storedCover->cgImage()->width(), picture->width());
    // The file and its name are still there, so the placeholder shows that localCover decides
    // whether the stored picture is used.
    local->localCover = LocalCover::none;
    info->showSong();
    EXPECT_EQ(info->imgSong.lock()->image()->name(), "img_default_song_album");
    EXPECT_EQ(info->imgSongBlur.lock()->image()->name(), "img_default_song_album");

    auto songs = album(1);
    screen->playSong(songs[0], ListentType::clickItemHavePlaylist, songs, true, true);
    ASSERT_TRUE(playing("501"));
    ASSERT_TRUE(shown());
    // The swipe on the title comes first, while the player is still open, and is given a second to
    // take effect. The same swipe on the cover then closes the player, so it is the place touched
    // that makes the difference.
    UIKit::TouchInjector::swipe(info->lblSongName.lock(), UIKit::UISwipeGestureRecognizerDirectionDown);
    settle(1);
    EXPECT_TRUE(player->isShowPlayerMp3) << "only the cover takes the swipe";
    UIKit::TouchInjector::swipe(info->viewImage.lock(), UIKit::UISwipeGestureRecognizerDirectionDown);
    ASSERT_TRUE(shown(false));
}

// The title row is there with or without songs, and the songs follow it, so 3 songs make 4 rows.
TEST_F(PlayerTabsTest, TheArtistPageListsItsSongsUnderATitleRow) {
    TabArtistViewController::registerInterfaceFile();
    // A count of -1 leaves playlistSong unset, which is not the same as an empty list; the page
    // must then show its title row alone.
    for (int count : {-1, 3}) {
        SCOPED_TRACE(count);
        auto page = UIKit::make<TabArtistViewController>(screen, std::make_shared<TabEntity>());
        if (count >= 0) {
            page->playlistSong = SongList{};
            for (int i = 0; i < count; ++i)
                page->playlistSong->push_back(grouped(std::to_string(i), "Playlist"));
        }
        page->loadViewIfNeeded();
        auto table = page->playlist.lock();
        table->layoutIfNeeded();
        const long rows = table->numberOfRowsInSection(0);
        // Asserted because the height loop below takes its range from this count: 25 for the title
        // in row 0 and 50 for each song after it.
        ASSERT_EQ(rows, count < 0 ? 1 : count + 1);
        auto title = std::dynamic_pointer_cast<PlaylistTitleMp3SectionTableViewCell>(
            table->cellForRow(IndexPath::forRow(0, 0)));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->lblPlaylistTitle.lock()->text(), "Danh sách bài hát");
        EXPECT_EQ(title->lblPlaylistTitle.lock()->textColor(), UIKit::UIColor::white()) << "on the dark page";
        for (long row = 0; row < rows; ++row)
            EXPECT_EQ(table->rectForRow(IndexPath::forRow(row, 0)).size.height, row == 0 ? 25 : 50);
    }
}

}  // namespace
}  // namespace lvt::testing
