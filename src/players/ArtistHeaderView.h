#pragma once
// The artist header of the player's queue page and of the artist page: a dimmed cover across the top
// with a round avatar and the artist's name over it, and the table of the artist's songs below.

#include <memory>

#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"

namespace lvt {

struct ArtistHeaderView {
    static constexpr UIKit::CGFloat kHeight = 96;

    std::shared_ptr<UIKit::UIImageView> cover;
    std::shared_ptr<UIKit::UIImageView> avatar;
    std::shared_ptr<UIKit::UILabel> name;
    std::shared_ptr<UIKit::UITableView> songs;

    // Puts cover, avatar and name into `header` and the song table into `songsHost`, under the header,
    // down to `height`; both are `width` wide.
    static ArtistHeaderView build(UIKit::UIView& header, UIKit::UIView& songsHost, UIKit::CGFloat width,
                                  UIKit::CGFloat height);
    // Hands the views to a page's outlets.
    template <class Page>
    void wire(Page& page) const {
        page.artistCover = cover;
        page.artistAvatar = avatar;
        page.artistName = name;
        page.playlist = songs;
    }
};

}  // namespace lvt
