/*
 * Loads a page from the network or a string, keeps its source and shows it in a page view inside a
 * scroll view. Requests, reloads and link taps ask the delegate and then meet in start, whose
 * reply handler stores the source and calls showPage; a string skips the question and is shown at
 * once. Loading and stopping raise generation_, and pending callbacks carry the number they were
 * made under, so a late one finds a mismatch and does nothing. Layout measures the page at the
 * view's width and sizes the scroll content to match.
 */
#include "uikit/UIWebView.h"

#include <algorithm>

#include "foundation/RunLoop.h"
#include "network/URLSession.h"
#include "uikit/HTMLTextImporter.h"
#include "uikit/UIScrollView.h"
#include "uikit/WebPageView.h"

namespace UIKit {

UIWebView::~UIWebView() {
    if (task_)
        task_->cancel();
}

void UIWebView::didInit() {
    UIView::didInit();
    scrollView_ = make<UIScrollView>(bounds());
    scrollView_->setBackgroundColor(UIColor::white());
    scrollView_->setAlwaysBounceVertical(true);
    page_ = make<WebPageView>();
    // Weak, because this view owns the page and the page owns these callbacks: a strong pointer
    // would form a cycle and keep the view from being freed.
    std::weak_ptr<UIWebView> weak = selfAs<UIWebView>();
    page_->onImageLoaded = [weak] {
        if (auto self = weak.lock())
            self->setNeedsLayout();
    };
    page_->onLinkTapped = [weak](const std::optional<Foundation::URL>& url) {
        if (auto self = weak.lock())
            self->linkTapped(url);
    };
    scrollView_->addSubview(page_);
    addSubview(scrollView_);
}

void UIWebView::layoutSubviews() {
    UIView::layoutSubviews();
    scrollView_->setFrame(bounds());
    const CGFloat width = bounds().width();
    const CGSize content{width, page_->layOut(width)};
    page_->setFrame({{0, 0}, content});
    scrollView_->setContentSize(content);
    // Comes after the new content size: a page that got shorter, say in a wider view, could
    // otherwise stay scrolled past its end.
    scrollView_->setContentOffset(scrollView_->clampedContentOffset(scrollView_->contentOffset()));
}

void UIWebView::showPage(const std::optional<Foundation::URL>& base) {
    page_->show(source_ ? HTMLTextImporter::convertPage(*source_, WebPageView::fontSize) : std::nullopt,
                base);
    scrollView_->setContentOffset(scrollView_->minimumContentOffset());
    setNeedsLayout();
}

bool UIWebView::mayStart(const std::optional<Foundation::URLRequest>& request, UIWebViewNavigationType type) {
    auto d = delegate();
    return !d || d->shouldStartLoadWith(*this, request, type);
}

void UIWebView::loadRequest(const Foundation::URLRequest& request) {
    // The delegate may drop the last outside reference to the view while it answers; this one
    // keeps it alive for start.
    auto keep = selfAs<UIWebView>();
    if (!mayStart(request, UIWebViewNavigationType::other))
        return;
    start(request);
}

void UIWebView::start(const Foundation::URLRequest& request) {
    // Cancels the old task and makes its handler stale. With generation_ at 4, this raises it to 5
    // and the increment below to 6, so a handler holding 4 returns early.
    stopLoading();
    request_ = request;
    unsigned generation = ++generation_;
    std::weak_ptr<UIWebView> weak = selfAs<UIWebView>();
    task_ = Foundation::URLSession::shared()->dataTask(
        request, [weak, generation](std::optional<std::string> data,
                                    std::shared_ptr<const Foundation::HTTPURLResponse> response,
                                    std::optional<Foundation::NSError> error) {
            auto self = weak.lock();
            if (!self || self->generation_ != generation)
                return;
            // Cleared before the delegate is told, so isLoading is false inside its callbacks and
            // a load started from there keeps its task.
            self->task_.reset();
            auto d = self->delegate();
            // A failure leaves the source and status of the previous page in place.
            if (error || !data) {
                if (d)
                    d->webViewDidFailLoadWithError(
                        *self,
                        error.value_or(Foundation::NSError{"NSURLErrorDomain", -1, "the page did not load"}));
                return;
            }
            self->source_ = std::move(data);
            self->statusCode_ = response ? static_cast<int>(response->statusCode()) : 0;
            // Relative addresses of the page are read against where it came from.
            self->showPage(response ? std::optional(response->url()) : std::nullopt);
            if (d)
                d->webViewDidFinishLoad(*self);
        });
    task_->resume();
    if (auto d = delegate())
        d->webViewDidStartLoad(*this);
}

void UIWebView::loadHTMLString(const std::string& html, const std::optional<Foundation::URL>& baseURL) {
    stopLoading();
    source_ = html;
    statusCode_ = 0;
    // Without a base URL no request remains, and reload then does nothing.
    request_.reset();
    if (baseURL)
        request_ = Foundation::URLRequest(*baseURL);
    showPage(baseURL);
    pendingLocalFinish_ = true;
    unsigned generation = ++generation_;
    std::weak_ptr<UIWebView> weak = selfAs<UIWebView>();
    Foundation::RunLoop::main().async([weak, generation] {
        auto self = weak.lock();
        if (!self || self->generation_ != generation)
            return;
        self->pendingLocalFinish_ = false;
        if (auto d = self->delegate()) {
            d->webViewDidStartLoad(*self);
            d->webViewDidFinishLoad(*self);
        }
    });
}

void UIWebView::stopLoading() {
    ++generation_;
    pendingLocalFinish_ = false;
    // The member is emptied before the cancel, so the view no longer holds the task if cancelling
    // calls back into it.
    if (auto task = std::move(task_))
        task->cancel();
}

void UIWebView::reload() {
    if (!request_)
        return;
    // A copy, since the delegate may start another load from within mayStart and replace request_.
    auto request = *request_;
    auto keep = selfAs<UIWebView>();
    if (mayStart(request, UIWebViewNavigationType::reload))
        start(request);
}

bool UIWebView::simulateLinkClick(const std::optional<Foundation::URL>& url) {
    return linkTapped(url);
}

bool UIWebView::linkTapped(const std::optional<Foundation::URL>& url) {
    auto keep = selfAs<UIWebView>();
    std::optional<Foundation::URLRequest> request;
    if (url)
        request = Foundation::URLRequest(*url);
    // The delegate is asked even about a link without an address, but such a link is not loaded
    // whatever the answer.
    if (!mayStart(request, UIWebViewNavigationType::linkClicked) || !request)
        return false;
    start(*request);
    return true;
}

std::string UIWebView::pageText() const {
    if (!source_)
        return {};
    auto text = HTMLTextImporter::convert(*source_);
    return text ? text->string() : std::string();
}

std::vector<std::string> UIWebView::dumpTextLines() const {
    std::vector<std::string> lines;
    const std::string text = pageText();
    if (text.empty())
        return lines;
    const auto columns = [](std::string_view s) {
        // Counts UTF-8 characters by skipping continuation bytes (10xxxxxx), so a two-byte letter
        // is one column.
        return static_cast<std::size_t>(std::count_if(
            s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    };
    // With <=, text that ends in a newline yields a last empty line: "a" and a newline give "a"
    // and "".
    for (std::size_t from = 0; from <= text.size();) {
        auto end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line;
        for (std::size_t at = from; at < end;) {
            auto space = text.find(' ', at);
            if (space == std::string::npos || space > end)
                space = end;
            const std::string_view word(text.data() + at, space - at);
            // The 1 is the joining space: after 70 columns a one-character word fits (72), while a
            // two-character word starts a new line (73).
            if (!line.empty() && columns(line) + 1 + columns(word) > dumpColumns) {
                lines.push_back(std::move(line));
                line.clear();
            }
            if (!line.empty())
                line += ' ';
            line += word;
            at = space + 1;
        }
        lines.push_back(std::move(line));
        from = end + 1;
    }
    return lines;
}

}  // namespace UIKit
