// Every kind of transfer (the service's replies, pictures, media streams, downloads) against every fault
// the service can show: each ends once, in bounded time, with the ending the app must reach. Each kind's
// limits are scaled, in proportion, to a couple of seconds, and the faults are set between them: a reply
// held longer than the wait for the next bytes but shorter than the deadline, a trickle that keeps the
// wait satisfied and outlasts the deadline, a body larger than the cap. So a removed guard turns a row red.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "avfoundation/AVPlayer.h"
#include "avfoundation/AVPlayerItem.h"
#include "avfoundation/DecodingWorkers.h"
#include "avfoundation/NullAudioSink.h"
#include "downloadqueue/DownloadQueue.h"
#include "foundation/BuildSettings.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "imageloader/RemoteImageLoader.h"
#include "network/TransferLimits.h"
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
    // A list result: whether it came without entries. None for any other result (the version check's
    // answers), which has no entries to lack: such a service must fail on a reply it cannot read.
    std::optional<bool> empty;
    std::string domain;
    long code = 0;

    std::string text() const {
        if (succeeded)
            return std::string(readable ? "readable" : "unreadable") +
                   (empty == false ? " with entries" : "");
        return domain + " " + std::to_string(code);
    }
};

using Ending = std::function<void(Outcome)>;
using Send = std::function<void(Ending)>;

// The way a request is sent, which decides the outcome it reports: the plain client, the request layer,
// one of the services over them, the image loader, the media player, the download queue.
enum class Way { client, layer, service, picture, stream, download };

struct RequestRow {
    const char* purpose;
    Way way;
    Send send;
    // A playlist service's list request, which ends cancelled when its request failed.
    bool cancelsOnFailure = false;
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
         }),
         true},
        {"topic playlists", Way::service, service<PlaylistList>([] {
             return PlaylistOnlineService::shared().loadTopicPlaylists(C::topicPlaylistsUrl("tam-trang"));
         }),
         true},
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
         }),
         true},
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

// What a picture, a stream or a download leaves behind until its fault's rows are over: the objects
// that must live while their transfer runs.
struct Keep {
    std::vector<std::shared_ptr<void>> objects;
    std::vector<AVFoundation::KeyValueObservation> observations;
};

Send picture(Keep& keep, std::function<std::string()> url) {
    return [&keep, url](Ending end) {
        auto loader = ImageLoader::RemoteImageLoader::make(
            {lvt::testing::testDataFolder() / "ImageCache", 64u << 20, 256u << 20, 6});
        keep.objects.push_back(loader);
        loader->loadImage(
            *Foundation::URL::fromString(url()),
            [end](std::shared_ptr<UIKit::UIImage> image, std::optional<Foundation::NSError> error) {
                Outcome outcome;
                outcome.succeeded = image != nullptr;
                outcome.readable = outcome.succeeded;
                if (error) {
                    outcome.domain = error->domain;
                    outcome.code = error->code;
                }
                end(outcome);
            });
    };
}

// A stream is ready once its media have been read far enough to play; it fails with its error.
Send stream(Keep& keep, std::function<std::string()> url) {
    return [&keep, url](Ending end) {
        auto item = std::make_shared<AVFoundation::AVPlayerItem>(*Foundation::URL::fromString(url()));
        auto player = std::make_shared<AVFoundation::AVPlayer>(item);
        player->setAudioSink(std::make_shared<AVFoundation::NullAudioSink>());
        keep.objects.push_back(item);
        keep.objects.push_back(player);
        auto ended = std::make_shared<bool>(false);
        keep.observations.push_back(item->observe(
            "status", AVFoundation::NSKeyValueObservingOptionNew,
            [end, ended, weak = std::weak_ptr(item)](const AVFoundation::KeyValueChange&) {
                auto item = weak.lock();
                if (!item || *ended || item->status() == AVFoundation::AVPlayerItemStatus::unknown)
                    return;
                *ended = true;
                Outcome outcome;
                outcome.succeeded = item->status() == AVFoundation::AVPlayerItemStatus::readyToPlay;
                outcome.readable = outcome.succeeded;
                if (item->error()) {
                    outcome.domain = item->error()->domain;
                    outcome.code = item->error()->code;
                }
                end(outcome);
            }));
        player->play();
    };
}

// A download ends finished (its file in the folder, `readable` when it holds every byte of the
// catalogue's song) or failed (nothing left in the folder, nor in the temporary folder).
class DownloadEnding : public DownloadQueue::DownloadQueueDelegate {
  public:
    DownloadEnding(Ending end, std::filesystem::path folder, std::string expected)
        : end_(std::move(end)), folder_(std::move(folder)), expected_(std::move(expected)) {}
    void taskFinished(const DownloadQueue::TaskPtr& task, std::size_t) override {
        Outcome outcome;
        outcome.succeeded = true;
        const auto bytes =
            Foundation::FileManager::defaultManager().contentsOfFile(folder_ / task->fileName.value_or(""));
        outcome.readable = bytes == expected_;
        end_(outcome);
    }
    void taskFailed(const Foundation::NSError& error, const DownloadQueue::TaskPtr&, std::size_t) override {
        Outcome outcome;
        outcome.domain = error.domain;
        outcome.code = error.code;
        // What was written is gone.
        outcome.readable = !std::filesystem::is_empty(folder_);
        end_(outcome);
    }

  private:
    Ending end_;
    std::filesystem::path folder_;
    std::string expected_;
};

Send download(Keep& keep, std::function<std::string()> url) {
    return [&keep, url](Ending end) {
        static int made = 0;
        const auto folder = lvt::testing::testDataFolder() / ("downloads-" + std::to_string(++made));
        std::filesystem::create_directories(folder);
        auto delegate = std::make_shared<DownloadEnding>(
            end, folder,
            Foundation::FileManager::defaultManager()
                .contentsOfFile(lvt::testing::stubCatalogue() / "media/songs/1000123.mp3")
                .value_or(""));
        auto queue = std::make_shared<DownloadQueue::DownloadQueue>(
            "vn.faults.downloads." + std::to_string(made), delegate, nullptr);
        keep.objects.push_back(delegate);
        keep.objects.push_back(queue);
        queue->addDownloadTask("song.mp3", url(), folder.string());
    };
}

// Every kind with its limits: the longest wait for the next bytes among its requests, and its deadline.
struct KindRow {
    const char* name;
    Foundation::TransferLimits limits;
    std::vector<RequestRow> rows;
};

std::vector<KindRow> everyKind(const std::string& sid, Keep& keep, const std::function<std::string()>& base) {
    const auto at = [base](std::string path) { return [base, path] { return base() + path; }; };
    return {
        {"service reply",
         {Foundation::kReplyLimits.idle, Foundation::kReplyLimits.deadline},
         everyRequest(sid)},
        {"picture",
         Foundation::kPictureLimits,
         {{"cover", Way::picture, picture(keep, at("media-host/cover/1000123.jpg"))}}},
        {"media stream",
         Foundation::kMediaStreamLimits,
         {{"song stream", Way::stream, stream(keep, at("media-host/mp3/1000123/128.mp3"))}}},
        {"download",
         Foundation::kDownloadLimits,
         {{"song download", Way::download, download(keep, at("media-host/mp3/1000123/320.mp3"))}}},
    };
}

// What a fault must give on each row.
using Expectation = std::function<bool(const RequestRow&, const Outcome&)>;

bool failsWith(const Outcome& o, const std::string& domain, long code) {
    return !o.succeeded && o.domain == domain && o.code == code;
}

bool cancelledByService(const RequestRow& row, const Outcome& o) {
    return row.cancelsOnFailure && o.domain == "cancelled";
}

// A download that failed left nothing in its folder.
bool cleanFailure(const RequestRow& row, const Outcome& o) {
    return row.way != Way::download || !o.readable;
}

// Transport failures reach the plain client, pictures, streams and downloads unchanged; the request
// layer turns a time-out into its own error, and a service passes the layer's or client's error on.
Expectation transportFailure(long code) {
    return [code](const RequestRow& row, const Outcome& o) {
        if (row.way != Way::layer && row.way != Way::service)
            return failsWith(o, Foundation::NSURLErrorDomain, code) && cleanFailure(row, o);
        if (code == Foundation::NSURLErrorTimedOut && failsWith(o, FlexHttpRequest::errorDomain, 500))
            return true;
        return failsWith(o, Foundation::NSURLErrorDomain, code) || cancelledByService(row, o);
    };
}

// A reply came but is not what was asked for: the plain client delivers the text, which does not read
// (or fails as text that cannot be decoded); the request layer fails as unreadable; a service fails (a
// list service may end without entries instead); a picture does not decode; a download keeps what came, which
// is not the song, or fails on its status.
bool unreadable(const RequestRow& row, const Outcome& o) {
    switch (row.way) {
        case Way::client:
            return (o.succeeded && !o.readable) ||
                   failsWith(o, Foundation::NSURLErrorDomain, Foundation::NSURLErrorCannotDecodeContentData);
        case Way::layer:
            return failsWith(o, Foundation::NSCocoaErrorDomain, 3840);
        case Way::service:
            return failsWith(o, Foundation::NSCocoaErrorDomain, 3840) || (o.succeeded && o.empty == true) ||
                   cancelledByService(row, o);
        case Way::picture:
        case Way::stream:
            return !o.succeeded;
        case Way::download:
            return (o.succeeded && !o.readable) || (!o.succeeded && cleanFailure(row, o));
    }
    return false;
}

// Fails as a transport failure of any kind.
bool connectionLost(const RequestRow& row, const Outcome& o) {
    return ((!o.succeeded && o.domain == Foundation::NSURLErrorDomain &&
             o.code != Foundation::NSURLErrorCancelled) ||
            cancelledByService(row, o)) &&
           cleanFailure(row, o);
}

struct FaultRow {
    const char* name;
    std::function<void(stub::ServiceStub&)> set;  // empty: the stub is not there
    Expectation expected;
};

// Seconds, once scaled: the longest wait for the next bytes of a kind, and its deadline. A held reply
// comes between the two, a second and a half from each; a trickle's byte a second keeps well within the
// wait.
constexpr double scaledIdle = 3;
constexpr double scaledDeadline = 6;
constexpr double heldFor = 4.5;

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
        lvt::testing::waitFor([&] { return outcomes->size() == rows.size(); }, "every request to end", 30);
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

TEST_F(FaultInjectionTest, EveryKindOfTransferAgainstEveryFault) {
    using stub::Fault;
    const auto any = [](Fault fault) {
        return [fault](stub::ServiceStub& s) { s.setFault("", "*", fault); };
    };
    const FaultRow faults[] = {
        {"no fault", any(Fault()),
         [](const RequestRow& row, const Outcome& o) {
             return o.succeeded && (row.way != Way::download || o.readable);
         }},
        {"held past the wait for bytes", any(Fault::delay(heldFor)),
         transportFailure(Foundation::NSURLErrorTimedOut)},
        {"connection refused", {}, transportFailure(Foundation::NSURLErrorCannotConnectToHost)},
        {"dropped before the reply", any(Fault::drop()), connectionLost},
        {"dropped mid-body", any(Fault::cutAfter(1)), connectionLost},
        {"cut body", any(Fault::cutAfter(8)), connectionLost},
        {"500 with an HTML body",
         any(Fault::replaced(500, "<html><body>Internal Server Error</body></html>")), unreadable},
        // Half of a song with garbage after it: the half plays.
        {"garbage body", any(Fault::malformed()),
         [](const RequestRow& row, const Outcome& o) {
             return row.way == Way::stream ? o.succeeded : unreadable(row, o);
         }},
        // A byte a second keeps the wait for bytes satisfied; the deadline must end it.
        {"trickle past the deadline", any(Fault::trickle(1)),
         transportFailure(Foundation::NSURLErrorTimedOut)},
        {"body of 100 MB", any(Fault::oversize(100u * 1024 * 1024)),
         [](const RequestRow& row, const Outcome& o) {
             if (row.way == Way::stream || row.way == Way::download)
                 return unreadable(row, o);
             return transportFailure(Foundation::NSURLErrorDataLengthExceedsMaximum)(row, o);
         }},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        Keep keep;
        std::string base;
        for (const auto& kind : everyKind("sid-42", keep, [&base] { return base; })) {
            SCOPED_TRACE(kind.name);
            // A fresh stub for each: no reply held back by the fault before reaches this one.
            stub->stop();
            ASSERT_TRUE(stub->start());
            stub->clearFaults();
            Foundation::URLSession::setTimeScaleForTesting(
                {scaledIdle / kind.limits.idle, scaledDeadline / kind.limits.deadline});
            if (fault.set) {
                fault.set(*stub);
                base = stub->baseUrl();
            } else {
                base = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
            }
            pointAt(base);
            const auto outcomes = sendAll(kind.rows);
            for (const auto& row : kind.rows) {
                const auto it = outcomes.find(row.purpose);
                ASSERT_NE(it, outcomes.end()) << row.purpose << " did not end";
                ASSERT_EQ(it->second.size(), 1u) << row.purpose << " ended more than once";
                EXPECT_TRUE(fault.expected(row, it->second.front()))
                    << row.purpose << ": " << it->second.front().text();
            }
        }
        // Nothing of a download is left in the temporary folder once its queue has gone, whatever its
        // ending.
        keep = {};
        Foundation::RunLoop::main().runUntil([] { return false; }, 0.1);
        const auto temporary = Foundation::FileManager::defaultManager().temporaryDirectory();
        EXPECT_TRUE(!std::filesystem::exists(temporary) || std::filesystem::is_empty(temporary));
    }
}

// The partial downloads in the temporary folder.
std::vector<std::filesystem::path> partialFiles() {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(
             Foundation::FileManager::defaultManager().temporaryDirectory(), ec))
        files.push_back(entry.path());
    return files;
}

TEST_F(FaultInjectionTest, ADownloadOnAFullDiskFailsSaysSoAndLeavesNothing) {
    const std::string song = Foundation::FileManager::defaultManager()
                                 .contentsOfFile(lvt::testing::stubCatalogue() / "media/songs/1000123.mp3")
                                 .value_or("");
    ASSERT_GT(song.size(), 16u * 1024);
    std::optional<Foundation::NSError> error;
    struct Failure : DownloadQueue::DownloadQueueDelegate {
        std::optional<Foundation::NSError>* error;
        void taskFailed(const Foundation::NSError& e, const DownloadQueue::TaskPtr&, std::size_t) override {
            *error = e;
        }
    };
    auto delegate = std::make_shared<Failure>();
    delegate->error = &error;
    const auto folder = lvt::testing::testDataFolder() / "downloads";
    std::filesystem::create_directories(folder);
    auto queue = std::make_shared<DownloadQueue::DownloadQueue>("vn.faults.full-disk", delegate, nullptr);
    {
        lvt::testing::FileSizeLimit full(16 * 1024);
        queue->addDownloadTask("song.mp3", stub->baseUrl() + "media-host/mp3/1000123/320.mp3",
                               folder.string());
        ASSERT_TRUE(lvt::testing::waitFor([&] { return error.has_value(); }, "the download to fail"));
    }
    EXPECT_TRUE(Foundation::isDiskFullError(*error)) << error->code << " " << error->localizedDescription;
    EXPECT_EQ(queue->downloadingArray().at(0)->status, DownloadQueue::TaskStatus::failed);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_TRUE(partialFiles().empty()) << "what was written is removed";

    // With room again, the same task downloads from the start.
    queue->resumeTaskAtIndex(0);
    ASSERT_TRUE(lvt::testing::waitFor([&] { return queue->downloadingArray().empty(); }, "the download"));
    EXPECT_EQ(Foundation::FileManager::defaultManager().contentsOfFile(folder / "song.mp3"), song);
}

// Started in a process of its own by the test below, which kills it mid-download.
TEST(KilledRun, DownloadsUntilKilled) {
    const char* url = std::getenv("KILLED_RUN_URL");
    const char* data = std::getenv("KILLED_RUN_DATA");
    if (url == nullptr || data == nullptr)
        GTEST_SKIP() << "runs only in the process the kill test starts";
    Foundation::FileManager::defaultManager().setDataFolder(data);
    auto queue = std::make_shared<DownloadQueue::DownloadQueue>(
        "vn.faults.killed", std::weak_ptr<DownloadQueue::DownloadQueueDelegate>(), nullptr);
    queue->addDownloadTask("song.mp3", url, data);
    Foundation::RunLoop::main().runUntil([] { return false; }, 600);
}

TEST_F(FaultInjectionTest, ADownloadKilledMidWayIsListedByTheNextRunAndLeavesNoPartialFile) {
    stub->setFault("GET", "/media-host/*", stub::Fault::trickle(2000));
    const auto data = lvt::testing::testDataFolder();
    // Everything the child needs is made before the fork: it only starts the program again.
    std::vector<std::string> environment = {
        "KILLED_RUN_URL=" + stub->baseUrl() + "media-host/mp3/1000123/320.mp3",
        "KILLED_RUN_DATA=" + data.string()};
    for (char** variable = environ; *variable != nullptr; ++variable)
        environment.emplace_back(*variable);
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe", filter = "--gtest_filter=KilledRun.DownloadsUntilKilled";
    char* argv[] = {program.data(), filter.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        ::execve(argv[0], argv, envp.data());
        ::_exit(127);
    }
    ASSERT_GT(child, 0);
    // Killed once part of the song is on disk.
    const bool partial = lvt::testing::pollFor(
        [] {
            const auto files = partialFiles();
            std::error_code ec;
            return files.size() == 1 && std::filesystem::file_size(files[0], ec) > 1000;
        },
        "a partial download", 60);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The killed run's own test folder stays behind it: it goes here.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::temp_directory_path(), ec)) {
        if (entry.path().filename().string().starts_with("lvt-test-" + std::to_string(child) + "-"))
            std::filesystem::remove_all(entry.path(), ec);
    }
    ASSERT_TRUE(partial);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    // The next run: its download queue removes the file and lists the killed task as restored, so that
    // the app can cancel it and say that it did not finish.
    Foundation::LogCapture log;
    DownloadQueue::DownloadQueue next("vn.faults.killed", {}, nullptr);
    EXPECT_TRUE(log.contains("Removed 1 partial files left by an earlier run"));
    ASSERT_EQ(next.downloadingArray().size(), 1u);
    EXPECT_EQ(next.downloadingArray()[0]->fileName, "song.mp3");
    next.cancelTaskAtIndex(0);
    ASSERT_TRUE(lvt::testing::waitFor([&] { return next.downloadingArray().empty(); }, "the cancel"));
    EXPECT_TRUE(lvt::testing::pollFor([] { return partialFiles().empty(); }, "no partial file"));
}

// A song that plays from a stream that trickles holds nothing else up: a download beside it, slow too
// (though less), gets its bytes alongside the stream's and is stored whole while the stream is still
// arriving; and closing the player ends its decoding at once, not after a wait for the stream.
TEST_F(FaultInjectionTest, ASlowStreamHoldsUpNeitherADownloadNorTheClose) {
    // The song's stream takes some 17 s to arrive whole, its download some 4 s.
    stub->setFault("GET", "/media-host/mp3/1000123/128.mp3", stub::Fault::trickle(2000));
    stub->setFault("GET", "/media-host/mp3/1000123/320.mp3", stub::Fault::trickle(8000));
    auto item = std::make_shared<AVFoundation::AVPlayerItem>(
        *Foundation::URL::fromString(stub->baseUrl() + "media-host/mp3/1000123/128.mp3"));
    auto player = std::make_shared<AVFoundation::AVPlayer>(item);
    player->setAudioSink(std::make_shared<AVFoundation::NullAudioSink>());
    player->play();
    ASSERT_TRUE(
        lvt::testing::waitFor([&] { return item->status() == AVFoundation::AVPlayerItemStatus::readyToPlay; },
                              "the song to play", 30));

    bool finished = false;
    struct Finish : DownloadQueue::DownloadQueueDelegate {
        bool* finished;
        void taskFinished(const DownloadQueue::TaskPtr&, std::size_t) override { *finished = true; }
    };
    auto delegate = std::make_shared<Finish>();
    delegate->finished = &finished;
    const auto folder = lvt::testing::testDataFolder() / "downloads";
    std::filesystem::create_directories(folder);
    auto queue = std::make_shared<DownloadQueue::DownloadQueue>("vn.faults.while-playing", delegate, nullptr);
    queue->addDownloadTask("song.mp3", stub->baseUrl() + "media-host/mp3/1000123/320.mp3", folder.string());
    ASSERT_TRUE(lvt::testing::waitFor([&] { return finished; }, "the download while the song plays", 30));
    const auto loaded = item->loadedTimeRanges();
    ASSERT_FALSE(loaded.empty());
    EXPECT_LT(loaded.back().end(), item->duration())
        << "the slow stream had all arrived before the faster download ended";
    EXPECT_EQ(Foundation::FileManager::defaultManager().contentsOfFile(folder / "song.mp3"),
              Foundation::FileManager::defaultManager().contentsOfFile(lvt::testing::stubCatalogue() /
                                                                       "media/songs/1000123.mp3"));
    EXPECT_TRUE(partialFiles().empty());
    EXPECT_NE(item->status(), AVFoundation::AVPlayerItemStatus::failed) << "the stream still plays";

    // Closing as the app does when it quits: the decoder stops with its stream, well before a wait for
    // the stream's length or bytes could end by itself.
    AVFoundation::AVPlayer::endAllPlayback();
    EXPECT_EQ(player->currentItem(), nullptr);
    EXPECT_TRUE(AVFoundation::DecodingWorkers::waitUntilIdle(3.0));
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
