/*
 * Maps one page of search results with its paging numbers.
 */
#include "service/model/SearchDataTab.h"

#include "service/JsonReader.h"

namespace lvt {

// The numbers are stored as sent: none is derived from the list or checked against its length.
void SearchDataTab::mapping(const Json& object) {
    static constexpr std::array<MappingRule<SearchDataTab>, 4> kRules{{
        {"data", read::list<&SearchDataTab::data>},
        {"rows", read::integer<&SearchDataTab::rows>},
        {"page", read::integer<&SearchDataTab::page>},
        {"row_total", read::integer<&SearchDataTab::rowTotals>},
    }};
    applyMapping(*this, object, kRules);
}

}  // namespace lvt
