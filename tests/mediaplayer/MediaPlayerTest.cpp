// The now-playing centre, the remote commands and the device music library with its queries.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "mediaplayer/MPMediaLibrary.h"
#include "mediaplayer/MPNowPlayingInfoCenter.h"
#include "mediaplayer/MPRemoteCommandCenter.h"
#include "support/TestSupport.h"

namespace MediaPlayer {
namespace {

// Setting the info replaces the dictionary and merges nothing: the second one holds only a rate,
// so the title of the first is gone and the size is 1.
TEST(MPNowPlayingInfoCenter, KeepsTheLastDictionaryWhole) {
    auto& center = MPNowPlayingInfoCenter::defaultCenter();
    // The centre is shared by the process, so this check needs it to be empty when the test
    // starts.
    EXPECT_FALSE(center.nowPlayingInfo().has_value());
    center.setNowPlayingInfo(NowPlayingInfo{{MPMediaItemPropertyTitle, std::string("A")},
                                            {MPNowPlayingInfoPropertyPlaybackRate, 1.0f}});
    center.setNowPlayingInfo(NowPlayingInfo{{MPNowPlayingInfoPropertyPlaybackRate, 0.0f}});
    EXPECT_EQ(center.nowPlayingInfo()->size(), 1u);
    // The typed getter returns a pointer, null when the key is absent, so a value must be known to
    // be there before it is dereferenced.
    EXPECT_EQ(center.value<std::string>(MPMediaItemPropertyTitle), nullptr);
    EXPECT_EQ(*center.value<float>(MPNowPlayingInfoPropertyPlaybackRate), 0.0f);
    // A value of another type than asked for reads as absent.
    EXPECT_EQ(center.value<double>(MPNowPlayingInfoPropertyPlaybackRate), nullptr);
    // Two dictionaries were set, and the reads in between do not count.
    EXPECT_EQ(center.updateCount(), 2u);
    center.setNowPlayingInfo(std::nullopt);
    EXPECT_FALSE(center.nowPlayingInfo().has_value());
}

TEST(MPRemoteCommandCenter, InvokesTargetsInOrderUntilTheirTokensGo) {
    auto& commands = MPRemoteCommandCenter::shared();
    std::vector<std::string> calls;
    // The returned token keeps the handler registered, so it has to be held in a variable for as
    // long as calls are wanted.
    auto first = commands.playCommand().addTarget([&](const MPRemoteCommandEvent& e) {
        // Compares addresses: the event must point at the very command object that the shared
        // centre hands out.
        calls.push_back(e.command == &MPRemoteCommandCenter::shared().playCommand() ? "first" : "?");
        return MPRemoteCommandHandlerStatus::success;
    });
    {
        // This token lives only to the end of the inner block, and its destruction unregisters the
        // handler.
        auto second = commands.playCommand().addTarget([&](const MPRemoteCommandEvent&) {
            calls.push_back("second");
            return MPRemoteCommandHandlerStatus::noActionableNowPlayingItem;
        });
        // Both handlers run, and the first one's success does not hide the status of the second.
        EXPECT_EQ(commands.playCommand().invoke(), MPRemoteCommandHandlerStatus::noActionableNowPlayingItem);
    }
    EXPECT_EQ(commands.playCommand().invoke(), MPRemoteCommandHandlerStatus::success);
    // The first invocation adds "first" and "second"; the next one, with the second token gone,
    // adds only "first".
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first"}));

    // Disabled commands and commands without targets fail without calling anything.
    commands.playCommand().setEnabled(false);
    // The handler of `first` is still registered here, so the failure comes from the command being
    // disabled.
    EXPECT_EQ(commands.playCommand().invoke(), MPRemoteCommandHandlerStatus::commandFailed);
    // This command is enabled as it came but was given no target in this test.
    EXPECT_EQ(commands.pauseCommand().invoke(), MPRemoteCommandHandlerStatus::commandFailed);
    EXPECT_EQ(calls.size(), 3u);
}

TEST(MPRemoteCommandCenter, SeekCommandsCarryTheirPhase) {
    auto& commands = MPRemoteCommandCenter::shared();
    std::vector<MPSeekCommandEventType> phases;
    auto target = commands.seekForwardCommand().addTarget([&](const MPRemoteCommandEvent& e) {
        // The phase is optional in an event. One that arrived without it would be left out here
        // and show up as a missing entry in the comparison below.
        if (e.seekType)
            phases.push_back(*e.seekType);
        return MPRemoteCommandHandlerStatus::success;
    });
    commands.seekForwardCommand().invoke(MPSeekCommandEventType::beginSeeking);
    commands.seekForwardCommand().invoke(MPSeekCommandEventType::endSeeking);
    EXPECT_EQ(phases, (std::vector<MPSeekCommandEventType>{MPSeekCommandEventType::beginSeeking,
                                                           MPSeekCommandEventType::endSeeking}));
}

// Removing a target while the command is being invoked takes effect within that same invocation:
// the first handler takes the later one out before its turn comes.
TEST(MPRemoteCommandCenter, AHandlerMayRemoveAnotherTargetOrItself) {
    auto& command = MPRemoteCommandCenter::shared().nextTrackCommand();
    int laterCalls = 0;
    // Declared empty before the first handler, which captures it by reference, and filled in below
    // before the command is invoked.
    MPRemoteCommand::Target later;
    auto first = command.addTarget([&](const MPRemoteCommandEvent&) {
        later.remove();
        return MPRemoteCommandHandlerStatus::success;
    });
    later = command.addTarget([&](const MPRemoteCommandEvent&) {
        ++laterCalls;
        return MPRemoteCommandHandlerStatus::success;
    });
    command.invoke();
    EXPECT_EQ(laterCalls, 0);
    // Only the first handler's target is left.
    EXPECT_EQ(command.targetCount(), 1u);
}

// With no fixture loaded the queries still give a list, an empty one, which is not the same as the
// missing list given without access.
TEST(MPMediaLibrary, IsEmptyOnThisMachine) {
    EXPECT_EQ(MPMediaQuery::songs().items(), MPMediaItems{});
    EXPECT_EQ(MPMediaQuery::playlists().collections(), MPMediaItemCollections{});
}

TEST(MPMediaLibrary, LoadsAFixtureWithSongsAndPlaylistsSharingItems) {
    auto& library = MPMediaLibrary::defaultMediaLibrary();
    // The checks below index into the loaded songs, so a failed load ends the test here.
    ASSERT_TRUE(library.loadFixture(lvt::testing::fixturePath("mediaplayer/library.json")));

    auto songs = *MPMediaQuery::songs().items();
    ASSERT_EQ(songs.size(), 3u);
    const auto& hello = *songs[0];
    EXPECT_EQ(hello.title, "Nơi này có anh");
    // The property comes as a variant, and std::get throws if it holds another type, so these
    // lines check the type as well as the text.
    EXPECT_EQ(std::get<std::string>(hello.valueForProperty(MPMediaItemPropertyArtist)), "Sơn Tùng M-TP");
    EXPECT_EQ(std::get<std::string>(hello.valueForProperty(MPMediaItemPropertyGenre)), "V-Pop");
    EXPECT_EQ(std::get<std::string>(hello.valueForProperty(MPMediaItemPropertyLyrics)),
              "Em là ai từ đâu bước đến nơi đây");
    EXPECT_EQ(hello.playCount, 12u);
    ASSERT_TRUE(hello.assetURL);
    EXPECT_EQ(hello.assetURL->scheme(), "ipod-library");
    ASSERT_NE(hello.artwork, nullptr);
    EXPECT_EQ(hello.artwork->bounds().size, (CGSize{20, 20}));
    ASSERT_NE(hello.artwork->image(hello.artwork->bounds().size), nullptr);

    EXPECT_EQ(songs[1]->assetURL->absoluteString(), "ipod-library://item/item.m4a?id=77");
    // A property the song does not have reads as std::monostate, not as an empty string or a null
    // picture.
    EXPECT_TRUE(
        std::holds_alternative<std::monostate>(songs[1]->valueForProperty(MPMediaItemPropertyArtwork)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(songs[1]->valueForProperty(MPMediaItemPropertyGenre)));
    // A song may lack an asset URL altogether, so callers have to check before using it.
    EXPECT_FALSE(songs[2]->assetURL.has_value());

    auto playlists = *MPMediaQuery::playlists().collections();
    ASSERT_EQ(playlists.size(), 2u);
    EXPECT_EQ(std::get<std::string>(playlists[0]->valueForProperty(MPMediaPlaylistPropertyName)),
              "Yêu thích");
    ASSERT_EQ(playlists[0]->items.size(), 2u);
    // Compared as pointers: the playlist holds the same item objects as the song list, in its own
    // order, here the second song before the first.
    EXPECT_EQ(playlists[0]->items[0], songs[1]);
    EXPECT_EQ(playlists[0]->items[1], songs[0]);
    // A playlist without songs is kept in the list and not dropped.
    EXPECT_TRUE(playlists[1]->items.empty());
}

TEST(MPMediaLibrary, WithoutAccessQueriesGiveNoList) {
    auto& library = MPMediaLibrary::defaultMediaLibrary();
    // Loaded first, so that the missing lists below come from the lack of access and not from an
    // empty library.
    library.loadFixture(lvt::testing::fixturePath("mediaplayer/library.json"));
    library.setAccessible(false);
    EXPECT_FALSE(MPMediaQuery::songs().items().has_value());
    EXPECT_FALSE(MPMediaQuery::playlists().collections().has_value());
}

TEST(MPMediaLibrary, ABrokenFixtureLeavesItEmpty) {
    auto& library = MPMediaLibrary::defaultMediaLibrary();
    // A good library goes in first, so the empty list at the end shows that a failed load also
    // clears what was there.
    library.loadFixture(lvt::testing::fixturePath("mediaplayer/library.json"));
    const auto broken = lvt::testing::testDataFolder() / "broken.json";
    // The unnamed stream is closed at the end of this statement, so the cut-off JSON is on disk
    // before it is loaded.
    std::ofstream(broken) << "{\"songs\": [";
    EXPECT_FALSE(library.loadFixture(broken));
    EXPECT_FALSE(library.loadFixture(lvt::testing::testDataFolder() / "missing.json"));
    // The list is present but empty: a failed load does not count as lack of access.
    EXPECT_TRUE(MPMediaQuery::songs().items()->empty());
}

}  // namespace
}  // namespace MediaPlayer
