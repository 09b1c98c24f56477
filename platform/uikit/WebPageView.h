#pragma once
// The page a web view shows, as the content of its scroll view: the page's text wrapped to the width
// inside the margins, block by block (paragraphs, headings and lists with the room the page keeps around
// them; links in their colour, underlined), and its images where they load. An image sits on a line of its
// own at its place in the text: at the size its tag gives (one side given keeps the picture's shape), else
// the picture's own, made smaller to fit the width; it takes room only once it has loaded, so one that
// does not load leaves no gap. Images come through the shared URL session (http and https only, relative
// addresses read against the page's), one request per address, decoded on the main thread when the reply
// comes; a reply that is not a 2xx picture shows nothing. Only the blocks within the scroll view's
// visible area are drawn. A tap on a link's text (not a drag, nor a touch that stops the page gliding)
// reports the link's address, read against the page's; the links' words and where they lie are told.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/URL.h"
#include "uikit/HTMLTextImporter.h"
#include "uikit/UIView.h"

namespace Foundation {
class URLSessionDataTask;
}

namespace UIKit {

class NSTextLayout;
class UIGestureRecognizer;
class UIImage;

class WebPageView : public UIView {
  public:
    static constexpr CGFloat fontSize = 16;
    static constexpr CGFloat margin = 16;

    using UIView::UIView;
    ~WebPageView() override;

    // Shows `page` (none: a blank page) and starts loading its images, read against `base`.
    void show(std::optional<HTMLTextImporter::Page> page, const std::optional<Foundation::URL>& base);
    // Lays the page out to `width` (when not laid out so already); the height it takes.
    CGFloat layOut(CGFloat width);
    // Runs when an image came, which moves what lies below it.
    std::function<void()> onImageLoaded;
    // Runs when a link was tapped, with its address (none when it has none that can be read).
    std::function<void(const std::optional<Foundation::URL>&)> onLinkTapped;

    void draw(const CGRect& rect) override;

    // A link of the page as laid out: its words (a link cut by a line break is one per line) and a point
    // on its first character, where a tap reaches it.
    struct Link {
        std::string words;
        CGPoint point;
    };
    std::vector<Link> links() const;

    // A piece of the page from top to bottom: text (empty: a blank line) or one of the page's images.
    struct Block {
        CGFloat gapBefore = 0;
        NSAttributedString text;
        std::optional<std::size_t> image;
        std::shared_ptr<NSTextLayout> layout;
        CGRect frame;
    };

  protected:
    void didInit() override;

  private:
    struct Picture {
        std::shared_ptr<UIImage> image;
        std::shared_ptr<Foundation::URLSessionDataTask> task;
    };

    void loadImages(const HTMLTextImporter::Page& page, const std::optional<Foundation::URL>& base);
    void cancelImages();
    // The picture of the page's image `index`, once it came.
    std::shared_ptr<UIImage> imageOf(std::size_t index) const;
    CGSize imageSize(const HTMLTextImporter::Page::Image& tag, const UIImage& image, CGFloat width) const;
    // The address of the link drawn at `point`, as the page writes it; none off a link's text.
    std::optional<std::string> linkAt(CGPoint point);
    void tapped(UIGestureRecognizer& tap);

    std::vector<Block> blocks_;
    CGFloat trailingGap_ = 0;
    // The page's images in order, the address each is loaded from ("" for none), and one picture per
    // address.
    std::vector<HTMLTextImporter::Page::Image> images_;
    std::vector<std::string> imageAddresses_;
    std::map<std::string, Picture> pictures_;
    // The page's address, which its relative addresses are read against.
    std::optional<Foundation::URL> base_;
    std::optional<CGFloat> laidOutWidth_;
    CGFloat height_ = 0;
    unsigned generation_ = 0;
};

}  // namespace UIKit
