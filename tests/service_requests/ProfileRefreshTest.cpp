// The current user's profile refresh: one request at a time, the merge rules, and retries after a
// failure.

#include <gtest/gtest.h>

#include "ServiceRequestsTestSupport.h"
#include "service/GlobalEntity.h"
#include "service/model/UserEntity.h"
#include "support/AwaitTransfers.h"

namespace lvt {
namespace {

using testing::waitFor;

// Checks when a user record asks for its profile and what a reply may change in it. A test routes
// a reply or a fault, takes a fresh record from the fixture, refreshes it and inspects the fields.
// Two states of the record steer the flow: a request in flight holds back further ones, and a
// finished merge, shown by isUpdated, ends them for good. Failures must clear the first without
// setting the second, so that a later call can try again.
class ProfileRefreshTest : public testing::ServiceStubTest {
  protected:
    std::shared_ptr<UserEntity> user() {
        auto u = signedInUser("42", "sid-42");
        // A record that counts as updated sends nothing, so each test would wait for a request
        // that never comes.
        u->isUpdated = false;
        u->email = "cu@lyravontel.vn";
        u->name = "Tên cũ";
        // The replies use other numbers, such as 2 or 3, so a kept value and a replaced one can be
        // told apart.
        u->vip_level = 1;
        u->vip_time_expired = 1700000000;
        u->user_gender = 1;
        u->user_avatar_url = "avatar-cu";
        u->user_level = 5;
        return u;
    }
    void profileReply(const std::string& body) { route("GET", "/api/user/profile/*", body); }
    // Refreshes and waits until the request has ended.
    void refresh(const std::shared_ptr<UserEntity>& u) {
        u->refreshProfileIfNeeded();
        // Waits for the end of the request and not for isUpdated, which stays false after a
        // refused or failed reply.
        waitFor([&] { return !u->isProfileRequestInFlight(); }, "the profile reply");
    }
};

TEST_F(ProfileRefreshTest, MergeRules) {
    struct Case {
        const char* what;
        const char* data;
        std::function<void(const UserEntity&)> check;
    } cases[] = {
        {"zero numbers and blank texts keep the current values",
         R"({"id": 42, "vip_level": 0, "vip_time_expired": 0, "email": "  ", "name": "", "user_gender": 0})",
         [](const UserEntity& u) {
             EXPECT_EQ(u.vip_level, 1);
             EXPECT_EQ(u.vip_time_expired, 1700000000);
             EXPECT_EQ(u.email, "cu@lyravontel.vn");
             EXPECT_EQ(u.name, "Tên cũ");
             // The reply sends gender 0, which counts as not given, just like the zero level and
             // expiry time.
             EXPECT_EQ(u.user_gender, 1);
         }},
        {"new values replace, texts as sent",
         R"({"id": 42, "vip_level": 2, "vip_time_expired": 1800000000, "email": " moi@lyravontel.vn",
             "name": "Tên mới", "user_phone_number": "0901", "user_identity_card": "0790",
             "user_birthday": "1990-01-01", "user_gender": 2, "user_interests": "Nhạc trẻ"})",
         [](const UserEntity& u) {
             EXPECT_EQ(u.vip_level, 2);
             EXPECT_EQ(u.vip_time_expired, 1800000000);
             // The leading space survives: a text of spaces alone is ignored, but one with content
             // is stored untrimmed.
             EXPECT_EQ(u.email, " moi@lyravontel.vn");
             EXPECT_EQ(u.name, "Tên mới");
             EXPECT_EQ(u.user_phone_number, "0901");
             EXPECT_EQ(u.user_identity_card, "0790");
             EXPECT_EQ(u.user_birthday, "1990-01-01");
             EXPECT_EQ(u.user_gender, 2);
             EXPECT_EQ(u.user_interests, "Nhạc trẻ");
         }},
        {"identity, session, pictures and level never change",
         R"({"id": 99, "username": "khac", "sid": "sid-moi", "user_avatar_url": "a", "user_cover_url": "c",
             "user_level": 9})",
         [](const UserEntity& u) {
             // The reply carries id 99, and it is merged all the same without touching the
             // record's own id.
             EXPECT_EQ(u.id, "42");
             EXPECT_EQ(u.username, "nguoi.nghe");
             EXPECT_EQ(u.sid(), "sid-42");
             EXPECT_EQ(u.user_avatar_url, "avatar-cu");
             EXPECT_EQ(u.user_level, 5);
         }},
        {"a user without id only turns the gender to -1", R"({"email": "x@y.vn", "user_gender": 2})",
         [](const UserEntity& u) {
             // The reply says 2, yet -1 is stored; the email sent along with it is ignored as
             // well.
             EXPECT_EQ(u.user_gender, -1);
             EXPECT_EQ(u.email, "cu@lyravontel.vn");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Wraps the row's user object into the full reply, for example {"code": 200, "data":
        // {"id": 42, ...}}.
        profileReply(std::string(R"({"code": 200, "data": )") + c.data + "}");
        // A new record for each row, since a merged one would send no further request.
        auto u = user();
        refresh(u);
        // Holds for every row, even where the reply altered none of the checked fields.
        EXPECT_TRUE(u->isUpdated);
        c.check(*u);
    }
}

TEST_F(ProfileRefreshTest, RefusedOrFailedRepliesChangeNothingAndAllowARetry) {
    struct Case {
        const char* what;
        const char* body;
        int status;
    } cases[] = {
        {"refused", R"({"code": 401, "data": {"id": 42, "vip_level": 3}})", 200},
        {"no data", R"({"code": 200})", 200},
        {"not JSON", "<html>lỗi</html>", 500},
        {"empty", "", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The count below is per row: one request from each of the two refreshes.
        stub->clearRequests();
        profileReply(c.body);
        auto u = user();
        refresh(u);
        EXPECT_FALSE(u->isUpdated);
        // The refused reply offers level 3 with HTTP status 200, so it is the 401 in the body that
        // blocks the merge.
        EXPECT_EQ(u->vip_level, 1);
        refresh(u);
        EXPECT_EQ(stub->requestCount(), 2u) << "the next call sends again";
    }
}

TEST_F(ProfileRefreshTest, OneRequestInFlightAndNoneOnceMerged) {
    // Keeps the first request open long enough for the repeated calls below to fall within it.
    stub->setFault("GET", "/api/user/profile/*", lvt::stub::Fault::delay(0.3));
    auto u = user();
    GlobalEntity::setCurrentUser(u);
    u->refreshProfileIfNeeded();
    u->refreshProfileIfNeeded();
    EXPECT_EQ(GlobalEntity::currentSid(), "sid-42");
    EXPECT_TRUE(waitFor([&] { return u->isUpdated; }, "the merge"));
    EXPECT_EQ(stub->requestCount(), 1u);
    u->refreshProfileIfNeeded();
    // Gives queued work a chance to run, so that a wrongly sent second request could still show up
    // in the count.
    Foundation::RunLoop::main().runUntilIdle();
    EXPECT_EQ(stub->requestCount(), 1u);
    EXPECT_EQ(stub->requests()[0].target, "/api/user/profile/42&sid=sid-42");
}

TEST_F(ProfileRefreshTest, ATransportFailureClearsTheMark) {
    // Only the first request is dropped; the second gets the stub's usual reply and can merge.
    stub->setFault("GET", "/api/user/profile/*", lvt::stub::Fault::drop().only(1));
    auto u = user();
    refresh(u);
    EXPECT_FALSE(u->isUpdated);
    refresh(u);
    EXPECT_TRUE(u->isUpdated);
}

TEST_F(ProfileRefreshTest, AReplyForARecordThatIsGoneIsDropped) {
    stub->setFault("GET", "/api/user/profile/*", lvt::stub::Fault::delay(0.2));
    auto u = user();
    u->refreshProfileIfNeeded();
    std::weak_ptr<UserEntity> weak = u;
    u.reset();
    // Checked while the reply is still held back: the pending request must not own the record.
    EXPECT_TRUE(weak.expired());
    // Makes sure that the request really went out; otherwise there would be no reply to drop.
    ASSERT_TRUE(waitForRequests(1));
    // The reply arrives and finds nothing to merge into.
    testing::awaitTransfers();
}

}  // namespace
}  // namespace lvt
