/*
 * Maps a search reply's query and its result tabs, each tab a nested object with its own rows and
 * paging.
 */
#include "service/model/SearchDataEntity.h"

#include "service/JsonReader.h"

namespace lvt {

// The query comes from the short key "q". Each kind has its own pointer, so a new kind needs a
// member, a rule and a larger array count.
void SearchDataEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<SearchDataEntity>, 7> kRules{{
        {"q", read::text<&SearchDataEntity::query>},
        {"music", read::object<&SearchDataEntity::music>},
        {"top_music", read::object<&SearchDataEntity::topMusic>},
        {"music_playback", read::object<&SearchDataEntity::musicPlayback>},
        {"video", read::object<&SearchDataEntity::video>},
        {"artist", read::object<&SearchDataEntity::artist>},
        {"album", read::object<&SearchDataEntity::album>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
