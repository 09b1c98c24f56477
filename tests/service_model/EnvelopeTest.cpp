#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "foundation/Log.h"
#include "service/JsonMapper.h"
#include "service/model/BaseEntity.h"
#include "service/model/DataResultEntity.h"
#include "service/model/LoginEntity.h"
#include "service/model/PlaylistDetailEntity.h"
#include "service/model/SongEntity.h"
#include "tasks/Task.h"

using namespace lvt;

namespace {

TEST(BaseEntity, EnvelopeFields) {
    struct Case {
        const char* json;
        int code;
        const char* message;
        const char* error;
    } cases[] = {
        {R"({})", 0, "", ""},
        {R"({"code": 200, "message": "Thành công"})", 200, "Thành công", ""},
        {R"({"code": "200"})", 0, "", ""},
        {R"({"code": 200.0})", 200, "", ""},
        {R"({"code": 1e12})", 0, "", ""},
        {R"({"code": null, "message": null, "error": null})", 0, "", ""},
        {R"({"error": "Sai mật khẩu"})", 0, "", "Sai mật khẩu"},
        {R"({"error": ["Tên đã tồn tại", "Email sai"]})", 0, "", "Tên đã tồn tại"},
        {R"({"error": []})", 0, "", ""},
        {R"({"error": "   "})", 0, "", "   "},
        {R"({"error": [1, "x"]})", 0, "", ""},
        {R"({"error": {"email": "x"}})", 0, "", ""},
        {R"({"error": [" trimmed? no "]})", 0, "", " trimmed? no "},
    };
    for (const auto& c : cases) {
        auto entity = JsonMapper::map<BaseEntity>(c.json);
        ASSERT_TRUE(entity) << c.json;
        EXPECT_EQ(entity->code, c.code) << c.json;
        EXPECT_EQ(entity->message, c.message) << c.json;
        EXPECT_EQ(entity->error, c.error) << c.json;
    }
}

TEST(JsonMapper, ReplyTextForms) {
    EXPECT_FALSE(JsonMapper::map<BaseEntity>("[]"));
    EXPECT_FALSE(JsonMapper::map<BaseEntity>(""));
    EXPECT_FALSE(JsonMapper::map<BaseEntity>("\"text\""));
    EXPECT_FALSE(JsonMapper::map<BaseEntity>("{\"code\": 200"));
    EXPECT_TRUE(JsonMapper::map<BaseEntity>(" {} "));

    auto empty = JsonMapper::mapList<SongEntity>("[]");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());
    EXPECT_FALSE(JsonMapper::mapList<SongEntity>("{}"));
    EXPECT_FALSE(JsonMapper::mapList<SongEntity>("[{}, 1]"));
    EXPECT_FALSE(JsonMapper::mapList<SongEntity>("not json"));

    auto songs = JsonMapper::mapList<SongEntity>(R"([{"music_id": 1}, {"music_id": "2"}, {}])");
    ASSERT_TRUE(songs);
    ASSERT_EQ(songs->size(), 3u);
    EXPECT_EQ((*songs)[0]->musicId, "1");
    EXPECT_EQ((*songs)[1]->musicId, "2");
    EXPECT_EQ((*songs)[2]->musicId, "");
}

TEST(JsonMapper, DataOfAnotherKindIsNone) {
    auto login = JsonMapper::map<LoginEntity>(R"({"code": 200, "data": [{"id": 5}]})");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->code, 200);
    EXPECT_FALSE(login->data);

    auto album = JsonMapper::map<PlaylistDetailEntity>(R"({"data": {"playlist": null, "sug": {}}})");
    ASSERT_TRUE(album && album->data);
    EXPECT_FALSE(album->data->playlist);
    EXPECT_FALSE(album->data->suggestion);
}

TEST(DataResultEntity, MessageAndValue) {
    struct Case {
        const char* json;
        bool status;
        const char* mess;
        bool hasData;
    } cases[] = {
        {R"({"status": true, "mess": "Đã thêm", "data": {"a": [1, 2]}})", true, "Đã thêm", true},
        {R"({"status": "true", "mess": "   ", "data": 0})", false, "", true},
        {R"({"mess": 5, "data": null})", false, "", false},
        {R"({})", false, "", false},
    };
    for (const auto& c : cases) {
        auto entity = JsonMapper::map<DataResultEntity>(c.json);
        ASSERT_TRUE(entity) << c.json;
        EXPECT_EQ(entity->status, c.status) << c.json;
        EXPECT_EQ(entity->mess(), c.mess) << c.json;
        EXPECT_TRUE(entity->_mess.has_value()) << c.json;
        EXPECT_EQ(entity->data.has_value(), c.hasData) << c.json;
    }
    auto kept = JsonMapper::map<DataResultEntity>(R"({"data": {"a": [1, "b"]}})");
    EXPECT_EQ(kept->data->dump(), R"({"a":[1,"b"]})");

    DataResultEntity entity;
    entity.setMess("  ok ");
    EXPECT_EQ(entity.mess(), "  ok ");
}

TEST(BaseEntity, ReplyTaskMapsAndSaysWhenUnreadable) {
    // Only a text that came and does not map is told in the log; a failed request is the caller's to tell.
    struct Case {
        const char* what;
        std::optional<std::string> text;  // none: the request failed
        bool mapped;
        bool told;
    } cases[] = {
        {"a reply object", R"({"code": 200})", true, false},
        {"a text that is no JSON", "<html>lỗi</html>", false, true},
        {"a JSON array", "[1, 2]", false, true},
        {"a failed request", std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Tasks::TaskCompletionSource<std::string> source;
        if (c.text) {
            source.trySetResult(*c.text);
        } else {
            source.trySetError(Tasks::Error{});
        }
        Foundation::LogCapture log;
        auto entity = JsonMapper::mapReply<BaseEntity>(source.task(), "service", "Test reply unreadable");
        EXPECT_EQ(entity != nullptr, c.mapped);
        EXPECT_EQ(log.messages("service").size(), c.told ? 1u : 0u);
    }
}

}  // namespace
