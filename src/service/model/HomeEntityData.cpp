/*
 * Maps the many song, album and video lists of the home and album pages, all through the same list
 * reader and one rule table.
 */
#include "service/model/HomeEntityData.h"

#include "service/JsonReader.h"

namespace lvt {

// Some members shorten their key's region: "us_uk" goes to US, "china" to CN, "k_pop" to KR and
// "japan" to JP. The array count must grow with the table, as a row beyond it does not compile.
void HomeEntityData::mapping(const Json& object) {
    static constexpr std::array<MappingRule<HomeEntityData>, 11> kRules{{
        {"album_hot_home", read::list<&HomeEntityData::albumHotHome>},
        {"album_new_home", read::list<&HomeEntityData::albumNewHome>},
        {"music_new_home", read::list<&HomeEntityData::musicNewHome>},
        {"video_new_home", read::list<&HomeEntityData::videoNewHome>},
        {"album_cat_new_vn", read::list<&HomeEntityData::albumCatNewVN>},
        {"album_cat_new_us_uk", read::list<&HomeEntityData::albumCatNewUS>},
        {"album_cat_new_china", read::list<&HomeEntityData::albumCatNewCN>},
        {"album_cat_new_k_pop", read::list<&HomeEntityData::albumCatNewKR>},
        {"album_cat_new_japan", read::list<&HomeEntityData::albumCatNewJP>},
        {"music_new_tab", read::list<&HomeEntityData::musicNewTab>},
        {"album_new_tab", read::list<&HomeEntityData::albumNewTab>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
