/*
 * Carries a task from resume() to its single end. resume() builds a TransferSpec from the request
 * and the session's configuration, lets the subclass adjust it in prepare(), and starts an engine
 * transfer whose events pass through handle() and dispatch() to the subclass hooks. A finished
 * transfer by default ends the task through transferEnded(), while cancels and early failures
 * queue the end with finishSoon(); both arrive at finish(). transferId_ is 0 while the task owns
 * no transfer, ending_ marks an end that is queued or done, and keepSelf_ and keepSession_ hold
 * the objects alive until then.
 */
#include "network/URLSessionTask.h"

#include <algorithm>
#include <cerrno>

#include "foundation/RunLoop.h"
#include "network/TransferEngine.h"
#include "network/URLError.h"
#include "network/URLSession.h"
#include "systemconfiguration/ReachabilityProvider.h"

namespace Foundation {

namespace {
bool isHTTPScheme(const std::optional<std::string>& scheme) {
    if (!scheme)
        return false;
    std::string s = *scheme;
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s == "http" || s == "https";
}

// With a real provider this is false, so an actual lack of network shows up as a transfer failure;
// a simulated one that gives no flags counts as offline.
bool simulatedOffline() {
    auto provider = SystemConfiguration::ReachabilityProvider::current();
    if (!provider->isSimulated())
        return false;
    auto flags = provider->readFlags();
    return !flags || (*flags & SystemConfiguration::kSCNetworkReachabilityFlagsReachable) == 0;
}
}  // namespace

URLSessionTask::URLSessionTask(Kind kind, const std::shared_ptr<URLSession>& session,
                               std::uint64_t identifier, URLRequest request)
    : kind_(kind), session_(session), identifier_(identifier), request_(std::move(request)) {}

URLSessionTask::~URLSessionTask() {
    if (transferId_ != 0)
        TransferEngine::shared().cancel(transferId_);
}

std::shared_ptr<URLSessionDelegate> URLSessionTask::delegate() const {
    auto s = session();
    return s ? s->delegate() : nullptr;
}

std::string URLSessionTask::description() const {
    return std::string(kind_ == Kind::data ? "LocalDataTask <" : "LocalDownloadTask <") +
           std::to_string(identifier_) + ">";
}

void URLSessionTask::resume() {
    // failTransfer() can leave the state suspended while the end is queued, so ending_ must also
    // be tested or a second transfer would start.
    if (state_ != State::suspended || ending_)
        return;
    state_ = State::running;
    if (transferId_ != 0) {
        TransferEngine::shared().setPaused(transferId_, false);
        return;
    }
    auto s = session();
    // The engine's callback holds only a weak pointer, so this self-reference keeps a task alive
    // whose caller let go of it; finish() or abandon() must break the cycle.
    keepSelf_ = shared_from_this();
    keepSession_ = s;
    if (!s || s->isInvalidated())
        return finishSoon(makeURLError(NSURLErrorCancelled));

    const auto& configuration = s->configuration();
    TransferSpec spec;
    spec.url = request_.url().absoluteString();
    spec.method = request_.httpMethod();
    for (const auto& [name, value] : configuration.httpAdditionalHeaders)
        if (!request_.value(name))
            spec.headers.emplace_back(name, value);
    for (const auto& field : request_.allHTTPHeaderFields())
        spec.headers.push_back(field);
    spec.body = request_.httpBody();
    // A request timeout of 0 or less counts as 60, and the smaller limit wins: 0 with a configured
    // 30 gives 30.
    const double requestTimeout = request_.timeoutInterval() > 0 ? request_.timeoutInterval() : 60;
    spec.idleTimeout = std::min(requestTimeout, configuration.timeoutIntervalForRequest);
    spec.totalTimeout = configuration.timeoutIntervalForResource;
    const auto scale = URLSession::timeScaleForTesting();
    spec.idleTimeout *= scale.idle;
    spec.totalTimeout *= scale.deadline;
    if (const double limit = URLSession::timeoutLimitForTesting(); limit > 0) {
        spec.idleTimeout = std::min(spec.idleTimeout, limit);
        // A total of 0 or less would win min(), so the limit replaces it.
        spec.totalTimeout = spec.totalTimeout > 0 ? std::min(spec.totalTimeout, limit) : limit;
    }
    if (request_.maximumRedirects())
        spec.maxRedirects = std::max(0, *request_.maximumRedirects());
    if (request_.maximumResponseLength())
        spec.maxBytes = std::max<std::int64_t>(0, *request_.maximumResponseLength());
    prepare(spec);
    // prepare() may already have queued an end; going on would start a transfer for a task that is
    // over.
    if (ending_)
        return;
    if (!isHTTPScheme(request_.url().scheme()))
        return finishSoon(makeURLError(NSURLErrorUnsupportedURL));
    if (simulatedOffline())
        return finishSoon(makeURLError(NSURLErrorNotConnectedToInternet));
    transferId_ =
        TransferEngine::shared().start(std::move(spec), [weak = weak_from_this()](TransferEvent event) {
            if (auto task = weak.lock())
                task->handle(std::move(event));
        });
}

void URLSessionTask::suspend() {
    if (state_ != State::running || ending_)
        return;
    state_ = State::suspended;
    if (transferId_ != 0)
        TransferEngine::shared().setPaused(transferId_, true);
}

void URLSessionTask::cancel() {
    if (state_ == State::completed || state_ == State::canceling || ending_)
        return;
    state_ = State::canceling;
    if (transferId_ != 0)
        TransferEngine::shared().cancel(std::exchange(transferId_, 0), true);
    finishSoon(makeURLError(NSURLErrorCancelled));
}

void URLSessionTask::failTransfer(NSError error) {
    if (state_ == State::completed || ending_)
        return;
    if (transferId_ != 0)
        TransferEngine::shared().cancel(std::exchange(transferId_, 0), true);
    finishSoon(std::move(error));
}

void URLSessionTask::finishSoon(NSError error) {
    ending_ = true;
    keepSelf_ = shared_from_this();
    if (!keepSession_)
        keepSession_ = session();
    // Ending on the run loop keeps the completion handler from running inside the caller's
    // cancel() or resume().
    RunLoop::main().async([weak = weak_from_this(), error = std::move(error)] {
        if (auto task = weak.lock())
            task->finish(error);
    });
}

// Needs a transfer in progress. The canceling state makes handle() drop ordinary events, leaving
// only the stop report.
void URLSessionTask::stopTransferForResume() {
    state_ = State::canceling;
    keepSelf_ = shared_from_this();
    TransferEngine::shared().stopForResume(std::exchange(transferId_, 0),
                                           [weak = weak_from_this()](TransferEvent e) {
                                               if (auto task = weak.lock())
                                                   task->handle(std::move(e));
                                           });
}

void URLSessionTask::finish(std::optional<NSError> error) {
    if (state_ == State::completed)
        return;
    auto self = std::move(keepSelf_);  // this task lives until the end of this call
    auto keptSession = std::move(keepSession_);
    // Set before complete(), so a handler that calls cancel() on the ended task finds nothing to
    // do.
    state_ = State::completed;
    ending_ = true;
    transferId_ = 0;
    error_ = error;
    held_.clear();
    // The handlers are let go only after the outcome is delivered, and the session hears of the
    // end last.
    complete(error);
    releaseHandlers();
    if (auto s = session())
        s->taskEnded(*this);
}

void URLSessionTask::handle(TransferEvent event) {
    if (state_ == State::completed)
        return;
    // Tested before the canceling check, because stopTransferForResume() has already set that
    // state.
    if (event.type == TransferEvent::Type::stoppedForResume) {
        didStopForResume(event);
        return;
    }
    if (ending_ || state_ == State::canceling)
        return;
    if (holding_) {
        held_.push_back(std::move(event));
        return;
    }
    dispatch(event);
}

void URLSessionTask::dispatch(const TransferEvent& event) {
    switch (event.type) {
        case TransferEvent::Type::response:
            didReceiveResponse(event);
            break;
        case TransferEvent::Type::bytes:
            didReceiveBytes(event);
            break;
        case TransferEvent::Type::complete:
            transferEnded(event);
            break;
        case TransferEvent::Type::stoppedForResume:
            break;
    }
}

void URLSessionTask::transferEnded(const TransferEvent& event) {
    bytesSent_ = event.sent;
    transferId_ = 0;
    if (event.result == 0)
        finish(std::nullopt);
    else if (event.insecureRedirect)
        finish(makeURLError(NSURLErrorAppTransportSecurityRequiresSecureConnection));
    else if (event.fileError == ENOSPC || event.fileError == EDQUOT || event.fileError == EFBIG)
        finish(makeDiskFullError());
    else
        finish(makeURLError(urlErrorCodeForTransferResult(event.result, event.offline)));
}

void URLSessionTask::holdEvents(bool hold) {
    holding_ = hold;
    // The conditions are tested again after a dispatch, since a hook may hold again, cancel or
    // finish the task.
    while (!holding_ && !held_.empty() && !ending_ && state_ != State::completed &&
           state_ != State::canceling) {
        // Taken out before dispatch, as finish() clears held_.
        TransferEvent next = std::move(held_.front());
        held_.erase(held_.begin());
        dispatch(next);
    }
}

void URLSessionTask::abandon() {
    if (transferId_ != 0)
        TransferEngine::shared().cancel(std::exchange(transferId_, 0));
    // An end already queued finds this state and delivers nothing.
    state_ = State::completed;
    ending_ = true;
    held_.clear();
    releaseHandlers();
    keepSession_.reset();
    // Moved to a local so that the last reference, if this was it, goes at return and not while
    // members are still in use.
    auto self = std::move(keepSelf_);
}

}  // namespace Foundation
