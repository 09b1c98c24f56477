/*
 * Builds the labels, covers and buttons of list rows and grid tiles and hands them back in a
 * struct, so that the caller can fill them. The song and video rows take their left edge from the
 * optional position number, are computed at a nominal width of 375 and then get resizing masks
 * that adapt them to the real one. Song rows use fixed label frames, while video rows and album
 * tiles measure their labels by font and stack them. Apart from two colours made once, nothing is
 * kept between calls.
 */
#include "browse/RowViews.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "shell/BaseViewController.h"
#include "shell/Constants.h"
#include "shell/ConstantsSize.h"
#include "shell/UIColorExtension.h"
#include "shell/UIFontExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UIImage.h"

namespace lvt {

using namespace UIKit;

namespace {

// Puts the position number in a numbered row; returns where the row's content begins.
CGFloat addRowPosition(UIView& content, bool numbered, CGFloat rowHeight,
                       std::shared_ptr<UILabel>& position) {
    // The returned x is the left margin, 16, or 42, where the position label (x 4, width 38) ends.
    if (!numbered)
        return 16;
    position = RowViews::positionLabel(rowHeight);
    content.addSubview(position);
    return 42;
}

// The height of a label's lines of its font, in whole points: marks above and descenders below drawn whole.
CGFloat linesHeight(const UILabel& text) {
    // A line count of 0, which in UIKit means unlimited, is measured as one line. Rounding comes
    // after the multiplication: two lines of 17.9 give 36, not 35.8.
    return std::ceil(text.font().lineHeight() * std::max(text.numberOfLines(), 1));
}

// Lays the labels out one under the other from `y`, each as tall as its lines.
void stack(std::initializer_list<UILabel*> labels, CGFloat x, CGFloat y, CGFloat width) {
    // Frames are overwritten whole, so labels may come in with empty ones; font and line count
    // must already be set, as the heights come from them.
    for (UILabel* text : labels) {
        text->setFrame({x, y, width, linesHeight(*text)});
        y += text->frame().height();
    }
}

}  // namespace

void RowViews::stretchWithRow(std::initializer_list<UIView*> texts,
                              std::initializer_list<UIView*> accessories) {
    // The flag is added to the mask already there, so other resizing behaviour of the view
    // survives.
    for (UIView* text : texts)
        text->setAutoresizingMask(text->autoresizingMask() | UIViewAutoresizingFlexibleWidth);
    for (UIView* accessory : accessories)
        accessory->setAutoresizingMask(accessory->autoresizingMask() | UIViewAutoresizingFlexibleLeftMargin);
}

const UIColor& RowViews::titleColour() {
    static const UIColor colour = UIColorExtension::fromHex("#141414");
    return colour;
}

const UIColor& RowViews::secondaryColour() {
    static const UIColor colour = UIColorExtension::fromHex("#8E8E93");
    return colour;
}

std::shared_ptr<UILabel> RowViews::label(const CGRect& frame, CGFloat size, const UIColor& colour,
                                         bool bold) {
    auto l = make<UILabel>(frame);
    // The semibold font is looked up by name and may be absent; the label then gets the same font
    // as a plain one.
    const auto font = bold ? UIFont::named("SFProDisplay-Semibold", size) : std::nullopt;
    l->setFont(font ? *font : UIFontExtension::mySystemFontOfSize(size));
    l->setTextColor(colour);
    return l;
}

std::shared_ptr<UILabel> RowViews::positionLabel(CGFloat rowHeight) {
    auto position = label({4, 0, 38, rowHeight}, 15, secondaryColour(), true);
    position->setTextAlignment(NSTextAlignment::center);
    return position;
}

std::shared_ptr<UIImageView> RowViews::cover(const CGRect& frame, CGFloat radius) {
    auto image = make<UIImageView>(frame);
    image->setContentMode(UIViewContentMode::scaleAspectFill);
    // Aspect fill draws beyond the frame when the proportions differ, so without clipping the
    // picture would spill over and ignore the rounded corners.
    image->setClipsToBounds(true);
    image->layer()->setCornerRadius(radius);
    image->setImage(Constants::defaultSongImage());
    return image;
}

std::shared_ptr<UIButton> RowViews::imageButton(const CGRect& frame, const std::string& image) {
    auto button = make<UIButton>(frame);
    button->setImage(UIImage::named(image));
    return button;
}

RowViews::Row RowViews::songRow(UIView& content, bool numbered, bool withCover) {
    Row row;
    // Numbered with a cover: x goes from 42 to 108 and the text is 375 - 48 - 108 = 219 wide. The
    // singer then ends at 257, the quality spans 261 to 327 and the dot button starts at 331.
    CGFloat x = addRowPosition(content, numbered, songRowHeight, row.position);
    if (withCover) {
        row.cover = cover({x, 8, 54, 54});
        content.addSubview(row.cover);
        x += 66;
    }
    const CGFloat textWidth = rowWidth - 48 - x;
    row.title = label({x, 13, textWidth, 22}, 16, titleColour());
    row.singer = label({x, 37, textWidth - 70, 18}, 13, secondaryColour());
    row.quality = label({x + textWidth - 66, 37, 66, 18}, 12, secondaryColour());
    row.quality->setTextAlignment(NSTextAlignment::right);
    row.dot = imageButton({rowWidth - 44, 15, 40, 40}, "img_dot_black");
    // The singer widens by as much as the quality label moves right, so the 4 points between them
    // hold at any row width.
    stretchWithRow({row.title.get(), row.singer.get()}, {row.quality.get(), row.dot.get()});
    addSubviews(content, {row.title, row.singer, row.quality, row.dot});
    return row;
}

RowViews::Row RowViews::videoRow(UIView& content, bool numbered, CGFloat height) {
    Row row;
    CGFloat x = addRowPosition(content, numbered, height, row.position);
    // Both cases leave 8 points above and below the thumbnail. A row 60 high gets one of 44 by 78
    // (78.2 rounded); the full row's 72 by 128 is exactly 16:9.
    const bool compact = height < videoRowHeight;
    const CGFloat thumbHeight = compact ? height - 16 : 72;
    const CGFloat thumbWidth = compact ? std::round(thumbHeight * 16 / 9) : 128;
    row.cover = cover({x, 8, thumbWidth, thumbHeight});
    content.addSubview(row.cover);
    // The badge sits 4 points in from the thumbnail's right and bottom edges, and is added after
    // the cover so that it draws on top.
    row.timer = label({x + thumbWidth - 52, 8 + thumbHeight - 20, 48, 16}, 11, UIColor::white());
    row.timer->setTextAlignment(NSTextAlignment::center);
    row.timer->setBackgroundColor(UIColor::black().withAlphaComponent(0.6));
    row.timer->layer()->setCornerRadius(3);
    row.timer->setClipsToBounds(true);
    content.addSubview(row.timer);
    x += thumbWidth + 12;
    // In a full row without a number x is now 16 + 128 + 12 = 156, so the text is 175 wide and
    // ends at 331, where the dot button begins.
    const CGFloat textWidth = rowWidth - 44 - x;
    row.title = label({}, 15, titleColour());
    // Set before the heights are measured below, since a two-line title reserves both lines even
    // when its text is short.
    row.title->setNumberOfLines(compact ? 1 : 2);
    row.singer = label({}, 13, secondaryColour());
    row.watch = label({}, 12, secondaryColour());
    // Title, singer and view count one under the other, centred in the row.
    const CGFloat texts = linesHeight(*row.title) + linesHeight(*row.singer) + linesHeight(*row.watch);
    // Flooring the top keeps the labels on whole points, as their heights are already whole.
    stack({row.title.get(), row.singer.get(), row.watch.get()}, x, std::floor((height - texts) / 2),
          textWidth);
    row.dot = imageButton({rowWidth - 44, (height - 40) / 2, 40, 40}, "img_dot_black");
    stretchWithRow({row.title.get(), row.singer.get(), row.watch.get()}, {row.dot.get()});
    addSubviews(content, {row.title, row.singer, row.watch, row.dot});
    return row;
}

RowViews::Tile RowViews::albumTile(UIView& cell) {
    const CGSize size = ConstantsSize::halfWidthSquareItemSize();
    const CGFloat w = size.width;
    cell.setFrame({0, 0, w, size.height});
    Tile tile;
    tile.cover = cover({0, 0, w, w}, 6);
    // Under the cover, one under the other, each label as tall as its font's line, so that marks above and
    // descenders below are drawn whole; all three within the tile's size.
    tile.title = label({0, 0, w, 0}, 14, titleColour(), true);
    tile.singer = label({0, 0, w, 0}, 12, secondaryColour());
    tile.detail = label({0, 0, w, 0}, 11, secondaryColour());
    stack({tile.title.get(), tile.singer.get(), tile.detail.get()}, 0, w + 8, w);
    auto* content = &cell;
    // A collection cell's views belong in its content view; for any other view the tile's parts go
    // straight into it.
    if (auto* collectionCell = dynamic_cast<UICollectionViewCell*>(&cell))
        content = collectionCell->contentView().get();
    addSubviews(*content, {tile.cover, tile.title, tile.singer, tile.detail});
    return tile;
}

void RowViews::showActionSheet(const std::weak_ptr<BaseViewController>& screen,
                               const std::shared_ptr<SongEntity>& song) {
    // Locking holds the screen for the length of the call; if it has gone, or there is no song,
    // the tap does nothing.
    auto owner = screen.lock();
    if (owner && song)
        owner->showPopupDetailSong(song);
}

}  // namespace lvt
