#pragma once
// A property that a view's own drawing reads. Setting it to another value asks its view for a display
// (setNeedsDisplay), as the view's setters do, so that a window draws the view again; the same value again
// asks nothing. It reads as the value it holds (conversion, `*`, `->`, `value_or` for optionals) and is
// written only whole, by assignment, so no change of it can pass unseen.

#include <concepts>
#include <type_traits>
#include <utility>

#include "uikit/UIView.h"

namespace UIKit {

template <class T>
class UIDrawnProperty {
  public:
    explicit UIDrawnProperty(UIView* owner, T value = T{}) : owner_(owner), value_(std::move(value)) {}
    UIDrawnProperty(const UIDrawnProperty&) = delete;
    // The other's value, not its view.
    UIDrawnProperty& operator=(const UIDrawnProperty& other) { return *this = other.value_; }
    UIDrawnProperty& operator=(T value) {
        if constexpr (std::equality_comparable<T>)
            if (value == value_)
                return *this;
        value_ = std::move(value);
        if (owner_)
            owner_->setNeedsDisplay();
        return *this;
    }

    const T& get() const { return value_; }
    operator const T&() const { return value_; }
    // For optionals and pointers: what they hold.
    decltype(auto) operator*() const requires requires(const T& v) { *v; }
    { return *value_; }
    auto operator->() const {
        if constexpr (requires(const T& v) { v.operator->(); })
            return value_.operator->();
        else
            return &value_;
    }
    explicit operator bool() const
        requires(!std::same_as<T, bool> && std::is_constructible_v<bool, const T&>) {
        return static_cast<bool>(value_);
    }
    bool has_value() const requires requires(const T& v) { v.has_value(); }
    { return value_.has_value(); }
    template <class U>
    auto value_or(U&& fallback) const requires requires(const T& v, U&& u) {
        v.value_or(std::forward<U>(u));
    }
    { return value_.value_or(std::forward<U>(fallback)); }

    template <class U>
        friend bool operator==(const UIDrawnProperty& a,
                               const U& b) requires(!std::same_as<U, UIDrawnProperty>) &&
        requires(const T& v) {
        v == b;
    }
    { return a.value_ == b; }
    friend bool operator==(const UIDrawnProperty& a,
                           const UIDrawnProperty& b) requires std::equality_comparable<T> {
        return a.value_ == b.value_;
    }

  private:
    UIView* owner_;
    T value_;
};

}  // namespace UIKit
