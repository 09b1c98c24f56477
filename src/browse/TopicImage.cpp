/*
 * Builds the topic card and fills it. The card stacks picture, shade and label, and its caller
 * keeps the returned picture and label to pass to show later. Showing a topic sets the text at
 * once and leaves the picture to the image loader.
 */
#include "browse/TopicImage.h"

#include "browse/RowViews.h"
#include "foundation/URLEncoding.h"
#include "imageloader/RemoteImageLoader.h"
#include "service/LibsBase.h"
#include "shell/Constants.h"

namespace lvt {

std::optional<Foundation::URL> TopicImage::url(const std::string& image) {
    if (LibsBase::isEmpty(image))
        return std::nullopt;
    // A space is not allowed in a query, so "a b.png" becomes "a%20b.png".
    return Foundation::URL::fromString(
        Foundation::percentEncodeKeepingEscapes(image, Foundation::CharacterSet::urlQueryAllowed()));
}

void TopicImage::load(const std::shared_ptr<UIKit::UIImageView>& imageView, const std::string& image) {
    if (!imageView)
        return;
    // Without a picture, any load still on its way for the tile's earlier topic is dropped too.
    ImageLoader::setImage(imageView, url(image), Constants::defaultSongImage());
}

TopicImage::Card TopicImage::card(UIKit::UIView& content, const UIKit::CGRect& frame,
                                  UIKit::CGFloat cornerRadius, UIKit::CGFloat fontSize) {
    using namespace UIKit;
    // All three layers stretch with the content view, so they stay aligned when a cell is resized.
    const unsigned stretch = UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight;
    Card card;
    card.picture = RowViews::cover(frame, cornerRadius);
    card.picture->setAutoresizingMask(stretch);
    content.addSubview(card.picture);
    auto shade = make<UIView>(frame);
    shade->setAutoresizingMask(stretch);
    shade->setBackgroundColor(UIColor::black().withAlphaComponent(0.35));
    // Same radius as the picture, or the shade's dark corners would show outside it.
    shade->layer()->setCornerRadius(cornerRadius);
    // Touches pass through the shade to what lies below.
    shade->setUserInteractionEnabled(false);
    content.addSubview(shade);
    // Leaves 12 free on both sides: in a frame 200 wide the label is 176 wide.
    card.label = RowViews::label(frame.insetBy(12, 0), fontSize, UIColor::white(), true);
    card.label->setTextAlignment(NSTextAlignment::center);
    card.label->setAutoresizingMask(stretch);
    content.addSubview(card.label);
    return card;
}

void TopicImage::show(const TopicEntity& topic, const std::shared_ptr<UIKit::UILabel>& label,
                      const std::shared_ptr<UIKit::UIImageView>& imageView) {
    if (label)
        label->setText(topic.label);
    // Runs without a label too, and for blank text, which resets a reused cell to the default
    // artwork.
    load(imageView, topic.image);
}

}  // namespace lvt
