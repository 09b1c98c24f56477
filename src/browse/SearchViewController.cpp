/*
 * Turns edits of the search field into suggestion requests and lays the replies out as stacked
 * groups. A reply runs from the completion in search to onSearchResponse, which replaces the four
 * lists, and on to showGroups, which writes heights into constraints and forces a layout.
 * viewDidLayoutSubviews reads those heights back to set the frames, so the constraints serve as
 * the store between the two. groups() is the one table that ties each list to its views, and the
 * data source and tap handling find their list through it. requestNumber_ decides whether a
 * completion still counts.
 */
#include "browse/SearchViewController.h"

#include "browse/ArtistTableViewCell.h"
#include "browse/RowViews.h"
#include "browse/SearchDetailViewController.h"
#include "browse/SongTypeFourTableViewCell.h"
#include "browse/SongTypeOneTableViewCell.h"
#include "browse/VideoTypeThreeTableViewCell.h"
#include "foundation/Log.h"
#include "players/PlayerVideoViewController.h"
#include "service/ConstantsJson.h"
#include "service/JsonMapper.h"
#include "service/StringUtils.h"
#include "service/model/SearchDataEntity.h"
#include "service/model/SearchDataTab.h"
#include "shell/AppDelegate.h"
#include "shell/InterfaceFiles.h"
#include "shell/NSObjectExtension.h"
#include "shell/UIViewControllerExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr const char* kCategory = "browse";

// Gives the nib and the reuse identifier the same name, the cell's class, so registration and
// dequeuing cannot drift apart.
template <class Cell>
std::string identifier() {
    return NSObjectExtension::classNameText<Cell>();
}

}  // namespace

SearchViewController::SearchViewController() {
    edgesForExtendedLayout = UIRectEdgeNone;
    InterfaceFiles::registerMissing<SearchViewController, SongTypeFourTableViewCell, SongTypeOneTableViewCell,
                                    VideoTypeThreeTableViewCell, ArtistTableViewCell>();
}

// The completion holds the screen only weakly and does nothing once it is gone, so the overlay has
// to be hidden here.
SearchViewController::~SearchViewController() {
    stopRequest();
}

void SearchViewController::stopRequest() {
    // The overlay belongs to the app, not to this screen, so it is left alone when no request of
    // this screen is out.
    if (!request)
        return;
    // Makes the cancelled request's number stale, so its completion touches neither the lists nor
    // the overlay.
    ++requestNumber_;
    request->cancel();
    request.reset();
    hideLoading();
}

void SearchViewController::viewDidLoad() {
    SearchViewControllerBase::viewDidLoad();
    headerType = HeaderType::search_bar;
    navigationItem().titleView = searchNavBar;
    navigationItem().hidesBackButton = true;
    auto self = selfAs<SearchViewController>();
    // Each cell class here must match the one cellForRowAt dequeues for the same table.
    const std::pair<std::weak_ptr<UITableView>, std::string> tables[] = {
        {tableViewSong, identifier<SongTypeFourTableViewCell>()},
        {tableViewAlbum, identifier<SongTypeOneTableViewCell>()},
        {tableViewArtist, identifier<ArtistTableViewCell>()},
        {tableViewVideo, identifier<VideoTypeThreeTableViewCell>()},
    };
    for (const auto& [weakTable, cell] : tables) {
        if (auto table = weakTable.lock()) {
            table->separatorColor = std::nullopt;
            table->registerNib(UINib(cell), cell);
            // showGroups multiplies this same height by the row count, so the two must agree or
            // rows would be cut off or leave a gap.
            table->setRowHeight(kRowHeight);
            table->setDataSource(self);
            table->setDelegate(self);
        }
    }
    isHaveAutoSmallView = true;
    viewPlayMp3BottomParent = viewPlayMp3Bottom;
    if (searchNavBar)
        searchNavBar->delegate = std::static_pointer_cast<SeachHeaderProtocol>(self);
    // The lists are empty until the first reply, so no bare titles or tables are shown before
    // showGroups has run.
    for (const auto& group : groups())
        if (auto container = group.container.lock())
            container->setHidden(true);
    if (appDelegate.lock())
        sendScreenView(kScreenName);
}

void SearchViewController::viewDidAppear(bool animated) {
    SearchViewControllerBase::viewDidAppear(animated);
    // Only the first appearance raises the keyboard; coming back from a pushed screen does not.
    if (appeared_)
        return;
    appeared_ = true;
    // The header's field could not take the keyboard before the screen was in the window.
    if (auto field = searchNavBar ? searchNavBar->txtSearch.lock() : nullptr)
        field->becomeFirstResponder();
}

// The order here is the order on screen from top to bottom. Each list pointer points at a member
// of this screen, so a Group must not be used after the screen is gone.
std::array<SearchViewController::Group, 4> SearchViewController::groups() const {
    return {{
        {viewGroupSong, tableViewSong, heighTableSongConstraint, heighLabelTitleSongConstraint,
         &songEntityArray},
        {viewGroupAlbum, tableViewAlbum, heighTableAlbumConstraint, heighLabelTitleAlbumConstraint,
         &albumEntityArray},
        {viewGroupVideo, tableViewVideo, heighTableVideoConstraint, heighLabelTitleVideoConstraint,
         &videoEntityArray},
        {viewGroupArtist, tableViewArtist, heightTableArtistConstraint, heightLabelTitleArtistConstraint,
         &artistEntityArray},
    }};
}

// Frames are set by hand from the constraints' constants. With three songs the title takes 22 and
// the table 3 * 60 + 10 = 190, so the first group is 212 high and the next shown one starts at y =
// 212.
void SearchViewController::viewDidLayoutSubviews() {
    SearchViewControllerBase::viewDidLayoutSubviews();
    auto scroll = scrollView_.lock();
    if (!scroll)
        return;
    // The shown groups one under the other, each as tall as its title and table.
    const CGFloat width = scroll->bounds().size.width;
    CGFloat y = 0;
    for (const auto& group : groups()) {
        auto container = group.container.lock();
        if (!container)
            continue;
        auto title = group.titleHeight.lock();
        auto tableHeight = group.tableHeight.lock();
        const CGFloat titleHeight = title ? title->constant() : 0;
        const CGFloat rows = tableHeight ? tableHeight->constant() : 0;
        // The screen keeps no pointer to the title label, so it is reached through the view its
        // height constraint was made on.
        if (auto label = title ? title->firstItem() : nullptr)
            label->setFrame({16, 0, width - 32, titleHeight});
        if (auto table = group.table.lock())
            table->setFrame({0, titleHeight, width, rows});
        container->setFrame({0, y, width, titleHeight + rows});
        // A hidden group still gets a frame but takes no room, so the next one moves up into its
        // place.
        if (!container->isHidden())
            y += titleHeight + rows;
    }
    scroll->setContentSize({width, y});
}

void SearchViewController::search(const std::string& text) {
    // Returns before anything is changed: the groups on show stay, and so does a request on its
    // way.
    if (StringUtils::isBlank(text))
        return;
    if (auto app = AppDelegate::shared(); app && app->processView)
        app->processView->showLoading("");
    // stopRequest is not used here because it would also hide the overlay that was just shown.
    if (request) {
        request->cancel();
        request.reset();
    }
    // The completion carries its own number. If edits send requests 1 and 2 and the first ends
    // late, 1 no longer equals requestNumber_ and its result is dropped.
    const unsigned long number = ++requestNumber_;
    request = ServiceHttpClient::get(ConstantsJson::searchUrl(text));
    // A strong pointer in the completion would keep the screen alive while the request is out, and
    // the destructor could not cancel it.
    std::weak_ptr<SearchViewController> weak = selfAs<SearchViewController>();
    request->task.continueWith([weak, number](const Tasks::Task<std::string>& task) {
        auto self = weak.lock();
        if (!self)
            return;
        if (number != self->requestNumber_) {
            // Replaced by a newer edit: its completion must not touch the newer results.
            return;
        }
        // Cleared before the result is handled, so isRequesting is already false when the groups
        // change.
        self->request.reset();
        self->onSearchResponse(task);
    });
}

// Every way out hides the overlay shown by search, either directly or at the end of showGroups.
void SearchViewController::onSearchResponse(const Tasks::Task<std::string>& task) {
    if (!task.isSucceeded()) {
        onSearchFailure(task.error());
        return;
    }
    auto reply = JsonMapper::map<SearchEntity>(task.result());
    if (!reply) {
        Foundation::Log::info(kCategory, "Suggestions unreadable: the groups stay");
        hideLoading();
        return;
    }
    searchEntity = reply;
    // A readable reply without data empties the groups, unlike an unreadable one, which keeps
    // them. With no error passed, no toast is shown.
    if (!reply->data) {
        onSearchFailure(std::nullopt);
        return;
    }
    // A group absent from the reply becomes an empty list, which showGroups then hides.
    auto listOf = [](const std::shared_ptr<SearchDataTab>& group) {
        return group ? group->data : SongList{};
    };
    // The lists are replaced, not added to, so each reply stands alone. The tables learn of it
    // only when showGroups reloads them.
    songEntityArray = listOf(reply->data->music);
    albumEntityArray = listOf(reply->data->album);
    videoEntityArray = listOf(reply->data->video);
    artistEntityArray = listOf(reply->data->artist);
    showGroups();
}

// Old suggestions are cleared after any failure, but only a lost connection is told to the user.
void SearchViewController::onSearchFailure(const std::optional<Foundation::NSError>& error) {
    if (error && isNoConnectionError(*error))
        UIViewControllerExtension::showNoInternetToast(*this);
    songEntityArray.clear();
    albumEntityArray.clear();
    videoEntityArray.clear();
    artistEntityArray.clear();
    showGroups();
}

void SearchViewController::showGroups() {
    for (const auto& group : groups()) {
        const bool empty = group.list->empty();
        if (auto container = group.container.lock())
            container->setHidden(empty);
        if (auto height = group.tableHeight.lock()) {
            // The margin is added only when there are rows: three rows give 190, an empty list
            // gives 0 and not 10.
            height->setConstant(empty ? 0
                                      : static_cast<CGFloat>(group.list->size()) * kRowHeight + kTableMargin);
        }
        if (auto height = group.titleHeight.lock())
            height->setConstant(empty ? 0 : kTitleHeight);
    }
    // Marking the view first makes layoutIfNeeded run the layout now, so the tables have their new
    // heights before they reload.
    view()->setNeedsLayout();
    view()->layoutIfNeeded();
    for (const auto& group : groups())
        if (auto table = group.table.lock())
            table->reloadData();
    hideLoading();
}

// Needs nothing of the screen's own state, so it can also run from the destructor.
void SearchViewController::hideLoading() {
    if (auto app = AppDelegate::shared(); app && app->processView)
        app->processView->hideLoading();
}

// Tables are told apart by address. The result points at a member list, not into the temporary
// array, so it stays valid after the return.
const SongList* SearchViewController::listOf(const UITableView& table) const {
    for (const auto& group : groups())
        if (group.table.lock().get() == &table)
            return group.list;
    return nullptr;
}

long SearchViewController::numberOfRowsInSection(UITableView& table, long) {
    const auto* list = listOf(table);
    return list ? static_cast<long>(list->size()) : 0;
}

std::shared_ptr<UITableViewCell> SearchViewController::cellForRowAt(UITableView& table,
                                                                    const IndexPath& indexPath) {
    const auto* list = listOf(table);
    const auto* item = list ? itemAt(*list, indexPath) : nullptr;
    // The table must be given a cell, so a row without an entry gets a plain one.
    if (!item)
        return make<UITableViewCell>();
    const auto& entry = *item;
    auto self = std::static_pointer_cast<BaseViewController>(selfAs<SearchViewController>());
    std::shared_ptr<UITableViewCell> cell;
    // The list's address tells which group the row is in, and so which cell class to use.
    if (list == &songEntityArray) {
        auto row = std::dynamic_pointer_cast<SongTypeFourTableViewCell>(
            table.dequeueReusableCell(identifier<SongTypeFourTableViewCell>(), indexPath));
        if (row)
            row->configure(self, entry);
        cell = row;
    } else if (list == &albumEntityArray) {
        auto row = std::dynamic_pointer_cast<SongTypeOneTableViewCell>(
            table.dequeueReusableCell(identifier<SongTypeOneTableViewCell>(), indexPath));
        if (row)
            row->configure(self, entry, 0);
        cell = row;
    } else if (list == &videoEntityArray) {
        auto row = std::dynamic_pointer_cast<VideoTypeThreeTableViewCell>(
            table.dequeueReusableCell(identifier<VideoTypeThreeTableViewCell>(), indexPath));
        if (row)
            row->configure(self, entry);
        cell = row;
    } else {
        auto row = std::dynamic_pointer_cast<ArtistTableViewCell>(
            table.dequeueReusableCell(identifier<ArtistTableViewCell>(), indexPath));
        if (row)
            row->configure(self, entry);
        cell = row;
    }
    // A cell of another class makes the cast above give null, and the row falls back to a plain
    // cell.
    return cell ? cell : make<UITableViewCell>();
}

void SearchViewController::didSelectRowAt(UITableView& table, const IndexPath& indexPath) {
    const auto* list = listOf(table);
    const auto* item = list ? itemAt(*list, indexPath) : nullptr;
    if (!item)
        return;
    // A copy, so that opening the player does not depend on the list, which a reply may replace.
    const auto entry = *item;
    if (!entry)
        return;
    if (list == &videoEntityArray) {
        if (auto root = rootNavigationController()) {
            root->pushViewController(
                make<PlayerVideoViewController>(entry, ListentType::clickItemVideoSingle, std::nullopt),
                true);
        }
    } else if (list == &artistEntityArray) {
        // Unlike songs and albums, an artist row also passes its artistId to playSong.
        playSong(entry, ListentType::clickItemSingle, std::nullopt, true, true, entry->artistId);
    } else {
        playSong(entry, ListentType::clickItemSingle, std::nullopt, true, true);
    }
}

void SearchViewController::openDetail(const std::string& text) {
    // Without this the overlay of a pending suggestion request could stay over the results.
    stopRequest();
    auto detail = make<SearchDetailViewController>();
    detail->strSearch = text;
    // Taken before the pop, since a popped screen may no longer reach its navigation controller.
    auto root = rootNavigationController();
    // This screen leaves the stack unanimated, so only the push is seen and going back from the
    // results does not return here.
    if (auto navigation = navigationController())
        navigation->popViewController(false);
    if (root)
        root->pushViewController(detail, true);
}

void SearchViewController::hiddenKeyboardWithSender(UIGestureRecognizer&) {
    UIViewControllerExtension::hideKeyboard();
}

void SearchViewController::registerInterfaceFile() {
    UINib::registerOwned<SearchViewController>([](const std::shared_ptr<SearchViewController>& screen) {
        auto content = make<UIScrollView>(CGRect{0, 0, 375, 617});
        content->setBackgroundColor(UIColor::white());
        auto views = BaseViewController::layOutOverMiniPlayerSlot(content);
        // Without an owner there are no members to fill, so the bare view tree is returned.
        if (!screen)
            return views.root;
        screen->viewPlayMp3Bottom = views.slot;
        screen->scrollView_ = content;
        // Holds the addresses of the screen's members, so one loop can build all four groups and
        // fill them in.
        struct Parts {
            const char* title;
            std::weak_ptr<UIView>* group;
            std::weak_ptr<UITableView>* table;
            std::weak_ptr<NSLayoutConstraint>* tableHeight;
            std::weak_ptr<NSLayoutConstraint>* titleHeight;
        };
        const Parts parts[] = {
            {"Bài hát", &screen->viewGroupSong, &screen->tableViewSong, &screen->heighTableSongConstraint,
             &screen->heighLabelTitleSongConstraint},
            {"Album", &screen->viewGroupAlbum, &screen->tableViewAlbum, &screen->heighTableAlbumConstraint,
             &screen->heighLabelTitleAlbumConstraint},
            {"Video", &screen->viewGroupVideo, &screen->tableViewVideo, &screen->heighTableVideoConstraint,
             &screen->heighLabelTitleVideoConstraint},
            {"Nghệ sĩ", &screen->viewGroupArtist, &screen->tableViewArtist,
             &screen->heightTableArtistConstraint, &screen->heightLabelTitleArtistConstraint},
        };
        for (const auto& part : parts) {
            auto group = make<UIView>(CGRect{0, 0, 375, 0});
            auto title = RowViews::label({16, 0, 343, 0}, 15, RowViews::titleColour(), true);
            title->setText(part.title);
            auto table = make<UITableView>(CGRect{0, 0, 375, 0});
            // The table is as tall as its rows, so the outer scroll view does all the scrolling.
            table->setScrollEnabled(false);
            table->setClipsToBounds(true);
            group->addSubview(title);
            group->addSubview(table);
            // Read by the screen's layout, which stacks the groups.
            auto titleHeight = title->heightAnchor().constraint(0);
            auto tableHeight = table->heightAnchor().constraint(0);
            // The view has to own its constraint: the screen keeps only a weak pointer, which
            // would be empty once this pass of the loop ends.
            title->addConstraint(titleHeight);
            table->addConstraint(tableHeight);
            content->addSubview(group);
            *part.group = group;
            *part.table = table;
            *part.titleHeight = titleHeight;
            *part.tableHeight = tableHeight;
        }
        auto tap = std::make_shared<UITapGestureRecognizer>();
        tap->addTarget(screen, &SearchViewController::hiddenKeyboardWithSender);
        // A tap that hides the keyboard still reaches the row under it, so the row is selected
        // too.
        tap->cancelsTouchesInView = false;
        content->addGestureRecognizer(tap);
        return views.root;
    });
}

}  // namespace lvt
