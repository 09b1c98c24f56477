/*
 * Turns the text of a command-line fault into a target pattern and a filled-in Fault, or into
 * nothing when a piece of it does not parse. The pattern is cut off first; then the modes between
 * plus signs are checked one by one and written into the same Fault. Modes therefore add up, and a
 * later one overrides a field that an earlier one set.
 */
#include "service-stub/FaultOption.h"

#include <charconv>
#include <cstddef>

namespace lvt::stub {

namespace {

// The whole text has to be the number: "40s", an empty text, a negative value or one too large for
// T gives none.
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

namespace {

// Sets the fields of `fault` that one mode (with its value, when it takes one) names; false when it is not
// a mode as FaultOption.h lists them.
bool applyMode(const std::string& spec, Fault& fault) {
    std::string mode = spec;
    std::optional<std::string> value;
    if (const auto eq = spec.find('='); eq != std::string::npos) {
        mode = spec.substr(0, eq);
        value = spec.substr(eq + 1);
    }
    const bool needsValue =
        mode == "delay" || mode == "status" || mode == "cut" || mode == "trickle" || mode == "oversize";
    // Refuses "delay" alone as well as "drop=1", so the branches below can read *value without a
    // check of their own.
    if (needsValue != value.has_value())
        return false;

    if (mode == "delay") {
        const auto seconds = number<double>(*value);
        if (!seconds)
            return false;
        fault.delaySeconds = *seconds;
    } else if (mode == "status") {
        const auto code = number<int>(*value);
        if (!code || *code < 100 || *code > 599)
            return false;
        fault.status = *code;
    } else if (mode == "html500") {
        fault.status = 500;
        fault.body = htmlErrorPage;
    } else if (mode == "garbage") {
        fault.malformedBody = true;
    } else if (mode == "drop") {
        fault.dropConnection = true;
    } else if (mode == "norange") {
        fault.ignoresRange = true;
    } else if (mode == "cut" || mode == "trickle" || mode == "oversize") {
        const auto bytes = number<std::size_t>(*value);
        // A cut at zero is meaningful, as it sends none of the body; for the other two, zero is
        // how a Fault says they are off.
        if (!bytes || (mode != "cut" && *bytes == 0))
            return false;
        if (mode == "cut")
            fault.cutAfterBytes = *bytes;
        else if (mode == "trickle")
            fault.trickleBytesPerSecond = *bytes;
        else
            fault.oversizeBytes = *bytes;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::optional<FaultOption> FaultOption::parse(const std::string& text) {
    FaultOption option;
    std::string spec = text;
    // Done before the modes are split, so a pattern may itself hold "+" or a second "@".
    if (const auto at = spec.find('@'); at != std::string::npos) {
        option.pattern = spec.substr(at + 1);
        spec.resize(at);
        if (option.pattern.empty())
            return std::nullopt;
    }
    // Modes joined by "+" make one fault.
    std::size_t from = 0;
    // In "trickle=1500+norange" the plus is at 12, so the second mode starts at 13. A trailing
    // plus leaves an empty mode, which is refused.
    while (true) {
        const auto plus = spec.find('+', from);
        if (!applyMode(spec.substr(from, plus == std::string::npos ? std::string::npos : plus - from),
                       option.fault))
            return std::nullopt;
        if (plus == std::string::npos)
            break;
        from = plus + 1;
    }
    return option;
}

const char* FaultOption::usage() {
    return "MODE[=VALUE][+MODE[=VALUE]]...[@PATTERN], MODE one of delay=SECONDS, status=CODE, html500, "
           "garbage, cut=BYTES, drop, trickle=BYTES, oversize=BYTES, norange";
}

}  // namespace lvt::stub
