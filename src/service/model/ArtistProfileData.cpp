/*
 * Maps an artist's identity through a table that pairs keys with tolerant readers.
 */
#include "service/model/ArtistProfileData.h"

#include "service/JsonReader.h"

namespace lvt {

void ArtistProfileData::mapping(const Json& object) {
    // The id may arrive as an integer or as text, and the other fields as text or a number.
    static constexpr std::array<MappingRule<ArtistProfileData>, 5> kRules{{
        {"artist_id", read::integerOrText<&ArtistProfileData::id>},
        {"artist_nickname", read::textOrNumber<&ArtistProfileData::nickName>},
        {"artist_realname", read::textOrNumber<&ArtistProfileData::name>},
        {"artist_cover", read::textOrNumber<&ArtistProfileData::cover>},
        {"artist_avatar_thumb", read::textOrNumber<&ArtistProfileData::avatar>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
