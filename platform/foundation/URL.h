#pragma once
// The URL value and the URL request.
//
// URL::fromString accepts text the way the platform parser does and never re-encodes it: it refuses
// empty text, blanks, control characters, non-ASCII bytes, the characters " < > \ ^ ` { | }, a "%" that
// does not start a two-digit hex escape, a second "#", brackets outside the host and a port that is not
// a number. Text without a scheme is a valid (relative) URL whose scheme is none.
//
//   auto url = Foundation::URL::fromString("https://example.test/api/home?x=1");
//   url->scheme();          // "https"
//   url->host();            // "example.test" (case kept)
//   url->path();            // "/api/home" (escapes decoded)
//   url->query();           // "x=1" (as written)
//   url->absoluteString();  // the text as given

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Foundation {

using TimeInterval = double;

class URL;

// The parts of a URL, to take one apart and build another (the scheme swap). Every part except the
// host and the port is kept as written (escapes not decoded).
struct URLComponents {
    std::optional<std::string> scheme;
    std::optional<std::string> user;
    std::optional<std::string> password;
    std::optional<std::string> host;  // IPv6 literals without brackets
    std::optional<int> port;
    std::string percentEncodedPath;
    std::optional<std::string> percentEncodedQuery;
    std::optional<std::string> percentEncodedFragment;

    // The parts of `url`.
    static URLComponents of(const URL& url);
    // The parts of URL text, or none when the parser refuses it.
    static std::optional<URLComponents> fromString(std::string_view text);

    // The text the parts compose.
    std::string string() const;
    // The URL of the parts, or none when they compose text the parser refuses.
    std::optional<URL> url() const;

    bool operator==(const URLComponents&) const = default;
};

class URL {
  public:
    // None for text the platform parser refuses (see above).
    static std::optional<URL> fromString(std::string_view text);
    // "file://" + the per-cent encoded path (made absolute against the working folder); a folder gets a
    // final "/".
    static URL fileURLWithPath(std::string_view path, bool isDirectory = false);

    const std::string& absoluteString() const { return text_; }
    const std::optional<std::string>& scheme() const { return parts_.scheme; }
    const std::optional<std::string>& host() const { return parts_.host; }
    const std::optional<int>& port() const { return parts_.port; }
    // The path with escapes decoded ("" when the URL has none).
    std::string path() const;
    const std::optional<std::string>& query() const { return parts_.percentEncodedQuery; }
    const std::optional<std::string>& fragment() const { return parts_.percentEncodedFragment; }
    const std::string& percentEncodedPath() const { return parts_.percentEncodedPath; }
    const URLComponents& components() const { return parts_; }

    // The scheme is "file" (any case).
    bool isFileURL() const;
    // The last non-empty segment of the decoded path ("" when none).
    std::string lastPathComponent() const;
    // The text after the last "." of lastPathComponent(), or "".
    std::string pathExtension() const;

    // The URL with `component` added to its path after a "/" (one is not doubled); characters outside
    // the path set are per-cent encoded; the query and fragment stay.
    URL appendingPathComponent(std::string_view component, bool isDirectory = false) const;
    // The URL with another scheme, or none when the result would not parse.
    std::optional<URL> replacingScheme(std::string_view scheme) const;

    bool operator==(const URL& other) const { return text_ == other.text_; }
    std::strong_ordering operator<=>(const URL& other) const { return text_ <=> other.text_; }

  private:
    URL(std::string text, URLComponents parts) : text_(std::move(text)), parts_(std::move(parts)) {}
    std::string text_;
    URLComponents parts_;
};

// A request: URL, method, header fields, body bytes, cache policy and time-out.
class URLRequest {
  public:
    enum class CachePolicy {
        useProtocolCachePolicy,
        reloadIgnoringLocalCacheData,
        reloadIgnoringLocalAndRemoteCacheData,
        returnCacheDataElseLoad,
        returnCacheDataDontLoad,
    };
    using HeaderFields = std::vector<std::pair<std::string, std::string>>;

    explicit URLRequest(URL url, CachePolicy cachePolicy = CachePolicy::useProtocolCachePolicy,
                        TimeInterval timeoutInterval = 60)
        : url_(std::move(url)), cachePolicy_(cachePolicy), timeoutInterval_(timeoutInterval) {}

    const URL& url() const { return url_; }
    void setURL(URL url) { url_ = std::move(url); }

    // "GET" unless set.
    const std::string& httpMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }

    // Header fields in the order they were first set; names compare without regard to case.
    const HeaderFields& allHTTPHeaderFields() const { return headers_; }
    // Replaces the field of that name (any case); an empty value removes it.
    void setValue(const std::string& value, const std::string& field);
    // Adds to an existing field with ", ".
    void addValue(const std::string& value, const std::string& field);
    std::optional<std::string> value(const std::string& field) const;

    // The body bytes; empty means no body.
    const std::string& httpBody() const { return body_; }
    void setHTTPBody(std::string body) { body_ = std::move(body); }

    CachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(CachePolicy policy) { cachePolicy_ = policy; }
    TimeInterval timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(TimeInterval seconds) { timeoutInterval_ = seconds; }

    // Caps of this request (none: the session's own). A further redirect fails the request with "too
    // many redirects" (-1007), a longer reply body with "exceeds the maximum size" (-1103).
    const std::optional<int>& maximumRedirects() const { return maximumRedirects_; }
    void setMaximumRedirects(std::optional<int> count) { maximumRedirects_ = count; }
    const std::optional<std::int64_t>& maximumResponseLength() const { return maximumResponseLength_; }
    void setMaximumResponseLength(std::optional<std::int64_t> bytes) { maximumResponseLength_ = bytes; }

  private:
    URL url_;
    std::string method_ = "GET";
    HeaderFields headers_;
    std::string body_;
    CachePolicy cachePolicy_;
    TimeInterval timeoutInterval_;
    std::optional<int> maximumRedirects_;
    std::optional<std::int64_t> maximumResponseLength_;
};

}  // namespace Foundation
