#pragma once
// The default URL encoding of parameters: "key=value" pairs in key order joined by "&", each side
// per-cent encoded except ASCII letters, digits and "-._~/?". A GET, HEAD or DELETE carries them in the
// URL's query (added after "?" or "&"); other methods carry them as a form body.

#include <string>

#include "httpclient/HTTPTypes.h"

namespace HTTPClient {

class ParameterEncoding {
  public:
    static std::string query(const Parameters& parameters);
    static bool encodesInURL(HTTPMethod method);
    // The URL text with the query added (unchanged when there are no parameters).
    static std::string urlWithQuery(const std::string& url, const Parameters& parameters);
    static constexpr const char* formContentType = "application/x-www-form-urlencoded; charset=utf-8";
};

}  // namespace HTTPClient
