/*
 * Delivers the body of a data task in one of two ways, chosen by whether completion_ is set. With
 * a handler, pieces gather in body_ and are handed over whole by complete(); without one, the
 * response, each piece and the end go to the session delegate. The size limit applies only to the
 * first way, and is checked by the transfer, at the headers and at each piece.
 */
#include "network/URLSessionDataTask.h"

#include <algorithm>

#include "network/TransferEngine.h"
#include "network/URLError.h"
#include "network/URLSession.h"

namespace Foundation {

URLSessionDataTask::URLSessionDataTask(const std::shared_ptr<URLSession>& session, std::uint64_t identifier,
                                       URLRequest request, CompletionHandler completion)
    : URLSessionTask(Kind::data, session, identifier, std::move(request)),
      completion_(std::move(completion)) {}

std::shared_ptr<URLSessionDataTask> URLSessionDataTask::self() {
    return std::static_pointer_cast<URLSessionDataTask>(shared_from_this());
}

// A body held in memory is refused by the transfer itself once it is longer than the limit (at its headers
// when it says its length), not only when the main thread reads it: a busy main thread neither lets the
// rest of a long body pile up for it nor keeps the connection open meanwhile.
void URLSessionDataTask::prepare(TransferSpec& spec) {
    // A negative maxBytes means no limit so far. The smaller limit wins: 1000 stays 1000, while -1
    // becomes 16777216.
    if (completion_)
        spec.maxBytes = spec.maxBytes >= 0 ? std::min(spec.maxBytes, URLSession::maximumReplyBytes)
                                           : URLSession::maximumReplyBytes;
}

void URLSessionDataTask::didReceiveResponse(const TransferEvent& event) {
    auto url = URL::fromString(event.effectiveUrl).value_or(originalRequest().url());
    setResponse(std::make_shared<HTTPURLResponse>(std::move(url), event.status, event.headers));
    bytesExpected_ = event.expected;
    if (completion_ && event.expected > URLSession::maximumReplyBytes)
        return failTransfer(makeURLError(NSURLErrorDataLengthExceedsMaximum));
    auto delegate = this->delegate();
    if (completion_ || !delegate)
        return;
    // Events are held before the delegate is asked, because it may answer within the call; holding
    // afterwards would undo an immediate allow and stall the task.
    holdEvents(true);
    // Shared by all copies of the answer function, so only the first answer counts: a cancel after
    // an allow does nothing.
    auto answered = std::make_shared<bool>(false);
    delegate->didReceiveResponse(session(), self(), *response(),
                                 [weak = std::weak_ptr<URLSessionDataTask>(self()),
                                  answered](URLSessionDelegate::ResponseDisposition d) {
                                     auto task = weak.lock();
                                     if (!task || std::exchange(*answered, true))
                                         return;
                                     if (d == URLSessionDelegate::ResponseDisposition::allow)
                                         task->holdEvents(false);
                                     else
                                         task->cancel();
                                 });
}

void URLSessionDataTask::didReceiveBytes(const TransferEvent& event) {
    bytesReceived_ += static_cast<std::int64_t>(event.data.size());
    if (completion_) {
        // Checked before appending, so body_ never passes the limit: with 16777210 bytes held, a
        // piece of 6 fits and one of 7 fails the task.
        if (static_cast<std::int64_t>(body_.size() + event.data.size()) > URLSession::maximumReplyBytes) {
            body_.clear();
            return failTransfer(makeURLError(NSURLErrorDataLengthExceedsMaximum));
        }
        body_ += event.data;
    } else if (auto delegate = this->delegate()) {
        delegate->didReceiveData(session(), self(), event.data);
    }
}

void URLSessionDataTask::complete(const std::optional<NSError>& error) {
    if (completion_) {
        // Moved out before the call, so the handler runs at most once and its captures are freed
        // on return. The member is nulled because a moved-from std::function has no specified
        // content.
        auto completion = std::move(completion_);
        completion_ = nullptr;
        std::optional<std::string> data;
        if (!error)
            data = std::move(body_);
        completion(std::move(data), response(), error);
    } else if (auto delegate = this->delegate()) {
        delegate->didCompleteWithError(session(), shared_from_this(), error);
    }
}

void URLSessionDataTask::releaseHandlers() {
    completion_ = nullptr;
}

}  // namespace Foundation
