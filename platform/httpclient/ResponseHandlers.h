#pragma once
// The handlers waiting for the outcome of a request: each runs once, on the main queue, also when it is
// added after the outcome came.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/RunLoop.h"

namespace HTTPClient {

template <class T>
class ResponseHandlers {
  public:
    using Handler = std::function<void(const T&)>;

    void add(Handler handler) {
        if (outcome_)
            post(std::move(handler));
        else
            waiting_.push_back(std::move(handler));
    }
    void deliver(T outcome) {
        outcome_ = std::move(outcome);
        for (auto& handler : std::exchange(waiting_, {}))
            post(std::move(handler));
    }

  private:
    void post(Handler handler) const {
        Foundation::RunLoop::main().async(
            [handler = std::move(handler), outcome = *outcome_] { handler(outcome); });
    }
    std::optional<T> outcome_;
    std::vector<Handler> waiting_;
};

}  // namespace HTTPClient
