/*
 * Maps a topic's playlists and caption.
 */
#include "service/model/ListPlayListDataEntity.h"

#include "service/JsonReader.h"

namespace lvt {

// "playlist" is singular but read as a list, and its entries become PlaylistEntity objects.
void ListPlayListDataEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<ListPlayListDataEntity>, 2> kRules{{
        {"playlist", read::list<&ListPlayListDataEntity::playlist>},
        {"caption", read::text<&ListPlayListDataEntity::caption>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
