/*
 * Sends requests through the client's default session to a stub service and checks both ends: what
 * the stub logged and what the reply handler got. A test adds its routes first, then sends, then
 * blocks in waitFor until the handler has stored a result. Replies holds those results, and fetch
 * wraps the whole round trip for tests that need just the first one. The stub's log grows through
 * a test, so the checks either clear it first, look at its last entry or count over all that was
 * sent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "NetworkTestSupport.h"
#include "foundation/FileManager.h"
#include "httpclient/ParameterEncoding.h"
#include "httpclient/Session.h"

using namespace HTTPClient;
using lvt::testing::pollFor;
using lvt::testing::waitFor;

namespace {

struct Replies {
    std::vector<Result<std::string>> results;
    // The handler keeps a pointer to this object, so the object must stay where it is until the
    // last reply has come. Results are appended, not overwritten, so that a second answer to one
    // request shows up as a second entry.
    DataRequest::StringHandler handler() {
        return [this](const Result<std::string>& r) { results.push_back(r); };
    }
};

class HTTPClientTest : public lvt::testing::StubTest {
  protected:
    Session& client() { return Session::defaultSession(); }
    Result<std::string> fetch(const std::string& url, HTTPMethod method = HTTPMethod::get,
                              std::optional<Parameters> parameters = std::nullopt,
                              std::optional<HTTPHeaders> headers = std::nullopt) {
        // A local is enough here because the function does not return before the handler has
        // filled it.
        Replies replies;
        client().request(url, method, parameters, headers)->responseString(replies.handler());
        waitFor([&] { return !replies.results.empty(); }, "the reply");
        return replies.results.front();
    }
};

TEST_F(HTTPClientTest, SendsTheURLTextAsGivenAndDeliversEveryStatusAsText) {
    route("GET", "/api/*", "{\"code\":200,\"message\":\"Thành công\"}");
    // This path fits the pattern above as well. The last check needs this route to win, or it
    // would see the 200 body.
    route("GET", "/api/missing", "{\"code\":404}", 404);
    // These URLs are odd on purpose: an & with no ? before it, a pair with two = signs, and text
    // that is already percent-encoded. Encoding the last one again would turn %C6 into %25C6, and
    // the comparison with the logged target would show it.
    const char* targets[] = {
        "api/user/profile/5&sid=abc",
        "api/listen_info_music?sid=s&music_id=123type=music",
        "api/search?q=S%C6%A1n%20T%C3%B9ng&code=X&rows=3",
    };
    for (const char* target : targets) {
        // An empty log lets the check below ask for exactly one request per target.
        stub->clearRequests();
        auto reply = fetch(stub->baseUrl() + target);
        ASSERT_TRUE(reply.isSuccess()) << target;
        EXPECT_EQ(reply.value(), "{\"code\":200,\"message\":\"Thành công\"}");
        ASSERT_EQ(stub->requests().size(), 1u);
        // baseUrl() ends in a slash that belongs to the request target, so it is put back in front
        // for the comparison.
        EXPECT_EQ(stub->requests()[0].target, std::string("/") + target);
        EXPECT_TRUE(stub->requests()[0].body.empty());
    }
    auto missing = fetch(stub->baseUrl() + "api/missing");
    ASSERT_TRUE(missing.isSuccess()) << "a 404 is no failure for the client";
    EXPECT_EQ(missing.value(), "{\"code\":404}");
}

TEST_F(HTTPClientTest, PostParametersTravelAsAFormAndGetParametersInTheQuery) {
    // The method is a wildcard because both the POST and the GET below use this path.
    route("*", "/api/auth/login*", "{}");
    auto reply = fetch(stub->apiBaseUrl() + "auth/login", HTTPMethod::post,
                       Parameters{{"password", "mật khẩu 1&2"}, {"email", "a@b.vn"}});
    ASSERT_TRUE(reply.isSuccess());
    auto request = stub->requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/api/auth/login");
    // The pairs were given with the password first and are expected in key order. A space becomes
    // %20 and not +, and the & inside the password becomes %26, so it cannot be taken for the
    // start of another pair.
    EXPECT_EQ(request.body, "email=a%40b.vn&password=m%E1%BA%ADt%20kh%E1%BA%A9u%201%262");
    EXPECT_EQ(request.header("Content-Type"), ParameterEncoding::formContentType);

    ASSERT_TRUE(
        fetch(stub->apiBaseUrl() + "auth/login?x=1", HTTPMethod::get, Parameters{{"b", "2 3"}}).isSuccess());
    // The URL already has a query, so the parameter is joined to it with & and not with a second
    // question mark.
    EXPECT_EQ(stub->requests().back().target, "/api/auth/login?x=1&b=2%203");
    EXPECT_TRUE(stub->requests().back().body.empty());
}

TEST_F(HTTPClientTest, HeaderFieldsAreSent) {
    route("GET", "/ads/*", "<VAST/>");
    HTTPHeaders headers = {{"User-Agent", "Mozilla/5.0 (iPhone)"},
                           {"Referer", "https://lyravontel.vn/"},
                           {"Origin", "https://lyravontel.vn"}};
    ASSERT_TRUE(
        fetch(stub->baseUrl() + "ads/preroll-1.xml", HTTPMethod::get, std::nullopt, headers).isSuccess());
    const auto request = stub->requests().back();
    for (const auto& [name, value] : headers)
        EXPECT_EQ(request.header(name), value) << name;
}

// A chain /hop/1 -> /hop/2 -> ... -> /hop/<n> -> /end of redirects with `status`.
void addRedirectChain(lvt::stub::ServiceStub& stub, int n, int status = 302) {
    // Starting at /hop/k costs n - k + 1 redirects. With n = 4, /hop/2 goes to 3, to 4 and to
    // /end, which is three, while /hop/1 takes four.
    for (int i = 1; i <= n; ++i) {
        auto r =
            lvt::stub::Route::withBody("GET", "/hop/" + std::to_string(i), "moved", status, "text/plain");
        // Location holds a path without a host, so the client has to resolve it against the
        // address it has just asked.
        r.headers = {{"Location", i == n ? std::string("/end") : "/hop/" + std::to_string(i + 1)}};
        stub.addRoute(r);
    }
    stub.addRoute(lvt::stub::Route::withBody("GET", "/end", "<VAST/>", 200, "application/xml"));
}

// The cap is three redirects on a chain of four hops, so the two starting points lie just within
// it and just past it. Each is tried with and without a Host field from the caller, to show that
// the field changes neither the count nor the later requests.
TEST_F(HTTPClientTest, RedirectCapCountsEveryHopAndHostGoesToTheFirstRequestOnly) {
    addRedirectChain(*stub, 4);
    struct Case {
        const char* name;
        std::string start;
        bool withHost;
        long code;  // 0: success
    } cases[] = {
        {"three redirects pass", "hop/2", false, 0},
        {"four redirects fail", "hop/1", false, Foundation::NSURLErrorHTTPTooManyRedirects},
        {"with Host, three redirects pass", "hop/2", true, 0},
        {"with Host, four redirects fail", "hop/1", true, Foundation::NSURLErrorHTTPTooManyRedirects},
    };
    for (const auto& c : cases) {
        stub->clearRequests();
        // The list is built anew for each case, so a Host field added for one does not carry over
        // to the next.
        HTTPHeaders headers = {{"User-Agent", "lvt-test"}};
        if (c.withHost)
            headers.emplace_back("Host", "127.0.0.1");
        Replies replies;
        client()
            .request(stub->baseUrl() + c.start, HTTPMethod::get, std::nullopt, headers, RequestLimits{3, {}})
            ->responseString(replies.handler());
        waitFor([&] { return !replies.results.empty(); }, c.name);
        const auto& r = replies.results.front();
        if (c.code == 0) {
            ASSERT_TRUE(r.isSuccess()) << c.name;
            EXPECT_EQ(r.value(), "<VAST/>") << c.name;
        } else {
            ASSERT_TRUE(r.isFailure()) << c.name;
            EXPECT_EQ(r.error()->code, c.code) << c.name;
        }
        const auto log = stub->requests();
        // At least one redirect must have been followed, or the loop over the later requests would
        // check nothing.
        ASSERT_GE(log.size(), 2u) << c.name;
        // The Host that the client forms itself has the port, and the caller's has none. That
        // difference tells which of the two was sent.
        const std::string ownHost = "127.0.0.1:" + std::to_string(stub->port());
        EXPECT_EQ(log[0].header("Host"), c.withHost ? "127.0.0.1" : ownHost) << c.name;
        for (std::size_t i = 1; i < log.size(); ++i) {
            EXPECT_EQ(log[i].header("Host"), ownHost) << c.name << " request " << i;
            EXPECT_EQ(log[i].header("User-Agent"), "lvt-test") << c.name << " request " << i;
        }
        // Three followed redirects and the first request make four. In the failing case the fourth
        // redirect is received but its target is not asked for.
        EXPECT_LE(log.size(), 4u) << c.name << ": no request past the cap";
    }
}

TEST_F(HTTPClientTest, ReplySizeCapFailsALongerBodyWithTooMuchData) {
    // The cap is 1,048,576 bytes and is inclusive: a body of exactly that size passes, and one
    // byte more fails.
    const std::int64_t cap = 1 << 20;
    route("GET", "/exact", std::string(cap, 'x'));
    route("GET", "/over", std::string(cap + 1, 'x'));
    route("GET", "/big", std::string(2 * cap, 'x'));
    // The redirect limit is left unset by default, so the size is the one limit under test.
    auto within = [&](const std::string& target, std::optional<int> redirects = std::nullopt) {
        Replies replies;
        client()
            .request(stub->baseUrl() + target, HTTPMethod::get, std::nullopt, std::nullopt,
                     RequestLimits{redirects, cap})
            ->responseString(replies.handler());
        waitFor([&] { return !replies.results.empty(); }, target);
        return replies.results.front();
    };
    auto exact = within("exact");
    ASSERT_TRUE(exact.isSuccess());
    EXPECT_EQ(exact.value().size(), static_cast<std::size_t>(cap));
    for (const char* target : {"over", "big"}) {
        auto r = within(target);
        ASSERT_TRUE(r.isFailure()) << target;
        EXPECT_EQ(r.error()->code, Foundation::NSURLErrorDataLengthExceedsMaximum) << target;
    }
    // Without a cap the same body comes whole.
    EXPECT_EQ(fetch(stub->baseUrl() + "big").value().size(), static_cast<std::size_t>(2 * cap));
}

TEST_F(HTTPClientTest, URLTextTheParserRefusesFailsWithoutSending) {
    // The first URL has a bare space and letters outside ASCII. The same search in percent-encoded
    // form is accepted in the first test.
    for (const std::string& url : {stub->baseUrl() + "api/search?q=Sơn Tùng", std::string("")}) {
        auto reply = fetch(url);
        ASSERT_TRUE(reply.isFailure()) << url;
        EXPECT_EQ(reply.error()->code, Foundation::NSURLErrorBadURL);
    }
    // The log was not cleared between the URLs, so this covers both of them.
    EXPECT_EQ(stub->requestCount(), 0u);
}

TEST_F(HTTPClientTest, CancelledRequestsStillAnswerOnceWithTheCancelledError) {
    route("GET", "/slow/*", "late");
    route("GET", "/fast", "ok");
    // The delay keeps a real reply from getting in before the cancel.
    stub->setFault("", "/slow/*", lvt::stub::Fault::delay(5));
    Replies one;
    auto request = client().request(stub->baseUrl() + "slow/1");
    request->responseString(one.handler());
    request->cancel();
    waitFor([&] { return !one.results.empty(); }, "the cancelled reply");
    Replies late;
    request->responseString(late.handler());  // added after the end: runs too
    waitFor([&] { return !late.results.empty(); }, "the late handler");
    // Letting the loop run dry gives a wrongly repeated answer the chance to arrive before the
    // count is checked.
    Foundation::RunLoop::main().runUntilIdle();
    ASSERT_EQ(one.results.size(), 1u);
    EXPECT_EQ(one.results[0].error()->code, Foundation::NSURLErrorCancelled);
    EXPECT_EQ(late.results[0].error()->code, Foundation::NSURLErrorCancelled);

    // Both slow requests write to the same recorder, so it should end with two results.
    Replies running, spared;
    client().request(stub->baseUrl() + "slow/2")->responseString(running.handler());
    client().request(stub->baseUrl() + "slow/3")->responseString(running.handler());
    pollFor([&] { return stub->requestCount() >= 2; }, "both slow requests to arrive");
    client().cancelAllRequests();
    // This one is made after the cancel, which must reach only the requests that exist when it is
    // called.
    client().request(stub->baseUrl() + "fast")->responseString(spared.handler());
    waitFor([&] { return running.results.size() == 2 && spared.results.size() == 1; }, "every reply");
    for (const auto& r : running.results)
        EXPECT_EQ(r.error()->code, Foundation::NSURLErrorCancelled);
    EXPECT_EQ(spared.results[0].value(), "ok");
}

TEST_F(HTTPClientTest, BodiesAreDecodedByTheirCharset) {
    // An empty text means that the bytes cannot be decoded. With no charset they are read as
    // UTF-8, where 0xff can never occur. In ISO-8859-1 each byte is one character, so 0xe0 gives
    // à.
    struct Case {
        std::string body;
        std::optional<std::string> charset;
        std::optional<std::string> text;
    } cases[] = {
        {"Thành công", std::nullopt, "Thành công"},
        {"Th\xe0nh", "iso-8859-1", "Thành"},
        {"bad \xff\xfe", std::nullopt, std::nullopt},
        {"\xc0\x80", "utf-8", std::nullopt},  // an overlong form is not UTF-8
        {"", std::nullopt, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataRequest::decodeText(c.body, c.charset), c.text) << c.body;

    // The route() helper takes no content type, so this route is filled in by hand.
    lvt::stub::Route latin;
    latin.path = "/latin";
    latin.body = "caf\xe9";
    latin.contentType = "text/plain; charset=ISO-8859-1";
    stub->addRoute(latin);
    route("GET", "/binary", "\xff\xd8\xff");
    EXPECT_EQ(fetch(stub->baseUrl() + "latin").value(), "café");
    // The transfer itself succeeds here. The failure comes from turning the bytes into text, hence
    // the client's own error domain and not that of the URL errors.
    auto binary = fetch(stub->baseUrl() + "binary");
    ASSERT_TRUE(binary.isFailure());
    EXPECT_EQ(binary.error()->domain, HTTPClientErrorDomain);
}

TEST_F(HTTPClientTest, DownloadMovesTheFileToItsDestination) {
    route("GET", "/images/cover.jpg", "JPEG bytes");
    const auto destination =
        Foundation::FileManager::defaultManager().documentsDirectory() / "images" / "a.jpg";
    // Waiting inside the lambda keeps outcome alive for the handler, which holds it by reference.
    auto download = [&](bool removePrevious, bool createFolders) {
        std::optional<DownloadResponse> outcome;
        client()
            .download(stub->baseUrl() + "images/cover.jpg", {destination, removePrevious, createFolders})
            ->response([&](const DownloadResponse& r) { outcome = r; });
        waitFor([&] { return outcome.has_value(); }, "the download");
        return *outcome;
    };
    // The images folder does not exist yet and may not be created, so the file cannot be moved.
    // This has to run before the next download, which makes the folder.
    auto missingFolder = download(false, false);
    EXPECT_TRUE(missingFolder.error);
    EXPECT_FALSE(missingFolder.destinationURL);

    auto first = download(false, true);
    ASSERT_FALSE(first.error);
    EXPECT_EQ(first.response->statusCode(), 200);
    EXPECT_EQ(first.destinationURL->path(), destination.string());
    // The different content makes a real replacement visible at the end. The temporary stream
    // closes with this statement, so the text is in the file before the next download starts.
    std::ofstream(destination) << "old";
    EXPECT_TRUE(download(false, true).error) << "a file already there stays without the option";
    ASSERT_FALSE(download(true, true).error);
    std::ifstream in(destination);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "JPEG bytes");
}

}  // namespace
