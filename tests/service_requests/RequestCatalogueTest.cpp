// Every request of the service, sent the way the system sends it, as the stub receives it, with the
// reply mapped onto its class.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ServiceRequestsTestSupport.h"
#include "app/AppConfiguration.h"
#include "network/URLSession.h"
#include "service/ConstantsJson.h"
#include "service/FlexHttpRequest.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/model/AdsEntity.h"
#include "service/model/ArtistProfileEntity.h"
#include "service/model/CategoryDataEntity.h"
#include "service/model/HomeEntity.h"
#include "service/model/ListCategoryEntity.h"
#include "service/model/ListPlayListEntity.h"
#include "service/model/ListTopicEntity.h"
#include "service/model/ListUserPlayList.h"
#include "service/model/LoginEntity.h"
#include "service/model/PlaylistDetailEntity.h"
#include "service/model/SearchEntity.h"
#include "service/model/SongHistoryEntity.h"
#include "service/model/SongLikeEntity.h"
#include "service/model/SongListenEntity.h"
#include "service/model/TopEntity.h"
#include "service/model/UserPlaylistEntity.h"

namespace lvt {
namespace {

using testing::ServiceStubTest;

// Sends each request of a table to the stub server and compares what arrived with what was
// expected, then checks the reply. A row names one of two routes: the plain HTTP client, which
// yields text, or the JSON layer, whose value is turned back into text so that both share one kind
// of check. The user is signed in first, because the session id goes into many of the URLs. Before
// each row the request log is emptied, so the log describes that row alone. The chart banners
// follow at the end through the URL session, as they are images and have no JSON to map.
enum class Way { client, layer };

// One row of the table. The fields up to form describe what is sent; target, body and check
// describe what must come of it.
struct RequestCase {
    // Used as the trace text, so a failure names the request it belongs to.
    const char* purpose;
    Way way;
    const char* method;
    // Built only when the row is sent, so a builder that looks up the current user finds the one
    // signed in at the start of the test.
    std::function<std::string()> url;
    // Sent on the client route only. The order given here does not matter: registration lists
    // username before password, yet its expected body has the password first, as the fields go out
    // sorted by name.
    HTTPClient::Parameters form;
    // Compared character by character, so the order of the query and its escaping count too: "Sơn
    // Tùng" must arrive as S%C6%A1n%20T%C3%B9ng, with %20 and not a plus for the space.
    std::string target;  // raw, as received
    // Empty for requests without a form on the client route, but "{}" for each POST of the JSON
    // layer.
    std::string body;
    // Checks the reply text (client) or the reply's JSON text (layer).
    std::function<void(const std::string&)> check;
};

// The reply maps onto T with code 200 and a non-empty `data`.
template <class T>
std::function<void(const std::string&)> mapsWithData() {
    return [](const std::string& text) {
        auto reply = JsonMapper::map<T>(text);
        // A fatal check inside a function object leaves only that function, so the loop over the
        // table goes on with the next row.
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->code, 200);
        // Decided at compile time for each reply class: data with an empty() method must hold
        // something, while other data, such as a pointer or optional, must merely be present.
        if constexpr (requires { reply->data.empty(); }) {
            EXPECT_FALSE(reply->data.empty());
        } else {
            EXPECT_TRUE(reply->data);
        }
    };
}

std::function<void(const std::string&)> jsonHas(const std::string& key) {
    // Keeps its own copy of the key, because the check runs long after this function has returned.
    return [key](const std::string& text) {
        const auto value = JsonMapper::parse(text);
        // Text that does not parse and JSON that is not an object both stop here, before the key
        // is looked up.
        ASSERT_TRUE(value && value->is_object()) << text;
        EXPECT_TRUE(value->contains(key)) << text;
    };
}

// For replies that are not mapped onto a class, such as the answer to a like or the about page.
const auto nonEmpty = [](const std::string& text) { EXPECT_FALSE(text.empty()); };

class RequestCatalogueTest : public ServiceStubTest {};

TEST_F(RequestCatalogueTest, EveryRequestArrivesAsComposedAndItsReplyMaps) {
    // Has to precede the next line and the loop: the session id is read from this user, and the
    // listen-information URLs carry it although their rows pass none in.
    GlobalEntity::setCurrentUser(signedInUser("42", "sid-42"));
    const std::string sid = GlobalEntity::currentSid();
    // Taken from the configuration, so the expected targets of search and sign-out stay right when
    // the configured value changes.
    const std::string code = lvt::AppConfiguration::accessCode();
    using C = ConstantsJson;

    // Rows run in the order written, and a failed ASSERT in the loop ends the whole test, so the
    // rows after it are not tried.
    const RequestCase cases[] = {
        // Catalogue and browsing.
        {"home page",
         Way::client,
         "GET",
         [] { return C::homeUrl(); },
         {},
         "/api/home",
         "",
         [](const std::string& text) {
             auto home = JsonMapper::map<HomeEntity>(text);
             // Each level may be absent, so they are tested from the outside in before the size is
             // read further down.
             ASSERT_TRUE(home && home->data && home->data->musicNewHome);
             EXPECT_EQ(home->code, 200);
             EXPECT_EQ(home->data->musicNewHome->size(), 7u);
         }},
        {"album page",
         Way::client,
         "GET",
         [] { return C::albumPageUrl(); },
         {},
         "/api/album.php?return=json",
         "",
         [](const std::string& text) {
             // Uses the same class as the home page, but the songs arrive in a different list of
             // it.
             auto albums = JsonMapper::map<HomeEntity>(text);
             ASSERT_TRUE(albums && albums->data && albums->data->musicNewTab);
         }},
        {"topic list",
         Way::client,
         "GET",
         [] { return C::topicListUrl(); },
         {},
         "/api/chu-de/danh-sach-chu-de",
         "",
         mapsWithData<ListTopicEntity>()},
        {"charts",
         Way::client,
         "GET",
         [] { return C::chartsUrl(); },
         {},
         "/api/nhac-hot.html",
         "",
         mapsWithData<TopEntity>()},
        {"category list",
         Way::client,
         "GET",
         [] { return C::categoryListUrl(); },
         {},
         "/api/list_category",
         "",
         mapsWithData<ListCategoryEntity>()},
        {"category tab",
         Way::client,
         "POST",
         [] { return C::categoryTabUrl(std::nullopt, std::nullopt, "new"); },
         {},
         "/api/tab_category?page=1&cat_id=&cat_level=1&tab=new",
         "",
         mapsWithData<CategoryDataEntity>()},
        {"album songs",
         Way::client,
         "POST",
         [] { return C::albumSongsUrl("3001"); },
         {},
         "/api/nghe-album_info_id?cover_id=3001",
         "",
         mapsWithData<PlaylistDetailEntity>()},
        {"artist profile",
         Way::client,
         "POST",
         [sid] { return C::artistProfileUrl("77", sid); },
         {},
         "/api/artist/profile?sid=sid-42&artist_id=77&page_music=2",
         "",
         mapsWithData<ArtistProfileEntity>()},
        {"pre-roll ads",
         Way::client,
         "GET",
         [] { return C::adsPrerollUrl(); },
         {},
         "/api/code_ads/ios_preroll",
         "",
         [](const std::string& text) {
             auto ads = JsonMapper::map<AdsEntity>(text);
             // Confirms the whole path down to the links before they are counted.
             ASSERT_TRUE(ads && ads->data && ads->data->links);
             EXPECT_EQ(ads->data->links->size(), 2u);
         }},
        // Songs and search.
        {"listen information to play",
         Way::client,
         "POST",
         [] { return C::listenInfoUrl("123", "music"); },
         {},
         "/api/listen_info_music?sid=sid-42s&music_id=123type=music",
         "",
         [](const std::string& text) {
             // Parses the reply to the POST that starts playback; the action sheet gets the same
             // target by GET, and there a mapped reply with data is enough.
             auto listen = JsonMapper::map<SongListenEntity>(text);
             ASSERT_TRUE(listen && listen->data && listen->data->music);
             EXPECT_EQ(listen->data->music->musicTitle, "Lạc Trôi");
         }},
        {"listen information for the action sheet",
         Way::client,
         "GET",
         [] { return C::listenInfoUrl("123", "music"); },
         {},
         "/api/listen_info_music?sid=sid-42s&music_id=123type=music",
         "",
         mapsWithData<SongListenEntity>()},
        {"listen information of a video",
         Way::client,
         "POST",
         [] { return C::listenInfoUrl("456", "video"); },
         {},
         "/api/listen_info_music?sid=sid-42s&music_id=456type=video",
         "",
         [](const std::string& text) {
             auto listen = JsonMapper::map<SongListenEntity>(text);
             ASSERT_TRUE(listen && listen->data && listen->data->music);
             // A video's title comes through the same music field as a song's, so one class serves
             // both kinds.
             EXPECT_EQ(listen->data->music->musicTitle, "Hồng Nhan");
         }},
        {"search suggestions",
         Way::client,
         "GET",
         [] { return C::searchUrl("Sơn Tùng"); },
         {},
         "/api/search?q=S%C6%A1n%20T%C3%B9ng&code=" + code + "&rows=3",
         "",
         mapsWithData<SearchEntity>()},
        {"search results page",
         Way::client,
         "GET",
         [] { return C::searchPageUrl("Sơn Tùng", "music", 2); },
         {},
         "/api/search?q=S%C6%A1n%20T%C3%B9ng&code=" + code + "&rows=50&page_music=2",
         "",
         mapsWithData<SearchEntity>()},
        // Account.
        {"sign-in",
         Way::client,
         "POST",
         [] { return C::loginUrl(); },
         {{"email", "nguoi.nghe@lyravontel.vn"}, {"password", "mật khẩu"}},
         "/api/auth/login",
         "email=nguoi.nghe%40lyravontel.vn&password=m%E1%BA%ADt%20kh%E1%BA%A9u",
         mapsWithData<LoginEntity>()},
        {"registration",
         Way::client,
         "POST",
         [] { return C::registerUrl(); },
         {{"email", "a@b.vn"}, {"name", "Lan"}, {"username", "lan"}, {"password", "pw"}},
         "/api/auth/register",
         "email=a%40b.vn&name=Lan&password=pw&username=lan",
         mapsWithData<LoginEntity>()},
        {"QR sign-in",
         Way::client,
         "POST",
         [] { return C::qrLoginUrl("QR-7f3a"); },
         {},
         "/api/user/qr_code/login/QR-7f3a",
         "",
         mapsWithData<LoginEntity>()},
        {"Facebook sign-in",
         Way::layer,
         "GET",
         [] { return C::socialLoginUrl("facebook", "fb-token", "iPhone"); },
         {},
         "/api/auth/login/facebook?token=fb-token&driver=iPhone",
         "",
         jsonHas("sid")},
        {"Google sign-in",
         Way::client,
         "GET",
         [] { return C::socialLoginUrl("google", "g-token", "iOS"); },
         {},
         "/api/auth/login/google?token=g-token&driver=iOS",
         "",
         mapsWithData<LoginEntity>()},
        {"sign-out",
         Way::layer,
         "GET",
         [sid] { return C::logoutUrl(sid, "42"); },
         {},
         "/api/login.php?logout=true&sid=sid-42&user_id=42&code=" + code,
         "",
         jsonHas("code")},
        {"profile",
         Way::client,
         "GET",
         [sid] { return C::userProfileUrl("42", sid); },
         {},
         "/api/user/profile/42&sid=sid-42",
         "",
         mapsWithData<LoginEntity>()},
        {"version check",
         Way::layer,
         "GET",
         [] { return C::upgradeUrl("1.0.0"); },
         {},
         "/api/upgrade.php?version=1.0.0&device=ios",
         "",
         jsonHas("isOld")},
        // Favourites, history and playlists.
        {"like",
         Way::client,
         "POST",
         [sid] { return C::favouriteUrl("123", sid, "music", true); },
         {},
         "/api/music/favourite?sid=sid-42&type=true&type_of=music&music_id=123",
         "",
         nonEmpty},
        {"remove a like",
         Way::client,
         "POST",
         [sid] { return C::favouriteUrl("456", sid, "video", false); },
         {},
         "/api/music/favourite?sid=sid-42&type=false&type_of=video&music_id=456",
         "",
         nonEmpty},
        {"favourite songs",
         Way::client,
         "POST",
         [sid] { return C::userFavouritesUrl("music", sid, "42"); },
         {},
         "/api/user/music_favourite?sid=sid-42&per_page=1&user_id=42",
         "",
         [](const std::string& text) {
             // Favourite songs and videos share one reply class and differ in the list that is
             // filled, so this row looks at the songs alone.
             auto likes = JsonMapper::map<SongLikeEntity>(text);
             ASSERT_TRUE(likes && likes->data && likes->data->musicFavourite);
         }},
        {"favourite videos",
         Way::client,
         "POST",
         [sid] { return C::userFavouritesUrl("video", sid, "42"); },
         {},
         "/api/user/video_favourite?sid=sid-42&per_page=1&user_id=42",
         "",
         [](const std::string& text) {
             auto likes = JsonMapper::map<SongLikeEntity>(text);
             // Checks the video list, since a reply holding only songs would map onto this class
             // as well.
             ASSERT_TRUE(likes && likes->data && likes->data->videoFavourite);
         }},
        {"listening history",
         Way::client,
         "POST",
         [sid] { return C::historyListenUrl(sid); },
         {},
         "/api/music/history_listen?sid=sid-42",
         "",
         mapsWithData<SongHistoryEntity>()},
        {"user playlists",
         Way::client,
         "GET",
         [] { return C::userPlaylistsUrl("42"); },
         {},
         "/api/user/playlist/42",
         "",
         mapsWithData<ListUserPlayList>()},
        {"topic playlists",
         Way::client,
         "GET",
         [] { return C::topicPlaylistsUrl("tam-trang"); },
         {},
         "/api/chu-de/tam-trang",
         "",
         mapsWithData<ListPlayListEntity>()},
        {"playlist songs for the detail",
         Way::client,
         "GET",
         [sid] { return C::userPlaylistDetailUrl(9, sid); },
         {},
         "/api/user/playlist/cap-nhat/9?sid=sid-42",
         "",
         [](const std::string& text) {
             // Here the reply to playlist 9 becomes an object with details and songs; the row
             // after it reads just a list of songs from the other form of the URL.
             auto detail = JsonMapper::map<UserPlaylistEntity>(text);
             ASSERT_TRUE(detail && detail->data);
             EXPECT_EQ(detail->data->songs.size(), 3u);
         }},
        {"playlist songs to play",
         Way::client,
         "GET",
         [sid] { return C::userPlaylistSongsToPlayUrl(9, sid); },
         {},
         "/api/user/playlist/cap-nhat/9&sid=sid-42",
         "",
         [](const std::string& text) {
             // Maps straight to a list with no surrounding object, and must find the same three
             // songs as the detail row.
             auto songs = JsonMapper::mapList<SongEntity>(text);
             ASSERT_TRUE(songs);
             EXPECT_EQ(songs->size(), 3u);
         }},
        {"topic playlist songs",
         Way::client,
         "POST",
         [] { return C::topicPlaylistSongsUrl("/nghe-playlist/7001"); },
         {},
         "/api/nghe-playlist/7001",
         "",
         mapsWithData<PlaylistDetailEntity>()},
        {"add a song to a playlist",
         Way::layer,
         "POST",
         [sid] { return C::addMusicToPlaylistUrl(sid, 9, "123", "77", "Sơn Tùng M-TP"); },
         {},
         "/api/user/playlist/add-music-playlist?sid=sid-42&music_id=123&playlist_id=9&artist_id=77"
         "&artist=S%C6%A1n%20T%C3%B9ng%20M-TP",
         "{}",
         jsonHas("return")},
        {"remove a song from a playlist",
         Way::layer,
         "POST",
         [sid] { return C::editPlaylistUrl(sid, PlaylistTitle{"Nhạc chill"}, 9, "123", "Đen", "78"); },
         {},
         "/api/user/playlist/them?submit_action=edit&playlist_title=Nh%E1%BA%A1c%20chill&sid=sid-42"
         "&playlist_id=9&remove_music=123&remove_artist=%C4%90en&remove_artist_id=78",
         "{}",
         jsonHas("return")},
        {"create a playlist",
         Way::layer,
         "POST",
         [sid] { return C::createPlaylistUrl(sid, PlaylistTitle{"Mới"}); },
         {},
         "/api/user/playlist/create-playlist?sid=sid-42&playlist_title=M%E1%BB%9Bi",
         "{}",
         jsonHas("return")},
        {"rename a playlist",
         Way::layer,
         "POST",
         [sid] { return C::renamePlaylistUrl(sid, 9, PlaylistTitle{"Tên mới"}); },
         {},
         "/api/user/playlist/them?sid=sid-42&playlist_title=T%C3%AAn%20m%E1%BB%9Bi&submit_action=edit"
         "&playlist_id=9",
         "{}",
         jsonHas("return")},
        {"delete a playlist",
         Way::layer,
         "POST",
         [sid] { return C::deletePlaylistUrl(sid, 9); },
         {},
         "/api/user/playlist/delete?sid=sid-42&playlist_id=9",
         "{}",
         jsonHas("return")},
        // Static web content.
        {"about page",
         Way::client,
         "GET",
         [] { return C::aboutPageUrl("1.0.0"); },
         {},
         "/app/gioithieu.php?v=1.0.0",
         "",
         nonEmpty},
    };

    // An account other than the sample one, whose password the service takes.
    stub::Route accepted;
    accepted.method = "POST";
    accepted.path = "/api/auth/login";
    // Given as plain text, though the request carries it escaped: the expected body of the sign-in
    // row has %40 for the at sign and %20 for the space. It must agree with the form of that row,
    // or the sign-in is not accepted.
    accepted.form = {{"email", "nguoi.nghe@lyravontel.vn"}, {"password", "mật khẩu"}};
    // Answers with a sample reply from a file, which the sign-in row then maps onto its class.
    accepted.file = "api/login.json";
    // Added before the loop, so it is in place when the sign-in row is sent.
    stub->addRoute(accepted);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.purpose);
        // Drops the record of the previous row, which the count of exactly one request below
        // relies on.
        stub->clearRequests();
        std::string reply;
        if (c.way == Way::client) {
            // Anything other than "GET" in the table is sent as POST, so a row with a third method
            // would need a change here and in the other branch.
            const auto method =
                std::string(c.method) == "GET" ? HTTPClient::HTTPMethod::get : HTTPClient::HTTPMethod::post;
            auto task = ServiceHttpClient::request(method, c.url(), c.form).task;
            ASSERT_TRUE(finish(task));
            // A cancelled task has no error object, so the message tests the pointer before using
            // its description.
            ASSERT_TRUE(task.isSucceeded())
                << (task.error() ? task.error()->localizedDescription : "cancelled");
            reply = task.result();
        } else {
            // Lives until the end of this branch, and so beyond the wait for its task.
            FlexHttpRequest layer;
            // Sends an empty JSON object with each POST, which is where the "{}" in the expected
            // bodies comes from; the row's form is not used on this route.
            auto task = std::string(c.method) == "GET" ? layer.get(c.url(), 30)
                                                       : layer.post(c.url(), Json::object(), 30);
            ASSERT_TRUE(finish(task));
            ASSERT_TRUE(task.isSucceeded()) << (task.error() ? task.error()->domain : "cancelled");
            // Turns the parsed value back into text, so the checks can take both routes alike.
            reply = task.result().dump();
        }
        const auto log = stub->requests();
        // One call must lead to exactly one request; a repeated one would fail here. It also
        // guards the index 0 used below.
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].method, c.method);
        // Read from the stub's log, so this is what really went over the connection and not what
        // the builder returned.
        EXPECT_EQ(log[0].target, c.target);
        EXPECT_EQ(log[0].body, c.body);
        // Comes last, so a wrong request is reported even when its reply cannot be mapped.
        c.check(reply);
    }
    // The chart banners are images of the static host.
    for (const auto& banner : ConstantsJson::chartBannerUrls()) {
        SCOPED_TRACE(banner);
        // Stays without a value if the transfer brings no data, which keeps that case apart from
        // an empty image.
        std::optional<std::string> bytes;
        // Set by the completion handler on success and failure alike, so a failed transfer ends
        // the wait and is then caught by the check on the bytes.
        bool ended = false;
        Foundation::URLSession::shared()
            ->dataTask(*Foundation::URL::fromString(banner),
                       [&](auto data, auto, auto) {
                           // Stored before the flag is raised, so the bytes are in place once the
                           // wait sees the end.
                           bytes = std::move(data);
                           ended = true;
                       })
            ->resume();
        // The handler writes to local variables by reference, so the loop must not move on to the
        // next banner before it has run.
        ASSERT_TRUE(testing::waitFor([&] { return ended; }, "the banner"));
        ASSERT_TRUE(bytes);
        // The first four bytes of the PNG signature. The hex escape ends after 89 because P is not
        // a hex digit, and a shorter body simply compares unequal.
        EXPECT_EQ(bytes->substr(0, 4), "\x89PNG");
    }
}

}  // namespace
}  // namespace lvt
