#pragma once
// Builds the parameters of one hit: a screen view, or an event with its category, action, label and
// optional value.

#include <map>
#include <optional>
#include <string>

namespace Analytics {

using GAIHit = std::map<std::string, std::string>;

class GAIDictionaryBuilder {
  public:
    static GAIDictionaryBuilder createScreenView();
    static GAIDictionaryBuilder createEvent(const std::string& category, const std::string& action,
                                            const std::string& label, std::optional<long> value);
    GAIHit build() const { return hit_; }

  private:
    GAIHit hit_;
};

}  // namespace Analytics
