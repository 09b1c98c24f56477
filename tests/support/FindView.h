#pragma once
// The first view below a root (itself included) of class T that passes a test, depth first.

#include <functional>
#include <memory>

#include "uikit/UIView.h"

namespace lvt::testing {

template <class T>
std::shared_ptr<T> findView(const std::shared_ptr<UIKit::UIView>& root,
                            const std::function<bool(T&)>& test = {}) {
    if (auto t = std::dynamic_pointer_cast<T>(root); t && (!test || test(*t))) {
        return t;
    }
    for (const auto& child : root->subviews()) {
        if (auto found = findView<T>(child, test)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace lvt::testing
