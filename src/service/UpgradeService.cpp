/*
 * Asks the service about upgrades and turns the JSON reply into an UpgradeInfo. checkUpgrade sends
 * the version text and passes a successful reply to answersFrom, which needs no request and can be
 * called alone.
 */
#include "service/UpgradeService.h"

#include "service/ConstantsJson.h"
#include "service/FlexHttpRequest.h"
#include "service/JsonReader.h"
#include "service/model/AppVersion.h"

namespace lvt {

UpgradeService& UpgradeService::shared() {
    // Built on the first call; the language makes that initialisation thread-safe.
    static UpgradeService service;
    return service;
}

UpgradeInfo UpgradeService::answersFrom(const Json& reply, const std::string& runningVersion) {
    static constexpr std::array<MappingRule<UpgradeInfo>, 6> kRules{{
        {"isOld", read::flag<&UpgradeInfo::isOld>},
        {"forceUpgrade", read::flag<&UpgradeInfo::forceUpgrade>},
        {"isAppstore", read::flag<&UpgradeInfo::isAppstore>},
        {"version", read::text<&UpgradeInfo::version>},
        {"urlUpgrade", read::text<&UpgradeInfo::urlUpgrade>},
        {"appId", read::text<&UpgradeInfo::appId>},
    }};
    UpgradeInfo info;
    // Set before the mapping, so a "version" text in the reply can replace it.
    info.version = runningVersion;
    if (reply.is_object())
        applyMapping(info, reply, kRules);
    return info;
}

Tasks::Task<UpgradeInfo> UpgradeService::checkUpgrade() const {
    Tasks::TaskCompletionSource<UpgradeInfo> result;
    const std::string version = AppVersion::appVersionText();
    // The lambda captures by value because the locals may be gone when the reply arrives. Each
    // outcome completes `result`, and a fault without an error passes on a default one.
    FlexHttpRequest()
        .get(ConstantsJson::upgradeUrl(version), FlexHttpRequest::defaultTimeout)
        .continueWith([result, version](const Tasks::Task<Json>& reply) mutable {
            if (reply.isCancelled())
                result.trySetCancelled();
            else if (reply.isFaulted())
                result.trySetError(reply.error().value_or(Tasks::Error{}));
            else
                result.trySetResult(answersFrom(reply.result(), version));
        });
    return result.task();
}

}  // namespace lvt
