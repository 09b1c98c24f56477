#pragma once
// A tracker: fields set on it go into every later hit; each hit sent is recorded with the analytics
// client, in order.

#include <map>
#include <string>

#include "analytics/GAIDictionaryBuilder.h"

namespace Analytics {

class GAI;

class GAITracker {
  public:
    GAITracker(GAI& owner, std::string trackingId) : owner_(owner), trackingId_(std::move(trackingId)) {}
    const std::string& trackingId() const { return trackingId_; }

    void set(const std::string& field, const std::string& value);
    void send(const GAIHit& parameters);

  private:
    GAI& owner_;
    std::string trackingId_;
    std::map<std::string, std::string> fields_;
};

}  // namespace Analytics
