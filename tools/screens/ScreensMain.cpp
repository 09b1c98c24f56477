// lvt-screens: builds a sample screen from the shared components in a 375 x 667 window and writes it as
// a PNG, so that a person can look at it.
//
//   lvt-screens <screen|all> <output folder> [scale] [tablet]
//
// With "tablet" the app's screens are laid out on a tablet's screen (768 x 1024) instead of a phone's.
//
// Screens: bottom-sheet, dialog, hud, toast, tab-strip, side-drawer, check-radio, song-table, and the
// app's screens of AppScreenSamples.h.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "AppScreenSamples.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "sidedrawer/SideDrawerController.h"
#include "tabstrip/TabStripViewController.h"
#include "ui/CheckboxButton.h"
#include "ui/DialogBoxHelper.h"
#include "ui/Presenter.h"
#include "ui/ProcessView.h"
#include "ui/RadioButton.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIScreen.h"
#include "uikit/UITableView.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UIWindow.h"

using namespace UIKit;

namespace {

// Packed as 0xRRGGBB, so this one is red 0x7B, green 0x3F and blue 0xE4.
const UIColor accent = UIColor::fromRGB(0x7B3FE4);
const UIColor ink = UIColor::fromRGB(0x1E1E28);
const UIColor muted = UIColor::fromRGB(0x8A8A99);

// The frame is in the coordinates of the view that the caller adds the label to; nothing is
// attached here.
std::shared_ptr<UILabel> text(const std::string& s, const CGRect& frame, CGFloat size, const UIColor& colour,
                              bool bold = false) {
    auto l = make<UILabel>(frame);
    l->setText(s);
    l->setFont(bold ? UIFont::boldSystemFont(size) : UIFont::systemFont(size));
    l->setTextColor(colour);
    return l;
}

// The root screen every sample sits on: a header and a few lines of content.
struct Stage {
    // A fixed phone size that does not follow UIScreen, so "tablet" changes the app's own screens
    // and leaves the samples built on a Stage as they are.
    std::shared_ptr<UIWindow> window = make<UIWindow>(CGRect{0, 0, 375, 667});
    std::shared_ptr<UIViewController> root = make<UIViewController>();

    Stage() {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        auto view = root->view();
        view->setBackgroundColor(UIColor::fromRGB(0xF4F4F8));
        auto header = make<UIView>(CGRect{0, 0, 375, 88});
        header->setBackgroundColor(accent);
        header->addSubview(text("Lyravontel", {16, 44, 343, 34}, 22, UIColor::white(), true));
        view->addSubview(header);
        for (int i = 0; i < 4; ++i) {
            // The cards start at 104, 194, 284 and 374, which leaves 14 points between them, and
            // the first sits 16 below the header. The factor is written 90.0 because a braced
            // CGRect does not accept an int variable where it wants a floating value.
            auto card = make<UIView>(CGRect{16, 104 + i * 90.0, 343, 76});
            card->setBackgroundColor(UIColor::white());
            card->layer()->setCornerRadius(12);
            card->layer()->setShadowOpacity(0.12f);
            card->layer()->setShadowOffset({0, 2});
            card->layer()->setShadowRadius(6);
            card->addSubview(text("Tuyển tập " + std::to_string(i + 1), {16, 14, 300, 24}, 17, ink, true));
            card->addSubview(
                text("Những bài hát được nghe nhiều nhất tuần này", {16, 40, 311, 20}, 14, muted));
            view->addSubview(card);
        }
    }
    // Advances 3 seconds in small steps, so an animation started by a sample is over before main()
    // takes its picture.
    void settle() const {
        for (int i = 0; i < 30; ++i)
            Foundation::RunLoop::main().advance(0.1);
        window->layoutIfNeeded();
    }
};

std::shared_ptr<UIImage> cover(int i) {
    return UIImage::fromFile(std::filesystem::path(LVT_CATALOGUE_DIR) / "static/images/covers" /
                             ("cover-" + std::to_string(i % 2 + 1) + ".png"));
}

// Feeds the "song-table" sample. It builds each row's content by hand in a plain cell, so a reused
// cell has to be emptied first.
class SongRows : public UITableViewDataSource {
  public:
    // Twelve rows of 64 points make 768, more than the table's 579, so the picture shows a list
    // that runs on below the edge.
    long numberOfRowsInSection(UITableView&, long) override { return 12; }
    std::shared_ptr<UITableViewCell> cellForRowAt(UITableView& table, const IndexPath& path) override {
        // Relies on songTable() having registered a class for "song"; the cell is used without a
        // null check.
        auto cell = table.dequeueReusableCell("song");
        auto content = cell->contentView();
        // Walks over a copy, because removeFromSuperview() changes the list of subviews during the
        // loop. Without this step a reused cell would show its old labels under the new ones.
        for (const auto& v : std::vector(content->subviews()))
            v->removeFromSuperview();
        const long row = path.row;
        auto art = make<UIImageView>(CGRect{16, 8, 48, 48});
        art->setImage(cover(static_cast<int>(row)));
        art->setContentMode(UIViewContentMode::scaleAspectFill);
        // Aspect fill lets the picture reach past its frame, so it is clipped, which also gives it
        // the rounded corners.
        art->setClipsToBounds(true);
        art->layer()->setCornerRadius(6);
        content->addSubview(art);
        static const char* titles[] = {"Bài hát yêu thích", "Nắng ấm xa dần", "Chạy ngay đi",
                                       "Hãy trao cho anh",  "Lạc trôi",       "Em của ngày hôm qua"};
        static const char* artists[] = {"Sơn Tùng M-TP", "Mỹ Tâm", "Đen Vâu", "Hoàng Thùy Linh"};
        content->addSubview(
            text(std::to_string(row + 1) + ". " + titles[row % 6], {76, 12, 250, 22}, 16, ink));
        content->addSubview(text(artists[row % 4], {76, 34, 250, 18}, 13, muted));
        return cell;
    }
};

// One page of the tab strip; `title` serves both as the label of its tab and in the heading on the
// page.
struct Page : UIViewController, TabStrip::IndicatorInfoProvider {
    explicit Page(std::string t) : title(std::move(t)) {}
    std::string title;
    TabStrip::IndicatorInfo indicatorInfo() const override { return {title}; }
    void viewDidLoad() override {
        view()->setBackgroundColor(UIColor::white());
        view()->addSubview(text("Trang " + title, {16, 16, 300, 24}, 17, ink, true));
    }
};

struct Strip : TabStrip::TabStripViewController {
    // Filled by tabStrip() before the strip becomes the window's root, so the pages are there when
    // the strip asks for them.
    std::vector<std::shared_ptr<UIViewController>> pages;
    std::vector<std::shared_ptr<UIViewController>> viewControllers() override { return pages; }
};

std::shared_ptr<UIWindow> bottomSheet() {
    // Static, like the stages below, so the screen outlives this call and is still whole when
    // main() takes the snapshot. A second call would draw on the same stage, but main() calls each
    // builder at most once.
    static Stage stage;
    auto sheet = make<UIViewController>();
    sheet->view()->setBackgroundColor(UIColor::white());
    const char* rows[] = {"Thêm vào playlist", "Tải về", "Chia sẻ", "Xem nghệ sĩ"};
    // The rows start at 20, 72, 124 and 176, and the last ends at 200, inside the sheet's 250.
    for (int i = 0; i < 4; ++i)
        sheet->view()->addSubview(text(rows[i], {24, 20 + i * 52.0, 320, 24}, 17, ink));
    // Presented with animation, so settle() has to run before the sheet stands at its final
    // height.
    lvt::Presenter::bottomSheet(250)->presentViewController(stage.root, sheet, true);
    stage.settle();
    return stage.window;
}

std::shared_ptr<UIWindow> dialog() {
    static Stage stage;
    auto parent = stage.root->view();
    // Static so that the box is still alive when the snapshot is taken, after this function has
    // returned.
    static auto box = make<lvt::DialogBoxHelper>(parent, "Thông báo", parent->bounds());
    box->_taskCompletionSource.emplace();
    box->addMessage("Bạn có muốn tiếp tục tải bằng 3G không?", UIColor::black(),
                    lvt::DialogBoxHelper::kMessageFontSize);
    box->build(lvt::DialogBoxHelper::kConfirmation, 30, parent->bounds());
    stage.settle();
    return stage.window;
}

std::shared_ptr<UIWindow> hud() {
    static Stage stage;
    // Made after `stage` and therefore destroyed before it, so the view it was given outlives it.
    // The same holds for the overlay in toast().
    static lvt::ProcessView overlay(stage.root->view());
    overlay.showLoading("Đang tải");
    stage.settle();
    return stage.window;
}

std::shared_ptr<UIWindow> toast() {
    static Stage stage;
    static lvt::ProcessView overlay(stage.root->view());
    overlay.showMessage("Đã thêm vào playlist", false, 1, 60);
    stage.settle();
    return stage.window;
}

std::shared_ptr<UIWindow> tabStrip() {
    // No Stage here: the strip has to be the root controller itself to fill the window.
    static auto window = make<UIWindow>(CGRect{0, 0, 375, 667});
    auto strip = make<Strip>();
    for (const char* t : {"Home", "Chủ đề", "Album mới", "BXH"})
        strip->pages.push_back(make<Page>(t));
    // The settings are made before the strip gets its window, so that they are in place when its
    // view loads.
    strip->settings.buttonBarHeight = 50;
    strip->settings.selectedBarHeight = 3;
    window->setRootViewController(strip);
    window->makeKeyAndVisible();
    for (int i = 0; i < 10; ++i)
        Foundation::RunLoop::main().advance(0.1);
    window->layoutIfNeeded();
    return window;
}

std::shared_ptr<UIWindow> sideDrawer() {
    static auto window = make<UIWindow>(CGRect{0, 0, 375, 667});
    // Used for its filled root controller, which becomes the drawer's centre. The window that this
    // Stage also makes is not the one returned.
    static Stage content;
    auto menu = make<UIViewController>();
    menu->view()->setBackgroundColor(UIColor::fromRGB(0x24243A));
    const char* items[] = {"Trang chủ", "Thư viện", "Bài hát đã tải", "Cài đặt", "Đăng xuất"};
    for (int i = 0; i < 5; ++i)
        menu->view()->addSubview(text(items[i], {24, 120 + i * 48.0, 240, 24}, 17, UIColor::white()));
    auto drawer = make<SideDrawer::SideDrawerController>(content.root, menu);
    window->setRootViewController(drawer);
    window->makeKeyAndVisible();
    // Lets the drawer finish its first layout while closed, before the menu is opened over it.
    Foundation::RunLoop::main().runUntilIdle();
    drawer->showLeftView(false);
    for (int i = 0; i < 10; ++i)
        Foundation::RunLoop::main().advance(0.1);
    window->layoutIfNeeded();
    return window;
}

std::shared_ptr<UIWindow> checkRadio() {
    static Stage stage;
    // Reaches from 104 to 304 and is added last, so it lies on top of the first two cards and part
    // of the third.
    auto panel = make<UIView>(CGRect{16, 104, 343, 200});
    panel->setBackgroundColor(UIColor::white());
    panel->layer()->setCornerRadius(12);
    const char* labels[] = {"Chất lượng 128 kbps", "Chất lượng 320 kbps", "Lossless"};
    for (int i = 0; i < 3; ++i) {
        auto box = make<lvt::CheckboxButton>(CGRect{16, 20 + i * 56.0, 28, 28});
        // Boxes 0 and 2 are on and radio button 1 is selected, so both states of both controls
        // appear, with one choice among the radio buttons.
        box->setOn(i != 1);
        panel->addSubview(box);
        auto radio = make<lvt::RadioButton>(CGRect{299, 20 + i * 56.0, 28, 28});
        radio->setSelected(i == 1);
        panel->addSubview(radio);
        // Starts 2 points lower than the controls, which centres a label 24 high on a control 28
        // high.
        panel->addSubview(text(labels[i], {56, 22 + i * 56.0, 230, 24}, 16, ink));
    }
    stage.root->view()->addSubview(panel);
    stage.settle();
    return stage.window;
}

std::shared_ptr<UIWindow> songTable() {
    static Stage stage;
    // Static so that the data source outlives the call, whether or not the table keeps it alive.
    static auto rows = std::make_shared<SongRows>();
    // Fills the space under the header: 88 + 579 = 667.
    auto table = make<UITableView>(CGRect{0, 88, 375, 579});
    table->setBackgroundColor(UIColor::white());
    table->registerClass<UITableViewCell>("song");
    table->setRowHeight(64);
    table->setDataSource(rows);
    stage.root->view()->addSubview(table);
    table->reloadData();
    stage.settle();
    return stage.window;
}

}  // namespace

// Returns 0 when every chosen picture was written, 1 when at least one was not, and 2 for wrong
// arguments.
int main(int argc, char** argv) {
    auto terminal = Foundation::Log::addTerminal(Foundation::LogLevel::info);
    std::map<std::string, std::function<std::shared_ptr<UIWindow>()>> screens = {
        {"bottom-sheet", bottomSheet},
        {"dialog", dialog},
        {"hud", hud},
        {"toast", toast},
        {"tab-strip", tabStrip},
        {"side-drawer", sideDrawer},
        {"check-radio", checkRadio},
        {"song-table", songTable},
    };
    // merge() keeps the entry already present, so an app screen with the name of a sample above
    // would be left out.
    screens.merge(appScreenSamples());
    // The count is tested first, so argv[1] is not read when it is missing. "all" is no key of the
    // map and has to be let through by itself.
    if (argc < 3 || (screens.count(argv[1]) == 0 && std::string(argv[1]) != "all")) {
        std::string names;
        for (const auto& [name, build] : screens)
            names += " " + name;
        Foundation::Log::error(
            "tools", "usage: lvt-screens <screen|all> <output folder> [scale] [tablet]; screens:" + names);
        return 2;
    }
    const double scale = argc > 3 ? std::atof(argv[3]) : 2;
    // Read as the fourth argument, so a scale has to be given before it, as in "all out 2 tablet".
    // The size is set before a builder runs because stage() takes its window from it.
    if (argc > 4 && std::string(argv[4]) == "tablet") {
        UIScreen::main().setSize({768, 1024});
        UIDevice::current().setUserInterfaceIdiom(UIUserInterfaceIdiom::pad);
    }
    const std::filesystem::path folder = argv[2];
    std::error_code ec;
    // The error is not looked at here; a folder that could not be made shows up as failed writes
    // below.
    std::filesystem::create_directories(folder, ec);
    // Switched on before the builders, whose settling loops move the time on in steps.
    Foundation::RunLoop::main().useVirtualClock();
    // The app's pictures and fonts from the source tree, unless the environment names another folder.
    if (!std::getenv("LVT_RESOURCES_DIR"))
        Foundation::Bundle::main().setResourcePath(LVT_RESOURCES_DIR);
    int failures = 0;
    for (const auto& [name, build] : screens) {
        if (std::string(argv[1]) != "all" && name != argv[1])
            continue;
        // Holds the window until its picture is written. A failed write is counted and the loop
        // goes on, so the other screens still get their files.
        auto window = build();
        const auto path = folder / (name + ".png");
        if (CoreGraphics::CGImageWritePNG(*window->snapshot(scale), path)) {
            Foundation::Log::info("tools", "Wrote " + path.string());
        } else {
            Foundation::Log::error("tools", "Could not write " + path.string());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
