#include "service/model/TopEntityData.h"

#include "service/JsonReader.h"

namespace lvt {

namespace {

// Every chart that is an object, under its key. A chart the service sends as null, text or a list is left
// out, so that the charts it did send still show; a value that is no object keeps the charts as they are.
void readCharts(TopEntityData& data, const Json* value) {
    if (!value || !value->is_object())
        return;
    data.dataBxh.clear();
    for (const auto& member : value->items())
        if (member.value().is_object())
            data.dataBxh.emplace(member.key(), JsonMapper::mapObject<TopEntityDataData>(member.value()));
}

}  // namespace

void TopEntityData::mapping(const Json& object) {
    static constexpr std::array<MappingRule<TopEntityData>, 2> kRules{{
        {"dataBxh", readCharts},
        {"titleBxh", read::text<&TopEntityData::titleBxh>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
