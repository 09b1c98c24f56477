#include <gtest/gtest.h>

#include <functional>

#include "service/JsonMapper.h"
#include "service/model/AdsEntity.h"
#include "service/model/ArtistProfileEntity.h"
#include "service/model/CategoryDataEntity.h"
#include "service/model/DataResultEntity.h"
#include "service/model/HomeEntity.h"
#include "service/model/ListCategoryEntity.h"
#include "service/model/ListPlayListEntity.h"
#include "service/model/ListTopicEntity.h"
#include "service/model/ListUserPlayList.h"
#include "service/model/LoginEntity.h"
#include "service/model/PlaylistDetailEntity.h"
#include "service/model/SearchEntity.h"
#include "service/model/SongHistoryEntity.h"
#include "service/model/SongLikeEntity.h"
#include "service/model/SongListenEntity.h"
#include "service/model/TopEntity.h"
#include "service/model/UserPlaylistEntity.h"
#include "support/TestSupport.h"

using namespace lvt;

namespace {

// Maps a text onto every reply class (parsed once); true when any of them gave an entity.
bool mapOntoEveryReply(const std::string& text) {
    const std::optional<Json> value = JsonMapper::parse(text);
    if (!value) {
        EXPECT_FALSE(JsonMapper::map<HomeEntity>(text));
        EXPECT_FALSE(JsonMapper::mapList<SongEntity>(text));
        return false;
    }
    const std::function<bool(const Json&)> mappers[] = {
        [](const Json& v) { return JsonMapper::mapObject<HomeEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<TopEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<ListCategoryEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<CategoryDataEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<SongListenEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<AdsEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<SearchEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<ArtistProfileEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<LoginEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<SongLikeEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<SongHistoryEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<ListTopicEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<PlaylistDetailEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<ListUserPlayList>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<UserPlaylistEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<ListPlayListEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapObject<DataResultEntity>(v) != nullptr; },
        [](const Json& v) { return JsonMapper::mapArray<SongEntity>(v).has_value(); },
    };
    bool any = false;
    for (const auto& map : mappers) {
        any = map(*value) || any;
    }
    return any;
}

std::string nested(const std::string& open, const std::string& inner, const std::string& close, int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += open;
    }
    text += inner;
    for (int i = 0; i < levels; ++i) {
        text += close;
    }
    return text;
}

TEST(MalformedInput, EveryReplyClassSurvives) {
    const std::string home = lvt::testing::readFixture("service/home.json");
    struct Case {
        std::string name;
        std::string text;
        bool maps;  // some reply class gives an entity
    } cases[] = {
        {"empty", "", false},
        {"not json", "<html>502 Bad Gateway</html>", false},
        {"truncated", home.substr(0, home.size() / 2), false},
        {"truncated string", R"({"code": 200, "message": "Thành)", false},
        {"invalid utf-8", "{\"message\": \"\xC3\x28\"}", false},
        {"trailing garbage", "{} x", false},
        {"bare number", "200", false},
        {"null", "null", false},
        {"empty object", "{}", true},
        {"data is an array", R"({"code": 200, "data": []})", true},
        {"data is text", R"({"data": "…"})", true},
        {"data is null", R"({"code": null, "message": null, "error": null, "data": null})", true},
        {"lists are objects",
         R"({"data": {"music_new_home": {}, "music": {"data": {}}, "playlist": {}, "sug": "x", "dataBxh": []}})",
         true},
        {"objects are arrays",
         R"({"data": {"music": [], "profile": [], "musicFavourite": [], "list_music": [[]], "array_link": {}}})",
         true},
        {"elements of another kind", R"({"data": [1, "a", null, [], true]})", true},
        {"number beyond a double", R"({"code": 1e400})", false},
        {"numbers out of range",
         R"({"code": 1e300, "data": {"music": {"music_id": -1e300, "id": 123456789012345678901234567890,
            "artist_id": 1.7976931348623157e308}, "rows": -99999999999999999999}})",
         true},
        {"deep arrays", nested("[", "", "]", 100000), false},
        {"deep objects in data", nested(R"({"data": )", "{}", "}", 100000), true},
        {"deep value kept whole", R"({"data": )" + nested("[", "1", "]", 100000) + "}", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(mapOntoEveryReply(c.text), c.maps) << c.name;
    }
}

TEST(MalformedInput, DeepValueIsNotKept) {
    auto shallow = JsonMapper::map<DataResultEntity>(R"({"data": )" + nested("[", "1", "]", 100) + "}");
    ASSERT_TRUE(shallow);
    EXPECT_TRUE(shallow->data);
    auto deep = JsonMapper::map<DataResultEntity>(R"({"data": )" + nested("[", "1", "]", 100000) + "}");
    ASSERT_TRUE(deep);
    EXPECT_FALSE(deep->data);
}

TEST(MalformedInput, WrongKindInEverySongKey) {
    // The song of a real reply with each of its keys, one at a time, given a value of another kind.
    const Json reply = Json::parse(lvt::testing::readFixture("service/listen_info_music.json"));
    const Json& song = reply["data"]["music"];
    const Json wrongValues[] = {nullptr, Json::array(), Json::array({1, 2}), true, 1.5, -1e300,
                                "",      Json::object()};
    for (const auto& member : song.items()) {
        for (const Json& wrong : wrongValues) {
            Json broken = song;
            broken[member.key()] = wrong;
            auto mapped = JsonMapper::mapObject<SongEntity>(broken);
            ASSERT_TRUE(mapped) << member.key();
            (void)mapped->keyId();
            (void)mapped->kindText();
            (void)mapped->fileUrl();
        }
    }
    Json allNull = song;
    for (auto& value : allNull) {
        value = nullptr;
    }
    auto blank = JsonMapper::mapObject<SongEntity>(allNull);
    ASSERT_TRUE(blank);
    EXPECT_EQ(blank->musicId, "");
    EXPECT_EQ(blank->musicTitle, "");
    EXPECT_TRUE(blank->fileUrls.empty());
    EXPECT_FALSE(blank->musicKara);
    EXPECT_EQ(blank->keyId(), "");
    EXPECT_EQ(blank->kindText(), "music");
}

}  // namespace
