#pragma once
// The base of the song and video rows, with the dot button that opens the song action sheet on the
// row's screen. A song row has a title, singer and quality label and an optional cover; a video row a
// thumbnail with the duration on it, a title, singer and view count; either an optional position
// number. The rows differ in which views their interface file has and in what configure shows.

#include <memory>

#include "browse/RowViews.h"
#include "browse/SongCellOutlets.h"
#include "service/model/SongEntity.h"
#include "uikit/UIButton.h"
#include "uikit/UILabel.h"
#include "uikit/UITableViewCell.h"

namespace lvt {

class BaseViewController;

class SongRowCell : public UIKit::UITableViewCell, public SongCellOutlets {
  public:
    using UITableViewCell::UITableViewCell;

    std::weak_ptr<UIKit::UILabel> lblPosition;

    // Shows the entry: its position on a numbered row, then a song row's song with its title, a video
    // row's video as an online one.
    void configure(const std::shared_ptr<BaseViewController>& screen,
                   const std::shared_ptr<SongEntity>& entry);

    void btnDotTouchUpInside(UIKit::UIButton& sender);

  protected:
    // Keeps the screen and the entry, then shows the entry as the binding says.
    void bind(const std::shared_ptr<BaseViewController>& screen, const std::shared_ptr<SongEntity>& entry,
              Binding binding);

    // Register the interface file of a song or a video row of class Cell, under the class name.
    template <class Cell>
    static void registerSongRow(bool numbered, bool withCover) {
        registerRow<Cell>(
            RowViews::songRowHeight, Binding::song,
            [numbered, withCover](UIKit::UIView& content) {
                return RowViews::songRow(content, numbered, withCover);
            });
    }
    template <class Cell>
    static void registerVideoRow(bool numbered, UIKit::CGFloat height = RowViews::videoRowHeight) {
        registerRow<Cell>(
            height, Binding::video,
            [numbered, height](UIKit::UIView& content) {
                return RowViews::videoRow(content, numbered, height);
            });
    }

  private:
    // A row `height` high of the views `build` lays out in its content view, whose entries configure
    // shows as `binding`.
    template <class Cell, class Build>
    static void registerRow(UIKit::CGFloat height, Binding binding, Build build) {
        UIKit::UINib::registerCell<Cell>(
            UIKit::CGRect{0, 0, RowViews::rowWidth, height},
            [binding, build](const std::shared_ptr<Cell>& cell) {
                cell->connect(build(*cell->contentView()), binding);
            });
    }
    void connect(const RowViews::Row& row, Binding binding);

    // How configure shows the row's entries.
    Binding binding_ = Binding::song;

    std::weak_ptr<BaseViewController> baseViewController;
    std::shared_ptr<SongEntity> entity;
};

}  // namespace lvt
