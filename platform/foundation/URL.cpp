/*
 * Splits URL text into parts, writes parts back as text, and keeps the header fields of a request.
 * parse() decides what is accepted: both fromString() functions use it, and url(),
 * appendingPathComponent() and replacingScheme() turn changed parts into text with string() and
 * parse that again. The path, query and fragment stay percent-encoded in the parts; path() and the
 * methods built on it decode on request.
 */
#include "foundation/URL.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "foundation/URLEncoding.h"

namespace Foundation {

namespace {

bool isAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHexDigit(char c) {
    // isxdigit() is undefined for negative values, which a plain char above 0x7F can be, hence the
    // cast.
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

// Characters the parser never accepts anywhere.
bool isForbidden(unsigned char c) {
    // Rules out controls, space and everything beyond ASCII, so other text has to arrive
    // percent-encoded.
    if (c <= 0x20 || c >= 0x7F)
        return true;
    switch (c) {
        case '"':
        case '<':
        case '>':
        case '\\':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return true;
        default:
            return false;
    }
}

bool hasOnlyValidCharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (isForbidden(c))
            return false;
        if (c == '%') {
            // Two more characters must follow the percent sign: in "a%4" it is at 1, and 1 + 2
            // reaches the size 3, so the text is refused.
            if (i + 2 >= text.size())
                return false;
            if (!isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2]))
                return false;
        }
    }
    return true;
}

bool isValidScheme(std::string_view s) {
    if (s.empty() || !isAsciiAlpha(s[0]))
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) {
        return isAsciiAlpha(c) || isAsciiDigit(c) || c == '+' || c == '-' || c == '.';
    });
}

// Square brackets are accepted only around the host; parse() and parseAuthority() refuse them in
// every other part.
bool hasBrackets(std::string_view s) {
    return s.find_first_of("[]") != std::string_view::npos;
}

// Fills host, port and user info from the authority text (between "//" and the path).
bool parseAuthority(std::string_view authority, URLComponents& parts) {
    // The last "@" ends the user info, but the first ":" inside it ends the user: "u:p:q@h" gives
    // user "u", password "p:q" and host "h".
    const auto at = authority.rfind('@');
    if (at != std::string_view::npos) {
        const auto userinfo = authority.substr(0, at);
        if (hasBrackets(userinfo))
            return false;
        const auto colon = userinfo.find(':');
        if (colon == std::string_view::npos) {
            parts.user = std::string(userinfo);
        } else {
            parts.user = std::string(userinfo.substr(0, colon));
            parts.password = std::string(userinfo.substr(colon + 1));
        }
        authority.remove_prefix(at + 1);
    }
    std::string_view hostText;
    std::string_view rest;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos)
            return false;
        // The host is stored without its brackets: "[::1]:80" gives host "::1" and port 80.
        // string() puts them back.
        hostText = authority.substr(1, close - 1);
        if (hasBrackets(hostText))
            return false;
        rest = authority.substr(close + 1);
        if (!rest.empty() && rest[0] != ':')
            return false;
    } else {
        // Without brackets the first colon starts the port, so "h:80:90" fails below because
        // "80:90" is not all digits.
        const auto colon = authority.find(':');
        hostText = authority.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view{} : authority.substr(colon);
        if (hasBrackets(hostText))
            return false;
    }
    parts.host = std::string(hostText);
    if (!rest.empty()) {
        const auto digits = rest.substr(1);
        if (!std::all_of(digits.begin(), digits.end(), isAsciiDigit))
            return false;
        // At most five digits, so stoi() cannot overflow; the range check then refuses values such
        // as 70000.
        if (digits.size() > 5)
            return false;
        // A colon with nothing after it is accepted and leaves the port unset.
        if (!digits.empty()) {
            const int port = std::stoi(std::string(digits));
            if (port > 65535)
                return false;
            parts.port = port;
        }
    }
    return true;
}

std::optional<URLComponents> parse(std::string_view text) {
    if (text.empty() || !hasOnlyValidCharacters(text))
        return std::nullopt;
    URLComponents parts;
    std::string_view rest = text;

    // The fragment goes first, so that a "?" or ":" inside it is not taken for a query or a
    // scheme.
    const auto hash = rest.find('#');
    if (hash != std::string_view::npos) {
        const auto fragment = rest.substr(hash + 1);
        if (fragment.find('#') != std::string_view::npos || hasBrackets(fragment))
            return std::nullopt;
        parts.percentEncodedFragment = std::string(fragment);
        rest = rest.substr(0, hash);
    }
    const auto colon = rest.find(':');
    if (colon != std::string_view::npos) {
        const auto candidate = rest.substr(0, colon);
        // A colon after a "/" or "?" belongs to the path or query: "a/b:c" has no scheme. But
        // "localhost:80" is read as scheme "localhost" with path "80".
        if (candidate.find_first_of("/?") == std::string_view::npos && isValidScheme(candidate)) {
            parts.scheme = std::string(candidate);
            rest.remove_prefix(colon + 1);
        }
    }
    const auto question = rest.find('?');
    if (question != std::string_view::npos) {
        const auto query = rest.substr(question + 1);
        if (hasBrackets(query))
            return std::nullopt;
        parts.percentEncodedQuery = std::string(query);
        rest = rest.substr(0, question);
    }
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (!parseAuthority(rest.substr(0, slash), parts))
            return std::nullopt;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash);
    }
    if (hasBrackets(rest))
        return std::nullopt;
    parts.percentEncodedPath = std::string(rest);
    return parts;
}

std::string decoded(const std::string& text) {
    // Falls back to the text as it stands when decoding gives no value.
    return removingPercentEncoding(text).value_or(text);
}

}  // namespace

// URLComponents

URLComponents URLComponents::of(const URL& url) {
    return url.components();
}

std::optional<URLComponents> URLComponents::fromString(std::string_view text) {
    return parse(text);
}

std::string URLComponents::string() const {
    std::string out;
    if (scheme)
        out += *scheme + ":";
    // User, password and port are written only along with a host, and the password only along with
    // a user.
    if (host) {
        out += "//";
        if (user) {
            out += *user;
            if (password)
                out += ":" + *password;
            out += "@";
        }
        // A colon in the host would read as the start of a port, so such a host gets brackets.
        out += host->find(':') != std::string::npos ? "[" + *host + "]" : *host;
        if (port)
            out += ":" + std::to_string(*port);
    }
    out += percentEncodedPath;
    if (percentEncodedQuery)
        out += "?" + *percentEncodedQuery;
    if (percentEncodedFragment)
        out += "#" + *percentEncodedFragment;
    return out;
}

std::optional<URL> URLComponents::url() const {
    return URL::fromString(string());
}

// URL

std::optional<URL> URL::fromString(std::string_view text) {
    auto parts = parse(text);
    if (!parts)
        return std::nullopt;
    return URL(std::string(text), std::move(*parts));
}

URL URL::fileURLWithPath(std::string_view path, bool isDirectory) {
    std::filesystem::path p{std::string(path)};
    // A relative path is resolved against the working directory at the time of the call.
    if (p.is_relative())
        p = std::filesystem::current_path() / p;
    // Resolves "." and ".." by text alone, without looking at the disk or following links:
    // "/a/./b/../c" gives "/a/c".
    std::string text = p.lexically_normal().string();
    if (isDirectory && (text.empty() || text.back() != '/'))
        text += '/';
    auto url = fromString("file://" + addingPercentEncoding(text, CharacterSet::urlPathAllowed()));
    return *url;  // an encoded absolute path always parses
}

std::string URL::path() const {
    return decoded(parts_.percentEncodedPath);
}

bool URL::isFileURL() const {
    if (!parts_.scheme)
        return false;
    std::string s = *parts_.scheme;
    // The parts keep the scheme as it was written, so "FILE" has to be lowered before comparing.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s == "file";
}

std::string URL::lastPathComponent() const {
    std::string p = path();
    // Trailing slashes do not count: "/a/b/" gives "b". The size check keeps the root as "/", and
    // an empty path gives an empty string.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    if (p == "/")
        return p;
    const auto slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string URL::pathExtension() const {
    const std::string last = lastPathComponent();
    const auto dot = last.rfind('.');
    // A leading dot marks no extension: ".profile" gives "", while "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot == 0)
        return "";
    return last.substr(dot + 1);
}

URL URL::appendingPathComponent(std::string_view component, bool isDirectory) const {
    // Works on a copy of all parts, so a query or fragment stays behind the longer path.
    URLComponents parts = parts_;
    std::string& path = parts.percentEncodedPath;
    if (path.empty() || path.back() != '/')
        path += '/';
    std::string_view added = component;
    // The path ends in a slash by now, so one leading slash of the component is dropped: "/a" and
    // "/b" give "/a/b".
    if (path.back() == '/' && added.starts_with('/'))
        added.remove_prefix(1);
    path += addingPercentEncoding(added, CharacterSet::urlPathAllowed());
    if (isDirectory && path.back() != '/')
        path += '/';
    return *parts.url();  // the added text is encoded, so the result parses
}

std::optional<URL> URL::replacingScheme(std::string_view scheme) const {
    URLComponents parts = parts_;
    parts.scheme = std::string(scheme);
    if (!isValidScheme(scheme))
        return std::nullopt;
    return parts.url();
}

// URLRequest

namespace {
// Header field names are compared without regard to case, so "Accept" and "accept" are one field.
bool sameField(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(
               a.begin(), a.end(), b.begin(),
               [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}
}  // namespace

void URLRequest::setValue(const std::string& value, const std::string& field) {
    auto it = std::find_if(headers_.begin(), headers_.end(),
                           [&](const auto& h) { return sameField(h.first, field); });
    // An empty value removes the field. Replacing a value keeps the field's position and the
    // spelling of its name.
    if (value.empty()) {
        if (it != headers_.end())
            headers_.erase(it);
        return;
    }
    if (it != headers_.end())
        it->second = value;
    else
        headers_.emplace_back(field, value);
}

void URLRequest::addValue(const std::string& value, const std::string& field) {
    auto it = std::find_if(headers_.begin(), headers_.end(),
                           [&](const auto& h) { return sameField(h.first, field); });
    // A second value joins the first in one entry: "a" and then "b" give "a, b". Unlike in
    // setValue(), an empty value removes nothing.
    if (it == headers_.end())
        headers_.emplace_back(field, value);
    else
        it->second += ", " + value;
}

std::optional<std::string> URLRequest::value(const std::string& field) const {
    for (const auto& [name, value] : headers_)
        if (sameField(name, field))
            return value;
    // No value means that the field is absent, which differs from a field holding an empty string.
    return std::nullopt;
}

}  // namespace Foundation
