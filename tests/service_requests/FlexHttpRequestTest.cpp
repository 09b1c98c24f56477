// The request layer's outcomes, what it puts on the wire, and the values that the builders insert
// reaching the service exactly as typed.

#include <gtest/gtest.h>

#include "ServiceRequestsTestSupport.h"
#include "foundation/Log.h"
#include "network/URLError.h"
#include "service/ConstantsJson.h"
#include "service/FlexHttpRequest.h"
#include "service/GlobalEntity.h"
#include "service/ServiceHttpClient.h"

namespace lvt {
namespace {

using testing::ServiceStubTest;

class FlexHttpRequestTest : public ServiceStubTest {};

// The body is parsed before the status is judged. A 404 with JSON fails with the status as its
// code, while a 404 with HTML fails as a parsing error, 3840. On success a bare true is accepted
// as a value, and an empty body gives an empty string.
TEST_F(FlexHttpRequestTest, Outcomes) {
    route("GET", "/api/json", R"({"return": "Đã thêm"})");
    route("GET", "/api/fragment", "true");
    route("GET", "/api/missing-json", R"({"error": "không có"})", 404);
    route("GET", "/api/missing-html", "<html><body>Not found</body></html>", 404);
    route("GET", "/api/empty", "");
    struct Case {
        const char* path;
        bool succeeds;
        Json value;
        const char* domain;
        long code;
    } cases[] = {
        {"json", true, Json{{"return", "Đã thêm"}}, "", 0},
        {"fragment", true, Json(true), "", 0},
        {"empty", true, Json(""), "", 0},
        {"missing-json", false, {}, FlexHttpRequest::errorDomain, 404},
        {"missing-html", false, {}, "NSCocoaErrorDomain", 3840},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Capturing starts before the request, so a successful row also proves that nothing was
        // printed on the way.
        Foundation::LogCapture output;
        auto task = FlexHttpRequest().get(stub->apiBaseUrl() + c.path, 30);
        ASSERT_TRUE(finish(task));
        // Stops the test on a wrong outcome, before the branches below read a result or an error
        // that the task may not have.
        ASSERT_EQ(task.isSucceeded(), c.succeeds);
        if (c.succeeds) {
            EXPECT_EQ(task.result(), c.value);
            EXPECT_EQ(output.text(), "");
        } else {
            ASSERT_TRUE(task.isFaulted());
            EXPECT_EQ(task.error()->domain, c.domain);
            EXPECT_EQ(task.error()->code, c.code);
        }
    }
}

// An empty URL ends as cancelled, which is neither success nor fault, and callers have to handle
// it as a third outcome. The request count shows that the stub was never contacted.
TEST_F(FlexHttpRequestTest, EmptyUrlIsCancelledAndSendsNothing) {
    auto get = FlexHttpRequest().get("", 30);
    auto post = FlexHttpRequest().post("", Json::object(), 30);
    ASSERT_TRUE(finish(get));
    ASSERT_TRUE(finish(post));
    EXPECT_TRUE(get.isCancelled());
    EXPECT_TRUE(post.isCancelled());
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(FlexHttpRequestTest, TimeOutFailsWithCode500AndPrintsOnlyTheFixedTexts) {
    route("POST", "/api/slow", "{}");
    stub->setFault("POST", "/api/slow*", lvt::stub::Fault::delay(2));
    Foundation::LogCapture output;
    // The session id is in the URL so that the exact comparison of the output below also proves
    // that no part of the URL is printed.
    auto task = FlexHttpRequest().post(stub->apiBaseUrl() + "slow?sid=secret-sid", Json::object(), 0.2);
    ASSERT_TRUE(finish(task));
    ASSERT_TRUE(task.isFaulted());
    // The domain names get even though the request was a post, so callers cannot tell the two
    // apart by it.
    EXPECT_EQ(task.error()->domain, "FlexHttpRequest.get");
    EXPECT_EQ(task.error()->code, 500);
    EXPECT_EQ(output.text(), "request fail\nrequest timeout with statuscode:\n");
}

TEST_F(FlexHttpRequestTest, TransportFailurePassesUnchanged) {
    // Read before the stub stops, so that the request goes to an address where nothing listens any
    // more.
    const std::string base = stub->apiBaseUrl();
    stub->stop();
    auto task = FlexHttpRequest().get(base + "home", 30);
    ASSERT_TRUE(finish(task));
    ASSERT_TRUE(task.isFaulted());
    // A connection error keeps its own domain and code, unlike a timeout, which is replaced by the
    // layer's own error with code 500.
    EXPECT_EQ(task.error()->domain, Foundation::NSURLErrorDomain);
    EXPECT_EQ(task.error()->code, Foundation::NSURLErrorCannotConnectToHost);
}

TEST_F(FlexHttpRequestTest, PostSendsTheEmptyJsonObject) {
    auto task = FlexHttpRequest().post(ConstantsJson::deletePlaylistUrl("s", 3), Json::object(), 30);
    ASSERT_TRUE(finish(task));
    // Only the request as the stub received it is checked here; whether the task succeeded does
    // not matter.
    const auto log = stub->requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].body, "{}");
    EXPECT_EQ(log[0].header("Content-Type"), "application/json");
}

// Non-ASCII letters and spaces are escaped as UTF-8 bytes, so "ơ" becomes %C6%A1. An existing %20
// is left alone instead of turning into %2520, but a "%" that starts no escape becomes %25.
TEST_F(FlexHttpRequestTest, EncodesOnlyWhatTheUrlCannotCarryAndKeepsEscapes) {
    route("GET", "/api/echo", "{}");
    struct Case {
        const char* given;
        const char* sent;
    } cases[] = {
        {"echo?q=Sơn Tùng", "/api/echo?q=S%C6%A1n%20T%C3%B9ng"},
        {"echo?q=a%20b&x=1", "/api/echo?q=a%20b&x=1"},
        {"echo?q=100%", "/api/echo?q=100%25"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        // Empties the log so that the single request checked below belongs to this row.
        stub->clearRequests();
        auto task = FlexHttpRequest().get(stub->apiBaseUrl() + c.given, 30);
        ASSERT_TRUE(finish(task));
        ASSERT_EQ(stub->requestCount(), 1u);
        EXPECT_EQ(stub->requests()[0].target, c.sent);
    }
}

TEST_F(FlexHttpRequestTest, TypedValuesReachTheServiceExactlyAsTyped) {
    // These characters have a meaning in a query: a raw "&" would end the value, and "+" is often
    // read as a space. The session id adds "/", "?" and "=" for the same reason.
    const std::string title = "a&b+c %ñ";
    const std::string sid = "s/d?x=1";
    struct Case {
        const char* what;
        // True sends the URL by post through FlexHttpRequest, false by get through
        // ServiceHttpClient, so both paths are shown to deliver the value unchanged.
        bool layer;
        // Stored as a function so that each URL is built when its row runs. The lambdas capture
        // title and sid by reference, which holds because both outlive the table.
        std::function<std::string()> url;
        const char* key;
        std::string expected;
    } cases[] = {
        {"create", true, [&] { return ConstantsJson::createPlaylistUrl(sid, PlaylistTitle{title}); },
         "playlist_title", title},
        {"rename", true, [&] { return ConstantsJson::renamePlaylistUrl(sid, 9, PlaylistTitle{title}); },
         "playlist_title", title},
        {"add song", true, [&] { return ConstantsJson::addMusicToPlaylistUrl(sid, 9, "1", "2", title); },
         "artist", title},
        {"search", false, [&] { return ConstantsJson::searchUrl(title); }, "q", title},
        {"search page", false, [&] { return ConstantsJson::searchPageUrl(title, "music", 1); }, "q", title},
        {"session id", true, [&] { return ConstantsJson::deletePlaylistUrl(sid, 9); }, "sid", sid},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        stub->clearRequests();
        if (c.layer) {
            auto task = FlexHttpRequest().post(c.url(), Json::object(), 30);
            ASSERT_TRUE(finish(task));
        } else {
            auto task = ServiceHttpClient::get(c.url()).task;
            ASSERT_TRUE(finish(task));
        }
        const auto log = stub->requests();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].queryValue(c.key), c.expected);
        // The default lets URLs without a playlist_id pass, while those that carry one must still
        // hold 9.
        EXPECT_EQ(log[0].queryValue("playlist_id").value_or("9"), "9") << "no key was added or overridden";
    }
}

TEST_F(FlexHttpRequestTest, PathValuesCannotRetargetThePath) {
    auto task = ServiceHttpClient::post(ConstantsJson::qrLoginUrl("../../home")).task;
    ASSERT_TRUE(finish(task));
    const auto log = stub->requests();
    ASSERT_EQ(log.size(), 1u);
    // The slashes inside the value are escaped as %2F, so "../../home" stays a single path segment
    // and the request still goes to the login path.
    EXPECT_EQ(log[0].target, "/api/user/qr_code/login/..%2F..%2Fhome");
}

// The joins lack separators, as in "123type" or "/42&sid", and must arrive exactly so: the client
// may not insert a "?" or "&" or escape the existing one.
TEST_F(FlexHttpRequestTest, OddJoinsArriveByteExact) {
    // listenInfoUrl takes no session id and reads it from the current user instead. With "abc" and
    // the appended "s" it sends sid=abcs.
    GlobalEntity::setCurrentUser(signedInUser("42", "abc"));
    struct Case {
        std::string url;
        std::string target;
    } cases[] = {
        {ConstantsJson::listenInfoUrl("123", "music"),
         "/api/listen_info_music?sid=abcs&music_id=123type=music"},
        {ConstantsJson::userProfileUrl("42", "abc"), "/api/user/profile/42&sid=abc"},
        {ConstantsJson::userPlaylistSongsToPlayUrl(9, "abc"), "/api/user/playlist/cap-nhat/9&sid=abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        stub->clearRequests();
        auto task = ServiceHttpClient::get(c.url).task;
        ASSERT_TRUE(finish(task));
        ASSERT_EQ(stub->requestCount(), 1u);
        EXPECT_EQ(stub->requests()[0].target, c.target);
    }
}

}  // namespace
}  // namespace lvt
