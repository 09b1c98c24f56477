/*
 * Stores a received response and reads typed values out of its header fields on demand. The typed
 * getters go through value(), so they share its case-blind, first-match lookup and parse the
 * header anew at each call. Nothing is cached.
 */
#include "network/HTTPURLResponse.h"

#include <algorithm>
#include <cctype>

namespace Foundation {

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return {};
    // For " a b " the first kept index is 1 and the last is 3, so 3 - 1 + 1 = 3 characters remain.
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}
}  // namespace

HTTPURLResponse::HTTPURLResponse(URL url, int statusCode, HeaderFields headers)
    : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers)) {}

std::optional<std::string> HTTPURLResponse::value(const std::string& field) const {
    const std::string wanted = lower(field);
    for (const auto& [name, value] : headers_)
        if (lower(name) == wanted)
            return value;
    return std::nullopt;
}

std::optional<std::string> HTTPURLResponse::mimeType() const {
    auto type = value("Content-Type");
    if (!type)
        return std::nullopt;
    // Without a semicolon find() gives npos and substr() takes the whole text; "Text/HTML;
    // charset=UTF-8" gives "text/html".
    return lower(trim(type->substr(0, type->find(';'))));
}

std::optional<std::string> HTTPURLResponse::textEncodingName() const {
    auto type = value("Content-Type");
    if (!type)
        return std::nullopt;
    // Starting at the first semicolon skips the media type itself; each round then reads the text
    // up to the next one.
    std::size_t pos = type->find(';');
    while (pos != std::string::npos) {
        const auto next = type->find(';', pos + 1);
        const std::string parameter =
            trim(type->substr(pos + 1, next == std::string::npos ? std::string::npos : next - pos - 1));
        const auto eq = parameter.find('=');
        if (eq != std::string::npos && lower(trim(parameter.substr(0, eq))) == "charset") {
            std::string charset = trim(parameter.substr(eq + 1));
            // The size check keeps a lone quote from counting as both the opening and the closing
            // one.
            if (charset.size() >= 2 && charset.front() == '"' && charset.back() == '"')
                charset = charset.substr(1, charset.size() - 2);
            return lower(charset);
        }
        pos = next;
    }
    return std::nullopt;
}

std::int64_t HTTPURLResponse::expectedContentLength() const {
    auto length = value("Content-Length");
    // Requiring digits alone rejects "-5" and "12abc", which stoll would accept; a number too
    // large for it throws and also ends as unknown.
    if (!length || length->empty() || !std::all_of(length->begin(), length->end(), ::isdigit))
        return NSURLResponseUnknownLength;
    try {
        return std::stoll(*length);
    } catch (...) {
        return NSURLResponseUnknownLength;
    }
}

}  // namespace Foundation
