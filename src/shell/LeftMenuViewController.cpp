/*
 * Runs the left drawer: its menu rows, and the sign-in state shown by the banner and the account
 * row. The rows live in menuList, which buildMenu fills from built-in genres and again from the
 * service's list; a tap passes through handleMenuSelection to openRow, which finds an opener by
 * the row's key. The user lives in GlobalEntity: the sign-ins here store one there and call
 * autoLogin, which fills the banner and has Facebook and Google users checked. A refusal ends in
 * logout, which clears the user and calls autoLogin again.
 */
#include "shell/LeftMenuViewController.h"

#include <map>

#include "facebooksignin/AccessToken.h"
#include "facebooksignin/GraphRequest.h"
#include "facebooksignin/LoginManager.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "foundation/URL.h"
#include "foundation/UserDefaults.h"
#include "googlesignin/GIDSignIn.h"
#include "security/Keychain.h"
#include "service/ConstantsJson.h"
#include "service/GlobalEntity.h"
#include "service/JsonMapper.h"
#include "service/ServiceHttpClient.h"
#include "service/UpgradeService.h"
#include "service/model/ListCategoryEntity.h"
#include "service/model/LoginEntity.h"
#include "shell/AppDelegate.h"
#include "shell/BXHViewControllerBase.h"
#include "shell/BaseViewController.h"
#include "shell/CategoryViewControllerBase.h"
#include "shell/ConstantsColor.h"
#include "shell/ConstantsSize.h"
#include "shell/DowloadingViewControllerBase.h"
#include "shell/IntroduceViewController.h"
#include "shell/LoginServiceBase.h"
#include "shell/LoginViewControllerBase.h"
#include "shell/MainViewController.h"
#include "shell/MenuTableViewCell.h"
#include "shell/PlaylistOfflineViewControllerBase.h"
#include "shell/SettingViewControllerBase.h"
#include "shell/ShellFactory.h"
#include "shell/SongInDeviceViewControllerBase.h"
#include "shell/SubMenuTableViewCell.h"
#include "shell/SwipeNavigationController.h"
#include "shell/UIImageViewExtension.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINavigationController.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

constexpr const char* kCategory = "shell";
const std::string kGenreIcon = "ic_menu_music_active.png";

using Rows = std::vector<std::shared_ptr<SubMenuEntity>>;

std::shared_ptr<SubMenuEntity> row(std::string name, std::string key, std::string image,
                                   bool active = false) {
    return std::make_shared<SubMenuEntity>(std::move(name), std::move(key), std::move(image), active);
}

std::string signInTitle() {
    // The account row keeps the key "login" in both states; just its title changes, so openSignIn
    // has to look at the user again to know what a tap means.
    return GlobalEntity::currentUser() ? "Đăng xuất" : "Đăng nhập";
}

bool isBlank(const std::string& text) {
    // Empty text counts as blank too, since the search finds no character in it either.
    return text.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

std::string savedItem(const std::string& account) {
    // A missing item reads as empty text, which isBlank then treats the same as a sign-in that was
    // cleared.
    return Security::Keychain::password(account).value_or("");
}

std::string savedUsername() {
    return Foundation::UserDefaults::standard()
        .string(LeftMenuViewController::kSavedUsernameKey)
        .value_or("");
}

// The category screens the menu opens, by row key: the screen's category and title.
struct CategoryRow {
    CategoryId id;
    const char* name;
};

const std::map<std::string, CategoryRow>& categoryRows() {
    // The keys are not the enum's numbers: "5" opens CATETGORY_C_POP, whose value is 7, "6" opens
    // CATETGORY_K_POP (5) and "7" CATETGORY_J_POP (6). A row key therefore has to go through this
    // table and must not be cast to CategoryId.
    static const std::map<std::string, CategoryRow> rows = {
        {"1", {CategoryId::CATETGORY_VIDEO_CLIP, "Video Clip"}},
        {"2", {CategoryId::CATETGORY_PLAYBACK, "Playback"}},
        {"3", {CategoryId::CATETGORY_VIET_NAM, "Việt Nam"}},
        {"4", {CategoryId::CATETGORY_US_UK, "US-UK"}},
        {"6", {CategoryId::CATETGORY_K_POP, "K-Pop"}},
        {"7", {CategoryId::CATETGORY_J_POP, "J-Pop"}},
        {"5", {CategoryId::CATETGORY_C_POP, "C-Pop"}},
        {"8", {CategoryId::CATETGORY_F_POP, "F-Pop"}},
        {"9", {CategoryId::CATETGORY_OTHER, "Nước khác"}},
    };
    return rows;
}

std::string serviceHostName() {
    auto url = Foundation::URL::fromString(ConstantsJson::apiBase());
    return url && url->host() ? *url->host() : std::string();
}

// What signing out of an account of `provider` says; for an account of another site that the service
// refused, where to go to link it first.
std::string signOutMessage(LoginProviderType provider, bool refused) {
    // Without a site, as for a password or QR sign-in, the plain text is returned and refused
    // makes no difference.
    const char* site = provider == LoginProviderType::Facebook ? "facebook"
                       : provider == LoginProviderType::Google ? "google"
                                                               : nullptr;
    if (!site)
        return "Bạn đã đăng xuất thành công";
    if (!refused)
        return provider == LoginProviderType::Facebook ? "Bạn đã đăng xuất facebook thành công!"
                                                       : "Bạn đã đăng xuất Google thành công!";
    return "Bạn hãy truy cập website " + serviceHostName() + " và chọn chức năng đăng nhập bằng " + site +
           " trước. Sau đó chức năng đăng nhập qua tài khoản " + site + " trên app mới sử dụng được.";
}

// Makes the reply's user the current one, signed in through `provider`; false (said in the log as the
// sign-in `kind`) when the reply has no user.
bool takeSignedInUser(const LoginEntity& reply, LoginProviderType provider, const std::string& kind) {
    auto user = reply.user();
    if (!user) {
        Foundation::Log::info(kCategory, kind + " sign-in answered without a user: nothing changes");
        return false;
    }
    // The provider is stored twice because autoLogin reads it in two places: from the user while
    // there is one, and from GlobalEntity when there is none and a saved sign-in is to be tried.
    user->loginProvider = provider;
    GlobalEntity::setCurrentUser(user);
    GlobalEntity::setLoginProvider(provider);
    return true;
}

}  // namespace

// The page that takes the drawer's pan gesture when the current screen is not one that hosts it
// itself; didHideLeftView reads it. It is returned by reference so that callers can set it, and is
// weak so that it does not keep a closed page alive.
std::weak_ptr<UIViewController>& LeftMenuViewController::drawerPanPage() {
    static std::weak_ptr<UIViewController> page;
    Foundation::ProcessReset::add("shell.drawerPanPage", [] { page.reset(); });
    return page;
}

void LeftMenuViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // The menu is filled before the table gets its data source, so the rows are there when the
    // table first asks. It also starts the session check through autoLogin.
    loadCategoryMenu();
    if (auto table = tableView.lock()) {
        auto self = selfAs<LeftMenuViewController>();
        table->separatorColor = UIColor::clear();
        // The names must match those passed to dequeueReusableCell further down.
        table->registerNib(UINib("MenuTableViewCell"), "MenuTableViewCell");
        table->registerNib(UINib("SubMenuTableViewCell"), "SubMenuTableViewCell");
        table->setDataSource(self);
        table->setDelegate(self);
    }
}

void LeftMenuViewController::viewDidLayoutSubviews() {
    UIViewController::viewDidLayoutSubviews();
    view()->layoutIfNeeded();
}

// --- Menu ---------------------------------------------------------------------------------------------

void LeftMenuViewController::loadCategoryMenu() {
    // The built-in genres until the service's come, so that a stalled reply leaves every other row
    // (the downloads, the local library) in reach; a failed or unreadable reply keeps them.
    buildDefaultMenu();
    // The reply can come after the menu has gone, and is then dropped.
    std::weak_ptr<LeftMenuViewController> weak = selfAs<LeftMenuViewController>();
    ServiceHttpClient::get(ConstantsJson::categoryListUrl())
        .task.continueWith([weak](const Tasks::Task<std::string>& task) {
            auto self = weak.lock();
            if (!self)
                return;
            // A failed request, text that does not map and a reply without a list end in the same
            // way: the rows already built stay as they are.
            auto reply = task.isSucceeded() ? JsonMapper::map<ListCategoryEntity>(task.result()) : nullptr;
            if (!reply || !reply->data || !reply->data->music) {
                Foundation::Log::info(kCategory, "No genres from the service: the built-in ones stay");
                return;
            }
            Rows genres;
            for (const auto& category : *reply->data->music) {
                // "1" is Video Clip, which buildMenu adds as a fixed row, so the service's own
                // entry would show it twice. A category without an id passes with an empty key,
                // for which openRow finds no opener.
                if (!category || category->catId == "1")
                    continue;
                genres.push_back(
                    row(category->catTitle.value_or(""), category->catId.value_or(""), kGenreIcon));
            }
            Foundation::Log::info(kCategory, std::to_string(genres.size()) + " genres from the service");
            // Takes the place of the built-in genres, Playback among them, even when the service's
            // list holds nothing.
            self->buildMenu(std::move(genres));
        });
}

void LeftMenuViewController::buildDefaultMenu() {
    // These keys are all in categoryRows, so each row has a screen to open. Video Clip is left out
    // because buildMenu adds it.
    buildMenu({row("Việt Nam", "3", kGenreIcon), row("US-UK", "4", kGenreIcon), row("K-Pop", "6", kGenreIcon),
               row("J-Pop", "7", kGenreIcon), row("C-Pop", "5", kGenreIcon), row("F-Pop", "8", kGenreIcon),
               row("Nước khác", "9", kGenreIcon), row("Playback", "2", "ic_menu_other.png")});
}

// Builds the whole menu anew around the given genres and reloads the table. It runs once with the
// built-in genres and again when the service's list arrives, so it must not lose the mark of the
// row in use or start a second session check.
void LeftMenuViewController::buildMenu(Rows genres) {
    auto section = [](const std::string& title, Rows rows) {
        return std::make_shared<ParentMenuEntity>(title, title, std::move(rows));
    };
    // A menu built again keeps the row marked active; the first one marks the home row.
    const bool first = menuList.empty();
    // Read before the list is cleared, since the old rows are what holds the mark. When a later
    // build finds no row marked, none is marked afterwards, and neither is one whose key the new
    // genres no longer contain.
    std::optional<std::string> active = first ? std::optional<std::string>("home") : std::nullopt;
    for (const auto& built : menuList)
        for (const auto& r : built->menuSubList)
            if (r->isActive)
                active = r->menuValue;
    menuList.clear();
    Rows online{row("Trang Chủ", "home", "ic_menu_home.png"), row("Bảng Xếp Hạng", "bxh", "ic_menu_bxh.png"),
                row("Video Clip", "1", "ic_menu_video_clip.png")};
    // The genres follow the three fixed rows; the eight built-in ones make a section of eleven.
    online.insert(online.end(), genres.begin(), genres.end());
    // The position counts: updateLoginMenuTitle writes to row 0 of section 0, so the account
    // section has to come first with the sign-in row at its head. The online section has to stay
    // at index 2, where the log line below counts its rows.
    menuList.push_back(
        section("Tài khoản", {row(signInTitle(), "login", "ic_menu_user.png"),
                              row("Playlist", "playlist_online", "ic_menu_playlist.png"),
                              row("Bài hát vừa nghe", "music_listening", "ic_menu_clock.png"),
                              row("Bài hát yêu thích", "music_like", "img_like_white_active")}));
    menuList.push_back(
        section("Nhạc Offline", {row("Nhạc trong máy", "music_device", "ic_menu_music_in_device.png"),
                                 row("Playlist", "playlist_offline", "ic_menu_playlist.png"),
                                 row("Đang tải", "music_downloading", "ic_menu_downloading.png")}));
    menuList.push_back(section("Nhạc Online", std::move(online)));
    menuList.push_back(section("Thông tin", {row("Cài đặt", "setting", "ic_menu_setting.png"),
                                             row("Giới thiệu", "introduce", "ic_menu_info.png"),
                                             row("Cập nhật", "upgrade", "ic_menu_upgrade.png")}));
    for (const auto& built : menuList)
        for (const auto& r : built->menuSubList)
            r->isActive = active && r->menuValue == *active;
    Foundation::Log::info(
        kCategory, "Left menu built: " + std::to_string(menuList[2]->menuSubList.size()) + " online rows");
    if (auto table = tableView.lock())
        table->reloadData();
    // Last, because autoLogin writes the sign-in title into the rows just built. A later build
    // skips it, so new genres do not start the session check over.
    if (first)
        autoLogin();
}

// Marks the rows whose key equals the current screen's menuValue and scrolls to the mark. With no
// current screen, or a key that no row has, the marks are all cleared and the list goes back to
// its top.
void LeftMenuViewController::setActiveMenu() {
    auto current = BaseViewController::currentBaseViewController();
    std::optional<std::string> key;
    if (current)
        key = current->menuValue;
    std::optional<IndexPath> last;
    for (std::size_t s = 0; s < menuList.size(); ++s) {
        const auto& rows = menuList[s]->menuSubList;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            rows[r]->isActive = key && rows[r]->menuValue == *key;
            // When several rows share the key they are all marked, and the last one is scrolled
            // to.
            if (rows[r]->isActive)
                last = IndexPath::forRow(static_cast<long>(r), static_cast<long>(s));
        }
    }
    auto table = tableView.lock();
    if (!table)
        return;
    table->reloadData();
    // Scrolling to row 0 of section 0 needs that row to exist; UIKit raises an exception for a
    // path outside the table.
    if (menuList.empty() || menuList[0]->menuSubList.empty())
        return;
    // Lays the reloaded rows out first, so that the scroll below works from their new positions.
    table->layoutIfNeeded();
    if (last)
        table->scrollToRow(*last, UITableViewScrollPosition::middle, false);
    else
        table->scrollToRow(IndexPath{0, 0}, UITableViewScrollPosition::top, false);
}

void LeftMenuViewController::hideDrawer() {
    if (auto app = AppDelegate::shared()) {
        if (auto drawer = app->sideDrawerController())
            drawer->hideLeftView(true);
    }
}

void LeftMenuViewController::showMessage(const std::string& text) {
    if (processView)
        processView->showMessage(text, false, 0, kMessageSeconds);
}

// Decides what a tap does before any screen opens. A path outside the menu is ignored, the row
// already marked just closes the drawer, and the online playlists need a user. Otherwise the
// current screen is taken off and the row's own is opened.
void LeftMenuViewController::handleMenuSelection(UITableView& table, const IndexPath& indexPath) {
    if (indexPath.section < 0 || indexPath.section >= static_cast<long>(menuList.size()))
        return;
    const auto* row = itemAt(menuList[indexPath.section]->menuSubList, indexPath);
    if (!row)
        return;
    // A copy of the shared pointer, not the pointer into the list: opening a row can lead to code
    // that rebuilds menuList, and the row has to outlive that.
    auto selected = *row;
    if (selected->isActive) {
        hideDrawer();
        return;
    }
    auto app = AppDelegate::shared();
    auto navigation = app ? app->rootViewController : nullptr;
    if (selected->menuValue == "playlist_online" && !GlobalEntity::currentUser()) {
        hideDrawer();
        showMessage(kSignInRequiredText);
        return;
    }
    // The screen in use is popped before the next is pushed, so menu screens replace one another
    // and do not pile up on the main one. The home row has no opener, so this pop alone is what
    // brings the main screen back. It also runs for rows that act in place, such as signing out.
    // Without animation, it does not run into the animated push that follows.
    auto current = BaseViewController::currentBaseViewController();
    if (navigation && !std::dynamic_pointer_cast<MainViewController>(current))
        navigation->popViewController(false);
    openRow(*selected);
    table.reloadData();
    hideDrawer();
}

namespace {

// What a menu row does, by its key: most open a screen (returned, and pushed by the caller); a few act in
// place and return null.
using MenuOpener = std::shared_ptr<UIViewController> (*)(LeftMenuViewController& menu,
                                                         const std::string& key);

// One row for both directions: with no user it opens the sign-in screen, otherwise it signs out in
// place. The false tells logout that the user chose this, which selects the plain message.
std::shared_ptr<UIViewController> openSignIn(LeftMenuViewController& menu, const std::string&) {
    if (!GlobalEntity::currentUser())
        return ShellFactory::shared().makeLoginViewController();
    menu.logout(false);
    return nullptr;
}

std::shared_ptr<UIViewController> openPlaylists(LeftMenuViewController&, const std::string& key) {
    auto screen = ShellFactory::shared().makePlaylistOfflineViewController();
    // One screen class serves both playlist rows; its kind is set here, before openRow pushes it.
    if (screen)
        screen->playlistType = key == "playlist_online" ? PlaylistType::online : PlaylistType::offline;
    return screen;
}

std::shared_ptr<UIViewController> openStoredSongs(LeftMenuViewController&, const std::string& key) {
    auto screen = ShellFactory::shared().makeSongInDeviceViewController();
    // Three rows share this screen too; "music_device" is the one that falls through to offline.
    if (screen)
        screen->songPageDevice = key == "music_listening" ? SongPageDevice::history
                                 : key == "music_like"    ? SongPageDevice::like
                                                          : SongPageDevice::offline;
    return screen;
}

std::shared_ptr<UIViewController> openDownloads(LeftMenuViewController&, const std::string&) {
    auto app = AppDelegate::shared();
    auto downloads = app ? app->dowloadingViewController : nullptr;
    if (!downloads)
        return nullptr;
    // The result is dropped because the call is made for its effect: the queue is created on first
    // use, and so exists before the screen is shown.
    downloads->downloadManager();
    // The one downloads screen is reused, so a table from an earlier visit can hold old rows.
    // Before the view has loaded there is no table to refresh.
    if (downloads->isViewLoaded()) {
        if (auto table = downloads->tableView())
            table->reloadData();
    }
    return downloads;
}

std::shared_ptr<UIViewController> openCharts(LeftMenuViewController&, const std::string&) {
    return ShellFactory::shared().makeBXHViewController();
}

std::shared_ptr<UIViewController> openCategory(LeftMenuViewController&, const std::string& key) {
    // at() throws for an unknown key, but menuOpeners gives this opener just to keys taken from
    // the same table.
    const auto& category = categoryRows().at(key);
    return ShellFactory::shared().makeCategoryViewController(category.id, key, key, category.name);
}

std::shared_ptr<UIViewController> openSettings(LeftMenuViewController&, const std::string&) {
    return ShellFactory::shared().makeSettingViewController();
}

std::shared_ptr<UIViewController> openIntroduction(LeftMenuViewController&, const std::string&) {
    return make<IntroduceViewController>();
}

std::shared_ptr<UIViewController> checkUpgrade(LeftMenuViewController&, const std::string&) {
    // handleMenuSelection has popped the old screen by now, so this is the one the user is left
    // on. It is held weakly: if it closes before the answer comes, the answer is dropped.
    std::weak_ptr<BaseViewController> screen = BaseViewController::currentBaseViewController();
    if (screen.lock()) {
        UpgradeService::shared().checkUpgrade().continueWith([screen](const Tasks::Task<UpgradeInfo>& task) {
            if (auto current = screen.lock())
                current->handleUpgradeCheck(task, true, true);
        });
    }
    return nullptr;
}

const std::map<std::string, MenuOpener>& menuOpeners() {
    // Built once, by a lambda, so that the nine category keys can be added to the fixed rows from
    // categoryRows and the two tables cannot drift apart.
    static const auto openers = [] {
        std::map<std::string, MenuOpener> table{
            {"login", &openSignIn},
            {"playlist_online", &openPlaylists},
            {"playlist_offline", &openPlaylists},
            {"music_listening", &openStoredSongs},
            {"music_like", &openStoredSongs},
            {"music_device", &openStoredSongs},
            {"music_downloading", &openDownloads},
            {"bxh", &openCharts},
            {"setting", &openSettings},
            {"introduce", &openIntroduction},
            {"upgrade", &checkUpgrade},
        };
        // The genre rows of the service's list.
        for (const auto& [key, category] : categoryRows())
            table.emplace(key, &openCategory);
        return table;
    }();
    return openers;
}

}  // namespace

// Runs the opener for the row's key and pushes the screen it returns. A key without an opener does
// nothing, as with "home" or a service genre whose id is not in categoryRows, such as "10". A null
// screen means that the opener has done its work in place.
void LeftMenuViewController::openRow(const SubMenuEntity& selected) {
    const auto& key = selected.menuValue;
    const auto opener = menuOpeners().find(key);
    if (opener == menuOpeners().end())
        return;
    auto screen = opener->second(*this, key);
    auto app = AppDelegate::shared();
    if (auto navigation = app ? app->rootViewController : nullptr; navigation && screen)
        navigation->pushViewController(screen, true);
}

long LeftMenuViewController::numberOfSections(UITableView&) {
    return static_cast<long>(menuList.size());
}

long LeftMenuViewController::numberOfRowsInSection(UITableView&, long section) {
    if (section < 0 || section >= static_cast<long>(menuList.size()))
        return 0;
    return static_cast<long>(menuList[section]->menuSubList.size());
}

std::shared_ptr<UITableViewCell> LeftMenuViewController::cellForRowAt(UITableView& table,
                                                                      const IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SubMenuTableViewCell>(
        table.dequeueReusableCell("SubMenuTableViewCell", indexPath));
    // The path is used unchecked: the table asks for rows within the counts given above, and
    // buildMenu reloads it in the same call that replaces menuList.
    if (cell)
        cell->configure(menuList[indexPath.section]->menuSubList[indexPath.row]);
    return cell;
}

std::shared_ptr<UIView> LeftMenuViewController::viewForHeaderInSection(UITableView& table, long section) {
    // The section title is an ordinary cell used as a plain view, dequeued without an index path,
    // and may be missing, in which case the section has no header view.
    auto header =
        std::dynamic_pointer_cast<MenuTableViewCell>(table.dequeueReusableCell("MenuTableViewCell"));
    if (header && section >= 0 && section < static_cast<long>(menuList.size())) {
        if (auto title = header->lblMenuParentName.lock())
            title->setText(menuList[section]->menuName);
    }
    return header;
}

std::optional<CGFloat> LeftMenuViewController::heightForHeaderInSection(UITableView&, long) {
    return kHeaderHeight;
}

std::optional<CGFloat> LeftMenuViewController::heightForRowAt(UITableView&, const IndexPath&) {
    return kRowHeight;
}

void LeftMenuViewController::didSelectRowAt(UITableView& table, const IndexPath& indexPath) {
    handleMenuSelection(table, indexPath);
}

// --- Drawer pan ---------------------------------------------------------------------------------------

void LeftMenuViewController::didShowLeftView(SideDrawer::SideDrawerController& drawer, UIView&) {
    // Moves the drawer's single pan recogniser to the drawer's own view while it is open, since
    // adding it to one view removes it from another. didHideLeftView hands it back to a page.
    if (drawer.panGesture())
        drawer.view()->addGestureRecognizer(drawer.panGesture());
}

void LeftMenuViewController::didHideLeftView(SideDrawer::SideDrawerController& drawer, UIView&) {
    const auto& pan = drawer.panGesture();
    if (!pan)
        return;
    auto current = BaseViewController::currentBaseViewController();
    std::shared_ptr<UIViewController> host;
    // These four kinds of screen carry the gesture on their own view; for other screens it goes to
    // the page stored in drawerPanPage, and stays where it is when that page has gone.
    if (std::dynamic_pointer_cast<PlaylistOfflineViewControllerBase>(current) ||
        std::dynamic_pointer_cast<DowloadingViewControllerBase>(current) ||
        std::dynamic_pointer_cast<SettingViewControllerBase>(current) ||
        std::dynamic_pointer_cast<IntroduceViewController>(current))
        host = current;
    else
        host = drawerPanPage().lock();
    // Asking an unloaded controller for its view would load it, so the check comes first.
    if (host && host->isViewLoaded())
        host->view()->addGestureRecognizer(pan);
}

// --- Session ------------------------------------------------------------------------------------------

void LeftMenuViewController::showBanner(bool shown) {
    // Hiding a view does not give up its space, so its height constraint is changed along with it:
    // 80 points when shown, 0 when hidden. Either outlet may be missing.
    if (auto banner = viewUserLoginInfo.lock())
        banner->setHidden(!shown);
    if (auto height = userLoginBannerHeightConstraint.lock())
        height->setConstant(shown ? ConstantsSize::userBannerHeight : 0);
}

// Brings the banner, the account row and the session into line, taking the first source that
// applies: the current user, a Facebook token, a Google user, then the credentials saved for the
// stored provider. The later sources do not fill the banner themselves; they make a user and call
// this method again, which then takes the first branch. A Facebook or Google user is shown at
// once, before the service has answered.
void LeftMenuViewController::autoLogin() {
    if (auto user = GlobalEntity::currentUser()) {
        if (auto name = lblUserName.lock())
            name->setText(user->name);
        if (auto email = lblUserEmail.lock())
            email->setText(user->email);
        // A user without a picture shows none, not the picture of the user before.
        UIImageViewExtension::loadImage(imgUserPicture.lock(), user->picture_url);
        showBanner(true);
        updateLoginMenuTitle();
        // Users signed in by password or QR code stop here; just Facebook and Google tokens are
        // put to the login service.
        if (user->loginProvider != LoginProviderType::Facebook &&
            user->loginProvider != LoginProviderType::Google)
            return;
        auto service = ShellFactory::shared().makeLoginService();
        std::weak_ptr<LeftMenuViewController> weak = selfAs<LeftMenuViewController>();
        // Remembers which user the check is about. If that user has signed out or been replaced
        // when the answer comes, the pointers differ and the answer is ignored, so a late refusal
        // cannot sign out the next user. Being weak, it does not keep a user who has left alive.
        std::weak_ptr<UserEntity> checked = user;
        auto refuse = [weak, checked] {
            auto self = weak.lock();
            auto current = GlobalEntity::currentUser();
            if (!self || !current || current != checked.lock()) {
                Foundation::Log::info(kCategory, "Session check ended for a user no longer current: ignored");
                return;
            }
            self->logout(true);
        };
        if (!service) {
            // Posted to the main loop and not called here, because refuse leads to logout, which
            // calls this method again; this way the current call finishes first.
            Foundation::RunLoop::main().async(refuse);
            return;
        }
        auto check = user->loginProvider == LoginProviderType::Facebook
                         ? service->loginWithFacebook(user->token)
                         : service->loginWithGoogle(user->token);
        // A task that failed counts as a refusal, just like the answer false, and signs the user
        // out.
        check.continueWith([refuse](const Tasks::Task<bool>& task) {
            if (!task.isSucceeded() || !task.result())
                refuse();
        });
        return;
    }
    // A token without a user, as after a restart: the profile is fetched first, and its reply
    // makes the user and returns here.
    if (FacebookSignIn::AccessToken::current()) {
        loadFacebookProfile();
        updateLoginMenuTitle();
        return;
    }
    if (auto googleUser = GoogleSignIn::GIDSignIn::sharedInstance().currentUser()) {
        loginWithGoogleUser(googleUser);
        updateLoginMenuTitle();
        return;
    }
    // The provider picks which saved credentials to try; both must be more than white space for a
    // password sign-in.
    switch (GlobalEntity::loginProvider()) {
        case LoginProviderType::Username: {
            auto username = savedUsername();
            auto password = savedItem(kSavedPasswordItem);
            if (!isBlank(username) && !isBlank(password))
                loginWithPassword(username, password);
            break;
        }
        case LoginProviderType::Qr: {
            auto code = savedItem(kSavedQrCodeItem);
            if (!isBlank(code))
                loginWithQrCode(code);
            break;
        }
        default:
            break;
    }
    // Also reached after a saved sign-in has been sent: there is no user to show until its reply
    // calls this method again.
    showBanner(false);
    updateLoginMenuTitle();
}

// Turns a Facebook token into the current user by asking for the profile. On success autoLogin
// goes on to have the token checked; on an error no user is left, and a message says so.
void LeftMenuViewController::loadFacebookProfile() {
    if (!FacebookSignIn::AccessToken::current())
        return;
    std::weak_ptr<LeftMenuViewController> weak = selfAs<LeftMenuViewController>();
    FacebookSignIn::GraphRequest("me",
                                 {{"fields", "id, name, first_name, last_name, picture.type(large), email"}})
        .start([weak](const std::optional<nlohmann::json>& result,
                      const std::optional<Foundation::NSError>& error) {
            auto self = weak.lock();
            if (!self)
                return;
            if (error || !result) {
                GlobalEntity::setCurrentUser(nullptr);
                self->showBanner(false);
                self->showMessage(kFacebookProfileFailedText);
                return;
            }
            // A field that is missing or not text becomes empty text, where get<std::string>() on
            // another type would throw. The e-mail, for one, is absent when the account does not
            // share it.
            auto text = [&result](const char* key) {
                auto found = result->find(key);
                return found != result->end() && found->is_string() ? found->get<std::string>()
                                                                    : std::string();
            };
            auto user = std::make_shared<UserEntity>();
            GlobalEntity::setCurrentUser(user);
            user->id = text("id");
            user->name = text("name");
            user->first_name = text("first_name");
            user->last_name = text("last_name");
            user->email = text("email");
            // The address sits three levels down, and a path that is absent gives the null
            // default, so the user simply has no picture.
            auto picture = result->value("/picture/data/url"_json_pointer, nlohmann::json());
            user->picture_url = picture.is_string() ? picture.get<std::string>() : std::string();
            user->loginProvider = LoginProviderType::Facebook;
            if (auto token = FacebookSignIn::AccessToken::current())
                user->token = token->tokenString;
            // Comes after the provider and token are set, as autoLogin passes that token to the
            // login service.
            self->autoLogin();
        });
}

// Does for Google what loadFacebookProfile does for Facebook, but without a request, as the
// signed-in Google user already carries its profile. Without a profile the names, e-mail and
// picture stay empty, and the token is still checked by autoLogin.
void LeftMenuViewController::loginWithGoogleUser(
    const std::shared_ptr<GoogleSignIn::GIDGoogleUser>& googleUser) {
    if (!googleUser)
        return;
    auto user = std::make_shared<UserEntity>();
    GlobalEntity::setCurrentUser(user);
    user->id = googleUser->userID;
    user->token = googleUser->authentication.accessToken;
    if (const auto& profile = googleUser->profile) {
        user->name = profile->name;
        user->first_name = profile->givenName;
        user->last_name = profile->familyName;
        user->email = profile->email;
        if (profile->hasImage)
            user->picture_url = profile->imageURL(0);
    }
    user->loginProvider = LoginProviderType::Google;
    autoLogin();
}

// Signs in with a name and password and saves them once the service has accepted them. A reply
// that cannot be read changes nothing, so the saved pair is tried again next time, whereas a code
// other than 200 clears it.
void LeftMenuViewController::loginWithPassword(const std::string& username, const std::string& password) {
    if (isBlank(username))
        return;
    std::weak_ptr<LeftMenuViewController> weak = selfAs<LeftMenuViewController>();
    ServiceHttpClient::signIn(HTTPClient::HTTPMethod::post, ConstantsJson::loginUrl(),
                              {{"email", username}, {"password", password}})
        .task.continueWith([weak, username, password](const Tasks::Task<std::string>& task) {
            auto self = weak.lock();
            auto reply = JsonMapper::mapReply<LoginEntity>(task);
            if (!self || !reply)
                return;
            if (reply->code != 200) {
                // The password, the name and the provider are cleared together; with the provider
                // at none, autoLogin no longer tries a saved password.
                Security::Keychain::setPassword(kSavedPasswordItem, "");
                Foundation::UserDefaults::standard().set("", kSavedUsernameKey);
                GlobalEntity::setLoginProvider(LoginProviderType::none);
                Foundation::Log::info(kCategory, "Saved password refused: the saved sign-in is cleared");
                return;
            }
            if (!takeSignedInUser(*reply, LoginProviderType::Username, "Password"))
                return;
            // Saved after a user has been taken from the reply, so a pair that brought no user is
            // not stored.
            Foundation::UserDefaults::standard().set(username, kSavedUsernameKey);
            Security::Keychain::setPassword(kSavedPasswordItem, password);
            self->autoLogin();
        });
}

// Works like loginWithPassword but leaves the saved code alone: it is not stored here on success,
// and a refusal does not clear it.
void LeftMenuViewController::loginWithQrCode(const std::string& code) {
    if (isBlank(code))
        return;
    std::weak_ptr<LeftMenuViewController> weak = selfAs<LeftMenuViewController>();
    ServiceHttpClient::signIn(HTTPClient::HTTPMethod::post, ConstantsJson::qrLoginUrl(code))
        .task.continueWith([weak](const Tasks::Task<std::string>& task) {
            auto self = weak.lock();
            auto reply = JsonMapper::mapReply<LoginEntity>(task);
            if (!self || !reply || reply->code != 200)
                return;
            if (takeSignedInUser(*reply, LoginProviderType::Qr, "QR"))
                self->autoLogin();
        });
}

// Ends the session and says so. refused is true when the login service turned the account down and
// false when the user asked to leave; it changes the message alone. Without a current user, or
// with one that has no provider, just the login service is told and no message appears.
void LeftMenuViewController::logout(bool refused) {
    if (auto service = ShellFactory::shared().makeLoginService())
        service->logout();
    auto user = GlobalEntity::currentUser();
    if (!user || user->loginProvider == LoginProviderType::none)
        return;
    const LoginProviderType provider = user->loginProvider;
    // The provider's own sign-in has to end too: a Facebook token or Google user left behind would
    // be picked up by the autoLogin call below and sign the same person in again.
    if (provider == LoginProviderType::Facebook)
        FacebookSignIn::LoginManager().logOut();
    else if (provider == LoginProviderType::Google)
        GoogleSignIn::GIDSignIn::sharedInstance().signOut();
    GlobalEntity::setCurrentUser(nullptr);
    // Emptied before autoLogin for the same reason. It may still find this provider stored, but
    // blank credentials keep it from sending them.
    if (provider == LoginProviderType::Username) {
        Foundation::UserDefaults::standard().set("", kSavedUsernameKey);
        Security::Keychain::setPassword(kSavedPasswordItem, "");
    } else if (provider == LoginProviderType::Qr) {
        Security::Keychain::setPassword(kSavedQrCodeItem, "");
    }
    autoLogin();
    showMessage(signOutMessage(provider, refused));
}

void LeftMenuViewController::updateLoginMenuTitle() {
    // Changes the row in place, found by position, so the marks and the other rows stay as they
    // are.
    if (!menuList.empty() && !menuList[0]->menuSubList.empty())
        menuList[0]->menuSubList[0]->menuName = signInTitle();
    if (auto table = tableView.lock())
        table->reloadData();
}

// --- Interface file -----------------------------------------------------------------------------------

void LeftMenuViewController::registerInterfaceFile() {
    // The row files come first because viewDidLoad registers both by name with the table.
    MenuTableViewCell::registerInterfaceFile();
    SubMenuTableViewCell::registerInterfaceFile();
    IntroduceViewController::registerInterfaceFile();
    // The user banner (picture, name, e-mail) above the menu table, in the drawer's 250 points.
    UINib::registerOwned<LeftMenuViewController>([](const std::shared_ptr<LeftMenuViewController>& menu) {
        auto root = make<UIView>(CGRect{0, 0, 250, 667});
        root->setBackgroundColor(ConstantsColor::menuRowBackground());
        auto banner = make<UIView>(CGRect{0, 0, 250, ConstantsSize::userBannerHeight});
        banner->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        // Kept as an object of its own so that showBanner can later set its constant to 0 and
        // back.
        auto bannerHeight = banner->heightAnchor().constraint(ConstantsSize::userBannerHeight);
        banner->addConstraint(bannerHeight);
        auto picture = make<UIImageView>(CGRect{16, 16, 48, 48});
        auto name = make<UILabel>(CGRect{72, 16, 170, 24});
        auto email = make<UILabel>(CGRect{72, 40, 170, 24});
        name->setTextColor(UIColor::white());
        email->setTextColor(UIColor::white());
        addSubviews(*banner, {picture, name, email});
        auto table = make<UITableView>(
            CGRect{0, ConstantsSize::userBannerHeight, 250, 667 - ConstantsSize::userBannerHeight});
        // Stretches with the drawer in both directions, starting from 667 - 80 = 587 points of
        // height.
        table->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        table->setBackgroundColor(ConstantsColor::menuRowBackground());
        addSubviews(*root, {banner, table});
        // The fields are weak pointers: the views belong to the root returned below, and a build
        // without an owner leaves them unset.
        if (menu) {
            menu->viewUserLoginInfo = banner;
            menu->userLoginBannerHeightConstraint = bannerHeight;
            menu->imgUserPicture = picture;
            menu->lblUserName = name;
            menu->lblUserEmail = email;
            menu->tableView = table;
        }
        return root;
    });
}

}  // namespace lvt
