#pragma once
// How a pushed screen reports a result to the screen that opened it.

#include <any>

namespace lvt {

class OnViewControllerReturnResultProtocol {
  public:
    virtual ~OnViewControllerReturnResultProtocol() = default;
    virtual void onReturnResult(bool isSuccess, const std::any& value) = 0;
};

}  // namespace lvt
