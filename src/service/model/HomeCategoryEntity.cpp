/*
 * Maps a home page category with its songs, its new and old albums and their totals.
 */
#include "service/model/HomeCategoryEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void HomeCategoryEntity::mapping(const Json& object) {
    // "album_new" stands here twice on purpose of filling two members: one rule feeds
    // listMusicNew, the other listAlbumNew. Dropping either rule leaves its list unfilled.
    static constexpr std::array<MappingRule<HomeCategoryEntity>, 9> kRules{{
        {"cat_id", read::text<&HomeCategoryEntity::catId>},
        {"title", read::text<&HomeCategoryEntity::title>},
        {"cat_url", read::text<&HomeCategoryEntity::catURL>},
        {"music", read::list<&HomeCategoryEntity::listMusic>},
        {"album_new", read::list<&HomeCategoryEntity::listMusicNew>},
        {"album_new_total", read::integer<&HomeCategoryEntity::albumNewTotal>},
        {"album_new", read::list<&HomeCategoryEntity::listAlbumNew>},
        {"album_old_total", read::integer<&HomeCategoryEntity::albumOldTotal>},
        {"album_old", read::list<&HomeCategoryEntity::listAlbumOld>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
