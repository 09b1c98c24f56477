#pragma once
// An error with a domain, a code and a readable description, as every layer of the system reports it.

#include <string>

namespace Foundation {

struct NSError {
    std::string domain;
    long code = 0;
    std::string localizedDescription;

    bool operator==(const NSError&) const = default;
};

}  // namespace Foundation
