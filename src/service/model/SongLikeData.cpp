/*
 * Maps one page of favourites: its paging numbers, page links and list of liked records, each key
 * through its own rule.
 */
#include "service/model/SongLikeData.h"

#include "service/JsonReader.h"

namespace lvt {

void SongLikeData::mapping(const Json& object) {
    // The size is written by hand: a thirteenth rule without raising it fails to compile, and a
    // size too large adds empty rules at the end.
    static constexpr std::array<MappingRule<SongLikeData>, 12> kRules{{
        {"first_page", read::integer<&SongLikeData::firstPage>},
        {"last_page", read::integer<&SongLikeData::lastPage>},
        {"per_page", read::integer<&SongLikeData::perPage>},
        {"from", read::integer<&SongLikeData::from>},
        {"to", read::integer<&SongLikeData::to>},
        {"total", read::integer<&SongLikeData::total>},
        {"current_page", read::integer<&SongLikeData::currentPage>},
        {"first_page_url", read::text<&SongLikeData::firstPageUrl>},
        {"last_page_url", read::text<&SongLikeData::lastPageUrl>},
        {"next_page_url", read::text<&SongLikeData::nextPageUrl>},
        {"path", read::text<&SongLikeData::path>},
        {"data", read::list<&SongLikeData::data>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
