#pragma once
// Tasks: a value that ends once, with a result, an error or a cancellation, and continuations that run
// afterwards. Continuations always run asynchronously on the main run loop, even when the task has
// already ended, never inline in the call that ends it or that adds them.
//
//   Tasks::TaskCompletionSource<int> source;
//   source.task().continueOnSuccessWith([](int v) { return v * 2; })
//       .continueWith([](const Tasks::Task<int>& t) { if (t.isFaulted()) ... });
//   source.trySetResult(21);

#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/NSError.h"
#include "foundation/RunLoop.h"

namespace Tasks {

using Error = Foundation::NSError;

enum class TaskState { pending, completed, faulted, cancelled };

template <class T>
class Task;
template <class T>
class TaskCompletionSource;

namespace detail {

template <class T>
using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

// A continuation receives the state it was added to, so that it never has to own it: a task that
// never ends then releases its continuations with itself instead of keeping a cycle alive.
template <class T>
struct State : std::enable_shared_from_this<State<T>> {
    using Continuation = std::function<void(const std::shared_ptr<State<T>>&)>;
    std::mutex mutex;
    TaskState state = TaskState::pending;
    std::optional<Stored<T>> result;
    std::optional<Error> error;
    std::vector<Continuation> continuations;

    // Ends the task once; later attempts return false and change nothing.
    template <class Fill>
    bool tryEnd(TaskState final, Fill&& fill) {
        std::vector<Continuation> ready;
        {
            std::lock_guard lock(mutex);
            if (state != TaskState::pending)
                return false;
            fill(*this);
            state = final;
            ready.swap(continuations);
        }
        auto self = this->shared_from_this();
        for (auto& c : ready)
            schedule(std::move(c), self);
        return true;
    }

    void addContinuation(Continuation c) {
        {
            std::lock_guard lock(mutex);
            if (state == TaskState::pending) {
                continuations.push_back(std::move(c));
                return;
            }
        }
        schedule(std::move(c), this->shared_from_this());
    }

    static void schedule(Continuation c, std::shared_ptr<State<T>> self) {
        Foundation::RunLoop::main().async([c = std::move(c), self = std::move(self)] { c(self); });
    }
};

template <class T>
struct IsTask : std::false_type {};
template <class U>
struct IsTask<Task<U>> : std::true_type {
    using Value = U;
};

inline Error errorFromException(std::exception_ptr p) {
    try {
        std::rethrow_exception(p);
    } catch (const std::exception& e) {
        return Error{"Tasks", -1, e.what()};
    } catch (...) {
        return Error{"Tasks", -1, "unknown exception"};
    }
}

}  // namespace detail

template <class T>
class Task {
  public:
    using Value = T;

    Task() : state_(std::make_shared<detail::State<T>>()) {}

    static Task fromResult(detail::Stored<T> value = {}) requires(!std::is_void_v<T>) {
        TaskCompletionSource<T> source;
        source.trySetResult(std::move(value));
        return source.task();
    }
    static Task completed() requires std::is_void_v<T> {
        TaskCompletionSource<T> source;
        source.trySetResult();
        return source.task();
    }
    static Task fromError(Error error) {
        TaskCompletionSource<T> source;
        source.trySetError(std::move(error));
        return source.task();
    }
    static Task cancelledTask() {
        TaskCompletionSource<T> source;
        source.trySetCancelled();
        return source.task();
    }

    TaskState state() const {
        std::lock_guard lock(state_->mutex);
        return state_->state;
    }
    bool isCompleted() const { return state() != TaskState::pending; }
    bool isCancelled() const { return state() == TaskState::cancelled; }
    bool isFaulted() const { return state() == TaskState::faulted; }
    bool isSucceeded() const { return state() == TaskState::completed; }

    // The result of a task that succeeded. Asking a task that did not succeed is a programming error.
    const detail::Stored<T>& result() const requires(!std::is_void_v<T>) { return state_->result.value(); }
    // The error of a faulted task, or none.
    std::optional<Error> error() const {
        std::lock_guard lock(state_->mutex);
        return state_->error;
    }

    // Runs `f(task)` on the main queue once this task has ended, whatever the outcome. When `f` returns
    // a task, the returned task follows it; otherwise it ends with `f`'s value.
    template <class F>
    auto continueWith(F f) const {
        using R = std::invoke_result_t<F, const Task<T>&>;
        return chain<R>([f = std::move(f)](const Task<T>& t) mutable { return f(t); }, false);
    }

    // Runs `f(result)` (or `f()` for a task without a value) only when this task succeeded. Errors and
    // cancellations pass through to the returned task without calling `f`.
    template <class F>
    auto continueOnSuccessWith(F f) const {
        if constexpr (std::is_void_v<T>) {
            using R = std::invoke_result_t<F>;
            return chain<R>([f = std::move(f)](const Task<T>&) mutable { return f(); }, true);
        } else {
            using R = std::invoke_result_t<F, const T&>;
            return chain<R>([f = std::move(f)](const Task<T>& t) mutable { return f(t.result()); }, true);
        }
    }

    bool operator==(const Task& other) const { return state_ == other.state_; }

  private:
    friend class TaskCompletionSource<T>;
    explicit Task(std::shared_ptr<detail::State<T>> s) : state_(std::move(s)) {}

    template <class R, class G>
    auto chain(G g, bool onlyOnSuccess) const {
        if constexpr (detail::IsTask<R>::value) {
            using U = typename detail::IsTask<R>::Value;
            TaskCompletionSource<U> next;
            state_->addContinuation([next, g = std::move(g), onlyOnSuccess](const auto& state) mutable {
                Task<T> self(state);
                if (onlyOnSuccess && !self.isSucceeded()) {
                    next.copyOutcomeOf(self);
                    return;
                }
                R inner;
                try {
                    inner = g(self);
                } catch (...) {
                    next.trySetError(detail::errorFromException(std::current_exception()));
                    return;
                }
                inner.state_->addContinuation(
                    [next](const auto& innerState) mutable { next.copyOutcomeOf(R(innerState)); });
            });
            return next.task();
        } else {
            TaskCompletionSource<R> next;
            state_->addContinuation([next, g = std::move(g), onlyOnSuccess](const auto& state) mutable {
                Task<T> self(state);
                if (onlyOnSuccess && !self.isSucceeded()) {
                    next.copyOutcomeOf(self);
                    return;
                }
                try {
                    if constexpr (std::is_void_v<R>) {
                        g(self);
                        next.trySetResult();
                    } else {
                        next.trySetResult(g(self));
                    }
                } catch (...) {
                    next.trySetError(detail::errorFromException(std::current_exception()));
                }
            });
            return next.task();
        }
    }

    template <class>
    friend class Task;
    std::shared_ptr<detail::State<T>> state_;
};

template <class T>
class TaskCompletionSource {
  public:
    TaskCompletionSource() : state_(std::make_shared<detail::State<T>>()) {}

    Task<T> task() const { return Task<T>(state_); }

    bool trySetResult(detail::Stored<T> value) requires(!std::is_void_v<T>) {
        return state_->tryEnd(
            TaskState::completed, [&](auto& s) { s.result.emplace(std::move(value)); });
    }
    bool trySetResult() requires std::is_void_v<T> {
        return state_->tryEnd(
            TaskState::completed, [](auto& s) { s.result.emplace(); });
    }
    bool trySetError(Error error) {
        return state_->tryEnd(
            TaskState::faulted, [&](auto& s) { s.error = std::move(error); });
    }
    bool trySetCancelled() {
        return state_->tryEnd(
            TaskState::cancelled, [](auto&) {});
    }

    // The platform's "set" names. A second attempt to end the task is ignored, as with the try forms.
    void setResult(detail::Stored<T> value) requires(!std::is_void_v<T>) { trySetResult(std::move(value)); }
    void setResult() requires std::is_void_v<T> { trySetResult(); }
    void setError(Error error) { trySetError(std::move(error)); }
    void cancel() { trySetCancelled(); }

    // Ends this task the way `other` ended (which must have ended).
    template <class U>
    void copyOutcomeOf(const Task<U>& other) {
        switch (other.state()) {
            case TaskState::cancelled:
                trySetCancelled();
                break;
            case TaskState::faulted:
                trySetError(other.error().value_or(Error{}));
                break;
            case TaskState::completed:
                if constexpr (std::is_same_v<T, U> && !std::is_void_v<T>)
                    trySetResult(other.result());
                else if constexpr (std::is_void_v<T>)
                    trySetResult();
                break;
            case TaskState::pending:
                break;
        }
    }

  private:
    std::shared_ptr<detail::State<T>> state_;
};

// A task that ends when every task of `tasks` has ended: faulted with the first error in order when
// any faulted, else cancelled when any was cancelled, else completed.
template <class T>
Task<void> whenAll(const std::vector<Task<T>>& tasks) {
    TaskCompletionSource<void> all;
    if (tasks.empty()) {
        all.trySetResult();
        return all.task();
    }
    struct Progress {
        std::size_t remaining;
        std::vector<std::optional<Error>> errors;
        bool anyCancelled = false;
    };
    auto progress =
        std::make_shared<Progress>(Progress{tasks.size(), std::vector<std::optional<Error>>(tasks.size())});
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        tasks[i].continueWith([all, progress, i](const Task<T>& t) mutable {
            if (t.isFaulted())
                progress->errors[i] = t.error().value_or(Error{});
            if (t.isCancelled())
                progress->anyCancelled = true;
            if (--progress->remaining != 0)
                return;
            for (const auto& e : progress->errors) {
                if (e) {
                    all.trySetError(*e);
                    return;
                }
            }
            if (progress->anyCancelled)
                all.trySetCancelled();
            else
                all.trySetResult();
        });
    }
    return all.task();
}

}  // namespace Tasks
