// The favourites holder against the service stub: the two loads its creation starts, likes and
// unlikes, the answers of isLiked, bad replies, and the lists following the signed-in user.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "AccountTestSupport.h"
#include "account/SongLikeService.h"
#include "foundation/Log.h"
#include "service-stub/ServiceStub.h"
#include "service/GlobalEntity.h"

namespace lvt {
namespace {

using SongList = SongLikeService::SongList;
using stub::Fault;
using testing::waitFor;

// One favourites entry: {"<kind>": {"id": <id>, ...}}; `id` is written as it stands (number or text).
std::string entry(const std::string& kind, const std::string& id, const std::string& extra = "") {
    // `extra` is placed straight after the id, so it has to bring its own leading comma.
    // entry("music", "11") gives {"music": {"id": 11}}, while "\"12\"" gives the id as text.
    return "{\"" + kind + "\": {\"id\": " + id + extra + "}}";
}

// A favourites reply of one page of `kind` ("music" or "video") holding `entries`.
std::string page(const std::string& kind, const std::vector<std::string>& entries) {
    std::string list;
    for (const auto& e : entries) {
        // The comma goes before each entry but the first, so no entries at all still give a valid
        // empty array.
        list += (list.empty() ? "" : ", ") + e;
    }
    // The key is built from the kind: page("music", ...) puts its entries under
    // data.musicFavourite.data, which is why a page of one kind is no use to a load of the other.
    return R"({"code": 200, "data": {")" + kind + R"(Favourite": {"per_page": 1, "data": [)" + list + "]}}}";
}

std::vector<std::string> keys(const std::optional<SongList>& list) {
    std::vector<std::string> ids;
    // A list that was never loaded and an empty one both give no ids; tests that have to tell them
    // apart look at the optional itself.
    if (list) {
        for (const auto& song : *list) {
            ids.push_back(song->keyId());
        }
    }
    return ids;
}

class SongLikeServiceTest : public testing::AccountStubTest {
  protected:
    void SetUp() override {
        AccountStubTest::SetUp();
        // Put in place before any holder exists, because creating one sends both requests. One
        // music id is a number and the other a text, and both have to be read as the same kind of
        // key.
        replies(page("music", {entry("music", "11"), entry("music", "\"12\"")}),
                page("video", {entry("video", "21")}));
    }

    void replies(const std::string& music, const std::string& video) {
        route("POST", "/api/user/music_favourite", music);
        route("POST", "/api/user/video_favourite", video);
    }

    // The shared holder made for a signed-in user, with both loads answered.
    std::shared_ptr<SongLikeService> loaded(const std::string& id = "42", const std::string& sid = "sid-42") {
        // The user has to be set first: a holder created with nobody signed in loads nothing.
        GlobalEntity::setCurrentUser(signedInUser(id, sid));
        auto service = SongLikeService::shared();
        // Waits for both lists to hold a value, so it suits only replies that can be used. Tests
        // that answer one kind with "{}" create the holder themselves and wait for the other list.
        waitFor([&] { return service->musicLiked() && service->videoLiked(); }, "both lists");
        return service;
    }
};

TEST_F(SongLikeServiceTest, CreationLoadsBothKindsForTheSignedInUser) {
    // The blank and the '&' need escaping; a bare '&' would cut the session id short and begin
    // another parameter.
    auto service = loaded("42", "sid 42&x");
    // The two transfers run side by side, so the stub may see them in either order.
    auto log = stub->requests();
    ASSERT_EQ(log.size(), 2u);
    // Sorted in descending order, which puts "video_favourite" before "music_favourite" and so
    // matches paths[] whichever request came first.
    std::sort(log.begin(), log.end(), [](const auto& a, const auto& b) { return a.path > b.path; });
    const char* paths[] = {"/api/user/video_favourite", "/api/user/music_favourite"};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(log[i].method, "POST");
        EXPECT_EQ(log[i].path, paths[i]);
        EXPECT_EQ(log[i].queryValue("sid"), "sid 42&x") << "the session id travels as one value";
        EXPECT_EQ(log[i].queryValue("per_page"), "1");
        EXPECT_EQ(log[i].queryValue("user_id"), "42");
        EXPECT_TRUE(log[i].body.empty());
    }
    EXPECT_EQ(keys(service->musicLiked()), (std::vector<std::string>{"11", "12"}));
    EXPECT_EQ(keys(service->videoLiked()), (std::vector<std::string>{"21"}));
    EXPECT_EQ(SongLikeService::shared(), service) << "one holder";
}

TEST_F(SongLikeServiceTest, IsLikedAnswersFromEitherList) {
    auto service = loaded();
    // 21 is found only in the video list, so one call has to look through both. " 11" is not liked
    // although 11 is, which shows that ids are compared without trimming.
    struct Case {
        std::optional<std::string> id;
        bool liked;
    } cases[] = {
        {"11", true}, {"12", true},  {"21", true},          {"13", false},
        {"", false},  {"  ", false}, {std::nullopt, false}, {" 11", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(service->isLiked(c.id), c.liked) << c.id.value_or("(none)");
    }
}

TEST_F(SongLikeServiceTest, NothingIsLoadedOrKnownWithoutASession) {
    auto service = SongLikeService::shared();
    EXPECT_TRUE(sent().empty()) << "nobody signed in";
    GlobalEntity::setCurrentUser(signedInUser("42", " \n"));
    // Asked for directly, since the holder was created before this user was set and starts no load
    // by itself here.
    auto load = SongLikeService::loadMusicFavourites({});
    ASSERT_TRUE(finish(load));
    EXPECT_TRUE(load.isCancelled());
    EXPECT_TRUE(sent().empty()) << "a blank session id";
    // Unset rather than empty, as no load has been answered.
    EXPECT_FALSE(service->musicLiked());
    EXPECT_FALSE(service->videoLiked());
    EXPECT_FALSE(service->isLiked("11"));
}

struct RecordingListener : SongHistoryLoadListener {
    // One entry for each call, so the tests can check how often the listener was told as well as
    // what it was given.
    std::vector<std::pair<std::vector<std::string>, std::string>> calls;
    void onSongHistoryLoaded(const SongList& songs, const std::string& type) override {
        calls.push_back({keys(songs), type});
    }
};

TEST_F(SongLikeServiceTest, ALoadHandsTheListToItsListenerAndKeepsIt) {
    auto service = loaded();
    // Changed only after the first lists have arrived, so 31 and 33 can come from nowhere but the
    // second load. Entry 32 holds a video object in a music page and is passed over, without
    // spoiling the entries around it.
    replies(page("music", {entry("music", "31"), entry("video", "32"), entry("music", "\"33\"")}), "{}");
    auto listener = std::make_shared<RecordingListener>();
    auto load = SongLikeService::loadMusicFavourites(listener);
    ASSERT_TRUE(finish(load));
    ASSERT_TRUE(load.isSucceeded());
    EXPECT_EQ(keys(load.result()), (std::vector<std::string>{"31", "33"}))
        << "entries without a song skipped";
    ASSERT_EQ(listener->calls.size(), 1u);
    EXPECT_EQ(listener->calls[0].first, (std::vector<std::string>{"31", "33"}));
    EXPECT_EQ(listener->calls[0].second, "music");
    EXPECT_EQ(keys(service->musicLiked()), (std::vector<std::string>{"31", "33"}));
}

TEST_F(SongLikeServiceTest, UnusableRepliesCancelTheLoadAndKeepTheList) {
    auto service = loaded();
    // Each body is unusable for a different reason: it does not parse, is an array, lacks data,
    // lacks the musicFavourite page, or comes with an error status.
    struct Case {
        const char* what;
        std::string body;
        int status;
    } cases[] = {
        {"not JSON", "<html>lỗi</html>", 200},
        {"not an object", "[1, 2]", 200},
        {"no data", R"({"code": 200})", 200},
        {"only the other kind's page", page("video", {entry("video", "21")}), 200},
        {"a refusal", R"({"code": 401, "error": "Phiên hết hạn"})", 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        route("POST", "/api/user/music_favourite", c.body, c.status);
        auto listener = std::make_shared<RecordingListener>();
        auto load = SongLikeService::loadMusicFavourites(listener);
        ASSERT_TRUE(finish(load));
        EXPECT_TRUE(load.isCancelled());
        EXPECT_TRUE(listener->calls.empty());
        // The holder already had 11 and 12, so this tells a list that was kept from one that was
        // cleared or replaced.
        EXPECT_EQ(keys(service->musicLiked()), (std::vector<std::string>{"11", "12"}));
    }
    // Here the exchange itself fails, so there is no reply to judge; the video list has to survive
    // that as well.
    stub->setFault("POST", "/api/user/video_favourite*", Fault::drop());
    auto load = SongLikeService::loadVideoFavourites({});
    ASSERT_TRUE(finish(load));
    EXPECT_TRUE(load.isCancelled()) << "a failed exchange";
    EXPECT_EQ(keys(service->videoLiked()), (std::vector<std::string>{"21"}));
}

TEST_F(SongLikeServiceTest, ALikeIsSentAndReloadsItsKind) {
    auto service = loaded();
    stub->clearRequests();
    // The new pages have to be there before the like is sent, because its reload follows as soon
    // as the like is answered.
    replies(page("music", {entry("music", "11"), entry("music", "12")}),
            page("video", {entry("video", "21"), entry("video", "22")}));
    // Neither id nor type is set: the request has to take the kind "video" from catId "1" and the
    // number 22 from musicId "M22", without its letter.
    SongEntity video;
    video.catId = "1";
    video.musicId = "M22";
    auto like = service->like(video);
    ASSERT_TRUE(finish(like));
    ASSERT_TRUE(like.isSucceeded());
    EXPECT_EQ(keys(like.result()), (std::vector<std::string>{"21", "22"}));
    EXPECT_EQ(keys(service->videoLiked()), (std::vector<std::string>{"21", "22"}));
    EXPECT_TRUE(service->isLiked("22"));
    const auto log = stub->requests();
    ASSERT_EQ(log.size(), 2u);
    // Unlike the two loads at creation, these requests have a fixed order, as the reload waits for
    // the like to be accepted.
    EXPECT_EQ(log[0].path, "/api/music/favourite");
    EXPECT_EQ(log[0].method, "POST");
    EXPECT_EQ(log[0].queryValue("sid"), "sid-42");
    EXPECT_EQ(log[0].queryValue("type"), "true");
    EXPECT_EQ(log[0].queryValue("type_of"), "video");
    EXPECT_EQ(log[0].queryValue("music_id"), "22");
    EXPECT_EQ(log[1].path, "/api/user/video_favourite") << "only the item's kind is reloaded";
}

TEST_F(SongLikeServiceTest, ALikeOfAnOddKindOrWithoutSessionEndsWithNothing) {
    auto service = loaded();
    stub->clearRequests();
    SongEntity karaoke;
    // With a type given, the kind is sent as it stands. No list belongs to it, so there is nothing
    // to reload and the task succeeds without a value.
    karaoke.id = "77";
    karaoke.type = "karaoke";
    auto odd = service->like(karaoke);
    ASSERT_TRUE(finish(odd));
    ASSERT_TRUE(odd.isSucceeded());
    EXPECT_FALSE(odd.result());
    auto log = sent();
    ASSERT_EQ(log.size(), 1u) << "no reload";
    EXPECT_EQ(log[0].queryValue("type_of"), "karaoke");

    GlobalEntity::setCurrentUser(nullptr);
    stub->clearRequests();
    SongEntity song;
    song.id = "11";
    auto signedOut = service->like(song);
    ASSERT_TRUE(finish(signedOut));
    ASSERT_TRUE(signedOut.isSucceeded());
    EXPECT_FALSE(signedOut.result()) << "the reload was cancelled";
    log = sent();
    ASSERT_EQ(log.size(), 1u);
    // The raw target is searched because it shows that sid is present with an empty value.
    EXPECT_NE(log[0].target.find("?sid=&type=true"), std::string::npos);

    // Now the like itself fails, and the task ends cancelled; above only the reload behind it was,
    // which still counted as success.
    stub->setFault("POST", "/api/music/favourite*", Fault::drop());
    auto failed = service->like(song);
    ASSERT_TRUE(finish(failed));
    EXPECT_TRUE(failed.isCancelled());
}

TEST_F(SongLikeServiceTest, AnUnlikeIsSentAndRemovesEveryCopy) {
    // Song 11 is listed twice, once as a number and once as text, and one unlike has to remove
    // both. The "{}" leaves the video list unset, so loaded() would wait in vain here.
    replies(page("music", {entry("music", "11"), entry("music", "12"), entry("music", "\"11\"")}), "{}");
    GlobalEntity::setCurrentUser(signedInUser());
    auto service = SongLikeService::shared();
    waitFor([&] { return service->musicLiked().has_value(); }, "the music list");
    // Both favourites requests (videos, then music) have reached the stub before its log is cleared.
    lvt::testing::pollFor([&] { return stub->requests().size() >= 2; }, "both favourites requests");
    stub->clearRequests();
    // Started after the loads, so the checks on its text concern the unlike alone.
    Foundation::LogCapture console;
    auto unlike = service->unlike("11", "music");
    ASSERT_TRUE(finish(unlike));
    ASSERT_TRUE(unlike.isSucceeded());
    EXPECT_EQ(keys(unlike.result()), (std::vector<std::string>{"12"}));
    EXPECT_EQ(keys(service->musicLiked()), (std::vector<std::string>{"12"}));
    EXPECT_FALSE(service->isLiked("11"));
    const auto log = stub->requests();
    // One request in all: the music list was edited in place, with no reload as after a like.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].queryValue("type"), "false");
    EXPECT_EQ(log[0].queryValue("type_of"), "music");
    EXPECT_EQ(log[0].queryValue("music_id"), "11");
    EXPECT_TRUE(console.contains("Thành công")) << "the reply is written";
    EXPECT_FALSE(console.contains("sid-42"));
    EXPECT_FALSE(console.contains("favourite?")) << "never the address";
}

// The service answers a like or unlike it did not take with an error status: the task fails and the
// lists stay as the service has them, so a heart drawn from them goes back.
TEST_F(SongLikeServiceTest, ARefusedLikeOrUnlikeFailsAndKeepsTheLists) {
    auto service = loaded();
    struct Case {
        const char* what;
        bool unlike;
        int status;
    } cases[] = {
        {"a like the service failed on", false, 500},
        {"an unlike the service failed on", true, 500},
        {"an unlike of an expired session", true, 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        route("POST", "/api/music/favourite", R"({"code": 500, "message": "Lỗi"})", c.status);
        stub->clearRequests();
        SongEntity song;
        // The unlike names a song that is in the list and the like one that is not, so carrying
        // out either despite the refusal would change 11, 12.
        song.id = c.unlike ? "11" : "13";
        auto task = c.unlike ? service->unlike("11", "music") : service->like(song);
        ASSERT_TRUE(finish(task));
        EXPECT_TRUE(task.isCancelled());
        EXPECT_EQ(keys(service->musicLiked()), (std::vector<std::string>{"11", "12"}));
        EXPECT_EQ(sent().size(), 1u) << "no reload after a refused like";
    }
}

TEST_F(SongLikeServiceTest, UnlikesThatCannotEditAList) {
    // A blank id or kind is turned away before anything is sent, and the task is cancelled. A kind
    // without a loaded list is still sent, and the task succeeds with no value.
    struct Case {
        const char* what;
        std::string id;
        std::string kind;
        bool sent;
        bool cancelled;
    } cases[] = {
        {"blank id", " ", "music", false, true},
        {"blank kind", "11", "\n", false, true},
        {"a video before any video list", "11", "video", true, false},
        {"an odd kind", "11", "karaoke", true, false},
    };
    // The "{}" keeps the video list unset, which the case of a video before any list depends on.
    replies(page("music", {entry("music", "11")}), "{}");
    GlobalEntity::setCurrentUser(signedInUser());
    auto service = SongLikeService::shared();
    waitFor([&] { return service->musicLiked().has_value(); }, "the music list");
    // Both favourites requests (videos, then music) have reached the stub before its log is cleared.
    lvt::testing::pollFor([&] { return stub->requests().size() >= 2; }, "both favourites requests");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stub->clearRequests();
        auto unlike = service->unlike(c.id, c.kind);
        ASSERT_TRUE(finish(unlike));
        EXPECT_EQ(unlike.isCancelled(), c.cancelled);
        if (!c.cancelled) {
            ASSERT_TRUE(unlike.isSucceeded());
            EXPECT_FALSE(unlike.result()) << "ends with nothing";
        }
        EXPECT_EQ(sent().size(), c.sent ? 1u : 0u);
        // Two of the cases unlike 11 under another kind, so the music entry with the same id has
        // to stay.
        EXPECT_EQ(keys(service->musicLiked()), (std::vector<std::string>{"11"}));
        EXPECT_FALSE(service->videoLiked());
    }
}

TEST_F(SongLikeServiceTest, TheListsFollowTheSignedInUser) {
    auto service = loaded("42");
    // The same user id with another session id: what counts for keeping the lists is who the user
    // is, not the session.
    GlobalEntity::setCurrentUser(signedInUser("42", "sid-khac"));
    EXPECT_TRUE(service->isLiked("11")) << "a refresh of the same user keeps the lists";

    GlobalEntity::setCurrentUser(signedInUser("43"));
    EXPECT_FALSE(service->isLiked("11")) << "another user";
    EXPECT_FALSE(service->musicLiked());
    EXPECT_FALSE(service->videoLiked());

    // The stub gives the same page to any user, so 12 is back, and signing out below has something
    // to clear.
    auto reload = SongLikeService::loadMusicFavourites({});
    ASSERT_TRUE(finish(reload));
    EXPECT_TRUE(service->isLiked("12"));
    GlobalEntity::setCurrentUser(nullptr);
    EXPECT_FALSE(service->isLiked("12")) << "signed out";
    EXPECT_FALSE(service->musicLiked());
}

TEST_F(SongLikeServiceTest, AReplyForAnEarlierUserChangesNothing) {
    auto service = loaded("42");
    // The delay keeps the reply on its way while the user changes below; without it the reply
    // could be handled before the switch.
    stub->setFault("POST", "/api/user/music_favourite*", Fault::delay(0.3));
    replies(page("music", {entry("music", "51")}), "{}");
    auto load = SongLikeService::loadMusicFavourites({});
    GlobalEntity::setCurrentUser(signedInUser("43"));
    ASSERT_TRUE(finish(load));
    // The reply itself was usable, but the user it was asked for is no longer the one signed in.
    EXPECT_TRUE(load.isCancelled());
    // The change of user cleared the list, and the late reply must not fill it with the songs of
    // the user before.
    EXPECT_FALSE(service->musicLiked());
    EXPECT_FALSE(service->isLiked("51"));
}

}  // namespace
}  // namespace lvt
