#pragma once
// The new-version prompt. A check asks the store lookup (the build's app_store_lookup_url with
// "?id=<app_store_id>") for the latest published version and its release date:
//   {"resultCount": 1, "results": [{"version": "2.3", "currentVersionReleaseDate": "2026-12-01T08:00:00Z"}]}
// and decides whether a prompt would show: the store's version is newer than the installed one
// ("CFBundleShortVersionString", compared number by number), it has been out for at least the
// configured number of days, and the alert type is not `none`. No prompt is drawn here; the decision
// is the result. Without a configured lookup URL nothing is sent and no prompt would show.

#include <memory>
#include <optional>
#include <string>

#include "tasks/Task.h"

namespace VersionPrompt {

enum class AlertType { force = 0, option = 1, skip = 2, none = 3 };
// How often checks go out: every time, or at most once a day or a week within this run.
enum class CheckType { immediately = 0, daily = 1, weekly = 2 };

struct Decision {
    bool wouldPrompt = false;
    std::string installedVersion;
    std::optional<std::string> storeVersion;
    AlertType alertType = AlertType::option;
};

class AppStoreVersionPrompt {
  public:
    // Dropped by the process reset.
    static AppStoreVersionPrompt& shared();

    AlertType alertType = AlertType::option;
    int showAlertAfterCurrentVersionHasBeenReleasedForDays = 1;

    // Fails with the transfer's error, or with NSURLErrorCannotParseResponse (-1017) for a reply
    // without a readable version. A check skipped by its check type ends with no prompt and no
    // store version.
    Tasks::Task<Decision> checkVersion(CheckType checkType);
    const std::optional<Decision>& lastDecision() const { return *last_; }

    // -1, 0 or 1 as `a` is older than, the same as or newer than `b`; none when either is not made of
    // dot-separated numbers.
    static std::optional<int> compareVersions(const std::string& a, const std::string& b);

  private:
    std::shared_ptr<std::optional<Decision>> last_ = std::make_shared<std::optional<Decision>>();
    std::optional<double> lastCheck_;
};

}  // namespace VersionPrompt
