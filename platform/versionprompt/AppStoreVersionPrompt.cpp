/*
 * Decides from the store's lookup reply whether a new-version prompt would show, and hands the
 * decision back as a task. A check first passes a gate of configuration and elapsed time; only
 * then does a request go out, whose completion reads the reply, compares the versions and weighs
 * the release's age. Skipped checks replace the last decision too, while failed ones leave it as
 * it was.
 */
#include "versionprompt/AppStoreVersionPrompt.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <ctime>
#include <memory>
#include <vector>

#include "foundation/BuildSettings.h"
#include "foundation/Bundle.h"
#include "foundation/Date.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "foundation/URLEncoding.h"
#include "network/URLError.h"
#include "network/URLSession.h"

namespace VersionPrompt {

namespace {

constexpr long kCannotParseResponse = -1017;

std::unique_ptr<AppStoreVersionPrompt>& sharedSlot() {
    static std::unique_ptr<AppStoreVersionPrompt> slot;
    return slot;
}

// Splits at the dots and wants one to nine digits in each part: "2.10" gives {2, 10}, while "",
// "2..3" and "2.3b" give none.
std::optional<std::vector<long>> numbersOf(const std::string& version) {
    std::vector<long> parts;
    std::string current;
    // Runs one step past the end so that the last part, which no dot follows, is closed by the
    // same branch.
    for (std::size_t i = 0; i <= version.size(); ++i) {
        if (i == version.size() || version[i] == '.') {
            // Nine digits at most keep std::stol in range even for a 32-bit long: 999999999 is
            // below 2147483647.
            if (current.empty() || current.size() > 9)
                return std::nullopt;
            parts.push_back(std::stol(current));
            current.clear();
        } else if (std::isdigit(static_cast<unsigned char>(version[i]))) {
            current.push_back(version[i]);
        } else {
            return std::nullopt;
        }
    }
    return parts;
}

// Seconds since 1970 of "YYYY-MM-DDTHH:MM:SSZ".
std::optional<double> parseReleaseDate(const std::string& text) {
    std::tm tm{};
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 7 ||
        tail != 'Z')
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0, so 2026-12-01 is stored as 126, 11 and 1.
    // timegm then reads the fields as UTC, which is what the Z stands for.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    return static_cast<double>(timegm(&tm));
}

}  // namespace

AppStoreVersionPrompt& AppStoreVersionPrompt::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        slot = std::make_unique<AppStoreVersionPrompt>();
        Foundation::ProcessReset::add("VersionPrompt.AppStoreVersionPrompt", [] { sharedSlot().reset(); });
    }
    return *slot;
}

// Missing trailing parts count as 0, so "2.3" equals "2.3.0"; parts compare as numbers, so "2.10"
// is newer than "2.9".
std::optional<int> AppStoreVersionPrompt::compareVersions(const std::string& a, const std::string& b) {
    auto x = numbersOf(a), y = numbersOf(b);
    if (!x || !y)
        return std::nullopt;
    for (std::size_t i = 0; i < std::max(x->size(), y->size()); ++i) {
        long p = i < x->size() ? (*x)[i] : 0, q = i < y->size() ? (*y)[i] : 0;
        if (p != q)
            return p < q ? -1 : 1;
    }
    return 0;
}

Tasks::Task<Decision> AppStoreVersionPrompt::checkVersion(CheckType checkType) {
    Decision base;
    base.installedVersion = Foundation::Bundle::main().infoString("CFBundleShortVersionString").value_or("");
    base.alertType = alertType;
    const double now = Foundation::RunLoop::main().now();
    const double interval = checkType == CheckType::daily    ? 86400
                            : checkType == CheckType::weekly ? 7 * 86400
                                                             : 0;
    auto& settings = Foundation::BuildSettings::shared();
    auto url = Foundation::URL::fromString(settings.get("app_store_lookup_url") + "?id=" +
                                           Foundation::percentEncodeComponent(settings.get("app_store_id")));
    // The lookup setting is tested by itself because the joined address holds at least "?id=" and
    // is never empty. A weekly check three days after the last one (259200 < 604800) ends here
    // with a finished task; an immediate check has interval 0, so an elapsed time of 0 already
    // lets it through.
    if (settings.get("app_store_lookup_url").empty() || !url ||
        (lastCheck_ && now - *lastCheck_ < interval)) {
        *last_ = base;
        return Tasks::Task<Decision>::fromResult(base);
    }
    // Noted before the request goes out, so a check whose transfer fails still counts towards the
    // interval.
    lastCheck_ = now;
    Tasks::TaskCompletionSource<Decision> source;
    const int days = showAlertAfterCurrentVersionHasBeenReleasedForDays;
    // The completion works on copies and on the shared holder of the last decision, not on this
    // object, so it can still finish after a reset has dropped the prompt. Alert type and days are
    // those in force when the check began.
    auto task = Foundation::URLSession::shared()->dataTask(*url, [source, base, days, last = last_](
                                                                     std::optional<std::string> data,
                                                                     auto response,
                                                                     std::optional<Foundation::NSError>
                                                                         error) mutable {
        if (error) {
            source.trySetError(*error);
            return;
        }
        Decision decision = base;
        // With exceptions turned off, malformed or absent data gives a discarded value, which is
        // no object and so ends as a parse failure below.
        auto json = nlohmann::json::parse(data.value_or(""), nullptr, false);
        const nlohmann::json* result = nullptr;
        if (response && response->statusCode() / 100 == 2 && json.is_object() && json.contains("results") &&
            json["results"].is_array() && !json["results"].empty() && json["results"][0].is_object())
            result = &json["results"][0];
        if (!result || !result->contains("version") || !(*result)["version"].is_string()) {
            source.trySetError({Foundation::NSURLErrorDomain, kCannotParseResponse, "cannot parse response"});
            return;
        }
        decision.storeVersion = (*result)["version"].get<std::string>();
        std::optional<double> released;
        if (result->contains("currentVersionReleaseDate") &&
            (*result)["currentVersionReleaseDate"].is_string())
            released = parseReleaseDate((*result)["currentVersionReleaseDate"].get<std::string>());
        const double age = released ? Foundation::Date::now().timeIntervalSince1970 - *released : -1;
        // With days at 1, a release 90000 seconds old passes and one 80000 seconds old does not.
        // An unknown release date passes only when days is 0 or less.
        const bool oldEnough = days <= 0 || (released && age >= days * 86400.0);
        const auto order = compareVersions(decision.installedVersion, *decision.storeVersion);
        // An unreadable version on either side gives no order and therefore no prompt, but the
        // check itself still succeeds.
        decision.wouldPrompt = order && *order < 0 && oldEnough && decision.alertType != AlertType::none;
        *last = decision;
        source.trySetResult(decision);
    });
    task->resume();
    return source.task();
}

}  // namespace VersionPrompt
