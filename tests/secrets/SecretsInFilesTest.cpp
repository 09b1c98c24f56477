// No secret in any output or file: with a known session id, social-sign-in token, password and QR code
// in the settings and in requests that fail in every way the service can fail, nothing written to
// standard output or error, the log (captured and its file), the user defaults file, the database or
// any other file of the data folder holds them.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "SecretSearch.h"
#include "database/OfflineSongService.h"
#include "database/SongHistoryLoadListener.h"
#include "database/SongHistoryService.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"
#include "network/URLSession.h"
#include "service-stub/ServiceStub.h"
#include "service/ConstantsJson.h"
#include "service/FlexHttpRequest.h"
#include "service/GlobalEntity.h"
#include "service/PlaylistOnlineService.h"
#include "service/ServiceHttpClient.h"
#include "service/model/UserEntity.h"
#include "support/TestSupport.h"

namespace lvt {
namespace {

// Each value has its own prefix, so a failure message that quotes one tells which secret leaked
// and where to look.
const std::string sessionId = "sidS3CR3Tq7w2";
const std::string token = "tokS3CR3Tz9k4";
const std::string password = "pwS3CR3Tm1x8";
const std::string qrCode = "qrS3CR3Tv5n3";
const std::vector<std::string> secrets = {sessionId, token, password, qrCode};

// The history load needs a listener, but its result does not matter here: only what gets written
// along the way is checked.
struct NoListener : SongHistoryLoadListener {
    void onSongHistoryLoaded(const std::vector<std::shared_ptr<SongEntity>>&, const std::string&) override {}
};

TEST(Secrets, NoneInAnyOutputOrFile) {
    const auto data = lvt::testing::testDataFolder();
    // A sibling of the data folder, not a child: data folder "x" gives "x-outputs". Inside it, the
    // captured output would be searched and counted by secretsInFiles as one of the app's own
    // files.
    const auto outputs = data.parent_path() / (data.filename().string() + "-outputs");
    std::filesystem::create_directories(outputs);
    Foundation::LogCapture log;
    auto logFile = Foundation::Log::addFile(data / "Library" / "Logs" / "app.log");
    // Log capture, log file and descriptors are all in place before the stub starts, so nothing
    // the requests write from the first round on is missed.
    lvt::testing::CapturedDescriptors printed(outputs);

    stub::ServiceStub::Options options;
    options.catalogue = lvt::testing::stubCatalogue();
    stub::ServiceStub stub(options);
    ASSERT_TRUE(stub.start());
    auto& settings = Foundation::BuildSettings::shared();
    settings.set("api_base_url", stub.apiBaseUrl());
    settings.set("static_host", stub.baseUrl());
    // Keeps a slow or silent reply from using up the 20 given to waitFor at the end of each round.
    Foundation::URLSession::setTimeoutLimitForTesting(0.3);

    auto user = std::make_shared<UserEntity>();
    user->id = "42";
    user->username = "nguoi.nghe";
    // The token and session id also sit in the current user, so code that takes its credentials
    // from there handles the same searched values as the URLs built below.
    user->token = token;
    user->setSid(sessionId);
    user->loginProvider = LoginProviderType::Google;
    GlobalEntity::setCurrentUser(user);
    GlobalEntity::setLoginProvider(LoginProviderType::Google);
    GlobalEntity::setIsCheckSaveHistory(true);

    using C = ConstantsJson;
    // The replaced body holds only the first three characters of the session id,
    // "<html>sid</html>", so a logged reply body cannot be mistaken for a leak of the whole value.
    const stub::Fault faults[] = {stub::Fault(),
                                  stub::Fault::withStatus(500),
                                  stub::Fault::replaced(500, "<html>" + sessionId.substr(0, 3) + "</html>"),
                                  stub::Fault::malformed(),
                                  stub::Fault::drop(),
                                  stub::Fault::cutAfter(10),
                                  stub::Fault::delay(1)};
    for (const auto& fault : faults) {
        // Faults of the previous round go first, so that just one is set for each round.
        stub.clearFaults();
        stub.setFault("", "*", fault);
        // Between them these requests hand over the password as a parameter and the QR code, token
        // and session id as parts of a URL, the places from which an error message could quote
        // them.
        std::vector<Tasks::Task<std::string>> plain = {
            ServiceHttpClient::post(C::loginUrl(), {{"username", "nguoi.nghe"}, {"password", password}}).task,
            ServiceHttpClient::post(C::qrLoginUrl(qrCode)).task,
            ServiceHttpClient::post(C::socialLoginUrl("google", token, "iOS")).task,
            ServiceHttpClient::post(C::listenInfoUrl("123", "music")).task,
            ServiceHttpClient::get(C::userFavouritesUrl("music", sessionId, "42")).task,
        };
        FlexHttpRequest layer;
        std::vector<Tasks::Task<Json>> layered = {
            layer.post(C::socialLoginUrl("facebook", token, "iPhone"), Json::object(), 30),
            layer.post(C::logoutUrl(sessionId, "42"), Json::object(), 30),
            PlaylistOnlineService::shared().savePlaylist(
                C::createPlaylistUrl(sessionId, PlaylistTitle{"Mới"})),
        };
        // Reset in each round, as a profile marked as updated could otherwise make the refresh
        // skip its request.
        user->isUpdated = false;
        user->refreshProfileIfNeeded();
        SongHistoryService::shared()->loadServerHistory(std::make_shared<NoListener>(), "music");
        lvt::testing::waitFor(
            [&] {
                // Completion is enough, whether the request succeeded or failed; the tasks'
                // results are not looked at.
                for (const auto& t : plain)
                    if (!t.isCompleted())
                        return false;
                for (const auto& t : layered)
                    if (!t.isCompleted())
                        return false;
                // The profile refresh hands back no task to wait for, so its own flag is polled
                // instead.
                return !user->isProfileRequestInFlight();
            },
            "every request", 20);
    }
    SongEntity song("Lạc Trôi", "Sơn Tùng M-TP", "320");
    song.musicId = "1000123";
    // Puts rows in the database, so the search below reads a file with real content.
    EXPECT_TRUE(OfflineSongService::shared()->insert(song));
    EXPECT_TRUE(SongHistoryService::shared()->insert(song));
    stub.stop();
    // Writes the defaults to their file before the folder is searched; values held only in memory
    // would escape the search.
    Foundation::UserDefaults::standard().synchronize();
    // Must come before the checks: their failure messages quote the secret, and while output is
    // still captured they would land in the very text being searched.
    printed.restore();

    const std::string capturedText = log.text();
    for (const auto& secret : secrets) {
        EXPECT_EQ(printed.text().find(secret), std::string::npos) << secret << " printed";
        EXPECT_EQ(capturedText.find(secret), std::string::npos) << secret << " in the log";
    }
    std::size_t files = 0;
    // Comparing with an empty list, not just testing for emptiness, makes a failure print every
    // "secret in file" pair.
    EXPECT_EQ(lvt::testing::secretsInFiles(data, secrets, &files), std::vector<std::string>{});
    // The defaults file, the database and the log file were among them.
    EXPECT_TRUE(std::filesystem::exists(Foundation::UserDefaults::standard().file()));
    // These checks keep the search from passing just because there was nothing to read.
    EXPECT_TRUE(std::filesystem::exists(Foundation::FileManager::defaultManager().documentsDirectory() /
                                        "LVT_database.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(data / "Library" / "Logs" / "app.log"));
    EXPECT_GE(files, 3u);
    std::filesystem::remove_all(outputs);
}

}  // namespace
}  // namespace lvt
