/*
 * Maps numbered JSON members to one song pointer each.
 */
#include "service/model/HomeAlbumListEntity.h"

#include "service/JsonReader.h"

namespace lvt {

// The keys are member names, not array positions, so they start at "1". A further album needs a
// new member, a new rule and a larger array count.
void HomeAlbumListEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<HomeAlbumListEntity>, 6> kRules{{
        {"1", read::object<&HomeAlbumListEntity::one>},
        {"2", read::object<&HomeAlbumListEntity::two>},
        {"3", read::object<&HomeAlbumListEntity::three>},
        {"4", read::object<&HomeAlbumListEntity::four>},
        {"5", read::object<&HomeAlbumListEntity::five>},
        {"6", read::object<&HomeAlbumListEntity::six>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
