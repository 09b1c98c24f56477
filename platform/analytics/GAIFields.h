#pragma once
// The parameter names of analytics hits.

namespace Analytics {

struct GAIFields {
    static constexpr const char* hitType = "&t";
    static constexpr const char* screenName = "&cd";
    static constexpr const char* eventCategory = "&ec";
    static constexpr const char* eventAction = "&ea";
    static constexpr const char* eventLabel = "&el";
    static constexpr const char* eventValue = "&ev";
};

}  // namespace Analytics
