/*
 * Runs the stub service and asks it over HTTP, as a client would, then checks the replies:
 * catalogue routes and media, byte ranges, injected faults, the request log, search, and the
 * refusal of broken catalogues. Most tests share the fixture's `stub` and send through `get`,
 * which waits for its `Reply`; `startGet` does not wait, for tests that must act while a reply is
 * pending. `search` builds on `get` and sorts the titles found into `Found`. Tests that need other
 * options or a catalogue of their own write the files first, then build and start a `ServiceStub`
 * themselves, because the catalogue is read at the start.
 */
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "StubRequests.h"
#include "foundation/URLEncoding.h"
#include "network/URLSession.h"
#include "service-stub/ServiceStub.h"
#include "support/OddReplies.h"
#include "support/TestSupport.h"

using namespace Foundation;
using namespace stubtest;
using lvt::stub::Fault;
using lvt::stub::ServiceStub;

namespace {

// The socket of this process that listens on `port`, or -1.
int listeningSocketOn(int port) {
    // The stub runs in this process, so its socket is among the descriptors Linux lists here; each
    // entry's name is the descriptor's number.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int fd = std::atoi(entry.path().filename().c_str());
        int listening = 0;
        socklen_t length = sizeof listening;
        sockaddr_in address{};
        socklen_t addressLength = sizeof address;
        // A connection accepted by the stub has the same local port as the listening socket, so
        // the port alone would not tell them apart: SO_ACCEPTCONN is non-zero only for the one
        // that listens. The call fails on a descriptor that is no socket, and the rest is then
        // skipped. The port is stored in network byte order, hence `ntohs`.
        if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &length) == 0 && listening &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressLength) == 0 &&
            address.sin_family == AF_INET && ntohs(address.sin_port) == port)
            return fd;
    }
    return -1;
}

TEST_F(CatalogueStub, EveryRouteOfTheSampleCatalogueHasItsFile) {
    // The table is read straight from the disk, so a route whose file is missing shows up here by
    // name even if no other test asks for it.
    std::ifstream in(lvt::testing::stubCatalogue() / "routes.json");
    auto routes = nlohmann::json::parse(in);
    for (const auto& route : routes.at("routes")) {
        // A route can be answered by other means than a file, such as a search, and has nothing to
        // look for on the disk.
        if (!route.contains("file"))
            continue;
        EXPECT_TRUE(std::filesystem::is_regular_file(lvt::testing::stubCatalogue() /
                                                     route.at("file").get<std::string>()))
            << route.dump();
    }
}

TEST_F(CatalogueStub, ServesTheServiceRoutesStaticFilesAndRanges) {
    struct Case {
        std::string method;
        std::string target;
        int status;
        // Text the body must hold. The empty string is found in every body, so the 404 rows check
        // the status alone.
        std::string contains;
    } cases[] = {
        {"GET", "api/home", 200, "\"code\""},
        {"GET", "api/album.php?return=json", 200, "\"code\""},
        {"POST", "api/listen_info_music?sid=s&music_id=123type=music", 200, "\"code\""},
        {"GET", "api/user/profile/5&sid=abc", 200, "\"code\""},
        {"GET", "api/upgrade.php?version=1.0.0&device=ios", 200, "isOld"},
        {"GET", "app/gioithieu.php?v=1.0.0", 200, "Giới thiệu"},
        {"GET", "images/bxh/BXH_Vietnam_245x140.png", 200, "PNG"},
        {"GET", "images/../routes.json", 404, ""},
        {"GET", "images/%2e%2e/routes.json", 404, ""},
        {"GET", "api/no-such-route", 404, ""},
    };
    for (const auto& c : cases) {
        auto reply = get(stub->baseUrl() + c.target, {}, c.method);
        // The request itself must succeed even for a 404: an error here means that no proper reply
        // came, which is not the same as a refusing status.
        ASSERT_FALSE(reply.error) << c.target;
        EXPECT_EQ(reply.status, c.status) << c.target;
        EXPECT_NE(reply.body.find(c.contains), std::string::npos) << c.target;
    }
    const auto whole = get(stub->baseUrl() + "images/bxh/BXH_Korea_245x140.png").body;
    // Both ends of a byte range are included: 10-19 is ten bytes, the same as `substr(10, 10)`,
    // and Content-Range repeats the two ends before the whole size.
    auto part = get(stub->baseUrl() + "images/bxh/BXH_Korea_245x140.png", {{"Range", "bytes=10-19"}});
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, whole.substr(10, 10));
    EXPECT_EQ(part.response->value("Content-Range"), "bytes 10-19/" + std::to_string(whole.size()));
    // Without an end the range runs to the last byte. The picture must hold at least 300 bytes, as
    // `substr` throws when it starts past the end.
    auto rest = get(stub->baseUrl() + "images/bxh/BXH_Korea_245x140.png", {{"Range", "bytes=300-"}});
    EXPECT_EQ(rest.body, whole.substr(300));
}

TEST_F(CatalogueStub, RepliesLeadBackToTheStubAndItsMedia) {
    const auto info =
        get(stub->apiBaseUrl() + "listen_info_music?sid=s&music_id=1type=music", {}, "POST").body;
    // The catalogue's files name their media on this host. An address left as it is would lead the
    // client away from the stub, so the reply must carry the stub's own address instead.
    EXPECT_EQ(info.find("https://media.lyravontel.vn/"), std::string::npos);
    const auto at = info.find(stub->baseUrl() + "media-host/mp3/");
    ASSERT_NE(at, std::string::npos);
    // The address stands inside a JSON string, so it ends just before the next quote.
    const auto song = info.substr(at, info.find('"', at) - at);
    auto reply = get(song, {{"Range", "bytes=0-2"}});
    EXPECT_EQ(reply.status, 206);
    EXPECT_EQ(reply.response->mimeType(), "audio/mpeg");
    // Bytes 0 to 2 are three bytes, the mark with which an ID3v2 tag opens an MP3 file.
    EXPECT_EQ(reply.body, "ID3");
}

// A song's file answers a range as a media host does, sent at once or slowly: 206 with the part asked for
// and where it lies; a service that ignores ranges sends the whole file with 200, and a route's own status
// and "Content-Range" then go out as they are.
TEST_F(CatalogueStub, MediaAnswerRangesSentAtOnceOrSlowlyUnlessRangesAreIgnored) {
    const std::string song = stub->baseUrl() + "media-host/mp3/1000123/128.mp3";
    const std::string whole = get(song).body;
    // The ranges below start at byte 30000; with a shorter file `substr` would throw or leave
    // nothing to compare.
    ASSERT_GT(whole.size(), 30000u);
    // The last byte's index is the size less one: a file of 40000 bytes would give "bytes
    // 30000-39999/40000".
    const std::string tail =
        "bytes 30000-" + std::to_string(whole.size() - 1) + "/" + std::to_string(whole.size());
    struct Case {
        const char* what;
        std::optional<Fault> fault;
        int status;
        std::string body;
        std::string contentRange;
    } cases[] = {
        {"at once", std::nullopt, 206, whole.substr(30000), tail},
        {"slowly", Fault::trickle(200000), 206, whole.substr(30000), tail},
        {"ranges ignored", Fault{}.ignoringRange(), 200, whole, ""},
        {"slowly, ranges ignored", Fault::trickle(200000).ignoringRange(), 200, whole, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts without the fault of the row before it.
        stub->clearFaults();
        if (c.fault)
            stub->setFault("GET", "/media-host/*", *c.fault);
        const auto reply = get(song, {{"Range", "bytes=30000-"}});
        ASSERT_FALSE(reply.error);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        // An absent header reads as "", which is what the rows that ignore ranges expect.
        EXPECT_EQ(reply.response->value("Content-Range").value_or(""), c.contentRange);
    }
    stub->clearFaults();
    // The route itself claims 206 and a Content-Range of 0-99, while its body is the whole file
    // and the client asks from byte 30000 on. With ranges ignored the stub must neither cut the
    // body nor correct the header, so a test can serve a reply that contradicts itself.
    lvt::stub::Route odd = lvt::stub::Route::withBody("GET", "/odd-range.mp3", whole, 206, "audio/mpeg");
    odd.headers = {{"Content-Range", "bytes 0-99/" + std::to_string(whole.size())}};
    stub->addRoute(odd);
    stub->setFault("GET", "/odd-range.mp3", Fault{}.ignoringRange());
    const auto oddReply = get(stub->baseUrl() + "odd-range.mp3", {{"Range", "bytes=30000-"}});
    EXPECT_EQ(oddReply.status, 206);
    EXPECT_EQ(oddReply.body, whole);
    EXPECT_EQ(oddReply.response->value("Content-Range"), "bytes 0-99/" + std::to_string(whole.size()));
}

// Each song and video of the sample catalogue has its own listen information and cover; each song's files
// are its own sound, small, and the same bytes in every quality the reply offers.
TEST_F(CatalogueStub, EachItemOfTheSampleCatalogueHasItsOwnListenInformationAndSound) {
    struct Case {
        // An id alone does not tell the items apart: 1000123 and 1000126 are each listed as a song
        // and as a video, with the type deciding which is meant.
        std::string id, type, title, singer;
        bool lyric;
    } cases[] = {
        {"1000123", "music", "Lạc Trôi", "Sơn Tùng M-TP", true},
        {"1000124", "music", "Em Của Ngày Hôm Qua", "Sơn Tùng M-TP", false},
        {"1000125", "music", "Người Lạ Ơi", "Karik, Orange", true},
        {"1000126", "music", "Hồng Nhan", "Jack", true},
        {"1000127", "music", "Bạc Phận", "Jack; K-ICM", false},
        {"1000128", "music", "Có Chắc Yêu Là Đây", "Sơn Tùng M-TP", true},
        {"1000129", "music", "Đừng Như Thói Quen", "JayKii, Sara Lưu", false},
        {"1000130", "music", "Ánh Nắng Của Anh", "Đức Phúc", false},
        {"1000123", "video", "Lạc Trôi", "Sơn Tùng M-TP", true},
        {"1000126", "video", "Hồng Nhan", "Jack", true},
    };
    // Keyed by the id alone, and `emplace` keeps the first bytes stored, so a video row that
    // follows its song leaves the song's cover in place.
    std::map<std::string, std::string> sounds, covers;  // bytes, by song
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type + " " + c.id);
        // No "&" stands between the id and "type", so both arrive as the value of the one
        // parameter `music_id`, for example "1000123type=music".
        const auto reply = get(
            stub->apiBaseUrl() + "listen_info_music?sid=s&music_id=" + c.id + "type=" + c.type, {}, "POST");
        const auto music = nlohmann::json::parse(reply.body, nullptr, false)["data"]["music"];
        ASSERT_TRUE(music.is_object()) << reply.body;
        EXPECT_EQ(music.value("music_title", ""), c.title);
        EXPECT_EQ(music.value("music_artist", ""), c.singer);
        EXPECT_EQ(music.value("type", ""), c.type);
        const auto cover = get(music.value("cover_img", ""));
        EXPECT_EQ(cover.response ? cover.response->mimeType() : "", "image/png");
        covers.emplace(c.id, cover.body);
        EXPECT_EQ(music.value("music_lyric", "").empty(), !c.lyric);
        // An empty list would let the loop below pass without checking anything.
        ASSERT_FALSE(music["file_urls"].empty());
        for (const auto& file : music["file_urls"]) {
            const auto media = get(file.value("url", ""));
            EXPECT_EQ(media.status, 200) << file.dump();
            // A video's file is checked by its status and type only; it must not get into
            // `sounds`, where it would be compared with the song of the same id.
            if (c.type == "video") {
                EXPECT_EQ(media.response->mimeType(), "video/mp4");
                continue;
            }
            EXPECT_EQ(media.response->mimeType(), "audio/mpeg");
            EXPECT_LT(media.body.size(), 48u * 1024) << "a small file";
            // Only the first file of a song is added. For the later ones `at` points to the entry
            // already there, so every quality is compared with the first.
            auto [at, added] = sounds.emplace(c.id, media.body);
            EXPECT_EQ(at->second, media.body) << "one sound in every quality";
        }
    }
    // A set drops equal entries: if two of the eight songs had the same bytes, seven would remain
    // against eight ids and the sizes would differ.
    for (const auto* byId : {&sounds, &covers}) {
        std::set<std::string> distinct;
        for (const auto& [id, bytes] : *byId)
            distinct.insert(bytes);
        EXPECT_EQ(distinct.size(), byId->size()) << "every song sounds and looks its own";
    }
}

// A category's page is answered by its tab, as the service does: the part the screen takes first (cover,
// music, video) lists what the page shows; the video pages' videos each have their listen information.
TEST_F(CatalogueStub, EachCategoryPageIsAnsweredByItsTab) {
    struct Case {
        std::string tab;
        std::string firstPart;
        // Left empty for a tab whose items are not checked, only its first part.
        std::vector<std::string> ids;
    } cases[] = {
        {"video-2031", "video", {"1000123", "1000124", "1000125", "1000126"}},
        {"video-moi", "video", {"1000126", "1000125", "1000124"}},
        {"video-vua-download", "video", {"1000124", "1000123"}},
        {"album-moi", "cover", {}},
        {"bai-hat-moi", "music", {"1000123", "1000124", "1000125", "1000126"}},
        {"vua-down-load", "music", {"1000123", "1000124", "1000125", "1000126"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        const auto reply =
            get(stub->apiBaseUrl() + "tab_category?page=1&cat_id=1&cat_level=1&tab=" + c.tab, {}, "POST");
        const auto data = nlohmann::json::parse(reply.body, nullptr, false)["data"];
        ASSERT_TRUE(data.is_object()) << reply.body;
        std::string first;
        // The order of this list decides: a reply that holds both music and video counts as music.
        for (const char* part : {"cover", "music", "video"})
            if (first.empty() && data.contains(part))
                first = part;
        EXPECT_EQ(first, c.firstPart);
        if (c.ids.empty())
            continue;
        std::vector<std::string> ids;
        for (const auto& item : data[first]["data"]) {
            // The id may come as a string or as a number; both become text, so that the lists can
            // be compared.
            const auto id = item["music_id"];
            ids.push_back(id.is_string() ? id.get<std::string>() : std::to_string(id.get<long>()));
            // Two truths are compared, so the check works both ways: an item of the video part
            // must have the category "1", and an item of the music part must not.
            EXPECT_EQ(item.value("cat_id", "") == "1", first == "video") << "a video is of the video clips";
            if (first != "video")
                continue;
            // The id just read is asked for again as a video. The answer must be of that type, not
            // the information of the song with the same id.
            const auto info =
                get(stub->apiBaseUrl() + "listen_info_music?sid=s&music_id=" + ids.back() + "type=video", {},
                    "POST");
            EXPECT_EQ(nlohmann::json::parse(info.body, nullptr, false)["data"]["music"].value("type", ""),
                      "video");
        }
        EXPECT_EQ(ids, c.ids);
    }
}

// The sample account signs in with its own password only; anything else is refused as the service does,
// with a code other than 200 and the reason.
TEST_F(CatalogueStub, TheSampleAccountSignsInWithItsPasswordOnly) {
    struct Case {
        // The body as posted. The order of the fields must not matter, and values are decoded
        // before they are compared: "matkhau%2D01" is the right password, as "%2D" stands for "-".
        const char* form;
        int code;
    } cases[] = {
        {"email=thuhuong92&password=matkhau-01", 200},
        {"password=matkhau%2D01&email=thuhuong92", 200},
        {"email=thuhuong92&password=matkhau-02", 401},
        {"email=thuhuong92&password=", 401},
        {"email=thuhuong92", 401},
        {"email=nguoi.khac&password=matkhau-01", 401},
        {"", 401},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.form);
        const auto reply = get(stub->apiBaseUrl() + "auth/login",
                               {{"Content-Type", "application/x-www-form-urlencoded"}}, "POST", c.form);
        const auto json = nlohmann::json::parse(reply.body, nullptr, false);
        // This is the code inside the JSON body, not the HTTP status. The default 0 makes a reply
        // without a code fail in every row.
        EXPECT_EQ(json.value("code", 0), c.code);
        if (c.code == 200) {
            EXPECT_EQ(json["data"].value("username", ""), "thuhuong92");
        } else {
            EXPECT_TRUE(json["data"].is_null());
            EXPECT_FALSE(json.value("error", "").empty());
        }
    }
}

TEST_F(CatalogueStub, LogsEveryRequestWithItsRawTargetAndDecodedQuery) {
    get(stub->apiBaseUrl() + "search?q=S%C6%A1n+T%C3%B9ng&code=AB&rows=3&flag", {{"User-Agent", "t"}}, "POST",
        "x=1");
    auto log = stub->requests();
    // A size of 1 also shows that nothing was logged before this request; the index below relies
    // on it.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].method, "POST");
    // The target is logged exactly as sent, with its escapes, while the query is decoded:
    // "S%C6%A1n+T%C3%B9ng" becomes "Sơn Tùng", the "+" turning into a blank. The pairs keep their
    // order, and "flag", which has no "=", is kept with an empty value.
    EXPECT_EQ(log[0].target, "/api/search?q=S%C6%A1n+T%C3%B9ng&code=AB&rows=3&flag");
    EXPECT_EQ(log[0].path, "/api/search");
    EXPECT_EQ(log[0].query, (std::vector<std::pair<std::string, std::string>>{
                                {"q", "Sơn Tùng"}, {"code", "AB"}, {"rows", "3"}, {"flag", ""}}));
    // Sent as "User-Agent" and looked up in small letters: a header's name is found whatever its
    // case.
    EXPECT_EQ(log[0].header("user-agent"), "t");
    EXPECT_EQ(log[0].body, "x=1");
    // Clearing sets the count back to 0 as well, which tests that wait for a certain number of
    // requests depend on.
    stub->clearRequests();
    EXPECT_EQ(stub->requestCount(), 0u);
}

// A stub that serves for hours (the app's own) keeps no request, however many it answers: only their count.
TEST(ServiceStubLog, AStubKeepingNoRequestsOnlyCountsThem) {
    lvt::stub::ServiceStub::Options options;
    options.catalogue = lvt::testing::stubCatalogue();
    options.keepRequests = false;
    lvt::stub::ServiceStub stub(options);
    ASSERT_TRUE(stub.start());
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(get(stub.apiBaseUrl() + "home").status, 200);
    // The count cannot be taken from the log, which stays empty here, so the two are checked
    // apart; clearing must reset the count even with nothing logged.
    EXPECT_TRUE(stub.requests().empty());
    EXPECT_EQ(stub.requestCount(), 20u);
    stub.clearRequests();
    EXPECT_EQ(stub.requestCount(), 0u);
}

TEST_F(CatalogueStub, RoutesAddedByTestsWinAndMatchOnQueryPatterns) {
    lvt::stub::Route video;
    video.method = "*";
    video.path = "/api/listen_info_music";
    // The value matched is "9type=video", as no "&" parts the id from the type; the star stands
    // for the "9". The same address with "type=music" does not match and goes on to the catalogue.
    video.query = {{"music_id", "*type=video"}};
    video.body = "video";
    stub->addRoute(video);
    EXPECT_EQ(get(stub->apiBaseUrl() + "listen_info_music?sid=s&music_id=9type=video").body, "video");
    EXPECT_NE(get(stub->apiBaseUrl() + "listen_info_music?sid=s&music_id=9type=music").body, "video");
    lvt::stub::Route exact;
    // `target` is matched with its query as one text, so "x=2" misses this route and gets the
    // catalogue's own reply.
    exact.target = "/api/home?x=1";
    exact.body = "exact";
    stub->addRoute(exact);
    EXPECT_EQ(get(stub->apiBaseUrl() + "home?x=1").body, "exact");
    EXPECT_NE(get(stub->apiBaseUrl() + "home?x=2").body, "exact");
    lvt::stub::Route form = lvt::stub::Route::withBody("POST", "/api/form", "form");
    // Matched against the decoded field of the posted body: "Th%C6%B0" is read as "Thư", which
    // "Th*" takes, while "Lan" is not taken.
    form.form = {{"name", "Th*"}};
    stub->addRoute(form);
    EXPECT_EQ(get(stub->apiBaseUrl() + "form", {}, "POST", "a=1&name=Th%C6%B0").body, "form");
    EXPECT_NE(get(stub->apiBaseUrl() + "form", {}, "POST", "a=1&name=Lan").body, "form");
    EXPECT_NE(get(stub->apiBaseUrl() + "form?name=Thu", {}, "POST", "").body, "form")
        << "the body's, not the query's";
}

// The odd replies served over the sample catalogue: their routes first (files from their own folder,
// addresses rewritten by the catalogue's rules), every other request answered by the catalogue.
TEST_F(CatalogueStub, OddRepliesComeFirstAndTheCatalogueAnswersTheRest) {
    std::ifstream in(lvt::testing::oddRepliesFolder() / "routes.json");
    const auto routes = nlohmann::json::parse(in);
    // Every odd route must name a file: `at` throws on one without, where the test of the sample
    // catalogue passes over it.
    for (const auto& route : routes.at("routes")) {
        EXPECT_TRUE(std::filesystem::is_regular_file(lvt::testing::oddRepliesFolder() /
                                                     route.at("file").get<std::string>()))
            << route.dump();
    }
    lvt::testing::serveOddReplies(*stub);
    const auto charts = get(stub->apiBaseUrl() + "nhac-hot.html");
    EXPECT_EQ(charts.status, 200);
    EXPECT_NE(charts.body.find("\"NaN\""), std::string::npos);
    // The file comes from the odd replies' folder, yet the catalogue's rewrite rules must still
    // apply to it.
    EXPECT_EQ(charts.body.find("https://media.lyravontel.vn/"), std::string::npos);
    // The same path is asked with two ids: 9001 is answered by an odd reply, 2001 falls through to
    // the catalogue. The playlists below do the same with 7999 and 7001, so an odd route that
    // matched too widely would be noticed.
    const auto profile = [&](const std::string& id) {
        return get(stub->apiBaseUrl() + "artist/profile?sid=&artist_id=" + id, {}, "POST").body;
    };
    EXPECT_NE(profile("9001").find("Nghệ Sĩ Lạ"), std::string::npos);
    EXPECT_NE(profile("2001").find("Sơn Tùng"), std::string::npos);
    const auto playlist = [&](const std::string& id) {
        return get(stub->apiBaseUrl() + "user/playlist/cap-nhat/" + id + "?sid=s").body;
    };
    EXPECT_NE(playlist("7999").find("Bài hát số 2000"), std::string::npos);
    EXPECT_NE(playlist("7001").find("Lạc Trôi"), std::string::npos);
    EXPECT_EQ(get(stub->apiBaseUrl() + "home").status, 200);
}

TEST_F(CatalogueStub, FaultsHitTheirRoutesAsOftenAsAsked) {
    // `only(1)` spends the fault on the first request, so the second is answered as usual without
    // any clearing.
    stub->setFault("GET", "/api/home", Fault::withStatus(503).only(1));
    EXPECT_EQ(get(stub->apiBaseUrl() + "home").status, 503);
    EXPECT_EQ(get(stub->apiBaseUrl() + "home").status, 200);

    // The empty method does not limit the fault to one method; the GET below is hit by it.
    stub->setFault("", "/api/home", Fault::malformed());
    auto malformed = get(stub->apiBaseUrl() + "home");
    // With exceptions turned off, the parser returns a discarded value for text that is not JSON.
    // That is expected here, and must be gone once the faults are cleared.
    EXPECT_TRUE(nlohmann::json::parse(malformed.body, nullptr, false).is_discarded());
    stub->clearFaults();
    EXPECT_FALSE(nlohmann::json::parse(get(stub->apiBaseUrl() + "home").body, nullptr, false).is_discarded());

    stub->setFault("", "/api/home", Fault::trickle(20000));
    // The raw target "/api/home?x" does not match the pattern "/api/home", so this reply comes at
    // full speed and serves as the measure for the slow one below.
    const auto full = get(stub->apiBaseUrl() + "home?x").body;  // the fault's pattern matches the raw target
    EXPECT_EQ(get(stub->apiBaseUrl() + "home").body, full) << "a trickle delivers everything, slowly";
}

// Sends a GET without waiting; `reply` is set when it comes.
void startGet(const std::string& url, std::optional<Reply>& reply) {
    // The callback keeps a reference to `reply` and writes to it when the task ends, so the
    // caller's variable must live until then. The tests wait for it after each call.
    URLSession::shared()
        ->dataTask(
            *URL::fromString(url),
            [&reply](auto data, auto response, auto error) {
                // Status 0 stands for no response at all; the error is kept beside it, so the
                // caller can tell a broken reply from an empty one.
                reply = Reply{response ? response->statusCode() : 0, data.value_or(""), response, error};
            })
        ->resume();
}

// A stub that stops is a service gone away: a reply it still held back, or was still sending, never comes
// as a success.
TEST_F(CatalogueStub, StoppingMidReplyLeavesTheClientWithoutAReply) {
    // Both faults leave time to stop the stub before the reply is complete: the first holds it
    // back for 30 seconds, the second sends only 200 bytes a second.
    const struct {
        const char* what;
        Fault fault;
    } cases[] = {
        {"a held reply", Fault::delay(30)},
        {"a trickling reply", Fault::trickle(200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each turn ends with the stub stopped, so the next must start it again. In the first turn
        // it already runs from the fixture, and `start` must return true then too.
        ASSERT_TRUE(stub->start());
        // The wait below looks for a count of exactly 1, so the request of the turn before must
        // not be counted.
        stub->clearRequests();
        stub->setFault("GET", "/api/home", c.fault);
        std::optional<Reply> reply;
        startGet(stub->apiBaseUrl() + "home", reply);
        // Stopping before the request has arrived would test a refused connection, not a reply
        // broken off midway.
        lvt::testing::pollFor([&] { return stub->requestCount() == 1; }, "the request to arrive");
        stub->stop();
        lvt::testing::waitFor([&] { return reply.has_value(); }, "the client to hear of it");
        ASSERT_TRUE(reply.has_value());
        EXPECT_TRUE(reply->error.has_value())
            << "status " << reply->status << ", body \"" << reply->body << "\"";
        stub->clearFaults();
    }
}

// A test holds a reply for long, looks at the waiting state, then lets the reply go: it comes whole, at once.
TEST_F(CatalogueStub, HeldRepliesComeWholeWhenLetGo) {
    // Taken before the fault is set, this is the undisturbed body to compare with. It also counts
    // as the first request, which is why the wait below looks for 2.
    const auto expected = get(stub->apiBaseUrl() + "home").body;
    stub->setFault("GET", "/api/home", Fault::delay(30));
    std::optional<Reply> reply;
    startGet(stub->apiBaseUrl() + "home", reply);
    lvt::testing::pollFor([&] { return stub->requestCount() >= 2; }, "the request to arrive");
    // The request has reached the stub, yet nothing has come back: this is the waiting state a
    // test can look at.
    EXPECT_FALSE(reply.has_value());
    const auto heldAt = std::chrono::steady_clock::now();
    stub->releaseHeldReplies();
    lvt::testing::waitFor([&] { return reply.has_value(); }, "the reply");
    ASSERT_TRUE(reply.has_value());
    // Ten seconds lie well under the delay of 30, so a reply that came only because its delay had
    // run out would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - heldAt, std::chrono::seconds(10));
    EXPECT_FALSE(reply->error.has_value());
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, expected);
    stub->clearFaults();
}

// A connection that finds the stub's queue of waiting connections full is dropped, and its client tries
// again only a second later: a burst (a screen's requests, a list of downloads at once) finds room.
TEST_F(CatalogueStub, ABurstOfConnectionsFindsRoomInTheListeningQueue) {
    const int socket = listeningSocketOn(stub->port());
    ASSERT_GE(socket, 0);
    // The queue's length is read from the kernel instead of being tried out with many connections,
    // whose outcome would depend on timing.
    tcp_info info{};
    socklen_t length = sizeof info;
    ASSERT_EQ(::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length), 0);
    // For a listening socket the kernel gives the queue's length here.
    EXPECT_GE(info.tcpi_sacked, 64u);
}

// The stub's search of its catalogue, asked as the app asks (see ConstantsJson): the reply, and the titles of
// each kind found, in order.
struct Found {
    nlohmann::json reply;
    std::vector<std::string> music, album, video, artist;
    // Tells a kind missing from the reply from one that is there with nothing found, as both leave
    // their list of titles empty. The method is const, so `[]` cannot add a missing key: the reply
    // must hold "data".
    bool has(const std::string& kind) const { return reply["data"].contains(kind); }
};

Found search(const ServiceStub& stub, const std::string& words, const std::string& more) {
    // `words` are encoded here, while `more` is appended as it stands and must begin with "&" and
    // be encoded already.
    const auto reply =
        get(stub.apiBaseUrl() + "search?q=" + percentEncodeComponent(words) + "&code=ABC" + more);
    Found found{nlohmann::json::parse(reply.body, nullptr, false), {}, {}, {}, {}};
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.response ? reply.response->mimeType() : "", "application/json") << reply.body;
    // Pointers to the lists inside `found`, so one loop fills all four. They must not outlive it.
    const std::pair<const char*, std::vector<std::string>*> kinds[] = {
        {"music", &found.music}, {"album", &found.album}, {"video", &found.video}, {"artist", &found.artist}};
    for (const auto& [kind, titles] : kinds) {
        // A kind the reply lacks becomes an empty object, and its items an empty array, so its
        // list simply stays empty; a later results page, which brings one kind alone, relies on
        // this.
        const auto group = found.reply["data"].value(kind, nlohmann::json::object());
        for (const auto& item : group.value("data", nlohmann::json::array())) {
            // The field that holds the name depends on the kind: `music_title` for songs and
            // videos, `music_album` for albums, `artist_nickname` for singers. The first one
            // present, in that order, is taken.
            titles->push_back(
                item.value("music_title", item.value("music_album", item.value("artist_nickname", ""))));
            EXPECT_EQ(item.dump().find("https://media.lyravontel.vn/"), std::string::npos) << "rewritten";
        }
    }
    return found;
}

using Titles = std::vector<std::string>;

// The suggestions as the listener types: for each kind, what the words name, closest first, at most 3.
TEST_F(CatalogueStub, SearchesFindWhatTheWordsNameInEachKind) {
    struct Case {
        const char* words;
        Titles music, album, video, artist;
    } cases[] = {
        {"hong nhan", {"Hồng Nhan"}, {}, {"Hồng Nhan"}, {}},
        {"HỒNG nhan", {"Hồng Nhan"}, {}, {"Hồng Nhan"}, {}},
        {"son tung",
         {"Lạc Trôi", "Em Của Ngày Hôm Qua", "Có Chắc Yêu Là Đây"},
         {"Sky Tour"},
         {"Lạc Trôi", "Em Của Ngày Hôm Qua"},
         {"Sơn Tùng M-TP"}},
        {"jack", {"Hồng Nhan", "Bạc Phận"}, {}, {"Hồng Nhan"}, {"Jack"}},
        {"em", {"Em Của Ngày Hôm Qua"}, {"Mùa Hè Của Em"}, {"Em Của Ngày Hôm Qua"}, {}},
        {"duc phuc", {"Ánh Nắng Của Anh"}, {}, {}, {"Đức Phúc"}},
        {"sai gon dau", {}, {"Sài Gòn Đau Lòng Quá"}, {}, {}},
        {"divide", {}, {"÷ (Divide)"}, {}, {}},
        {"xyz", {}, {}, {}, {}},
        {"  ", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const auto found = search(*stub, c.words, "&rows=3");
        EXPECT_EQ(found.reply.value("code", 0), 200);
        // The words come back as they were typed, neither folded nor trimmed: the last row expects
        // its two blanks again.
        EXPECT_EQ(found.reply["data"].value("q", ""), c.words);
        EXPECT_EQ(found.music, c.music);
        EXPECT_EQ(found.album, c.album);
        EXPECT_EQ(found.video, c.video);
        EXPECT_EQ(found.artist, c.artist);
        for (const char* kind : {"music", "album", "video", "artist"}) {
            const auto group = found.reply["data"][kind];
            ASSERT_TRUE(group.is_object()) << kind << ": every kind, found or not";
            EXPECT_EQ(group.value("rows", 0), 3);
            EXPECT_EQ(group.value("page", -1), 0);
            // `row_total` counts everything found, not the page. The two agree here because no
            // query finds more than the 3 rows asked for; on the results screen's pages they
            // differ.
            EXPECT_EQ(group.value("row_total", -1), static_cast<int>(group["data"].size()));
        }
    }
    // Words that are not UTF-8 find nothing, and the reply still reads as JSON.
    const auto odd = search(*stub, "h\xff", "&rows=3");
    // The byte FF never occurs in UTF-8. It comes back as U+FFFD, the replacement character, since
    // JSON text could not carry it as it is.
    EXPECT_EQ(odd.reply["data"].value("q", ""), "h\uFFFD");
    EXPECT_TRUE(odd.music.empty());
}

// Every song can be found by its title typed without accents (its address's name), first among the songs.
TEST_F(CatalogueStub, EverySongOfTheSampleCatalogueCanBeFound) {
    // Both ends are included, which makes the eight songs of the sample catalogue.
    for (int id = 1000123; id <= 1000130; ++id) {
        SCOPED_TRACE(id);
        std::ifstream in(lvt::testing::stubCatalogue() / "api/listen" /
                         ("music-" + std::to_string(id) + ".json"));
        // Read from the catalogue's own file, not through the stub, so that what is expected does
        // not depend on the reply being tested.
        const auto song = nlohmann::json::parse(in)["data"]["music"];
        std::string words = song.value("music_title_url", "");
        // The address's name joins its words with "-"; with blanks instead it reads as a listener
        // would type it, so "lac-troi" would become "lac troi".
        std::replace(words.begin(), words.end(), '-', ' ');
        ASSERT_FALSE(words.empty());
        const auto found = search(*stub, words, "&rows=3");
        ASSERT_FALSE(found.music.empty()) << words;
        EXPECT_EQ(found.music[0], song.value("music_title", ""));
        // The title alone could belong to another song, so the id is compared too. It may be a
        // string or a number: `dump` gives a number's digits but would leave the quotes around a
        // string.
        const auto& first = found.reply["data"]["music"]["data"][0]["music_id"];
        EXPECT_EQ(first.is_string() ? first.get<std::string>() : first.dump(), std::to_string(id));
    }
}

// The results screen asks for one kind's page at a time (pages counted from 0): the first reply brings
// every kind's first page, a later page its kind alone.
TEST_F(CatalogueStub, SearchResultsComePageByPage) {
    // The kinds found are gathered in this order further down, so the expected lists must keep it.
    const std::vector<std::string> all = {"music", "album", "video", "artist"};
    const Titles songs = {"Lạc Trôi", "Em Của Ngày Hôm Qua", "Có Chắc Yêu Là Đây"};
    const Titles videos = {"Lạc Trôi", "Em Của Ngày Hôm Qua"};
    struct Case {
        // Appended to the search's address. The last row's "x" and "y" are not numbers: the reply
        // must then be page 0, with room for all three songs.
        const char* more;
        const char* asked;  // the kind whose page was asked for
        // The page the reply must name. A number too large for an int, such as
        // 18446744073709551615, comes back as 2147483647 with nothing listed, instead of wrapping
        // round to a page that has items.
        int page;
        std::vector<std::string> kinds;  // those in the reply
        Titles music, album, video, artist;
    } cases[] = {
        {"&rows=2&page_music=0",
         "music",
         0,
         all,
         {songs[0], songs[1]},
         {"Sky Tour"},
         videos,
         {"Sơn Tùng M-TP"}},
        {"&rows=2&page_music=1", "music", 1, {"music"}, {songs[2]}, {}, {}, {}},
        {"&rows=2&page_music=2", "music", 2, {"music"}, {}, {}, {}, {}},
        {"&rows=2&page_music=18446744073709551615", "music", 2147483647, {"music"}, {}, {}, {}, {}},
        {"&rows=2&page_video=1", "video", 1, {"video"}, {}, {}, {}, {}},
        {"&rows=1&page_album=0", "album", 0, all, {songs[0]}, {"Sky Tour"}, {videos[0]}, {"Sơn Tùng M-TP"}},
        {"&rows=50&", "music", 0, all, songs, {"Sky Tour"}, videos, {"Sơn Tùng M-TP"}},
        {"&rows=x&page_music=y", "music", 0, all, songs, {"Sky Tour"}, videos, {"Sơn Tùng M-TP"}},
    };
    // What "son tung" finds in each kind, whatever the page: with 2 rows, the three songs fill
    // page 0 with two and page 1 with one, page 2 is empty, and `row_total` stays 3 throughout.
    const std::map<std::string, int> totals = {{"music", 3}, {"album", 1}, {"video", 2}, {"artist", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.more);
        const auto found = search(*stub, "son tung", c.more);
        EXPECT_EQ(found.music, c.music);
        EXPECT_EQ(found.album, c.album);
        EXPECT_EQ(found.video, c.video);
        EXPECT_EQ(found.artist, c.artist);
        std::vector<std::string> kinds;
        for (const auto& kind : all)
            if (found.has(kind))
                kinds.push_back(kind);
        // Comparing the titles is not enough: a kind left out and a kind sent empty look the same
        // there, but a later page must bring its own kind only.
        EXPECT_EQ(kinds, c.kinds);
        const auto& asked = found.reply["data"][c.asked];
        EXPECT_EQ(asked.value("page", -1), c.page);
        EXPECT_EQ(asked.value("row_total", -1), totals.at(c.asked));
    }
}

// A catalogue that names a file for a search answers with it; one whose index cannot be read does not start.
TEST(ServiceStubSearch, ARouteNamingAFileForASearchStillAnswersWithIt) {
    ServiceStub::Options options;
    options.catalogue = lvt::testing::testDataFolder() / "searching";
    std::filesystem::create_directories(options.catalogue);
    // Each temporary stream closes at the end of its statement, so the files are complete on the
    // disk before `start` reads them.
    std::ofstream(options.catalogue / "fixed.json") << R"({"code":200,"data":{"q":"fixed"}})";
    std::ofstream(options.catalogue / "index.json")
        << R"({"music":[{"music_id":"1","music_title":"Hồng Nhan","music_artist":"Jack"}]})";
    // Both routes have the same path. The query "fixed words" matches "fixed*" and gets the file;
    // any other words go to the search.
    std::ofstream(options.catalogue / "routes.json") << R"({"routes":[
        {"path": "/api/search", "query": {"q": "fixed*"}, "file": "fixed.json"},
        {"path": "/api/search", "search": "index.json"}]})";
    ServiceStub stub(options);
    ASSERT_TRUE(stub.start()) << stub.failure();
    EXPECT_EQ(get(stub.apiBaseUrl() + "search?q=fixed+words&rows=3").body,
              R"({"code":200,"data":{"q":"fixed"}})");
    EXPECT_EQ(search(stub, "hong", "&rows=3").music, Titles{"Hồng Nhan"});
    EXPECT_EQ(search(stub, "hong", "&rows=3").album, Titles{}) << "a kind the index lacks has nothing";

    // Added while the stub runs, a test's route comes before the catalogue's, so "hong", found by
    // the search a moment ago, now gets the file. The name is relative to the catalogue's folder.
    lvt::stub::Route file;
    file.path = "/api/search";
    file.file = "fixed.json";
    stub.addRoute(file);
    EXPECT_EQ(get(stub.apiBaseUrl() + "search?q=hong&rows=3").body, R"({"code":200,"data":{"q":"fixed"}})");
    stub.stop();

    struct Broken {
        // Null means that no index file is written at all.
        const char* index;
        const char* reason;
    } broken[] = {
        {nullptr, "cannot be read"},
        {"{not json", "not a JSON object"},
        {R"({"music": {}})", R"("music" is not a list)"},
        {R"({"album": [1]})", R"(an item of its "album" is not an object)"},
    };
    for (const auto& b : broken) {
        SCOPED_TRACE(b.reason);
        // The index of the turn before must go first, or the row without one would still find it.
        // The routes stay as they are, so only the index can be the cause of the refusal.
        std::filesystem::remove(options.catalogue / "index.json");
        if (b.index)
            std::ofstream(options.catalogue / "index.json") << b.index;
        ServiceStub refused(options);
        EXPECT_FALSE(refused.start());
        // The reason must name the file as well as what is wrong with it, so that the faulty one
        // can be found in a catalogue of many.
        EXPECT_NE(refused.failure().find("index.json"), std::string::npos) << refused.failure();
        EXPECT_NE(refused.failure().find(b.reason), std::string::npos) << refused.failure();
    }
}

TEST(ServiceStubPatterns, StarsMatchAnyRun) {
    // A pattern must cover the whole text, so "/api/home" does not take "/api/home2". A star may
    // stand for nothing and also runs across "/" and "?". With "a*b*c" against "axxcyyb", the only
    // "b" is the last letter, which leaves nothing for the "c".
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    } cases[] = {
        {"/api/home", "/api/home", true},
        {"/api/home", "/api/home2", false},
        {"/api/*", "/api/a/b?c", true},
        {"/api/user/playlist/cap-nhat/*&sid=*", "/api/user/playlist/cap-nhat/7&sid=", true},
        {"*type=video", "12type=video", true},
        {"*type=video", "12type=music", false},
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxcyyb", false},
        {"", "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lvt::stub::matchesPattern(c.pattern, c.text), c.matches) << c.pattern;
}

TEST(ServiceStubStart, UnreadableCatalogueRefusesToStart) {
    ServiceStub::Options options;
    // At first this folder does not exist; it is then created with a route table that is not JSON.
    // Either way the start must return false instead of throwing.
    options.catalogue = lvt::testing::testDataFolder() / "none";
    EXPECT_FALSE(ServiceStub(options).start());
    std::filesystem::create_directories(options.catalogue);
    std::ofstream(options.catalogue / "routes.json") << "{not json";
    EXPECT_FALSE(ServiceStub(options).start());
}

TEST(ServiceStubStart, ARewriteRuleWithoutWhatItReplacesIsRefusedWithItsReason) {
    ServiceStub::Options options;
    options.catalogue = lvt::testing::testDataFolder() / "catalogue";
    std::filesystem::create_directories(options.catalogue);
    // One bad rule is enough to refuse the table, though the rule before it can be used. An empty
    // "from" names nothing to replace, as an empty text is found at every position.
    std::ofstream(options.catalogue / "routes.json")
        << R"({"routes":[],"rewrite":[{"from":"https://a.vn/","to":"{base}"},{"from":"","to":"{base}"}]})";
    ServiceStub stub(options);
    EXPECT_FALSE(stub.start());
    EXPECT_NE(stub.failure().find("rewrite rule whose \"from\" is empty"), std::string::npos)
        << stub.failure();

    std::string reply = "ảnh: https://a.vn/x.png";
    EXPECT_EQ(ServiceStub::checkRouteTable(R"({"rewrite":[{"from":"https://a.vn/","to":"{base}"}]})", &reply),
              std::nullopt);
    EXPECT_EQ(reply, "ảnh: http://127.0.0.1:1/x.png");
}

}  // namespace
