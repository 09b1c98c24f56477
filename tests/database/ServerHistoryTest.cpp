// The signed-in user's listening history kept by the service, against the local stub.

#include <cstdlib>

#include "database/DatabaseTestSupport.h"
#include "database/SongHistoryService.h"
#include "foundation/BuildSettings.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "service/GlobalEntity.h"
#include "support/AwaitTransfers.h"
#include "support/TestSupport.h"

namespace lvt::testing {
namespace {

// Exercises loadServerHistory end to end against a local ServiceStub. A test signs a user in,
// optionally replaces the stub's reply, and starts the load. The request then carries the session
// id to the stub, the service keeps the whole reply in its history, and the listener receives the
// songs of the wanted type. The answer arrives later, so a test has to wait for the listener, for
// the history or for the transfers to end before it checks anything.
class Listener : public SongHistoryLoadListener {
  public:
    void onSongHistoryLoaded(const std::vector<std::shared_ptr<SongEntity>>& songs,
                             const std::string& type) override {
        ++calls;
        // The titles are replaced on each call, not appended, so they show the latest answer alone
        // while calls keeps the total.
        titles.clear();
        for (const auto& song : songs) {
            titles.push_back(song->musicTitle);
        }
        lastType = type;
    }
    int calls = 0;
    std::vector<std::string> titles;
    std::string lastType;
};

class ServerHistoryTest : public DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        stub::ServiceStub::Options options;
        // The catalogue supplies the default history reply, used by the tests that do not call
        // reply().
        options.catalogue = lvt::testing::stubCatalogue();
        stub = std::make_unique<stub::ServiceStub>(options);
        ASSERT_TRUE(stub->start());
        // The address is read only after the stub has started, and it must be set before the first
        // load so that requests go to the stub.
        Foundation::BuildSettings::shared().set("api_base_url", stub->apiBaseUrl());
        listener = std::make_shared<Listener>();
    }
    void TearDown() override { stub->stop(); }

    // Without this call there is no current user; the sid given here is what the request later
    // sends as its "sid" parameter.
    void signIn(const std::string& sid) {
        auto user = std::make_shared<UserEntity>();
        user->id = "42";
        user->setSid(sid);
        GlobalEntity::setCurrentUser(user);
    }

    std::vector<stub::LoggedRequest> historyRequests() const {
        std::vector<stub::LoggedRequest> found;
        // The stub logs requests of every path, so the list is narrowed to the history endpoint
        // before anything is counted.
        for (const auto& request : stub->requests()) {
            if (request.path == "/api/music/history_listen") {
                found.push_back(request);
            }
        }
        return found;
    }

    // Puts a fixed JSON body in place of the catalogue's answer for the history endpoint.
    void reply(const std::string& body) {
        stub::Route route;
        route.method = "POST";
        route.path = "/api/music/history_listen";
        route.body = body;
        route.contentType = "application/json";
        stub->addRoute(route);
    }

    // Waits until the history request has been answered and its reply handled.
    void settle() {
        // In the failing cases the listener is never called, so there is no callback to wait for.
        // The request must be seen first, then the transfers are waited for, so that a wrong late
        // call would still be noticed.
        waitFor([&] { return !historyRequests().empty(); }, "the history request");
        awaitTransfers();
    }

    std::unique_ptr<stub::ServiceStub> stub;
    std::shared_ptr<Listener> listener;
};

TEST_F(ServerHistoryTest, TheListenerGetsTheSongsOfItsKindAndTheSessionIdStaysPrivate) {
    // Types are compared exactly: "Khác" is of type "Music" with a capital letter and is not
    // handed over for "music". Two of the four songs remain.
    reply(R"({"code": 200, "data": [
        {"music_title": "Một", "type": "music"}, {"music_title": "Clip", "type": "video"},
        {"music_title": "Hai", "type": "music"}, {"music_title": "Khác", "type": "Music"}]})");
    // The ampersand, blank and equals sign would split or cut the query if the sid were not
    // encoded; the stub must decode the very same text.
    signIn("s&id =1");
    Foundation::LogCapture output;
    SongHistoryService::shared()->loadServerHistory(listener, "music");
    waitFor([&] { return listener->calls == 1; }, "the listener");

    EXPECT_EQ(listener->titles, (std::vector<std::string>{"Một", "Hai"}));
    EXPECT_EQ(listener->lastType, "music");
    // All four songs are kept, so the filter by type applies to what the listener gets and not to
    // the history.
    EXPECT_EQ(SongHistoryService::shared()->history.size(), 4u);
    const auto requests = historyRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].queryValue("sid"), "s&id =1");
    EXPECT_EQ(requests[0].query.size(), 1u);
    EXPECT_EQ(requests[0].body, "");
    EXPECT_EQ(output.text().find("s&id"), std::string::npos);

    SongHistoryService::shared()->loadServerHistory(listener, "video");
    waitFor([&] { return listener->calls == 2; }, "the second answer");
    EXPECT_EQ(listener->titles, (std::vector<std::string>{"Clip"}));
}

TEST_F(ServerHistoryTest, TheCatalogueReplyReachesTheListener) {
    signIn("sid-1");
    SongHistoryService::shared()->loadServerHistory(listener, "music");
    waitFor([&] { return listener->calls == 1; }, "the listener");
    EXPECT_EQ(listener->titles.size(), 5u);
    EXPECT_EQ(listener->titles.front(), "Lạc Trôi");
}

TEST_F(ServerHistoryTest, WithoutASessionNothingIsSent) {
    SongHistoryService::shared()->loadServerHistory(listener, "music");
    // A sid of white space only counts as no session, just like having no user at all.
    signIn(" \n");
    SongHistoryService::shared()->loadServerHistory(listener, "music");
    // Lets any transfer that was started by mistake finish, so that the check for no requests does
    // not pass merely by being early.
    awaitTransfers();
    EXPECT_TRUE(historyRequests().empty());
    EXPECT_EQ(listener->calls, 0);
}

TEST_F(ServerHistoryTest, FailedOrEmptyRepliesCallNobody) {
    struct Case {
        const char* name;
        std::function<void(stub::ServiceStub&)> prepare;
    };
    const std::vector<Case> cases{
        {"not JSON",
         [](stub::ServiceStub& s) {
             s.setFault("POST", "/api/music/history_listen*", stub::Fault::malformed());
         }},
        {"dropped",
         [](stub::ServiceStub& s) { s.setFault("POST", "/api/music/history_listen*", stub::Fault::drop()); }},
        {"empty data",
         [](stub::ServiceStub& s) {
             // This case comes last because it adds a route, and the loop below resets only faults
             // and requests.
             stub::Route route;
             route.method = "POST";
             route.path = "/api/music/history_listen";
             route.body = R"({"code": 200, "data": []})";
             s.addRoute(route);
         }},
    };
    signIn("sid-1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stub->clearFaults();
        // A request left over from the case before would satisfy settle() at once, before the new
        // one has been sent.
        stub->clearRequests();
        c.prepare(*stub);
        SongHistoryService::shared()->loadServerHistory(listener, "music");
        settle();
        EXPECT_EQ(listener->calls, 0);
        // A failed or empty answer leaves nothing in the history, which has been empty since the
        // start of the test.
        EXPECT_TRUE(SongHistoryService::shared()->history.empty());
    }
}

TEST_F(ServerHistoryTest, AnAbsentListenerStillKeepsTheHistory) {
    signIn("sid-1");
    SongHistoryService::shared()->loadServerHistory(nullptr, "music");
    // With no listener to call, the filled history is the only sign that the reply was handled; 5
    // is the number of songs in the catalogue's reply.
    waitFor([&] { return SongHistoryService::shared()->history.size() == 5; }, "the history");
}

}  // namespace
}  // namespace lvt::testing
