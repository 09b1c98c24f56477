#include "uikit/WebPageView.h"

#include <algorithm>
#include <cctype>

#include "network/URLSession.h"
#include "uikit/NSTextLayout.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIImage.h"

namespace UIKit {

namespace {

// `path` without its "." and ".." segments.
std::string withoutDotSegments(const std::string& path) {
    std::vector<std::string> kept;
    std::size_t at = 1;
    bool folder = false;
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
    if (reference.starts_with("//")) {
        parts->scheme = out.scheme;
        return parts->url();
    }
    out.percentEncodedFragment = parts->percentEncodedFragment;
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

bool isWebAddress(const Foundation::URL& url) {
    std::string scheme = url.scheme().value_or("");
    for (auto& c : scheme)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "http" || scheme == "https";
}

UIFont pageFont() {
    return UIFont::systemFont(WebPageView::fontSize);
}

// Cuts the page's text into blocks: a line of text ends at each line break and around each image.
class BlockCutter {
  public:
    explicit BlockCutter(const HTMLTextImporter::Page& page) : page_(page) {
        for (const auto& gap : page.gaps)
            gaps_[gap.location] = std::max(gaps_[gap.location], gap.height);
    }

    std::vector<WebPageView::Block> cut() {
        struct Cut {
            std::size_t location;
            std::optional<std::size_t> image;  // none: a line break
        };
        std::vector<Cut> cuts;
        for (std::size_t i = 0; i < page_.images.size(); ++i)
            cuts.push_back({page_.images[i].location, i});
        const std::string text = page_.text.string();
        std::size_t units = 0;
        for (std::size_t from = 0, at; (at = text.find('\n', from)) != std::string::npos; from = at + 1) {
            units += utf16Length(std::string_view(text).substr(from, at - from));
            cuts.push_back({units++, std::nullopt});
        }
        // At one place, images come before the line break: they end the line.
        std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) {
            return a.location < b.location || (a.location == b.location && a.image && !b.image);
        });

        std::size_t next = 0;
        std::size_t at = 0;
        for (const auto& run : page_.text.runs()) {
            const std::size_t length = utf16Length(run.text);
            std::size_t offset = 0;
            for (;;) {
                while (next < cuts.size() && cuts[next].location == at + offset &&
                       (cuts[next].image || offset < length)) {
                    if (cuts[next].image) {
                        image(*cuts[next].image);
                    } else {
                        endLine(cuts[next].location + 1);
                        ++offset;  // the line break itself
                    }
                    ++next;
                }
                if (offset >= length)
                    break;
                const std::size_t end =
                    next < cuts.size() ? std::min(cuts[next].location - at, length) : length;
                const auto from = byteOffsetOfUTF16(run.text, offset);
                piece_.append(run.text.substr(from, byteOffsetOfUTF16(run.text, end) - from), run.attributes);
                offset = end;
            }
            at += length;
        }
        for (; next < cuts.size(); ++next)
            if (cuts[next].image)
                image(*cuts[next].image);
        endText(sawLineBreak_);
        return std::move(blocks_);
    }

  private:
    CGFloat gapAt(std::size_t location) const {
        auto it = gaps_.find(location);
        return it == gaps_.end() ? 0 : it->second;
    }
    // The room before the next block: the line's own before its first block (the page's top keeps that
    // of the first line).
    CGFloat gapBefore() {
        const CGFloat gap = lineHasBlocks_ || lineStart_ == 0 ? 0 : gapAt(lineStart_);
        lineHasBlocks_ = true;
        return gap;
    }
    void endText(bool lineEnds) {
        if (!piece_.empty() || (lineEnds && !lineHasBlocks_)) {
            WebPageView::Block block;
            const bool afterImage = !blocks_.empty() && blocks_.back().image && lineHasBlocks_;
            block.gapBefore = gapBefore();
            block.gapAfterImage = afterImage ? gapAt(lineStart_) : 0;
            block.text = std::move(piece_);
            blocks_.push_back(std::move(block));
        }
        piece_ = {};
    }
    void image(std::size_t index) {
        endText(false);
        WebPageView::Block block;
        block.gapBefore = gapBefore();
        block.image = index;
        blocks_.push_back(std::move(block));
    }
    void endLine(std::size_t nextLineStart) {
        endText(true);
        sawLineBreak_ = true;
        lineStart_ = nextLineStart;
        lineHasBlocks_ = false;
    }

    const HTMLTextImporter::Page& page_;
    std::map<std::size_t, CGFloat> gaps_;
    std::vector<WebPageView::Block> blocks_;
    NSAttributedString piece_;
    std::size_t lineStart_ = 0;
    bool lineHasBlocks_ = false;
    bool sawLineBreak_ = false;
};

}  // namespace

WebPageView::~WebPageView() {
    cancelImages();
}

void WebPageView::show(std::optional<HTMLTextImporter::Page> page,
                       const std::optional<Foundation::URL>& base) {
    cancelImages();
    page_ = std::move(page);
    blocks_.clear();
    top_ = bottom_ = 0;
    if (page_) {
        blocks_ = BlockCutter(*page_).cut();
        top_ = margin;
        bottom_ = margin;
        const std::size_t length = page_->text.length();
        for (const auto& gap : page_->gaps) {
            if (gap.location == 0)
                top_ = std::max(top_, gap.height);
            if (gap.location >= length)
                bottom_ = std::max(bottom_, gap.height);
        }
        loadImages(base);
    }
    laidOutWidth_.reset();
    setNeedsDisplay();
}

void WebPageView::cancelImages() {
    ++generation_;
    for (auto& [address, picture] : pictures_)
        if (picture.task)
            picture.task->cancel();
    pictures_.clear();
    imageAddresses_.clear();
}

void WebPageView::loadImages(const std::optional<Foundation::URL>& base) {
    std::weak_ptr<WebPageView> weak = selfAs<WebPageView>();
    const unsigned generation = generation_;
    for (const auto& tag : page_->images) {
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
                auto self = weak.lock();
                if (!self || self->generation_ != generation)
                    return;
                auto it = self->pictures_.find(address);
                if (it == self->pictures_.end())
                    return;
                it->second.task.reset();
                const int status = response ? response->statusCode() : 0;
                if (error || !data || status < 200 || status > 299)
                    return;
                it->second.image = UIImage::fromData(*data);
                if (!it->second.image)
                    return;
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
    if (!(own.width > 0 && own.height > 0))
        return {};
    CGSize size = own;
    if (tag.width > 0 && tag.height > 0)
        size = {tag.width, tag.height};
    else if (tag.width > 0)
        size = {tag.width, tag.width * own.height / own.width};
    else if (tag.height > 0)
        size = {tag.height * own.width / own.height, tag.height};
    if (size.width > width && width > 0)
        size = {width, size.height * width / size.width};
    return size;
}

CGFloat WebPageView::layOut(CGFloat width) {
    if (laidOutWidth_ && *laidOutWidth_ == width)
        return height_;
    laidOutWidth_ = width;
    if (blocks_.empty()) {
        height_ = 0;
        return height_;
    }
    const CGFloat textWidth = std::max<CGFloat>(1, width - 2 * margin);
    CGFloat y = top_;
    bool afterImage = false;
    for (auto& block : blocks_) {
        y += block.gapBefore + (afterImage ? block.gapAfterImage : 0);
        afterImage = false;
        if (block.image) {
            auto image = imageOf(*block.image);
            const CGSize size = image ? imageSize(page_->images[*block.image], *image, textWidth) : CGSize{};
            block.frame = {margin, y, size.width, size.height};
            afterImage = size.height > 0;
        } else if (block.text.empty()) {
            block.layout.reset();
            block.frame = {margin, y, textWidth, NSTextLayout::lineHeight(pageFont())};
        } else {
            NSTextLayout::Options options;
            options.width = textWidth;
            block.layout = std::make_shared<NSTextLayout>(block.text, pageFont(), options);
            block.frame = {margin, y, textWidth, block.layout->size().height};
        }
        y += block.frame.height();
    }
    height_ = y + bottom_;
    return height_;
}

void WebPageView::draw(const CGRect&) {
    CGContext* context = UIGraphicsGetCurrentContext();
    if (!context || blocks_.empty())
        return;
    layOut(bounds().width());
    auto parent = superview();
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
