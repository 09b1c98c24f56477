/*
 * Maps a topic's four texts; the "image_url" key lands in the field `image`, the other keys in
 * fields of matching names.
 */
#include "service/model/TopicEntity.h"

#include "service/JsonReader.h"

namespace lvt {

void TopicEntity::mapping(const Json& object) {
    static constexpr std::array<MappingRule<TopicEntity>, 4> kRules{{
        {"key_url", read::text<&TopicEntity::keyUrl>},
        {"caption", read::text<&TopicEntity::caption>},
        {"label", read::text<&TopicEntity::label>},
        {"image_url", read::text<&TopicEntity::image>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
