#pragma once
// The response to an HTTP request: final URL (after redirects), status, header fields.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/URL.h"

namespace Foundation {

// Transfer sizes that are not known.
inline constexpr std::int64_t NSURLResponseUnknownLength = -1;

class HTTPURLResponse {
  public:
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    HTTPURLResponse(URL url, int statusCode, HeaderFields headers);

    const URL& url() const { return url_; }
    int statusCode() const { return statusCode_; }
    // In the order received; a repeated field appears once per line.
    const HeaderFields& allHeaderFields() const { return headers_; }
    // The first field of that name, compared without regard to case.
    std::optional<std::string> value(const std::string& field) const;

    // The media type of Content-Type in lower case, without parameters; none without the field.
    std::optional<std::string> mimeType() const;
    // The charset parameter of Content-Type, in lower case.
    std::optional<std::string> textEncodingName() const;
    // Content-Length, or NSURLResponseUnknownLength.
    std::int64_t expectedContentLength() const;

  private:
    URL url_;
    int statusCode_;
    HeaderFields headers_;
};

}  // namespace Foundation
