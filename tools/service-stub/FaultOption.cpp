#include "service-stub/FaultOption.h"

#include <charconv>
#include <cstddef>

namespace lvt::stub {

namespace {

template <class T>
std::optional<T> number(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    const auto [at, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || at != end || text.empty() || value < T{})
        return std::nullopt;
    return value;
}

const char* const htmlErrorPage =
    "<html><head><title>500 Internal Server Error</title></head>"
    "<body><h1>Internal Server Error</h1></body></html>";

}  // namespace

std::optional<FaultOption> FaultOption::parse(const std::string& text) {
    FaultOption option;
    std::string spec = text;
    if (const auto at = spec.find('@'); at != std::string::npos) {
        option.pattern = spec.substr(at + 1);
        spec.resize(at);
        if (option.pattern.empty())
            return std::nullopt;
    }
    std::string mode = spec;
    std::optional<std::string> value;
    if (const auto eq = spec.find('='); eq != std::string::npos) {
        mode = spec.substr(0, eq);
        value = spec.substr(eq + 1);
    }
    const bool needsValue =
        mode == "delay" || mode == "status" || mode == "cut" || mode == "trickle" || mode == "oversize";
    if (needsValue != value.has_value())
        return std::nullopt;

    if (mode == "delay") {
        const auto seconds = number<double>(*value);
        if (!seconds)
            return std::nullopt;
        option.fault = Fault::delay(*seconds);
    } else if (mode == "status") {
        const auto code = number<int>(*value);
        if (!code || *code < 100 || *code > 599)
            return std::nullopt;
        option.fault = Fault::withStatus(*code);
    } else if (mode == "html500") {
        option.fault = Fault::replaced(500, htmlErrorPage);
    } else if (mode == "garbage") {
        option.fault = Fault::malformed();
    } else if (mode == "drop") {
        option.fault = Fault::drop();
    } else if (mode == "cut" || mode == "trickle" || mode == "oversize") {
        const auto bytes = number<std::size_t>(*value);
        if (!bytes || (mode != "cut" && *bytes == 0))
            return std::nullopt;
        option.fault = mode == "cut"       ? Fault::cutAfter(*bytes)
                       : mode == "trickle" ? Fault::trickle(*bytes)
                                           : Fault::oversize(*bytes);
    } else {
        return std::nullopt;
    }
    return option;
}

const char* FaultOption::usage() {
    return "MODE[=VALUE][@PATTERN], MODE one of delay=SECONDS, status=CODE, html500, garbage, cut=BYTES, "
           "drop, "
           "trickle=BYTES, oversize=BYTES";
}

}  // namespace lvt::stub
