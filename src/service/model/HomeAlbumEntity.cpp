/*
 * Maps the two regional album blocks, each a total and a nested object.
 */
#include "service/model/HomeAlbumEntity.h"

#include "service/JsonReader.h"

namespace lvt {

// The regional keys "vn" and "us" hold objects with numbered members, not arrays, hence the object
// reader rather than the list reader.
void HomeAlbumEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<HomeAlbumEntity>, 4> kRules{{
        {"album_vn_total", read::integer<&HomeAlbumEntity::albumVNTotal>},
        {"vn", read::object<&HomeAlbumEntity::listAlbumVN>},
        {"album_us_total", read::integer<&HomeAlbumEntity::albumUSTotal>},
        {"us", read::object<&HomeAlbumEntity::listAlbumUS>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
