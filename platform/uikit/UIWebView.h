#pragma once
// The web view: it loads a page through the shared URL session and shows it as a reader sees it, in its
// scroll view (see WebPageView.h: text with headings, paragraphs, bold and links, and its images), back
// at the top for each new page; it never runs script, and the contents of script and style elements are
// not text. A load first asks the delegate whether to start (the request, or none for a
// request without an address, and the navigation type); then did-start, and, on the main queue, did-finish
// once a reply came (whatever its status) or did-fail with the session's error (no connection, time-out,
// refused connection...). A new load or stopLoading drops the load under way without a report.
// A tap on a link's text in the page (or simulateLinkClick, which stands for one) asks the delegate with
// the link's address, read against the page's, as a link-clicked load, and loads it when allowed.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/NSError.h"
#include "foundation/URL.h"
#include "uikit/UIView.h"

namespace Foundation {
class URLSessionDataTask;
}

namespace UIKit {

class UIScrollView;
class UIWebView;
class WebPageView;

enum class UIWebViewNavigationType {
    linkClicked,
    formSubmitted,
    backForward,
    reload,
    formResubmitted,
    other
};

class UIWebViewDelegate {
  public:
    virtual ~UIWebViewDelegate() = default;
    // `request` is none for a request without an address.
    virtual bool shouldStartLoadWith(UIWebView&, const std::optional<Foundation::URLRequest>& /*request*/,
                                     UIWebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(UIWebView&) {}
    virtual void webViewDidFinishLoad(UIWebView&) {}
    virtual void webViewDidFailLoadWithError(UIWebView&, const Foundation::NSError&) {}
};

class UIWebView : public UIView {
  public:
    UIWebView() = default;
    explicit UIWebView(const CGRect& frame) : UIView(frame) {}
    explicit UIWebView(const NSCoder& coder) : UIView(coder) {}
    ~UIWebView() override;

    // The scroll view the page is drawn in.
    std::shared_ptr<UIScrollView> scrollView() const { return scrollView_; }

    std::shared_ptr<UIWebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIWebViewDelegate>& d) { delegate_ = d; }

    // The request goes out with its own cache policy and time-out.
    void loadRequest(const Foundation::URLRequest& request);
    // Shows the text as the page at once (did-start and did-finish still come from the main queue).
    void loadHTMLString(const std::string& html, const std::optional<Foundation::URL>& baseURL);
    void stopLoading();
    void reload();
    bool isLoading() const { return task_ != nullptr || pendingLocalFinish_; }
    // The request of the page shown or being loaded.
    const std::optional<Foundation::URLRequest>& request() const { return request_; }

    // The page as received (none before a page has loaded), and its readable text (tags dropped).
    const std::optional<std::string>& pageSource() const { return source_; }
    std::string pageText() const;
    // The status of the page's reply (0 for local text or before any reply).
    int statusCode() const { return statusCode_; }

    // A tap on a link of the page to `url` (none: a link without an address), as a tap on a link's text
    // in the page does. Returns whether the view loads it.
    bool simulateLinkClick(const std::optional<Foundation::URL>& url);

    // The page's text whole, each of its lines cut at spaces into lines of at most `dumpColumns`
    // characters (a longer word on a line of its own).
    // The view tree's dump and the screen's print them below the view's line.
    std::vector<std::string> dumpTextLines() const;
    static constexpr std::size_t dumpColumns = 72;
    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    // Draws the page kept, from its top; its relative addresses are read against `base`.
    void showPage(const std::optional<Foundation::URL>& base);
    // Asks the delegate whether to follow a tapped link and, when it may, loads it.
    bool linkTapped(const std::optional<Foundation::URL>& url);
    bool mayStart(const std::optional<Foundation::URLRequest>& request, UIWebViewNavigationType type);
    void start(const Foundation::URLRequest& request);

    std::weak_ptr<UIWebViewDelegate> delegate_;
    std::optional<Foundation::URLRequest> request_;
    std::optional<std::string> source_;
    int statusCode_ = 0;
    std::shared_ptr<Foundation::URLSessionDataTask> task_;
    bool pendingLocalFinish_ = false;
    unsigned generation_ = 0;
    std::shared_ptr<UIScrollView> scrollView_;
    std::shared_ptr<WebPageView> page_;
};

}  // namespace UIKit
