/*
 * Maps a category's downloads by rule table: the total as text, and the songs from "music" into
 * `listDownLoad`.
 */
#include "service/model/CategoryDownloadEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void CategoryDownloadEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<CategoryDownloadEntity>, 2> kRules{{
        {"download_total", read::text<&CategoryDownloadEntity::downloadTotal>},
        {"music", read::list<&CategoryDownloadEntity::listDownLoad>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
