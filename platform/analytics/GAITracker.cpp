/*
 * Merges a tracker's lasting fields with one hit's parameters, logs the result and records it with
 * the owning client.
 */
#include "analytics/GAITracker.h"

#include "analytics/GAI.h"
#include "analytics/GAIFields.h"
#include "foundation/Log.h"

namespace Analytics {

void GAITracker::set(const std::string& field, const std::string& value) {
    fields_[field] = value;
}

void GAITracker::send(const GAIHit& parameters) {
    GAIHit hit = fields_;
    // Parameters win over fields of the same name, for this hit only: fields_ stays unchanged.
    for (const auto& [key, value] : parameters)
        hit[key] = value;
    // These lookups add an absent key to the hit with an empty value.
    std::string text = "send " + hit[GAIFields::hitType];
    if (hit[GAIFields::hitType] == "screenview")
        text += " \"" + hit[GAIFields::screenName] + "\"";
    else
        text += " \"" + hit[GAIFields::eventCategory] + "\" \"" + hit[GAIFields::eventAction] + "\"";
    Foundation::Log::debug(kLogCategory, text);
    owner_.record(std::move(hit));
}

}  // namespace Analytics
