#pragma once
// The views of the browse rows' and tiles' interface files: labels in the app font, covers, the dot
// button, and the song and video row layouts the row cells share. The dot button opens the song action
// sheet on the row's screen.

#include <initializer_list>
#include <memory>
#include <string>

#include "service/model/SongEntity.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UINib.h"
#include "uikit/UIView.h"

namespace lvt {

class BaseViewController;

struct RowViews {
    static constexpr UIKit::CGFloat rowWidth = 375;
    static constexpr UIKit::CGFloat songRowHeight = 70;
    static constexpr UIKit::CGFloat videoRowHeight = 88;
    static constexpr UIKit::CGFloat artistRowHeight = 70;
    static constexpr UIKit::CGFloat sectionTitleHeight = 40;

    static const UIKit::UIColor& titleColour();
    static const UIKit::UIColor& secondaryColour();

    static std::shared_ptr<UIKit::UILabel> label(const UIKit::CGRect& frame, UIKit::CGFloat size,
                                                 const UIKit::UIColor& colour, bool bold = false);
    // The position number at a numbered row's left, before the content at x 42: centred in a column wide
    // enough for four digits ("1994": lists of thousands of rows are real).
    static std::shared_ptr<UIKit::UILabel> positionLabel(UIKit::CGFloat rowHeight);
    // A cover that fills its frame, cropped, with rounded corners, showing the default artwork.
    static std::shared_ptr<UIKit::UIImageView> cover(const UIKit::CGRect& frame, UIKit::CGFloat radius = 4);
    static std::shared_ptr<UIKit::UIButton> imageButton(const UIKit::CGRect& frame, const std::string& image);

    // A row laid out at rowWidth fills whatever width its list gives it: `texts` widen with it and
    // `accessories` (the dot button, a quality, a check box) keep to its right edge.
    static void stretchWithRow(std::initializer_list<UIKit::UIView*> texts,
                               std::initializer_list<UIKit::UIView*> accessories);

    // The views of a song or video row; those a row has not are null.
    struct Row {
        std::shared_ptr<UIKit::UILabel> position;
        std::shared_ptr<UIKit::UIImageView> cover;
        std::shared_ptr<UIKit::UILabel> title;
        std::shared_ptr<UIKit::UILabel> singer;
        std::shared_ptr<UIKit::UILabel> quality;
        std::shared_ptr<UIKit::UILabel> timer;
        std::shared_ptr<UIKit::UILabel> watch;
        std::shared_ptr<UIKit::UIButton> dot;
    };
    // A song row: optional position number, optional cover, title over singer and quality, dot button.
    static Row songRow(UIKit::UIView& content, bool numbered, bool withCover);
    // A video row: optional position number, a 16:9 thumbnail (the cover) with the duration on it, title,
    // singer and view count, dot button. A row lower than videoRowHeight (the search suggestions') shrinks
    // the thumbnail to fit and shows the title on one line.
    static Row videoRow(UIKit::UIView& content, bool numbered, UIKit::CGFloat height = videoRowHeight);

    // A grid tile sized as the album grids' tiles: a square cover over a title, a singer and a detail
    // line.
    struct Tile {
        std::shared_ptr<UIKit::UIImageView> cover;
        std::shared_ptr<UIKit::UILabel> title;
        std::shared_ptr<UIKit::UILabel> singer;
        std::shared_ptr<UIKit::UILabel> detail;
    };
    static Tile albumTile(UIKit::UIView& cell);

    // Registers the interface file of the cell class Cell: a new cell of the size `size()` gives when the
    // file is read, which `fill` lays out and connects to its outlets, told the size.
    template <class Cell, class Size, class Fill>
    static void registerCell(Size size, Fill fill) {
        UIKit::UINib::registerRoot<Cell>([size, fill] {
            const UIKit::CGSize tile = size();
            auto cell = UIKit::make<Cell>(UIKit::CGRect{0, 0, tile.width, tile.height});
            fill(cell, tile);
            return cell;
        });
    }

    // The dot button: the action sheet for the song on the screen, when both are there.
    static void showActionSheet(const std::weak_ptr<BaseViewController>& screen,
                                const std::shared_ptr<SongEntity>& song);
};

}  // namespace lvt
