#include "service/UpgradeService.h"

#include "service/ConstantsJson.h"
#include "service/FlexHttpRequest.h"
#include "service/model/AppVersion.h"

namespace lvt {

UpgradeService& UpgradeService::shared() {
    static UpgradeService service;
    return service;
}

UpgradeInfo UpgradeService::answersFrom(const Json& reply, const std::string& runningVersion) {
    UpgradeInfo info;
    info.version = runningVersion;
    if (!reply.is_object()) {
        return info;
    }
    const auto flag = [&](const char* key, bool& field) {
        const auto it = reply.find(key);
        if (it != reply.end() && it->is_boolean()) {
            field = it->get<bool>();
        }
    };
    const auto text = [&](const char* key, std::string& field) {
        const auto it = reply.find(key);
        if (it != reply.end() && it->is_string()) {
            field = it->get<std::string>();
        }
    };
    flag("isOld", info.isOld);
    flag("forceUpgrade", info.forceUpgrade);
    flag("isAppstore", info.isAppstore);
    text("version", info.version);
    text("urlUpgrade", info.urlUpgrade);
    text("appId", info.appId);
    return info;
}

Tasks::Task<UpgradeInfo> UpgradeService::checkUpgrade() const {
    Tasks::TaskCompletionSource<UpgradeInfo> result;
    const std::string version = AppVersion::appVersionText();
    FlexHttpRequest()
        .get(ConstantsJson::upgradeUrl(version), FlexHttpRequest::defaultTimeout)
        .continueWith([result, version](const Tasks::Task<Json>& reply) mutable {
            if (reply.isCancelled()) {
                result.trySetCancelled();
            } else if (reply.isFaulted()) {
                result.trySetError(reply.error().value_or(Tasks::Error{}));
            } else {
                result.trySetResult(answersFrom(reply.result(), version));
            }
        });
    return result.task();
}

}  // namespace lvt
