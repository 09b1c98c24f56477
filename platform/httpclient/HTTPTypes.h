#pragma once
// The vocabulary of the HTTP client: methods, parameters, header fields and the result of a request.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/NSError.h"

namespace HTTPClient {

enum class HTTPMethod { get, post, put, patch, del, head };
// "GET", "POST", …
std::string methodName(HTTPMethod method);

// Keyed parameters: sent in key order, per-cent encoded.
using Parameters = std::map<std::string, std::string>;
using HTTPHeaders = std::vector<std::pair<std::string, std::string>>;

// Caps of one request (none: the session's). Past them the request fails with the URL error codes for
// too many redirects (-1007) and too much data (-1103).
struct RequestLimits {
    std::optional<int> redirects;
    std::optional<std::int64_t> replyBytes;
};

// Failures of the client itself (not of the transfer): a reply whose text cannot be decoded, a downloaded
// file that cannot be moved to its destination, a reply whose status a validated request does not take.
inline constexpr const char* HTTPClientErrorDomain = "HTTPClient";
enum HTTPClientErrorCode : long {
    responseSerializationFailed = 1,
    downloadedFileMoveFailed = 2,
    responseValidationFailed = 3,
};

template <class T>
class Result {
  public:
    static Result success(T value) { return Result(std::move(value)); }
    static Result failure(Foundation::NSError error) { return Result(std::move(error)); }

    bool isSuccess() const { return std::holds_alternative<T>(value_); }
    bool isFailure() const { return !isSuccess(); }
    // The value of a success (asking a failure is a programming error).
    const T& value() const { return std::get<T>(value_); }
    std::optional<Foundation::NSError> error() const {
        if (isSuccess())
            return std::nullopt;
        return std::get<Foundation::NSError>(value_);
    }

  private:
    explicit Result(T value) : value_(std::move(value)) {}
    explicit Result(Foundation::NSError error) : value_(std::move(error)) {}
    std::variant<T, Foundation::NSError> value_;
};

}  // namespace HTTPClient
