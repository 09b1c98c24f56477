/*
 * Builds a chart tile whose views are laid out from the item size, and fills them from a chart.
 * The content view owns the banner and the band; the cell keeps weak references, so configure
 * skips the name if its label is gone.
 */
#include "browse/BXHCollectionViewCell.h"

#include "browse/RowViews.h"
#include "foundation/URL.h"
#include "imageloader/RemoteImageLoader.h"
#include "shell/Constants.h"
#include "shell/ConstantsSize.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

void BXHCollectionViewCell::configure(const BXHEntity& chart) {
    // A reused tile whose chart has no usable picture shows the placeholder, not the chart before.
    ImageLoader::setImage(imgBXH.lock(), Foundation::URL::fromString(chart.bxhImageUrl),
                          Constants::defaultSongImage());
    if (auto name = lblBxhName.lock())
        name->setText(chart.bxhName);
}

void BXHCollectionViewCell::registerInterfaceFile() {
    RowViews::registerCell<BXHCollectionViewCell>(
        &ConstantsSize::halfWidthRatioItemSize,
        [](const std::shared_ptr<BXHCollectionViewCell>& cell, CGSize size) {
            auto content = cell->contentView();
            auto banner = RowViews::cover({0, 0, size.width, size.height}, 6);
            // The clipping also cuts the band's lower corners to the radius of 6; the band itself
            // is a plain rectangle.
            content->setClipsToBounds(true);
            content->layer()->setCornerRadius(6);
            banner->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
            content->addSubview(banner);
            // The name on a dark band along the lower edge, readable on light banners too.
            auto band = make<UIView>(CGRect{0, size.height - 30, size.width, 30});
            // The flexible top margin keeps the band on the lower edge when the tile's height
            // changes: at a height of 90 it starts at 60, at 120 it starts at 90.
            band->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
            band->setBackgroundColor(UIColor::black().withAlphaComponent(0.45));
            // Touches on the band fall through to the views beneath it.
            band->setUserInteractionEnabled(false);
            content->addSubview(band);
            auto name = RowViews::label({10, 4, size.width - 20, 22}, 15, UIColor::white(), true);
            band->addSubview(name);
            cell->imgBXH = banner;
            cell->lblBxhName = name;
        });
}

}  // namespace lvt
