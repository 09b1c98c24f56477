// Every request of the service layer against every fault the service can show: each ends once, in a
// short time, with the app's own outcome. For the time-out and trickle rows the time-outs are limited
// to two seconds, so that they stay quick; every request of one fault runs at the same time.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "network/URLError.h"
#include "network/URLSession.h"
#include "service-stub/ServiceStub.h"
#include "service/ConstantsJson.h"
#include "service/FlexHttpRequest.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/PlaylistOnlineDetailService.h"
#include "service/PlaylistOnlineService.h"
#include "service/ServiceHttpClient.h"
#include "service/UpgradeService.h"
#include "service_requests/ServiceRequestsTestSupport.h"
#include "support/TestSupport.h"

namespace lvt {
namespace {

using C = ConstantsJson;

// How a request ended, as the app sees it.
struct Outcome {
    bool succeeded = false;
    bool readable = false;  // the reply is JSON (or the service's own result)
    bool empty = true;      // a list result without entries
    std::string domain;
    long code = 0;

    std::string text() const {
        if (succeeded)
            return std::string(readable ? "readable" : "unreadable") + (empty ? "" : " with entries");
        return domain + " " + std::to_string(code);
    }
};

using Ending = std::function<void(Outcome)>;
using Send = std::function<void(Ending)>;

enum class Way { client, layer, service };

struct RequestRow {
    const char* purpose;
    Way way;
    Send send;
};

template <class T>
Outcome outcomeOf(const Tasks::Task<T>& task) {
    Outcome outcome;
    outcome.succeeded = task.isSucceeded();
    if (const auto error = task.error()) {
        outcome.domain = error->domain;
        outcome.code = error->code;
    } else if (task.isCancelled()) {
        outcome.domain = "cancelled";
    }
    return outcome;
}

Send client(HTTPClient::HTTPMethod method, std::function<std::string()> url) {
    return [method, url](Ending end) {
        ServiceHttpClient::request(method, url()).task.continueWith([end](const Tasks::Task<std::string>& t) {
            Outcome outcome = outcomeOf(t);
            if (t.isSucceeded()) {
                outcome.readable = JsonMapper::parse(t.result()).has_value();
            }
            end(outcome);
        });
    };
}

Send layer(bool post, std::function<std::string()> url) {
    return [post, url](Ending end) {
        FlexHttpRequest layer;
        auto task = post ? layer.post(url(), Json::object(), FlexHttpRequest::defaultTimeout)
                         : layer.get(url(), FlexHttpRequest::defaultTimeout);
        task.continueWith([end](const Tasks::Task<Json>& t) {
            Outcome outcome = outcomeOf(t);
            outcome.readable = t.isSucceeded() && t.result().is_object();
            end(outcome);
        });
    };
}

template <class T>
Send service(std::function<Tasks::Task<T>()> start) {
    return [start](Ending end) {
        start().continueWith([end](const Tasks::Task<T>& t) {
            Outcome outcome = outcomeOf(t);
            outcome.readable = t.isSucceeded();
            if constexpr (requires { t.result().empty(); }) {
                outcome.empty = !t.isSucceeded() || t.result().empty();
            }
            end(outcome);
        });
    };
}

std::vector<RequestRow> everyRequest(const std::string& sid) {
    using M = HTTPClient::HTTPMethod;
    const auto get = M::get;
    const auto post = M::post;
    return {
        {"home page", Way::client, client(get, [] { return C::homeUrl(); })},
        {"album page", Way::client, client(get, [] { return C::albumPageUrl(); })},
        {"topic list", Way::client, client(get, [] { return C::topicListUrl(); })},
        {"charts", Way::client, client(get, [] { return C::chartsUrl(); })},
        {"category list", Way::client, client(get, [] { return C::categoryListUrl(); })},
        {"category tab", Way::client,
         client(post, [] { return C::categoryTabUrl(std::nullopt, std::nullopt, "new"); })},
        {"album songs", Way::client, client(post, [] { return C::albumSongsUrl("3001"); })},
        {"artist profile", Way::client, client(post, [sid] { return C::artistProfileUrl("77", sid); })},
        {"pre-roll ads", Way::client, client(get, [] { return C::adsPrerollUrl(); })},
        {"listen information", Way::client, client(post, [] { return C::listenInfoUrl("123", "music"); })},
        {"video listen information", Way::client,
         client(post, [] { return C::listenInfoUrl("456", "video"); })},
        {"search suggestions", Way::client, client(get, [] { return C::searchUrl("Sơn Tùng"); })},
        {"search page", Way::client, client(get, [] { return C::searchPageUrl("Sơn Tùng", "music", 2); })},
        {"sign-in", Way::client, client(post, [] { return C::loginUrl(); })},
        {"registration", Way::client, client(post, [] { return C::registerUrl(); })},
        {"QR sign-in", Way::client, client(post, [] { return C::qrLoginUrl("QR-7f3a"); })},
        {"Google sign-in", Way::client, client(get, [] { return C::socialLoginUrl("google", "g", "iOS"); })},
        {"Facebook sign-in", Way::layer,
         layer(false, [] { return C::socialLoginUrl("facebook", "f", "iPhone"); })},
        {"sign-out", Way::layer, layer(false, [sid] { return C::logoutUrl(sid, "42"); })},
        {"profile", Way::client, client(get, [sid] { return C::userProfileUrl("42", sid); })},
        {"like", Way::client, client(post, [sid] { return C::favouriteUrl("123", sid, "music", true); })},
        {"unlike", Way::client, client(post, [sid] { return C::favouriteUrl("123", sid, "music", false); })},
        {"favourite songs", Way::client,
         client(post, [sid] { return C::userFavouritesUrl("music", sid, "42"); })},
        {"favourite videos", Way::client,
         client(post, [sid] { return C::userFavouritesUrl("video", sid, "42"); })},
        {"listening history", Way::client, client(post, [sid] { return C::historyListenUrl(sid); })},
        {"playlist songs to play", Way::client,
         client(get, [sid] { return C::userPlaylistSongsToPlayUrl(9, sid); })},
        {"topic playlist songs", Way::client,
         client(post, [] { return C::topicPlaylistSongsUrl("/nghe-playlist/7001"); })},
        {"version check", Way::service,
         service<UpgradeInfo>([] { return UpgradeService::shared().checkUpgrade(); })},
        {"user playlists", Way::service, service<PlaylistList>([] {
             return PlaylistOnlineService::shared().loadUserPlaylists(C::userPlaylistsUrl("42"));
         })},
        {"topic playlists", Way::service, service<PlaylistList>([] {
             return PlaylistOnlineService::shared().loadTopicPlaylists(C::topicPlaylistsUrl("tam-trang"));
         })},
        {"playlist creation", Way::service, service<Json>([sid] {
             return PlaylistOnlineService::shared().savePlaylist(
                 C::createPlaylistUrl(sid, PlaylistTitle{"Mới"}));
         })},
        {"playlist renaming", Way::service, service<Json>([sid] {
             return PlaylistOnlineService::shared().savePlaylist(
                 C::renamePlaylistUrl(sid, 9, PlaylistTitle{"Tên mới"}));
         })},
        {"playlist deletion", Way::service, service<Json>([sid] {
             return PlaylistOnlineService::shared().deletePlaylist(C::deletePlaylistUrl(sid, 9));
         })},
        {"playlist detail", Way::service, service<SongList>([sid] {
             return PlaylistOnlineDetailService::shared().loadSongs(C::userPlaylistDetailUrl(9, sid));
         })},
        {"song added to a playlist", Way::service, service<Json>([sid] {
             return PlaylistOnlineDetailService::shared().addMusic(
                 C::addMusicToPlaylistUrl(sid, 9, "123", "77", "Sơn Tùng M-TP"));
         })},
        {"playlist edit", Way::service, service<Json>([sid] {
             return PlaylistOnlineDetailService::shared().editPlaylist(
                 C::editPlaylistUrl(sid, PlaylistTitle{"Nhạc chill"}, 9, "123", "Đen", "78"));
         })},
    };
}

// What a fault must give on each way.
using Expectation = std::function<bool(Way, const Outcome&)>;

bool failsWith(const Outcome& o, const std::string& domain, long code) {
    return !o.succeeded && o.domain == domain && o.code == code;
}

// The playlist services' list requests end cancelled when their request failed.
bool cancelledByService(Way way, const Outcome& o) {
    return way == Way::service && o.domain == "cancelled";
}

// Transport failures reach the plain client unchanged; the request layer turns a time-out into its own
// error, and a service passes the layer's or client's error on.
Expectation transportFailure(long code) {
    return [code](Way way, const Outcome& o) {
        if (way == Way::client)
            return failsWith(o, Foundation::NSURLErrorDomain, code);
        if (code == Foundation::NSURLErrorTimedOut && failsWith(o, FlexHttpRequest::errorDomain, 500))
            return true;
        return failsWith(o, Foundation::NSURLErrorDomain, code) || cancelledByService(way, o);
    };
}

// A reply came but is not the service's JSON: the plain client delivers the text, which does not read
// (or fails as text that cannot be decoded); the request layer fails as unreadable; a service fails or
// ends without entries.
bool unreadable(Way way, const Outcome& o) {
    switch (way) {
        case Way::client:
            return (o.succeeded && !o.readable) ||
                   failsWith(o, Foundation::NSURLErrorDomain, Foundation::NSURLErrorCannotDecodeContentData);
        case Way::layer:
            return failsWith(o, Foundation::NSCocoaErrorDomain, 3840);
        case Way::service:
            return !o.succeeded || o.empty;
    }
    return false;
}

// Fails as a transport failure of any kind.
bool connectionLost(Way way, const Outcome& o) {
    return (!o.succeeded && o.domain == Foundation::NSURLErrorDomain &&
            o.code != Foundation::NSURLErrorCancelled) ||
           cancelledByService(way, o);
}

struct FaultRow {
    const char* name;
    std::function<void(stub::ServiceStub&)> set;  // empty: the stub is not there
    Expectation expected;
    bool outlastsTimeouts = false;  // the time-outs are shortened for it
};

// Seconds: every time-out of the table (the delay and trickle faults outlast it).
constexpr double timeLimit = 2;

class FaultInjectionTest : public lvt::testing::ServiceStubTest {
  protected:
    void SetUp() override {
        ServiceStubTest::SetUp();
        GlobalEntity::setCurrentUser(signedInUser("42", "sid-42"));
    }

    void pointAt(const std::string& base) {
        auto& settings = Foundation::BuildSettings::shared();
        settings.set("api_base_url", base + "api/");
        settings.set("static_host", base);
    }

    // Sends every request at once; the outcome of each, by purpose, once all have ended.
    std::map<std::string, std::vector<Outcome>> sendAll(const std::vector<RequestRow>& rows) {
        auto outcomes = std::make_shared<std::map<std::string, std::vector<Outcome>>>();
        for (const auto& row : rows) {
            row.send([outcomes, purpose = std::string(row.purpose)](Outcome o) {
                (*outcomes)[purpose].push_back(o);
            });
        }
        lvt::testing::waitFor([&] { return outcomes->size() == rows.size(); }, "every request to end", 20);
        // Anything that would end a request twice has had its chance by now.
        Foundation::RunLoop::main().runUntil([] { return false; }, 0.2);
        return *outcomes;
    }
};

// A port on 127.0.0.1 that nothing listens on.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

TEST_F(FaultInjectionTest, EveryRequestAgainstEveryFault) {
    using stub::Fault;
    const auto any = [](Fault fault) {
        return [fault](stub::ServiceStub& s) { s.setFault("", "*", fault); };
    };
    const FaultRow faults[] = {
        {"no fault", any(Fault()), [](Way, const Outcome& o) { return o.succeeded; }},
        {"time-out", any(Fault::delay(4)), transportFailure(Foundation::NSURLErrorTimedOut), true},
        {"connection refused", {}, transportFailure(Foundation::NSURLErrorCannotConnectToHost)},
        {"dropped before the reply", any(Fault::drop()), connectionLost},
        {"dropped mid-body", any(Fault::cutAfter(1)), connectionLost},
        {"cut body", any(Fault::cutAfter(8)), connectionLost},
        {"500 with an HTML body",
         any(Fault::replaced(500, "<html><body>Internal Server Error</body></html>")), unreadable},
        {"garbage body", any(Fault::malformed()), unreadable},
        {"trickle slower than the time-out", any(Fault::trickle(1)),
         transportFailure(Foundation::NSURLErrorTimedOut), true},
        {"body of 100 MB", any(Fault::oversize(100u * 1024 * 1024)),
         transportFailure(Foundation::NSURLErrorDataLengthExceedsMaximum)},
    };
    const auto rows = everyRequest("sid-42");
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // A fresh stub for each fault: no reply held back by the fault before reaches this one.
        stub->stop();
        ASSERT_TRUE(stub->start());
        stub->clearFaults();
        Foundation::URLSession::setTimeoutLimitForTesting(fault.outlastsTimeouts ? timeLimit : 0);
        if (fault.set) {
            fault.set(*stub);
            pointAt(stub->baseUrl());
        } else {
            pointAt("http://127.0.0.1:" + std::to_string(closedPort()) + "/");
        }
        const auto started = std::chrono::steady_clock::now();
        const auto outcomes = sendAll(rows);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
        for (const auto& row : rows) {
            const auto it = outcomes.find(row.purpose);
            ASSERT_NE(it, outcomes.end()) << row.purpose;
            ASSERT_EQ(it->second.size(), 1u) << row.purpose << " ended more than once";
            EXPECT_TRUE(fault.expected(row.way, it->second.front()))
                << row.purpose << ": " << it->second.front().text();
        }
    }
}

TEST_F(FaultInjectionTest, RepliesUpToTheCapArriveWhole) {
    pointAt(stub->baseUrl());
    using Foundation::URLSession;
    struct Case {
        std::int64_t bytes;
        bool arrives;
    } cases[] = {{URLSession::maximumReplyBytes, true}, {URLSession::maximumReplyBytes + 1, false}};
    // The largest reply of the service's samples fits many times over.
    EXPECT_GT(URLSession::maximumReplyBytes,
              100 * static_cast<std::int64_t>(lvt::testing::readFixture("service/charts.json").size()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        stub->clearFaults();
        stub->setFault("", "*", stub::Fault::oversize(static_cast<std::size_t>(c.bytes)));
        auto task = ServiceHttpClient::get(C::homeUrl()).task;
        ASSERT_TRUE(lvt::testing::waitFor([&] { return task.isCompleted(); }, "the reply", 30));
        if (c.arrives) {
            ASSERT_TRUE(task.isSucceeded());
            EXPECT_EQ(static_cast<std::int64_t>(task.result().size()), c.bytes);
        } else {
            ASSERT_TRUE(task.isFaulted());
            EXPECT_EQ(task.error()->code, Foundation::NSURLErrorDataLengthExceedsMaximum);
        }
    }
}

}  // namespace
}  // namespace lvt
