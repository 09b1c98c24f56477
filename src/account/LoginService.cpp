/*
 * Sends the sign-in and sign-out requests and applies their replies to the current user held by
 * GlobalEntity. Each sign-in returns its task at once and settles it later from the reply's
 * continuation. The two differ in their effect: the Facebook path edits the user who is already
 * there, whereas the Google path puts a new one in place. They also report a failed transfer
 * differently, as an error and as a cancellation.
 */
#include "account/LoginService.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "foundation/Log.h"
#include "network/URLSessionConfiguration.h"
#include "service/ConstantsJson.h"
#include "service/FlexHttpRequest.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/LibsBase.h"
#include "service/ServiceHttpClient.h"
#include "service/StringUtils.h"
#include "service/model/LoginEntity.h"
#include "shell/UIDeviceExtension.h"
#include "uikit/UIScreen.h"

namespace lvt {

namespace {

// Applies a Facebook sign-in reply to the current user; false when the reply is of no use.
bool applyFacebookReply(const Json& reply) {
    if (!reply.is_object())
        return false;
    const auto userId = reply.find("user_id");
    if (userId == reply.end() || !userId->is_string())
        return false;
    auto user = GlobalEntity::currentUser();
    // The user is looked up when the reply arrives and may be gone by then; the reply is still
    // judged by its own contents, and the assignments are left out.
    if (user)
        user->id = userId->get<std::string>();
    const auto username = reply.find("username");
    if (username != reply.end() && username->is_string()) {
        if (user)
            user->username = username->get<std::string>();
        // A user name settles the matter: a "sid" in the same reply is then not read, and the
        // session id stays as it was.
        return true;
    }
    const auto sid = reply.find("sid");
    if (sid == reply.end() || !sid->is_string())
        return false;
    if (user)
        user->setSid(sid->get<std::string>());
    return true;
}

}  // namespace

std::shared_ptr<LoginService> LoginService::shared() {
    return SharedInstance<LoginService>::get("account.LoginService");
}

Tasks::Task<bool> LoginService::loginWithFacebook(const std::string& token) {
    const std::string sid = GlobalEntity::currentSid();
    // Both are needed before anything is sent, because the reply only updates an existing user and
    // creates none.
    if (!GlobalEntity::currentUser() || StringUtils::isBlank(sid))
        return Tasks::Task<bool>::cancelledTask();
    const std::string driver = UIDeviceExtension::modelName(UIKit::UIDevice::current());
    Tasks::TaskCompletionSource<bool> source;
    const std::string url = ConstantsJson::socialLoginUrl("facebook", token, driver);
    // When there is a refusal, the task fails with that error and the request is never started.
    if (auto refusal = ServiceHttpClient::signInRefusal(url)) {
        source.trySetError(*refusal);
        return source.task();
    }
    FlexHttpRequest()
        .get(url, FlexHttpRequest::defaultTimeout)
        .continueWith([source](const Tasks::Task<Json>& reply) mutable {
            if (reply.isCancelled())
                source.trySetCancelled();
            else if (reply.isFaulted())
                source.trySetError(reply.error().value_or(Foundation::NSError{}));
            else
                source.trySetResult(applyFacebookReply(reply.result()));
        });
    return source.task();
}

Tasks::Task<bool> LoginService::loginWithGoogle(const std::string& token) {
    char timeout[32];
    std::snprintf(timeout, sizeof timeout, "%.1f",
                  Foundation::URLSessionConfiguration::defaultConfiguration().timeoutIntervalForRequest);
    Foundation::Log::info("account", timeout);
    Tasks::TaskCompletionSource<bool> source;
    ServiceHttpClient::signIn(HTTPClient::HTTPMethod::get,
                              ConstantsJson::socialLoginUrl("google", token, "iOS"))
        .task.continueWith([source](const Tasks::Task<std::string>& reply) mutable {
            const auto entity = reply.isSucceeded() ? JsonMapper::map<LoginEntity>(reply.result()) : nullptr;
            // A failed or cancelled transfer, a reply that cannot be mapped and a code other than
            // 200 all end as a cancellation. Callers therefore see false only when the code is 200
            // but the reply holds no user.
            if (!entity || entity->code != 200) {
                source.trySetCancelled();
                return;
            }
            auto user = entity->user();
            if (!user) {
                source.trySetResult(false);
                return;
            }
            GlobalEntity::setCurrentUser(user);
            // Looked up again so that the provider is set on the user GlobalEntity now holds.
            if (auto user = GlobalEntity::currentUser())
                user->loginProvider = LoginProviderType::Google;
            source.trySetResult(true);
        });
    return source.task();
}

void LoginService::logout() {
    if (auto user = GlobalEntity::currentUser())
        user->refreshProfileIfNeeded();
    // Fetched anew after the refresh, so the checks and the address below use the user as it
    // stands then.
    auto user = GlobalEntity::currentUser();
    if (!user || StringUtils::isBlank(user->username) || StringUtils::isBlank(user->sid()) ||
        LibsBase::isEmpty(user->id))
        return;
    // The returned task is dropped: the outcome is not looked at, and the current user is not
    // cleared here.
    FlexHttpRequest().get(ConstantsJson::logoutUrl(user->sid(), user->id), FlexHttpRequest::defaultTimeout);
}

}  // namespace lvt
