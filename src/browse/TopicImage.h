#pragma once
// A topic's label and picture. Blank text shows the default artwork and loads nothing; other
// text is encoded for a URL query (a well-formed "%XX" stays as it is, so an address that is already
// encoded is not encoded twice) and loaded with the default artwork as placeholder. Text that still
// forms no URL keeps the placeholder.

#include <memory>
#include <optional>
#include <string>

#include "foundation/URL.h"
#include "service/model/TopicEntity.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"

namespace lvt {

struct TopicImage {
    // A picture darkened a little with the label centred over it, in `frame` of `content`.
    struct Card {
        std::shared_ptr<UIKit::UIImageView> picture;
        std::shared_ptr<UIKit::UILabel> label;
    };
    static Card card(UIKit::UIView& content, const UIKit::CGRect& frame, UIKit::CGFloat cornerRadius,
                     UIKit::CGFloat fontSize);

    static std::optional<Foundation::URL> url(const std::string& image);
    static void load(const std::shared_ptr<UIKit::UIImageView>& imageView, const std::string& image);
    // A topic's label and picture.
    static void show(const TopicEntity& topic, const std::shared_ptr<UIKit::UILabel>& label,
                     const std::shared_ptr<UIKit::UIImageView>& imageView);
};

}  // namespace lvt
