// Text a user types (search words, playlist titles, a scanned code, a version) built into request URLs.
// Each inserted value is one URL component that decodes back to the typed text; every URL parses, keeps
// the service's host and gains no query key from the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "foundation/URL.h"
#include "foundation/URLEncoding.h"
#include "service/ConstantsJson.h"

using lvt::ConstantsJson;

namespace {

// The input split at NUL bytes into at least three fields.
std::vector<std::string> fields(std::string_view input) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const auto end = input.find('\0', start);
        parts.emplace_back(input.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    while (parts.size() < 3)
        parts.emplace_back();
    return parts;
}

std::size_t countOf(const std::string& text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

// `url` parses, stays on the service's host, and has as many query pairs as `plain`, the same URL built
// from plain words.
void check(const std::string& url, const std::string& plain) {
    const auto parsed = Foundation::URL::fromString(url);
    if (!parsed)
        lvt::fuzz::broken("built URL does not parse");
    const auto reference = Foundation::URL::fromString(plain);
    if (!reference || parsed->host() != reference->host() || parsed->scheme() != reference->scheme())
        lvt::fuzz::broken("built URL left the service's host");
    if (countOf(url, '&') != countOf(plain, '&') || countOf(url, '?') != countOf(plain, '?') ||
        countOf(url, '#') != countOf(plain, '#'))
        lvt::fuzz::broken("typed text changed the URL's structure");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto f = fields(lvt::fuzz::text(data, size));
    const std::string& a = f[0];
    const std::string& b = f[1];
    const std::string& c = f[2];

    const std::string component = ConstantsJson::component(a);
    for (const char ch : component)
        if (ch != '%' && !Foundation::CharacterSet::urlUnreserved().contains(static_cast<unsigned char>(ch)))
            lvt::fuzz::broken("component keeps a reserved character");
    if (Foundation::removingPercentEncoding(component) != a)
        lvt::fuzz::broken("component does not decode to the text");

    const std::int64_t page = static_cast<std::int64_t>(size) - 7;
    const lvt::PlaylistTitle title{b};
    const lvt::PlaylistTitle plainTitle{"t"};
    check(ConstantsJson::searchUrl(a), ConstantsJson::searchUrl("w"));
    check(ConstantsJson::searchPageUrl(a, b, page),
          ConstantsJson::searchPageUrl("w", b.empty() ? "" : "s", 1));
    check(ConstantsJson::createPlaylistUrl(c, title), ConstantsJson::createPlaylistUrl("s", plainTitle));
    check(ConstantsJson::renamePlaylistUrl(c, page, title),
          ConstantsJson::renamePlaylistUrl("s", 1, plainTitle));
    check(ConstantsJson::editPlaylistUrl(c, title, page, a, b, c),
          ConstantsJson::editPlaylistUrl("s", plainTitle, 1, "k", "r", "i"));
    check(ConstantsJson::qrLoginUrl(a), ConstantsJson::qrLoginUrl("q"));
    check(ConstantsJson::socialLoginUrl(a, b, c), ConstantsJson::socialLoginUrl("p", "t", "d"));
    check(ConstantsJson::upgradeUrl(a), ConstantsJson::upgradeUrl("1"));
    check(ConstantsJson::aboutPageUrl(a), ConstantsJson::aboutPageUrl("1"));
    check(ConstantsJson::categoryTabUrl(a, b, c), ConstantsJson::categoryTabUrl("a", "b", "c"));
    check(ConstantsJson::favouriteUrl(a, b, c, size % 2 == 0),
          ConstantsJson::favouriteUrl("a", "b", "c", true));
    check(ConstantsJson::addMusicToPlaylistUrl(a, page, b, c, a),
          ConstantsJson::addMusicToPlaylistUrl("a", 1, "b", "c", "a"));
    check(ConstantsJson::userProfileUrl(a, b), ConstantsJson::userProfileUrl("a", "b"));
    check(ConstantsJson::userFavouritesUrl(a, b, c), ConstantsJson::userFavouritesUrl("a", "b", "c"));
    check(ConstantsJson::logoutUrl(a, b), ConstantsJson::logoutUrl("a", "b"));
    return 0;
}
