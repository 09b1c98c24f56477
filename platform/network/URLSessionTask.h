#pragma once
// One transfer of a session. A task is made suspended; resume() starts it. It ends exactly once: with
// its completion handler when it was made with one, else with the delegate's didCompleteWithError. A
// cancelled task still ends, with the cancelled error (-999). All calls on the main thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSError.h"
#include "foundation/URL.h"
#include "network/HTTPURLResponse.h"

namespace Foundation {

class URLSession;
class URLSessionDelegate;
struct TransferEvent;
struct TransferSpec;

class URLSessionTask : public std::enable_shared_from_this<URLSessionTask> {
  public:
    enum class State { running, suspended, canceling, completed };
    enum class Kind { data, download };

    virtual ~URLSessionTask();
    URLSessionTask(const URLSessionTask&) = delete;
    URLSessionTask& operator=(const URLSessionTask&) = delete;

    Kind kind() const { return kind_; }
    // Unique within its session, from 1.
    std::uint64_t taskIdentifier() const { return identifier_; }
    State state() const { return state_; }
    const URLRequest& originalRequest() const { return request_; }
    const URLRequest& currentRequest() const { return request_; }
    // Present once the response has come.
    std::shared_ptr<const HTTPURLResponse> response() const { return response_; }
    // Set when the task ended with an error.
    const std::optional<NSError>& error() const { return error_; }

    std::int64_t countOfBytesReceived() const { return bytesReceived_; }
    // NSURLResponseUnknownLength until the response gives a length.
    std::int64_t countOfBytesExpectedToReceive() const { return bytesExpected_; }
    std::int64_t countOfBytesSent() const { return bytesSent_; }
    std::int64_t countOfBytesExpectedToSend() const {
        return static_cast<std::int64_t>(request_.httpBody().size());
    }

    // "LocalDataTask <n>" or "LocalDownloadTask <n>": never the URL.
    std::string description() const;
    // Free text of the task's owner.
    std::string taskDescription;

    // Starts a suspended task, or lets a suspended transfer go on.
    void resume();
    // Holds the transfer (no time-out runs while it is held).
    void suspend();
    // Ends the task with the cancelled error, asynchronously. Nothing further is delivered.
    void cancel();

  protected:
    URLSessionTask(Kind kind, const std::shared_ptr<URLSession>& session, std::uint64_t identifier,
                   URLRequest request);

    std::shared_ptr<URLSession> session() const { return session_.lock(); }
    std::shared_ptr<URLSessionDelegate> delegate() const;

    // What kind-specific transfer to run.
    virtual void prepare(TransferSpec& spec) = 0;
    virtual void didReceiveResponse(const TransferEvent& event) = 0;
    // Data bytes or download progress.
    virtual void didReceiveBytes(const TransferEvent& event) = 0;
    // Hands the outcome to the completion handler or the delegate.
    virtual void complete(const std::optional<NSError>& error) = 0;
    // The transfer stopped to leave resume data (download tasks).
    virtual void didStopForResume(const TransferEvent&) {}
    // The transfer ended (successfully or not); the default ends the task with its outcome.
    virtual void transferEnded(const TransferEvent& event);
    // Lets go of the completion handlers (the task is dropped without ending).
    virtual void releaseHandlers() {}

    // Ends the task now (once): state, error, the session's bookkeeping, then complete().
    void finish(std::optional<NSError> error);
    // Ends the task asynchronously with `error`, ignoring every later transfer event.
    void finishSoon(NSError error);
    // Stops the transfer and ends the task with `error` (once).
    void failTransfer(NSError error);
    // Asks the transfer to stop and report what it wrote (download tasks).
    void stopTransferForResume();
    // No transfer runs for this task (never started, or already over).
    bool transferIsIdle() const { return transferId_ == 0; }
    // While held, transfer events wait (data tasks waiting for the delegate's disposition).
    void holdEvents(bool hold);

    void setResponse(std::shared_ptr<const HTTPURLResponse> response) { response_ = std::move(response); }
    std::int64_t bytesReceived_ = 0;
    std::int64_t bytesExpected_ = NSURLResponseUnknownLength;

  private:
    friend class URLSession;
    void handle(TransferEvent event);
    void dispatch(const TransferEvent& event);
    // Drops the transfer and every reference to the session, without delivering anything.
    void abandon();

    Kind kind_;
    std::weak_ptr<URLSession> session_;
    std::shared_ptr<URLSession> keepSession_;   // while running
    std::shared_ptr<URLSessionTask> keepSelf_;  // while running or ending
    std::uint64_t identifier_;
    URLRequest request_;
    State state_ = State::suspended;
    std::shared_ptr<const HTTPURLResponse> response_;
    std::optional<NSError> error_;
    std::int64_t bytesSent_ = 0;
    std::uint64_t transferId_ = 0;
    bool ending_ = false;
    bool holding_ = false;
    std::vector<TransferEvent> held_;
};

}  // namespace Foundation
