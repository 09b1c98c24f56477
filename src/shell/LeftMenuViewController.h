#pragma once
// The side menu: a table of four sections of rows, each row keyed to a screen, under the banner of the
// signed-in user. The application delegate makes the one instance at launch, makes it the drawer's left
// view and delegate and hands it the shared overlay. Its view's load asks the service for the genre
// list and builds the menu from it (or the built-in one), then restores the session. Screens opened
// from it set their menu key and mark their row through setActiveMenu. Its interface file (registered
// by registerInterfaceFile, with the two cells') connects the banner and the table.
//
// The session as the menu keeps it: the banner (height 80) and the sign-in row's "Đăng xuất" while
// there is a current user; a Facebook or Google session is checked with the service and signed out
// with a notice when refused; a saved password or QR code (in the secure store, never in the defaults)
// is sent again silently when nobody is signed in.

#include <memory>
#include <string>
#include <vector>

#include "googlesignin/GIDGoogleUser.h"
#include "service/model/ParentMenuEntity.h"
#include "sidedrawer/SideDrawerController.h"
#include "ui/ProcessView.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UITableView.h"
#include "uikit/UIViewController.h"

namespace lvt {

class LeftMenuViewController : public UIKit::UIViewController,
                               public SideDrawer::SideDrawerDelegate,
                               public UIKit::UITableViewDataSource,
                               public UIKit::UITableViewDelegate {
  public:
    static constexpr UIKit::CGFloat kHeaderHeight = 48;
    static constexpr UIKit::CGFloat kRowHeight = 35;
    static constexpr double kMessageSeconds = 2;
    // The user defaults key of the last password sign-in's user name, and the secure store's items.
    static inline const std::string kSavedUsernameKey = "SAVED_USERNAME";
    static inline const std::string kSavedPasswordItem = "SAVED_PASSWORD";
    static inline const std::string kSavedQrCodeItem = "SAVED_QR_CODE";
    static inline const std::string kSignInRequiredText = "Bạn phải đăng nhập mới xem được chức năng này";
    static inline const std::string kFacebookProfileFailedText =
        "Không thể lấy thông tin user của facebook, xin vui lòng thử lại.";

    using UIViewController::UIViewController;

    std::shared_ptr<ProcessView> processView;
    std::vector<std::shared_ptr<ParentMenuEntity>> menuList;

    // The pager page that last appeared at tab position 0: the drawer's pan goes back to its view when
    // the drawer hides over a screen that does not carry the pan itself. Written by the browse pages.
    static std::weak_ptr<UIKit::UIViewController>& drawerPanPage();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;
    bool prefersStatusBarHidden() const override { return true; }

    // --- Session ----------------------------------------------------------------------------------------
    virtual void loadFacebookProfile();
    virtual void loginWithGoogleUser(const std::shared_ptr<GoogleSignIn::GIDGoogleUser>& user);
    // Brings the banner and the sign-in row up to date and checks or restores the session.
    virtual void autoLogin();
    virtual void loginWithPassword(const std::string& username, const std::string& password);
    virtual void loginWithQrCode(const std::string& code);
    // `refused`: the service refused a Facebook or Google session (the notice asks to link it first).
    virtual void logout(bool refused);
    virtual void updateLoginMenuTitle();

    // --- Menu -------------------------------------------------------------------------------------------
    virtual void loadCategoryMenu();
    virtual void buildDefaultMenu();
    // Marks the rows keyed with the current screen's menu key and scrolls the last of them to the middle.
    virtual void setActiveMenu();
    virtual void handleMenuSelection(UIKit::UITableView& table, const UIKit::IndexPath& indexPath);

    long numberOfSections(UIKit::UITableView& table) override;
    long numberOfRowsInSection(UIKit::UITableView& table, long section) override;
    std::shared_ptr<UIKit::UITableViewCell> cellForRowAt(UIKit::UITableView& table,
                                                         const UIKit::IndexPath& indexPath) override;
    std::shared_ptr<UIKit::UIView> viewForHeaderInSection(UIKit::UITableView& table, long section) override;
    std::optional<UIKit::CGFloat> heightForHeaderInSection(UIKit::UITableView& table, long section) override;
    std::optional<UIKit::CGFloat> heightForRowAt(UIKit::UITableView& table,
                                                 const UIKit::IndexPath& indexPath) override;
    void didSelectRowAt(UIKit::UITableView& table, const UIKit::IndexPath& indexPath) override;

    void didShowLeftView(SideDrawer::SideDrawerController& drawer, UIKit::UIView& leftView) override;
    void didHideLeftView(SideDrawer::SideDrawerController& drawer, UIKit::UIView& leftView) override;

    static void registerInterfaceFile();

    // The table of the menu's rows (the main screen reloads it when it marks its own row).
    std::shared_ptr<UIKit::UITableView> menuTable() const { return tableView.lock(); }
    // For tests.
    std::shared_ptr<UIKit::NSLayoutConstraint> bannerHeightConstraint() const {
        return userLoginBannerHeightConstraint.lock();
    }
    std::shared_ptr<UIKit::UILabel> userNameLabel() const { return lblUserName.lock(); }

  private:
    std::weak_ptr<UIKit::NSLayoutConstraint> userLoginBannerHeightConstraint;
    std::weak_ptr<UIKit::UILabel> lblUserName;
    std::weak_ptr<UIKit::UITableView> tableView;
    std::weak_ptr<UIKit::UIView> viewUserLoginInfo;
    std::weak_ptr<UIKit::UIImageView> imgUserPicture;
    std::weak_ptr<UIKit::UILabel> lblUserEmail;

    // The four sections around the given genre rows.
    void buildMenu(std::vector<std::shared_ptr<SubMenuEntity>> genres);
    void showBanner(bool shown);
    void showMessage(const std::string& text);
    void hideDrawer();
    void openRow(const SubMenuEntity& row);
};

}  // namespace lvt
