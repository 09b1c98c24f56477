#pragma once
// The version check: asks the service whether a newer version is published and whether the user must
// upgrade, sending the running app's version text.

#include <memory>
#include <string>

#include "service/Mappable.h"
#include "tasks/Task.h"

namespace lvt {

// The answers, with the defaults for what the reply leaves out.
struct UpgradeInfo {
    bool isOld = false;
    bool forceUpgrade = true;
    bool isAppstore = true;
    std::string version;  // the running app's version text by default
    std::string urlUpgrade;
    std::string appId;

    bool operator==(const UpgradeInfo&) const = default;
};

class UpgradeService {
  public:
    static UpgradeService& shared();

    // Ends with the answers; fails with the request layer's error, cancelled when its task was.
    Tasks::Task<UpgradeInfo> checkUpgrade() const;

    // The answers of a reply value: each member of the right JSON type replaces its default.
    static UpgradeInfo answersFrom(const Json& reply, const std::string& runningVersion);

  private:
    UpgradeService() = default;
};

}  // namespace lvt
