// The online playlist services' outcomes.

#include <gtest/gtest.h>

#include "ServiceRequestsTestSupport.h"
#include "service/ConstantsJson.h"
#include "service/PlaylistOnlineDetailService.h"
#include "service/PlaylistOnlineService.h"

namespace lvt {
namespace {

// Runs the online playlist services against the stub server and checks how each call ends: with a
// value, cancelled or failed. Both tests are tables whose rows hold a function that starts a task,
// so a request goes out only when its row is reached. Routes and faults are set up before the loop
// and override the stub for chosen paths. The loop then waits for the task and checks the one end
// state the row names.
class PlaylistOnlineServiceTest : public testing::ServiceStubTest {};

// The size of a loaded list; errors and cancellations pass through.
template <class T>
Tasks::Task<std::size_t> count(const Tasks::Task<std::vector<T>>& list) {
    return list.continueOnSuccessWith([](const std::vector<T>& items) { return items.size(); });
}

// In the command table, list simply means success, although the result there is a JSON value.
enum class End { list, cancelled, failed };

TEST_F(PlaylistOnlineServiceTest, ListOutcomes) {
    const std::string base = ConstantsJson::apiBase();
    // The last path part is the id a row below hands to its URL builder, so each of these
    // overrides reaches just the row meant for it.
    route("GET", "/api/user/playlist/500", "<html>lỗi</html>", 500);
    route("GET", "/api/chu-de/null-data", R"({"code": 200, "data": null})");
    // The 404 stands in the JSON body and no HTTP status is given. The row for playlist 404
    // expects an empty list from it, not an error.
    route("GET", "/api/user/playlist/cap-nhat/404", R"({"code": 404, "data": null})");
    // The connection ends without any reply, unlike the routes above, which do answer.
    stub->setFault("GET", "/api/chu-de/dropped", lvt::stub::Fault::drop());
    struct Case {
        const char* what;
        std::function<Tasks::Task<std::size_t>()> load;
        End end;
        // Compared only when the end is list; the other rows carry 0 as a filler.
        std::size_t count;
    } cases[] = {
        {"user playlists",
         [] {
             return count(
                 PlaylistOnlineService::shared().loadUserPlaylists(ConstantsJson::userPlaylistsUrl("42")));
         },
         End::list, 3},
        {"user playlists, unreadable reply",
         [] {
             // Receives the HTML page with status 500: a reply that did arrive but cannot be read
             // makes this loader fail.
             return count(
                 PlaylistOnlineService::shared().loadUserPlaylists(ConstantsJson::userPlaylistsUrl("500")));
         },
         End::failed, 0},
        {"topic playlists",
         [] {
             return count(PlaylistOnlineService::shared().loadTopicPlaylists(
                 ConstantsJson::topicPlaylistsUrl("tam-trang")));
         },
         End::list, 3},
        {"topic playlists without data",
         [] {
             return count(PlaylistOnlineService::shared().loadTopicPlaylists(
                 ConstantsJson::topicPlaylistsUrl("null-data")));
         },
         End::list, 0},
        {"topic playlists, request failed",
         [] {
             // Meets the dropped connection; this loader reports that as cancelled, so a caller
             // finds no error to show.
             return count(PlaylistOnlineService::shared().loadTopicPlaylists(
                 ConstantsJson::topicPlaylistsUrl("dropped")));
         },
         End::cancelled, 0},
        {"playlist songs",
         [] {
             return count(PlaylistOnlineDetailService::shared().loadSongs(
                 ConstantsJson::userPlaylistDetailUrl(9, "s")));
         },
         End::list, 3},
        {"playlist songs without data",
         [] {
             return count(PlaylistOnlineDetailService::shared().loadSongs(
                 ConstantsJson::userPlaylistDetailUrl(404, "s")));
         },
         End::list, 0},
        {"bad URL", [] { return count(PlaylistOnlineDetailService::shared().loadSongs("not a url")); },
         End::cancelled, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto task = c.load();
        // The end state is settled only after this wait, so it has to precede the checks in the
        // switch.
        ASSERT_TRUE(finish(task));
        switch (c.end) {
            case End::list:
                // Stops here if the task did not succeed, as there would be no result to read on
                // the next line.
                ASSERT_TRUE(task.isSucceeded());
                EXPECT_EQ(task.result(), c.count);
                break;
            case End::cancelled:
                EXPECT_TRUE(task.isCancelled());
                break;
            case End::failed:
                EXPECT_TRUE(task.isFaulted());
                break;
        }
    }
}

TEST_F(PlaylistOnlineServiceTest, CommandOutcomes) {
    // Matches the path of the delete command only, so the other commands still get the stub's
    // usual replies.
    route("POST", "/api/user/playlist/delete", R"({"error": "Không có quyền"})", 403);
    struct Case {
        const char* what;
        std::function<Tasks::Task<Json>()> send;
        End end;
        // Used by rows that succeed, while code is used by rows that fail.
        Json value;
        long code;
    } cases[] = {
        {"create",
         [] {
             return PlaylistOnlineService::shared().savePlaylist(
                 ConstantsJson::createPlaylistUrl("s", PlaylistTitle{"Mới"}));
         },
         End::list, Json{{"return", "Đã tạo playlist"}}, 0},
        {"rename",
         [] {
             // Creating and renaming share one service method; the URL alone tells them apart.
             return PlaylistOnlineService::shared().savePlaylist(
                 ConstantsJson::renamePlaylistUrl("s", 9, PlaylistTitle{"Khác"}));
         },
         End::list, Json{{"return", "Đã cập nhật playlist"}}, 0},
        {"add a song",
         [] {
             return PlaylistOnlineDetailService::shared().addMusic(
                 ConstantsJson::addMusicToPlaylistUrl("s", 9, "1", "2", "Đen"));
         },
         End::list, Json{{"return", "Đã thêm bài hát vào playlist"}}, 0},
        {"remove a song",
         [] {
             // Removing a song goes through the edit command, so the reply has the same text as
             // the one for a rename.
             return PlaylistOnlineDetailService::shared().editPlaylist(
                 ConstantsJson::editPlaylistUrl("s", PlaylistTitle{"T"}, 9, "1", "Đen", "2"));
         },
         End::list, Json{{"return", "Đã cập nhật playlist"}}, 0},
        {"refused delete",
         [] {
             return PlaylistOnlineService::shared().deletePlaylist(ConstantsJson::deletePlaylistUrl("s", 9));
         },
         End::failed,
         {},
         403},
        {"empty URL", [] { return PlaylistOnlineService::shared().savePlaylist(""); }, End::cancelled, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto task = c.send();
        ASSERT_TRUE(finish(task));
        switch (c.end) {
            case End::list:
                ASSERT_TRUE(task.isSucceeded());
                // Compares the whole JSON value, so an additional field in the reply would fail
                // the row too.
                EXPECT_EQ(task.result(), c.value);
                break;
            case End::cancelled:
                EXPECT_TRUE(task.isCancelled());
                break;
            case End::failed:
                // Guards the error pointer that the next two lines follow.
                ASSERT_TRUE(task.isFaulted());
                // The domain reads the same for a POST: the refused delete is routed as POST above
                // and still reports this text.
                EXPECT_EQ(task.error()->domain, "FlexHttpRequest.get");
                // The HTTP status of the refusal, 403, arrives unchanged as the error code.
                EXPECT_EQ(task.error()->code, c.code);
                break;
        }
    }
}

}  // namespace
}  // namespace lvt
