/*
 * Follows an ad tag from document to document until one names a playable media file, then hands
 * the delegate a manager for it. A request ends in a manager or in failed(), which records the
 * reason before telling the delegate. The loader must be owned by a shared_ptr, as pending work
 * keeps it alive.
 */
#include "adsclient/AdsLoader.h"

#include "adsclient/AdsCallRecord.h"
#include "adsclient/VASTDocument.h"
#include "foundation/RunLoop.h"
#include "httpclient/Session.h"

namespace AdsClient {

void AdsLoader::requestAds(const AdsRequest& request) {
    AdsCallRecord::add("AdsLoader.requestAds " + request.adTagUrl());
    // The request is copied because the answer comes after the caller's reference may be gone.
    fetch(std::make_shared<AdsRequest>(request), request.adTagUrl(), 0);
}

void AdsLoader::fetch(std::shared_ptr<AdsRequest> request, const std::string& url, int wrappers) {
    // Wrapper URLs pass through here too, so the check also covers addresses taken from a
    // document.
    if (!isWebURL(url)) {
        // Reported on a later turn, like every other outcome.
        Foundation::RunLoop::main().async(
            [self = shared_from_this()] { self->failed("The ad tag URL is not an http or https address."); });
        return;
    }
    HTTPClient::Session::defaultSession()
        .request(url, HTTPClient::HTTPMethod::get, std::nullopt, std::nullopt,
                 HTTPClient::RequestLimits{kMaximumRedirects, kMaximumDocumentBytes})
        ->responseString([self = shared_from_this(), request, wrappers](const auto& result) {
            if (result.isFailure())
                return self->failed("The ad document could not be loaded: " +
                                    result.error()->localizedDescription);
            auto document = VASTDocument::read(result.value());
            if (!document)
                return self->failed("The ad document is not well formed.");
            // Playable media wins over a wrapper URL in the same document.
            if (auto media = document->firstPlayableMediaUrl()) {
                AdsCallRecord::add("AdsLoader.loaded " + *media);
                auto manager = std::make_shared<AdsManager>(*media, request->adDisplayContainer());
                if (auto delegate = self->delegate())
                    delegate->adsLoaderAdsLoaded(*self, manager);
                return;
            }
            if (!document->wrapperTagUrl().empty()) {
                // The first document has count 0, so counts 0, 1 and 2 may follow a wrapper; a
                // fourth wrapper is refused.
                if (wrappers >= kMaximumWrappers)
                    return self->failed("The ad has too many wrappers.");
                AdsCallRecord::add("AdsLoader.followWrapper " + document->wrapperTagUrl());
                return self->fetch(request, document->wrapperTagUrl(), wrappers + 1);
            }
            self->failed("The ad document holds no playable ad.");
        });
}

void AdsLoader::failed(const std::string& message) {
    AdsCallRecord::add("AdsLoader.failed " + message);
    if (auto delegate = this->delegate())
        delegate->adsLoaderFailedWithError(*this, AdError(AdErrorType::adLoadingFailed, message));
}

}  // namespace AdsClient
