// Session ids, tokens, passwords, QR codes, the access code and request URLs with their queries never
// reach the log, whichever path writes to it: failed requests of both clients, the stub's request log,
// database errors, an unreadable config file.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "database/DatabaseConnection.h"
#include "database/SongHistoryService.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "service-stub/ServiceStub.h"
#include "service/ConstantsJson.h"
#include "service/FlexHttpRequest.h"
#include "service/GlobalEntity.h"
#include "service/ServiceHttpClient.h"
#include "service/model/UserEntity.h"
#include "support/AwaitTransfers.h"
#include "support/TestSupport.h"

namespace lvt {
namespace {

// Each value is distinctive enough for a plain substring search to find it in a log message
// without matching ordinary text.
const std::string kSid = "SID7f3a9c";
const std::string kToken = "TOKENb81e4";
const std::string kPassword = "MatKhau55x";
const std::string kQrCode = "QRc0de91";
const std::string kAccessCode = "CODEa7e2k";

// The history request matters here for what it logs, so its result is dropped.
struct NoListener : SongHistoryLoadListener {
    void onSongHistoryLoaded(const std::vector<std::shared_ptr<SongEntity>>&, const std::string&) override {}
};

class Secrets : public ::testing::Test {
  protected:
    void SetUp() override {
        stub::ServiceStub::Options options;
        options.catalogue = testing::stubCatalogue();
        // Makes the stub log its request lines, which the test later requires to be present.
        options.printRequests = true;
        stub = std::make_unique<stub::ServiceStub>(options);
        ASSERT_TRUE(stub->start());
        auto& settings = Foundation::BuildSettings::shared();
        // The address is asked for after start() has succeeded, and the clients then build their
        // URLs on it.
        settings.set("api_base_url", stub->apiBaseUrl());
        settings.set("access_code", kAccessCode);
        auto user = std::make_shared<UserEntity>();
        user->id = "42";
        user->setSid(kSid);
        user->isUpdated = true;
        GlobalEntity::setCurrentUser(user);
    }
    void TearDown() override { stub->stop(); }

    template <class T>
    void finish(const Tasks::Task<T>& task) {
        testing::waitFor([&] { return task.isCompleted(); }, "the request");
    }

    std::unique_ptr<stub::ServiceStub> stub;
};

TEST_F(Secrets, NoLoggingPathPrintsThem) {
    // Capturing starts before the first request, so the messages of each failing path below are
    // among the records searched.
    Foundation::LogCapture log;
    const std::string qrUrl = ConstantsJson::qrLoginUrl(kQrCode);
    const std::string profileUrl = ConstantsJson::userProfileUrl("42", kSid) + "&token=" + kToken;

    // Requests that fail in every way, with the secrets in their paths, queries and bodies.
    for (const auto& fault : {stub::Fault::withStatus(500), stub::Fault::malformed(), stub::Fault::drop()}) {
        stub->clearFaults();
        stub->setFault("", "/api/*", fault);
        finish(
            ServiceHttpClient::post(ConstantsJson::loginUrl(), {{"password", kPassword}, {"token", kToken}})
                .task);
        finish(ServiceHttpClient::get(ConstantsJson::searchUrl("son tung")).task);
        finish(ServiceHttpClient::post(qrUrl).task);
        finish(FlexHttpRequest().get(profileUrl, 5));
        finish(FlexHttpRequest().post(qrUrl, Json{{"password", kPassword}, {"token", kToken}}, 5));
    }
    stub->clearFaults();
    // The stub holds its reply for 2 s while the client gives up after 0.2 s, which forces the
    // timeout message.
    stub->setFault("", "/api/*", stub::Fault::delay(2));
    finish(FlexHttpRequest().get(profileUrl, 0.2));  // a timeout
    stub->clearFaults();
    stub->setFault("", "/api/*", stub::Fault::withStatus(500));
    SongHistoryService::shared()->loadServerHistory(std::make_shared<NoListener>(), "music");
    // The loop above sends 15 requests, the timeout one and the history one, which makes 17.
    // Waiting for them keeps late messages from being missed by the search.
    testing::pollFor([&] { return stub->requestCount() >= 17; }, "every request at the stub");
    testing::awaitTransfers();

    // Database errors with the secrets in their bound values.
    auto database = DatabaseConnection::shared();
    // The table does not exist, so both statements fail and take the error path while holding
    // secret values.
    database->select("SELECT * FROM \"Nowhere\" WHERE sid = ?", {kSid}, "select failed", [](auto&) {});
    database->change("UPDATE \"Nowhere\" SET token = ? WHERE password = ?", {kToken, kPassword},
                     "update failed");

    // A config file that cannot be read, holding the access code.
    const auto config = Foundation::FileManager::defaultManager().dataFolder() / "config.json";
    // The array is never closed, so parsing fails with the code in the text. The temporary stream
    // closes at the end of this statement, so the file is complete before reload() reads it.
    std::ofstream(config) << "[\"" << kAccessCode << "\"";
    Foundation::BuildSettings::shared().reload();

    // These checks come first because a log that stayed silent would pass the search below without
    // proving anything.
    ASSERT_TRUE(log.contains("request fail"));
    ASSERT_TRUE(log.contains("request timeout"));
    ASSERT_TRUE(log.contains("/api/"));  // the stub's request lines
    for (const auto& record : log.records()) {
        for (const std::string& secret : {kSid, kToken, kPassword, kQrCode, kAccessCode, qrUrl, profileUrl}) {
            EXPECT_EQ(record.message.find(secret), std::string::npos)
                << "[" << record.category << "] " << record.message;
        }
        // Stricter than the search for secrets: a harmless query fails too, and so does an SQL
        // statement logged with its placeholders.
        EXPECT_EQ(record.message.find('?'), std::string::npos) << "a query in: " << record.message;
    }
}

}  // namespace
}  // namespace lvt
