/*
 * Turns an imported HTML page into a column of text and image blocks, lays them out to a width,
 * draws them and reports taps on links. show() cuts the page with BlockCutter and starts the image
 * requests; layOut() then gives each block the frame that draw(), linkAt() and links() read. An
 * image block holds only an index into images_ and imageAddresses_, and the address leads to the
 * picture in pictures_. Frames hold until laidOutWidth_ is reset, by a new page or an arriving
 * picture. generation_ rises with each show(), so replies meant for an earlier page are dropped.
 */
#include "uikit/WebPageView.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "network/URLSession.h"
#include "uikit/NSTextLayout.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"
#include "uikit/UIScrollView.h"

namespace UIKit {

namespace {

// `path` without its "." and ".." segments.
std::string withoutDotSegments(const std::string& path) {
    // The segments form a stack: ".." takes the last one off, or does nothing at the root, so
    // "/a/b/../c" gives "/a/c". Reading starts at 1, so the path must begin with a slash.
    std::vector<std::string> kept;
    std::size_t at = 1;
    bool folder = false;
    // After a closing slash `at` equals the size, and one more round keeps an empty segment, which
    // puts that slash back.
    while (at <= path.size()) {
        auto end = path.find('/', at);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(at, end - at);
        folder = segment == "." || segment == "..";
        if (segment == "..") {
            if (!kept.empty())
                kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        at = end + 1;
    }
    std::string out;
    for (const auto& segment : kept)
        out += "/" + segment;
    // A path that ends in a dot segment names a folder: "/a/b/.." gives "/a/", not "/a".
    if (out.empty() || folder)
        out += "/";
    return out;
}

// The address `reference` stands for on a page at `base`: an absolute one as it is, else read against
// the page's (none without one).
std::optional<Foundation::URL> resolve(const std::string& reference,
                                       const std::optional<Foundation::URL>& base) {
    auto parts = Foundation::URLComponents::fromString(reference);
    if (!parts)
        return std::nullopt;
    if (parts->scheme)
        return parts->url();
    if (!base)
        return std::nullopt;
    auto out = Foundation::URLComponents::of(*base);
    // A host without a scheme, as in "//host/pic.png": only the page's scheme is taken over.
    if (reference.starts_with("//")) {
        parts->scheme = out.scheme;
        return parts->url();
    }
    out.percentEncodedFragment = parts->percentEncodedFragment;
    // On a page at "/a/b.html?x=1", "c.html" gives "/a/c.html" without the query, "?y=2" keeps the
    // path and changes the query, and "#top" keeps both.
    if (!parts->percentEncodedPath.empty()) {
        std::string path = parts->percentEncodedPath;
        if (path.front() != '/') {
            const auto slash = out.percentEncodedPath.rfind('/');
            path = (slash == std::string::npos ? "/" : out.percentEncodedPath.substr(0, slash + 1)) + path;
        }
        out.percentEncodedPath = withoutDotSegments(path);
        out.percentEncodedQuery = parts->percentEncodedQuery;
    } else if (parts->percentEncodedQuery) {
        out.percentEncodedQuery = parts->percentEncodedQuery;
    }
    return out.url();
}

// Ignores case, so "HTTPS" passes. Only image loading asks this; a tapped link is reported
// whatever its scheme.
bool isWebAddress(const Foundation::URL& url) {
    std::string scheme = url.scheme().value_or("");
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

UIFont pageFont() {
    return UIFont::systemFont(WebPageView::fontSize);
}

// Cuts the page's text into blocks: a line of text ends at each line break and around each image. Each
// block keeps the room of the places where blocks begin or end before it (the largest).
class BlockCutter {
  public:
    explicit BlockCutter(const HTMLTextImporter::Page& page) : page_(page) {}

    // Merges marks and line breaks into one sorted list, then walks the runs and cuts them there.
    // It works once per cutter, as it moves the blocks out, and trailingGap() is right only
    // afterwards.
    std::vector<WebPageView::Block> cut() {
        using Mark = HTMLTextImporter::Page::Mark;
        struct Cut {
            std::size_t location;
            const Mark* mark;  // none: a line break
        };
        std::vector<Cut> cuts;
        for (const auto& mark : page_.marks)
            cuts.push_back({mark.location, &mark});
        const std::string text = page_.text.string();
        // Cuts are placed in UTF-16 units, while find() works in bytes. A break counts as one unit
        // itself: in "ab\ncd\n" the breaks lie at 2 and 5.
        std::size_t units = 0;
        for (std::size_t from = 0, at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
            units += utf16Length(std::string_view(text).substr(from, at - from));
            cuts.push_back({units++, nullptr});
        }
        // At one place, the marks come before the line break (images end the line).
        std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
            // Marks at one place compare equal, so the stable sort leaves them in the page's
            // order.
            return a.location < b.location || (a.location == b.location && a.mark && !b.mark);
        });

        std::size_t next = 0;
        std::size_t at = 0;
        for (const auto& run : page_.text.runs()) {
            const std::size_t length = utf16Length(run.text);
            std::size_t offset = 0;
            for (;;) {
                // A mark at the run's end is taken now, but a line break there is the first
                // character of the next run and waits for it, so that `offset` can step over it.
                while (next < cuts.size() && cuts[next].location <= at + offset &&
                       (cuts[next].mark || offset < length)) {
                    if (cuts[next].mark) {
                        mark(*cuts[next].mark);
                    } else {
                        endLine();
                        ++offset;  // the line break itself
                    }
                    ++next;
                }
                if (offset >= length)
                    break;
                // The next cut lies beyond `at + offset` by now, so the subtraction can't wrap and
                // each round takes at least one unit.
                const std::size_t end =
                    next < cuts.size() ? std::min(cuts[next].location - at, length) : length;
                const auto from = byteOffsetOfUTF16(run.text, offset);
                if (piece_.empty())
                    pieceGap_ = takeGap();
                piece_.append(run.text.substr(from, byteOffsetOfUTF16(run.text, end) - from), run.attributes);
                offset = end;
            }
            at += length;
        }
        // Marks at or past the end of the text that no run has taken, as on a page without text.
        for (; next < cuts.size(); ++next)
            if (cuts[next].mark)
                mark(*cuts[next].mark);
        // The last line has no break to end it. It counts as a blank line only after an earlier
        // break: "a\n" gives two blocks, an empty page none.
        endText(sawLineBreak_);
        return std::move(blocks_);
    }

    // The room kept below the last block.
    CGFloat trailingGap() const { return gap_; }

  private:
    CGFloat takeGap() {
        const CGFloat gap = gap_;
        gap_ = 0;
        return gap;
    }
    // Gaps that meet don't add up: 12 and 20 before one block leave 20. An image ends the text
    // before it without making a blank line.
    void mark(const HTMLTextImporter::Page::Mark& mark) {
        if (!mark.image) {
            gap_ = std::max(gap_, mark.gap);
            return;
        }
        endText(false);
        WebPageView::Block block;
        block.gapBefore = takeGap();
        // Numbered by place in the text, while loadImages() numbers by the order of page.marks;
        // the two agree as long as the page lists its marks in text order.
        block.image = images_++;
        blocks_.push_back(std::move(block));
        lineHasBlocks_ = true;
    }
    // A line without anything else is a blank line.
    void endText(bool lineEnds) {
        // A piece uses the gap taken when it began; gaps marked since then stay in gap_ for the
        // next block.
        if (!piece_.empty() || (lineEnds && !lineHasBlocks_)) {
            WebPageView::Block block;
            block.gapBefore = piece_.empty() ? takeGap() : pieceGap_;
            block.text = std::move(piece_);
            blocks_.push_back(std::move(block));
            lineHasBlocks_ = true;
        }
        piece_ = {};
    }
    void endLine() {
        endText(true);
        sawLineBreak_ = true;
        lineHasBlocks_ = false;
    }

    // Only referenced, so the page must outlive the cutter.
    const HTMLTextImporter::Page& page_;
    std::vector<WebPageView::Block> blocks_;
    NSAttributedString piece_;
    CGFloat pieceGap_ = 0;
    CGFloat gap_ = 0;
    std::size_t images_ = 0;
    // Whether the current line has given a block yet, so that the break after a lone image adds no
    // blank line.
    bool lineHasBlocks_ = false;
    bool sawLineBreak_ = false;
};

// A tap on the page; a touch that stops the page gliding is none.
class PageTap : public UITapGestureRecognizer {
  public:
    void touchesBegan(const std::shared_ptr<UITouch>& touch, const UIEvent& event) override {
        UITapGestureRecognizer::touchesBegan(touch, event);
        auto page = view();
        auto scrollView = std::dynamic_pointer_cast<UIScrollView>(page ? page->superview() : nullptr);
        if (scrollView && scrollView->isDecelerating())
            failOrCancel();
    }
};

}  // namespace

WebPageView::~WebPageView() {
    cancelImages();
}

void WebPageView::didInit() {
    UIView::didInit();
    auto tap = std::make_shared<PageTap>();
    tap->addTarget(selfAs<WebPageView>(), &WebPageView::tapped);
    addGestureRecognizer(tap);
}

// A link whose address can't be resolved still calls onLinkTapped, with none; a tap beside the
// links calls nothing.
void WebPageView::tapped(UIGestureRecognizer& tap) {
    if (tap.state() != UIGestureRecognizerState::ended)
        return;
    auto link = linkAt(tap.location(selfAs<UIView>()));
    if (link && onLinkTapped)
        onLinkTapped(resolve(*link, base_));
}

// Lays out first, since a picture may have come after the last drawing and moved the blocks. The
// first text block under the point decides, and its layout takes the point relative to the block's
// corner.
std::optional<std::string> WebPageView::linkAt(CGPoint point) {
    layOut(bounds().width());
    for (const auto& block : blocks_) {
        if (!block.layout || !block.frame.contains(point))
            continue;
        const auto run = block.layout->runAt({point.x - block.frame.minX(), point.y - block.frame.minY()});
        return run ? block.text.runs()[*run].attributes.link : std::nullopt;
    }
    return std::nullopt;
}

// Reads the layout as it stands and can't make one: between show() and the next layOut() it finds
// nothing.
std::vector<WebPageView::Link> WebPageView::links() const {
    std::vector<Link> found;
    for (const auto& block : blocks_) {
        if (!block.layout)
            continue;
        const auto& runs = block.text.runs();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto& link = runs[i].attributes.link;
            // Neighbouring runs with the same address are one link: three runs, the middle one
            // bold, give one entry, whose point lies in the first.
            if (!link || (i > 0 && runs[i - 1].attributes.link == link))
                continue;
            std::string words;
            for (std::size_t j = i; j < runs.size() && runs[j].attributes.link == link; ++j)
                words += runs[j].text;
            const auto box = block.layout->firstCharacterOfRun(i);
            if (box)
                found.push_back(
                    {words, {block.frame.minX() + box->midX(), block.frame.minY() + box->midY()}});
        }
    }
    return found;
}

// The old requests and image lists must go before loadImages() fills them again. Forgetting the
// width makes the next layOut() run even at the same width.
void WebPageView::show(std::optional<HTMLTextImporter::Page> page,
                       const std::optional<Foundation::URL>& base) {
    cancelImages();
    blocks_.clear();
    trailingGap_ = 0;
    base_ = base;
    if (page) {
        BlockCutter cutter(*page);
        blocks_ = cutter.cut();
        trailingGap_ = cutter.trailingGap();
        loadImages(*page, base);
    }
    laidOutWidth_.reset();
    setNeedsDisplay();
}

// The generation changes first, so a completion run from within cancel() would return before
// touching pictures_, which the loop is walking.
void WebPageView::cancelImages() {
    ++generation_;
    for (auto& [address, picture] : pictures_)
        if (picture.task)
            picture.task->cancel();
    pictures_.clear();
    images_.clear();
    imageAddresses_.clear();
}

// Each image adds one entry to both images_ and imageAddresses_, an empty address where it can't
// be loaded, so that the blocks' indexes fit both lists.
void WebPageView::loadImages(const HTMLTextImporter::Page& page, const std::optional<Foundation::URL>& base) {
    std::weak_ptr<WebPageView> weak = selfAs<WebPageView>();
    const unsigned generation = generation_;
    for (const auto& mark : page.marks) {
        if (!mark.image)
            continue;
        const auto& tag = *mark.image;
        images_.push_back(tag);
        auto url = resolve(tag.source, base);
        if (!url || !isWebAddress(*url)) {
            imageAddresses_.emplace_back();
            continue;
        }
        const std::string address = url->absoluteString();
        imageAddresses_.push_back(address);
        if (pictures_.count(address))
            continue;
        auto& picture = pictures_[address];
        picture.task = Foundation::URLSession::shared()->dataTask(
            Foundation::URLRequest(*url),
            [weak, generation, address](std::optional<std::string> data,
                                        std::shared_ptr<const Foundation::HTTPURLResponse> response,
                                        std::optional<Foundation::NSError> error) {
                // The view may be gone or show another page by now; the generation tells two pages
                // apart even when both use this address.
                auto self = weak.lock();
                if (!self || self->generation_ != generation)
                    return;
                auto it = self->pictures_.find(address);
                if (it == self->pictures_.end())
                    return;
                // After a failure the entry stays without an image, so its blocks take no room.
                it->second.task.reset();
                const int status = response ? response->statusCode() : 0;
                if (error || !data || status < 200 || status > 299)
                    return;
                it->second.image = UIImage::fromData(*data);
                if (!it->second.image)
                    return;
                // The picture changes the height at the same width, so the stored layout is
                // dropped before the owner is told and can ask for the new height.
                self->laidOutWidth_.reset();
                self->setNeedsDisplay();
                if (self->onImageLoaded)
                    self->onImageLoaded();
            });
        picture.task->resume();
    }
}

std::shared_ptr<UIImage> WebPageView::imageOf(std::size_t index) const {
    if (index >= imageAddresses_.size() || imageAddresses_[index].empty())
        return nullptr;
    auto it = pictures_.find(imageAddresses_[index]);
    return it == pictures_.end() ? nullptr : it->second.image;
}

CGSize WebPageView::imageSize(const HTMLTextImporter::Page::Image& tag, const UIImage& image,
                              CGFloat width) const {
    const CGSize own = image.size();
    // A picture without area gets no size, which layOut() treats like one that has not come. This
    // also keeps the divisions below from dividing by zero.
    if (!(own.width > 0 && own.height > 0))
        return {};
    CGSize size = own;
    // For a 400 by 200 picture, a tag width of 100 alone gives 100 by 50; two given sides are used
    // as they are, whatever the shape.
    if (tag.width > 0 && tag.height > 0)
        size = {tag.width, tag.height};
    else if (tag.width > 0)
        size = {tag.width, tag.width * own.height / own.width};
    else if (tag.height > 0)
        size = {tag.height * own.width / own.height, tag.height};
    // Both sides shrink alike: 600 by 200 in a width of 300 becomes 300 by 100.
    if (size.width > width && width > 0)
        size = {width, size.height * width / size.width};
    return size;
}

// Returns the stored height for an unchanged width, so draw() and linkAt() can call it each time.
// A page without blocks takes no height, not even its margins.
CGFloat WebPageView::layOut(CGFloat width) {
    if (laidOutWidth_ && *laidOutWidth_ == width)
        return height_;
    laidOutWidth_ = width;
    if (blocks_.empty()) {
        height_ = 0;
        return height_;
    }
    const CGFloat textWidth = std::max<CGFloat>(1, width - 2 * margin);
    // The room before a block that shows: the largest kept since the last one (the page's margin at the
    // top); an image that does not show keeps none of its own.
    CGFloat y = 0;
    CGFloat room = margin;
    for (auto& block : blocks_) {
        // `room` returns to 0 only after a block that shows: an unloaded image with a gap of 20,
        // then text with a gap of 12, leave 20 above that text.
        room = std::max(room, block.gapBefore);
        if (block.image) {
            auto image = imageOf(*block.image);
            const CGSize size = image ? imageSize(images_[*block.image], *image, textWidth) : CGSize{};
            if (!(size.height > 0)) {
                block.frame = {margin, y, 0, 0};
                continue;
            }
            // On whole points, as sharp as the picture is.
            y = std::round(y + room);
            block.frame = {margin, y, size.width, size.height};
        } else if (block.text.empty()) {
            // A blank line is one line of the page font high and has no layout, so drawing and
            // link search pass over it.
            y += room;
            block.layout.reset();
            block.frame = {margin, y, textWidth, NSTextLayout::lineHeight(pageFont())};
        } else {
            y += room;
            NSTextLayout::Options options;
            options.width = textWidth;
            block.layout = std::make_shared<NSTextLayout>(block.text, pageFont(), options);
            block.frame = {margin, y, textWidth, block.layout->size().height};
        }
        room = 0;
        y += block.frame.height();
    }
    // One block 30 high without gaps gives 16 + 30 + 16 = 62.
    height_ = y + std::max({room, trailingGap_, margin});
    return height_;
}

void WebPageView::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context || blocks_.empty())
        return;
    layOut(bounds().width());
    auto parent = superview();
    // Block frames are compared with the superview's bounds as they are, which is right only while
    // the page lies at the origin of the superview's content.
    const CGRect visible = parent ? parent->bounds() : bounds();
    const auto black = UIColor::black().cgColor();
    for (const auto& block : blocks_) {
        if (block.frame.maxY() < visible.minY() || block.frame.minY() > visible.maxY())
            continue;
        if (block.layout)
            block.layout->draw(*context, block.frame.origin, black);
        else if (block.image)
            if (auto image = imageOf(*block.image); image && !block.frame.isEmpty())
                image->draw(block.frame);
    }
}

}  // namespace UIKit
