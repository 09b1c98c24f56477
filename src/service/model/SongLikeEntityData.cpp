/*
 * Splits the favourites into two separately mapped pages, songs under "musicFavourite" and videos
 * under "videoFavourite", each with its own paging.
 */
#include "service/model/SongLikeEntityData.h"

#include "service/JsonReader.h"

namespace lvt {

void SongLikeEntityData::mapping(const Json& object) {
    static constexpr std::array<MappingRule<SongLikeEntityData>, 2> kRules{{
        {"musicFavourite", read::object<&SongLikeEntityData::musicFavourite>},
        {"videoFavourite", read::object<&SongLikeEntityData::videoFavourite>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
