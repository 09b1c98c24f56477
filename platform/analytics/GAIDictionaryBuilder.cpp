/*
 * Fills the parameter map of one hit under the keys of GAIFields. The hit type set here also
 * decides how GAITracker::send() words its log line.
 */
#include "analytics/GAIDictionaryBuilder.h"

#include "analytics/GAIFields.h"

namespace Analytics {

GAIDictionaryBuilder GAIDictionaryBuilder::createScreenView() {
    GAIDictionaryBuilder builder;
    builder.hit_[GAIFields::hitType] = "screenview";
    return builder;
}

GAIDictionaryBuilder GAIDictionaryBuilder::createEvent(const std::string& category, const std::string& action,
                                                       const std::string& label, std::optional<long> value) {
    GAIDictionaryBuilder builder;
    builder.hit_[GAIFields::hitType] = "event";
    builder.hit_[GAIFields::eventCategory] = category;
    builder.hit_[GAIFields::eventAction] = action;
    builder.hit_[GAIFields::eventLabel] = label;
    // Without a value the key is left out, so none differs from 0, which is stored as "0".
    if (value)
        builder.hit_[GAIFields::eventValue] = std::to_string(*value);
    return builder;
}

}  // namespace Analytics
