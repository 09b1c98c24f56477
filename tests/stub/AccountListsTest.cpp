/*
 * Signs in to the local stub over HTTP and checks that the likes and playlists it keeps for an
 * account change as requests ask. Helpers in the fixture build the requests and reduce the JSON
 * replies to lists of titles, so a test reads as a change followed by the list it should leave.
 * Changes go by session id, which makes signing in the first step of the fixture's tests. Further
 * checks cover failed requests, separate accounts, a restart and many likes sent at once.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "StubRequests.h"
#include "foundation/URLEncoding.h"
#include "service-stub/ServiceStub.h"
#include "support/TestSupport.h"

using namespace stubtest;

namespace {

using Titles = std::vector<std::string>;

// The stub on the sample catalogue, asked as the app asks (see ConstantsJson).
class AccountStub : public CatalogueStub {
  protected:
    nlohmann::json call(const std::string& method, const std::string& pathAndQuery,
                        const std::string& form = "") {
        const auto reply = get(stub->apiBaseUrl() + pathAndQuery,
                               {{"Content-Type", "application/x-www-form-urlencoded"}}, method, form);
        // A status other than 200 fails the test here, so requests that are meant to fail go
        // through get() directly.
        EXPECT_EQ(reply.status, 200) << pathAndQuery;
        // Parsing without exceptions turns an unreadable body into a discarded value instead of a
        // throw.
        return nlohmann::json::parse(reply.body, nullptr, false);
    }
    // The session id the sign-in gives.
    std::string signIn(const std::string& method, const std::string& pathAndQuery,
                       const std::string& form = "") {
        // A reply without a session id gives an empty string, which is why callers check for one
        // before going on.
        return call(method, pathAndQuery, form)["data"].value("sid", "");
    }
    std::string signInSampleAccount() {
        return signIn("POST", "auth/login", "email=thuhuong92&password=matkhau-01");
    }
    void like(const std::string& sid, const std::string& kind, const std::string& id, bool liked = true) {
        call("POST", "music/favourite?sid=" + sid + "&type=" + (liked ? "true" : "false") +
                         "&type_of=" + kind + "&music_id=" + id);
    }
    // Asks for the likes of one kind, "music" or "video"; the kind also forms the path and the
    // keys of the reply. Records of both kinds hold their title under music_title, and one without
    // it is listed as its raw JSON so that a mismatch shows what came.
    Titles favourites(const std::string& sid, const std::string& kind, const std::string& userId = "88001") {
        const auto reply =
            call("POST", "user/" + kind + "_favourite?sid=" + sid + "&per_page=1&user_id=" + userId);
        const auto page = reply["data"][kind + "Favourite"];
        Titles titles;
        for (const auto& entry : page["data"])
            titles.push_back(entry[kind].value("music_title", entry[kind].dump()));
        // The total must agree with the entries even though per_page is 1, so the reply holds the
        // whole list. A missing total reads as -1, which no size can equal.
        EXPECT_EQ(page.value("total", -1), static_cast<int>(titles.size()));
        return titles;
    }
    // Each playlist of the user as "title (count)".
    Titles playlists(const std::string& userId = "88001") {
        Titles listed;
        const auto reply = call("GET", "user/playlist/" + userId);
        // The count is read as text, as the stub sends it; a playlist without one shows "?".
        for (const auto& playlist : reply["data"])
            listed.push_back(playlist.value("playlist_title", "") + " (" +
                             playlist.value("playlist_music_total", "?") + ")");
        return listed;
    }
    std::string playlistId(const std::string& title) {
        const auto reply = call("GET", "user/playlist/88001");
        for (const auto& playlist : reply["data"])
            if (playlist.value("playlist_title", "") == title)
                return playlist["playlist_id"].is_string() ? playlist["playlist_id"].get<std::string>()
                                                           : playlist["playlist_id"].dump();
        return {};
    }
    // The titles of a playlist's songs, as its page lists them; its list to play must agree.
    Titles songs(const std::string& sid, const std::string& id) {
        Titles titles, played;
        const auto page = call("GET", "user/playlist/cap-nhat/" + id + "?sid=" + sid);
        for (const auto& song : page["data"]["list_music_video"])
            titles.push_back(song.value("music_title", ""));
        // The path differs from the one above in a single character: "&" in place of "?" before
        // sid. That form answers with a bare array of songs, where the page nests them under data.
        const auto toPlay = call("GET", "user/playlist/cap-nhat/" + id + "&sid=" + sid);
        for (const auto& song : toPlay)
            played.push_back(song.value("music_title", ""));
        EXPECT_EQ(played, titles);
        return titles;
    }
    void command(const std::string& sid, const std::string& what) {
        // Joins sid to a command that already has a query with "&" and to a bare one with "?".
        call("POST",
             "user/playlist/" + what + (what.find('?') == std::string::npos ? "?" : "&") + "sid=" + sid);
    }
};

TEST_F(AccountStub, LikesAndUnlikesChangeTheFavouritesOfTheirKind) {
    const auto sid = signInSampleAccount();
    ASSERT_FALSE(sid.empty());
    EXPECT_EQ(favourites(sid, "music"), (Titles{"Lạc Trôi", "Hồng Nhan"}));
    EXPECT_EQ(favourites(sid, "video"), (Titles{"Người Lạ Ơi"}));

    // The favourites keep the order of liking, so the new title is expected last, and the repeated
    // request must not list it twice.
    like(sid, "music", "1000124");
    like(sid, "music", "1000124");  // once is enough
    like(sid, "video", "1000126");
    EXPECT_EQ(favourites(sid, "music"), (Titles{"Lạc Trôi", "Hồng Nhan", "Em Của Ngày Hôm Qua"}));
    const auto videos = favourites(sid, "video");
    ASSERT_EQ(videos.size(), 2u);
    EXPECT_EQ(videos, (Titles{"Người Lạ Ơi", "Hồng Nhan"}));

    // Removes the sample likes, not the new ones, which shows that an unlike takes out the named
    // entry and leaves the others in order.
    like(sid, "music", "1000123", false);
    like(sid, "video", "1000125", false);
    EXPECT_EQ(favourites(sid, "music"), (Titles{"Hồng Nhan", "Em Của Ngày Hôm Qua"}));
    EXPECT_EQ(favourites(sid, "video"), (Titles{videos[1]}));

    // A liked song's record is the catalogue's, its addresses leading back to the stub.
    const auto reply = call("POST", "user/music_favourite?sid=" + sid + "&per_page=1&user_id=88001");
    const auto liked = reply["data"]["musicFavourite"]["data"].back();
    EXPECT_EQ(liked.value("music_id", ""), "1000124");
    EXPECT_EQ(liked["music"].value("music_artist", ""), "Sơn Tùng M-TP");
    // The catalogue's own media host must be gone from the record, or the app would leave the stub
    // to play the song.
    EXPECT_EQ(liked.dump().find("https://media.lyravontel.vn/"), std::string::npos);
}

TEST_F(AccountStub, ARefusedOrLostRequestChangesNothingAndAHeldOneCountsOnceAnswered) {
    const auto sid = signInSampleAccount();
    const Titles start{"Lạc Trôi", "Hồng Nhan"};
    struct Case {
        const char* name;
        // A fault that spoils the reply must also keep the like from being stored; a delay merely
        // postpones the answer, so that like counts.
        lvt::stub::Fault fault;
        bool kept;
    } cases[] = {
        {"refused", lvt::stub::Fault::withStatus(500), false},
        {"dropped", lvt::stub::Fault::drop(), false},
        {"answered unreadably", lvt::stub::Fault::malformed(), false},
        {"held back a moment", lvt::stub::Fault::delay(0.05), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stub->setFault("POST", "/api/music/favourite*", c.fault);
        get(stub->apiBaseUrl() + "music/favourite?sid=" + sid + "&type=true&type_of=music&music_id=1000124",
            {}, "POST");
        // The fault has to go before the list is read, and the like is taken back at the end of
        // the round so that each case starts from the same two titles.
        stub->clearFaults();
        auto expected = start;
        if (c.kept)
            expected.push_back("Em Của Ngày Hôm Qua");
        EXPECT_EQ(favourites(sid, "music"), expected);
        like(sid, "music", "1000124", false);
    }
}

TEST_F(AccountStub, EachAccountKeepsItsOwnListsFromTheSampleStart) {
    const auto sample = signInSampleAccount();
    like(sample, "music", "1000127");
    command(sample, "create-playlist?playlist_title=" + Foundation::percentEncodeComponent("Của Hương"));
    const Titles start{"Lạc Trôi", "Hồng Nhan"};
    const auto likedTitles = favourites(sample, "music");
    ASSERT_EQ(likedTitles.size(), 3u);

    // The sign-ins run while this table is built, after the sample account's changes. A second
    // session of user 88001 therefore sees the new like, while the newly registered user and the
    // unknown session see the two sample titles.
    struct Case {
        const char* name;
        std::string sid;
        std::string userId;
        bool seesTheLike;
    } cases[] = {
        {"the same user signed in again by QR code", signIn("POST", "user/qr_code/login/abc"), "88001", true},
        {"another user", signIn("POST", "auth/register", "email=a%40b.vn&password=x"), "88002", false},
        {"a session that never signed in", "sid-elsewhere", "88001", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.sid.empty());
        EXPECT_EQ(favourites(c.sid, "music", c.userId), c.seesTheLike ? likedTitles : start);
    }
    // The new playlist comes last for its owner, while the other account still has the three it
    // started with.
    EXPECT_EQ(playlists("88001").back(), "Của Hương (0)");
    EXPECT_EQ(playlists("88002").size(), 3u);

    // The next run starts again from the sample lists.
    stub->stop();
    lvt::stub::ServiceStub::Options options;
    options.catalogue = lvt::testing::stubCatalogue();
    // Likes and playlists live in the stub object, so a new one knows nothing of the changes, and
    // the test signs in again for a session it accepts.
    stub = std::make_unique<lvt::stub::ServiceStub>(options);
    ASSERT_TRUE(stub->start());
    EXPECT_EQ(favourites(signInSampleAccount(), "music"), start);
    EXPECT_EQ(playlists().size(), 3u);
}

TEST_F(AccountStub, PlaylistsAreMadeFilledRenamedAndRemoved) {
    const auto sid = signInSampleAccount();
    const Titles start = playlists();
    ASSERT_EQ(start, (Titles{"Nhạc Chill Cuối Tuần (10)", "Tình Ca Bất Hủ (11)", "Workout Sôi Động (12)"}));
    const Titles sampleSongs = songs(sid, "7001");
    ASSERT_FALSE(sampleSongs.empty());

    command(sid, "create-playlist?playlist_title=" + Foundation::percentEncodeComponent("Nhạc Mới"));
    const auto made = playlistId("Nhạc Mới");
    ASSERT_FALSE(made.empty());
    EXPECT_EQ(playlists().back(), "Nhạc Mới (0)");
    EXPECT_TRUE(songs(sid, made).empty());

    // The first song is sent twice and must be listed once, in its first position, giving a count
    // of 2 and not 3.
    for (const char* song : {"1000127", "1000128", "1000127"})
        command(sid, "add-music-playlist?music_id=" + std::string(song) + "&playlist_id=" + made +
                         "&artist_id=2001&artist=x");
    EXPECT_EQ(songs(sid, made), (Titles{"Bạc Phận", "Có Chắc Yêu Là Đây"}));
    EXPECT_EQ(playlists().back(), "Nhạc Mới (2)");

    // The same edit command serves for removing and renaming: with remove_music it takes out that
    // song, and without it, as in the next call, the songs stay as they are.
    command(sid, "them?submit_action=edit&playlist_title=x&playlist_id=" + made +
                     "&remove_music=1000127&remove_artist=x&remove_artist_id=2001");
    EXPECT_EQ(songs(sid, made), (Titles{"Có Chắc Yêu Là Đây"}));
    command(sid, "them?playlist_title=" + Foundation::percentEncodeComponent("Nhạc Mới Hơn") +
                     "&submit_action=edit&playlist_id=" + made);
    EXPECT_EQ(playlists().back(), "Nhạc Mới Hơn (1)");
    EXPECT_EQ(songs(sid, made), (Titles{"Có Chắc Yêu Là Đây"}));

    // A sample playlist keeps its songs and its count grows from what it said.
    command(sid, "add-music-playlist?music_id=1000130&playlist_id=7001&artist_id=1&artist=x");
    auto grown = sampleSongs;
    // The added title is taken from the reply, so the comparison shows that the earlier songs keep
    // their order and that exactly one follows them.
    grown.push_back(songs(sid, "7001").back());
    EXPECT_EQ(songs(sid, "7001"), grown);
    EXPECT_EQ(playlists()[0], "Nhạc Chill Cuối Tuần (11)");

    command(sid, "delete?playlist_id=" + made);
    // Sample playlists can be deleted like new ones; 7002 is the middle one, and its neighbours
    // keep their order.
    command(sid, "delete?playlist_id=7002");
    EXPECT_EQ(playlists(), (Titles{"Nhạc Chill Cuối Tuần (11)", "Workout Sôi Động (12)"}));
}

TEST_F(AccountStub, LikesSentAtOnceAreAllKept) {
    const auto sid = signInSampleAccount();
    std::size_t answered = 0;
    const char* ids[] = {"1000124", "1000125", "1000127", "1000128", "1000129", "1000130"};
    // No request waits for the reply to the one before, so the stub may have several in hand
    // together. None of the six is among the account's two sample likes.
    for (const auto* id : ids) {
        Foundation::URLRequest request(*Foundation::URL::fromString(
            stub->apiBaseUrl() + "music/favourite?sid=" + sid + "&type=true&type_of=music&music_id=" + id));
        request.setHTTPMethod("POST");
        Foundation::URLSession::shared()->dataTask(request, [&](auto, auto, auto) { ++answered; })->resume();
    }
    // The callbacks count into a local variable, so the test stays here until all six have
    // answered.
    ASSERT_TRUE(lvt::testing::waitFor([&] { return answered == std::size(ids); }, "every like's reply"));
    // Two sample likes and six new ones make 8; a smaller number would mean that one change
    // overwrote another.
    EXPECT_EQ(favourites(sid, "music").size(), 8u);
}

TEST(ServiceStubAccounts, ARouteNamingAnUnknownAccountListIsRefused) {
    // No value means the route table is accepted. The two tables differ in one letter, "like"
    // against "likes", so the refusal can come from nothing but the list's name.
    EXPECT_EQ(
        lvt::stub::ServiceStub::checkRouteTable(
            R"({"routes":[{"method":"POST","path":"/api/music/favourite","account":"like","body":"{}"}]})"),
        std::nullopt);
    const auto refused = lvt::stub::ServiceStub::checkRouteTable(
        R"({"routes":[{"method":"POST","path":"/api/music/favourite","account":"likes","body":"{}"}]})");
    ASSERT_TRUE(refused);
    EXPECT_NE(refused->find("unknown account list \"likes\""), std::string::npos) << *refused;
}

}  // namespace
