/*
 * Maps both album groups of a category through one rule table.
 */
#include "service/model/CategoryAlbumEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void CategoryAlbumEntity::mapping(const Json& object) {
    // The key order differs between the pairs: "old_album_total" is the total, while "album_old"
    // is the list. Both totals are read as text.
    static constexpr std::array<MappingRule<CategoryAlbumEntity>, 4> kRules{{
        {"album_total", read::text<&CategoryAlbumEntity::albumTotal>},
        {"album_new", read::list<&CategoryAlbumEntity::listAlbumNew>},
        {"old_album_total", read::text<&CategoryAlbumEntity::oldAlbumTotal>},
        {"album_old", read::list<&CategoryAlbumEntity::listAldumOld>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
