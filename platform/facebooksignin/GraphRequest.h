#pragma once
// A Graph request: start() answers on the main queue, on a later turn, with the dictionary or the error a
// test set for the request's path. Without one it fails as a client without a session does.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"

namespace FacebookSignIn {

inline constexpr const char* kErrorDomain = "com.facebook.sdk.core";
// The code of a request made without a signed-in session.
inline constexpr long kNoSessionErrorCode = 190;

class GraphRequest {
  public:
    using Handler = std::function<void(const std::optional<nlohmann::json>& result,
                                       const std::optional<Foundation::NSError>& error)>;

    GraphRequest(std::string graphPath, std::map<std::string, std::string> parameters)
        : graphPath_(std::move(graphPath)), parameters_(std::move(parameters)) {}

    const std::string& graphPath() const { return graphPath_; }
    const std::map<std::string, std::string>& parameters() const { return parameters_; }

    void start(Handler handler) const;

    // Test hooks: the answer of every later request for `graphPath`.
    static void setResult(const std::string& graphPath, nlohmann::json result);
    static void setError(const std::string& graphPath, Foundation::NSError error);

  private:
    std::string graphPath_;
    std::map<std::string, std::string> parameters_;
};

}  // namespace FacebookSignIn
