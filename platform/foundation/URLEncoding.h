#pragma once
// Per-cent encoding of URL text, and UUID text.

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace Foundation {

// A set of ASCII characters that encoding leaves as they are.
class CharacterSet {
  public:
    explicit CharacterSet(std::string_view extra = {});
    bool contains(unsigned char c) const { return c < 128 && allowed_[c]; }

    // ASCII letters and digits and -._~!$&'()*+,;=:@/? ("%" is not allowed, so escapes are doubled).
    static const CharacterSet& urlQueryAllowed();
    // ASCII letters and digits and -._~!$&'()*+,;=:@/
    static const CharacterSet& urlPathAllowed();
    // The unreserved characters of URI syntax: ASCII letters and digits and -._~
    static const CharacterSet& urlUnreserved();

  private:
    std::bitset<128> allowed_;
};

// Every byte outside `allowed` becomes "%XX" (upper-case hex) of its UTF-8 byte.
std::string addingPercentEncoding(std::string_view text, const CharacterSet& allowed);
// One value inside a URL (a query value or a path segment): only unreserved characters stay.
std::string percentEncodeComponent(std::string_view text);
// Like the query set, but an existing well-formed escape ("%" followed by two hex digits) is kept.
std::string percentEncodeKeepingEscapes(std::string_view text, const CharacterSet& allowed);
// Decodes "%XX" escapes; none when an escape is malformed.
std::optional<std::string> removingPercentEncoding(std::string_view text);

struct UUID {
    // A new random UUID as upper-case 8-4-4-4-12 text.
    static std::string uuidString();
};

}  // namespace Foundation
