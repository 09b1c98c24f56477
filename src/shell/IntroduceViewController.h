#pragma once
// The about screen: the service's introduction page for the installed version in a web view, under the
// back header, with the mini player's slot at the bottom. The page comes from the static host (HTTPS by
// default). A tapped http or https link opens outside the app; other tapped links do nothing. A page
// that fails shows "Có lỗi trong quá trình lấy dữ liệu" for 4 seconds, touches blocked, then leaves.
// Its interface file is registered with the left menu's, which opens it.

#include <memory>

#include "shell/BaseViewController.h"
#include "uikit/UIWebView.h"

namespace lvt {

class IntroduceViewController : public BaseViewController, public UIKit::UIWebViewDelegate {
  public:
    static inline const std::string kLoadFailedText = "Có lỗi trong quá trình lấy dữ liệu";
    static constexpr double kLoadFailedSeconds = 4;
    static constexpr double kTimeout = 60;

    IntroduceViewController() = default;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void loadPage();

    bool shouldStartLoadWith(UIKit::UIWebView& webView, const std::optional<Foundation::URLRequest>& request,
                             UIKit::UIWebViewNavigationType type) override;
    void webViewDidFinishLoad(UIKit::UIWebView& webView) override;
    void webViewDidFailLoadWithError(UIKit::UIWebView& webView, const Foundation::NSError& error) override;

    static void registerInterfaceFile();

    // For tests.
    std::shared_ptr<UIKit::UIWebView> pageView() const { return webView.lock(); }

  private:
    std::weak_ptr<UIKit::UIWebView> webView;
    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;
};

}  // namespace lvt
