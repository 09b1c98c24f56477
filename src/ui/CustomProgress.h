#pragma once
// A progress bar three times as thick as the system's, with rounded ends (plain and interface-file
// creations; creation by frame is the system bar's).

#include "uikit/UIProgressView.h"

namespace lvt {

class CustomProgress : public UIKit::UIProgressView {
  public:
    CustomProgress() : UIProgressView(UIKit::CGRect{}), styled_(true) {}
    explicit CustomProgress(const UIKit::CGRect& frame) : UIProgressView(frame) {}
    explicit CustomProgress(const UIKit::NSCoder& coder) : UIProgressView(coder), styled_(true) {}

  protected:
    void didInit() override;

  private:
    bool styled_ = false;
};

}  // namespace lvt
