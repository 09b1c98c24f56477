/*
 * Maps one file entry of a song by a table that reads all four values as text, so the size is not
 * a number to calculate with.
 */
#include "service/model/FileUrl.h"

#include "service/JsonReader.h"

namespace lvt {

void FileUrl::mapping(const Json& object) {
    static constexpr std::array<MappingRule<FileUrl>, 4> kRules{{
        {"url", read::text<&FileUrl::url>},
        {"label", read::text<&FileUrl::label>},
        {"size", read::text<&FileUrl::size>},
        {"type", read::text<&FileUrl::type>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
