#pragma once
// How a pushed screen tells the screen that opened it that it is done, and whether it succeeded.

namespace lvt {

class OnViewControllerReturnResultProtocol {
  public:
    virtual ~OnViewControllerReturnResultProtocol() = default;
    virtual void onReturnResult(bool isSuccess) = 0;
};

}  // namespace lvt
