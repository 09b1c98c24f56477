#pragma once
// The base of every class that is filled from a JSON object of the service's replies. The JSON value is
// only declared here; a source that reads or builds one includes <nlohmann/json.hpp>.

#include <nlohmann/json_fwd.hpp>

namespace lvt {

using Json = nlohmann::json;

// Marks the creation that precedes a mapping; a class whose defaults differ between a blank creation
// and a creation from JSON offers a constructor taking it.
struct FromJson {};

class Mappable {
  public:
    virtual ~Mappable() = default;
    // Fills the fields from one JSON object (the caller has checked that it is one). A key that is
    // missing, null or of another kind leaves its field as its reader says; mapping never fails.
    virtual void mapping(const Json& object) = 0;
};

}  // namespace lvt
