/*
 * Maps an artist page through a table of keys, readers and fields. Note that "list_music" fills
 * `playlist` and "is_favourite" fills `favourite`.
 */
#include "service/model/ArtistProfile.h"

#include "service/JsonReader.h"

namespace lvt {

void ArtistProfile::mapping(const Json& object) {
    static constexpr std::array<MappingRule<ArtistProfile>, 3> kRules{{
        {"profile", read::object<&ArtistProfile::profile>},
        {"is_favourite", read::flag<&ArtistProfile::favourite>},
        {"list_music", read::object<&ArtistProfile::playlist>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
