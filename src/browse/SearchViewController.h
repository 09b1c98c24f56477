#pragma once
// The instant search screen: the search field sits in the navigation bar (SearchHeaderView), and every
// non-blank edit asks the service for a few suggestions, shown in four groups (songs, albums, videos,
// artists), each a title over a table tall enough for all its rows; an empty group is hidden. A newer edit
// cancels the request of the one before, whose completion is then ignored. A tap plays a song or an album,
// opens a video in the video player, or starts an artist's songs. The return key opens the full results.
//
//   root->pushViewController(make<SearchViewController>(), true);

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "service/ServiceHttpClient.h"
#include "service/model/SearchEntity.h"
#include "service/model/SongEntity.h"
#include "shell/SearchViewControllerBase.h"
#include "ui/SearchHeaderView.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UILabel.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableView.h"

namespace lvt {

class SearchViewController : public SearchViewControllerBase,
                             public SeachHeaderProtocol,
                             public UIKit::UITableViewDataSource,
                             public UIKit::UITableViewDelegate {
  public:
    static inline const std::string kScreenName = "Màn hình tìm kiếm";
    // Suggestion rows are this high; a group's table shows all its rows plus a margin.
    static constexpr UIKit::CGFloat kRowHeight = 60;
    static constexpr UIKit::CGFloat kTableMargin = 10;
    static constexpr UIKit::CGFloat kTitleHeight = 22;
    static constexpr int kSuggestionRows = 3;

    SearchViewController();
    // A request still on its way is cancelled, and its loading overlay goes with the screen.
    ~SearchViewController() override;

    std::weak_ptr<UIKit::UIView> viewPlayMp3Bottom;

    SongList songEntityArray;
    SongList albumEntityArray;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

    // Each edit of the field; a blank text sends nothing.
    void search(const std::string& text);
    // The return key: the full results of the text as it stands.
    void openDetail(const std::string& text);
    void searchTextChanged(const std::string& text) override { search(text); }
    void searchSubmitted(const std::string& text) override { openDetail(text); }
    void onSearchResponse(const Tasks::Task<std::string>& task);
    void hiddenKeyboardWithSender(UIKit::UIGestureRecognizer& sender);

    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

    // The groups of suggestions (songs, albums, videos, artists), each with its view, table, the heights of
    // its table and title, and its list; for the screen's tests too.
    struct Group {
        std::weak_ptr<UIKit::UIView> container;
        std::weak_ptr<UIKit::UITableView> table;
        std::weak_ptr<UIKit::NSLayoutConstraint> tableHeight;
        std::weak_ptr<UIKit::NSLayoutConstraint> titleHeight;
        const SongList* list;
    };
    std::array<Group, 4> groups() const;
    // Whether a suggestion request is on its way.
    bool isRequesting() const { return request.has_value(); }

    static void registerInterfaceFile();

  private:
    // The suggestion request in flight.
    std::optional<ServiceHttpClient::Request> request;
    std::shared_ptr<SearchEntity> searchEntity;
    SongList videoEntityArray;
    SongList artistEntityArray;

    // Shows each group with its rows, or hides it, and reloads the tables.
    void showGroups();
    void onSearchFailure(const std::optional<Foundation::NSError>& error);
    static void hideLoading();
    // Cancels the request in flight, if any, and hides its loading overlay.
    void stopRequest();
    // The list a table shows; null for another table.
    const SongList* listOf(const UIKit::UITableView& table) const;

    std::weak_ptr<UIKit::UIScrollView> scrollView_;
    // Counts the requests sent: only the completion of the latest one is heard.
    unsigned long requestNumber_ = 0;
    bool appeared_ = false;

    std::weak_ptr<UIKit::UITableView> tableViewSong;
    std::weak_ptr<UIKit::UITableView> tableViewAlbum;
    std::weak_ptr<UIKit::UITableView> tableViewVideo;
    std::weak_ptr<UIKit::UITableView> tableViewArtist;
    std::weak_ptr<UIKit::UIView> viewGroupSong;
    std::weak_ptr<UIKit::UIView> viewGroupAlbum;
    std::weak_ptr<UIKit::UIView> viewGroupVideo;
    std::weak_ptr<UIKit::UIView> viewGroupArtist;
    std::weak_ptr<UIKit::NSLayoutConstraint> heighTableSongConstraint;
    std::weak_ptr<UIKit::NSLayoutConstraint> heighLabelTitleSongConstraint;
    std::weak_ptr<UIKit::NSLayoutConstraint> heighTableAlbumConstraint;
    std::weak_ptr<UIKit::NSLayoutConstraint> heighLabelTitleAlbumConstraint;
    std::weak_ptr<UIKit::NSLayoutConstraint> heighTableVideoConstraint;
    std::weak_ptr<UIKit::NSLayoutConstraint> heighLabelTitleVideoConstraint;
    std::weak_ptr<UIKit::NSLayoutConstraint> heightTableArtistConstraint;
    std::weak_ptr<UIKit::NSLayoutConstraint> heightLabelTitleArtistConstraint;
};

}  // namespace lvt
