/*
 * Encodes parameters as a query string and adds it to a URL; the same string can serve as a form
 * body.
 */
#include "httpclient/ParameterEncoding.h"

#include "foundation/URLEncoding.h"

namespace HTTPClient {

namespace {
std::string escape(const std::string& text) {
    // "&", "=" and "#" are not in the set, so a value "1&2" becomes "1%262" and cannot split the
    // pair.
    static const Foundation::CharacterSet allowed("-._~/?");
    return Foundation::addingPercentEncoding(text, allowed);
}
}  // namespace

std::string ParameterEncoding::query(const Parameters& parameters) {
    std::string out;
    for (const auto& [key, value] : parameters) {
        if (!out.empty())
            out += '&';
        out += escape(key) + "=" + escape(value);
    }
    return out;
}

bool ParameterEncoding::encodesInURL(HTTPMethod method) {
    return method == HTTPMethod::get || method == HTTPMethod::head || method == HTTPMethod::del;
}

std::string ParameterEncoding::urlWithQuery(const std::string& url, const Parameters& parameters) {
    if (parameters.empty())
        return url;
    // The query must precede the fragment: "/list?a=1#top" with b=2 gives "/list?a=1&b=2#top".
    const auto fragment = url.find('#');
    std::string base = url.substr(0, fragment);
    const std::string tail = fragment == std::string::npos ? "" : url.substr(fragment);
    base += base.find('?') == std::string::npos ? "?" : "&";
    return base + query(parameters) + tail;
}

}  // namespace HTTPClient
