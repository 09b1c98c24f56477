// Journeys in the app's own window (SDL2 under a virtual X server started for the test), by the mouse
// alone: presses, moves with the button held, releases and wheel notches go into the desktop's queue and
// the window handles them as it handles a person's, turn by turn of the app's loop, drawing what changed.
// Each step's picture is the one the window shows, and each is checked to be the screen's views as they
// are: what the window shows is what a click there hits.

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopWindow.h"
#include "JourneyTest.h"
#include "ScreenActions.h"
#include "ScreenDump.h"
#include "WindowPicture.h"
#include "account/SettingPopupTableViewCell.h"
#include "database/OfflineSongService.h"
#include "foundation/RunLoop.h"
#include "library/PopupDowloadViewController.h"
#include "library/SongCheckTableViewCell.h"
#include "players/PlayerMp3ViewController.h"
#include "shell/AppDelegate.h"
#include "shell/LeftMenuViewController.h"
#include "shell/MainViewController.h"
#include "sidedrawer/SideDrawerController.h"
#include "support/DesktopMouse.h"
#include "support/PrerollAdWait.h"
#include "support/VirtualDisplay.h"
#include "ui/ProcessView.h"
#include "uikit/UICollectionView.h"
#include "uikit/UILabel.h"
#include "uikit/UIPageControl.h"
#include "uikit/UIScrollView.h"
#include "uikit/UISlider.h"
#include "uikit/UITableView.h"
#include "uikit/UITouchInjection.h"
#include "uikit/UIWindow.h"

namespace {

using UIKit::CGFloat;
using UIKit::CGPoint;
using UIKit::CGRect;

// The first label under `root` that reads `text` and is not hidden, depth first.
std::shared_ptr<UIKit::UILabel> labelReading(const std::shared_ptr<UIKit::UIView>& root,
                                             const std::string& text) {
    if (root->isHidden())
        return nullptr;
    if (auto label = std::dynamic_pointer_cast<UIKit::UILabel>(root); label && label->text() == text)
        return label;
    for (const auto& child : root->subviews())
        if (auto found = labelReading(child, text))
            return found;
    return nullptr;
}

// The first view of class V under `root` that is not hidden, depth first.
template <class V>
std::shared_ptr<V> firstOf(const std::shared_ptr<UIKit::UIView>& root) {
    if (root->isHidden())
        return nullptr;
    if (auto view = std::dynamic_pointer_cast<V>(root))
        return view;
    for (const auto& child : root->subviews())
        if (auto found = firstOf<V>(child))
            return found;
    return nullptr;
}

CGRect inWindow(const std::shared_ptr<UIKit::UIView>& view) {
    return view->convertRectTo(view->bounds(), nullptr);
}

// The labels under `root` that read `text` and are not hidden.
void labelsReading(const std::shared_ptr<UIKit::UIView>& root, const std::string& text,
                   std::vector<std::shared_ptr<UIKit::UILabel>>& found) {
    if (root->isHidden())
        return;
    if (auto label = std::dynamic_pointer_cast<UIKit::UILabel>(root); label && label->text() == text)
        found.push_back(label);
    for (const auto& child : root->subviews())
        labelsReading(child, text, found);
}

// The innermost scroll view under a window point that `accept` takes.
template <class Accept>
std::shared_ptr<UIKit::UIScrollView> scrollViewAt(CGPoint at, const Accept& accept) {
    for (auto view = lvt::ScreenActions::window()->hitTest(at, nullptr); view; view = view->superview())
        if (auto scroll = std::dynamic_pointer_cast<UIKit::UIScrollView>(view); scroll && accept(*scroll))
            return scroll;
    return nullptr;
}

// "mm:ss" in seconds; -1 for anything else.
int seconds(const std::string& time) {
    if (time.size() != 5 || time[2] != ':')
        return -1;
    return std::stoi(time.substr(0, 2)) * 60 + std::stoi(time.substr(3, 2));
}

class WindowJourneys : public lvt::testing::JourneyTest {
  protected:
    void SetUp() override {
        ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start (scripts/setup installs it)";
        ::setenv("DISPLAY", xvfb.display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_NO_FATAL_FAILURE(JourneyTest::SetUp());
        std::string why;
        window = lvt::DesktopWindow::open(lvt::DesktopWindow::phoneSize, why);
        ASSERT_TRUE(window) << why;
        look(0);
    }
    void TearDown() override {
        window.reset();
        JourneyTest::TearDown();
    }

    // A turn of the app's loop as the window makes it: the clock moved on, the desktop's events handled,
    // the window drawn when what it shows changed.
    void look(double seconds = 0.1) {
        Foundation::RunLoop::main().advance(seconds);
        window->handlePendingEvents();
        window->redrawIfNeeded();
    }
    // Turns the loop until `condition` holds.
    bool until(const std::function<bool()>& condition, const std::string& what) {
        return waitFor(
            [&] {
                look();
                return condition();
            },
            what);
    }

    // --- The mouse, in points of the window ------------------------------------------------------------
    void push(SDL_Event event) {
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        window->handlePendingEvents();
    }
    void press(CGPoint at) { push(lvt::testing::mouseButton(*window, SDL_MOUSEBUTTONDOWN, at)); }
    void release(CGPoint at) { push(lvt::testing::mouseButton(*window, SDL_MOUSEBUTTONUP, at)); }
    // A move with the button held.
    void moveTo(CGPoint at) { push(lvt::testing::mouseMotion(*window, at)); }
    void click(CGPoint at) {
        press(at);
        release(at);
        look(0);
    }
    // The button pressed at `from` and moved by `by` in ten even moves, a turn of the loop `interval`
    // seconds long after each; released where it is after `rest` more seconds. A person's quick drag
    // moves 60 times a second and lifts at once (a flick); a slow one rests before lifting.
    void hold(CGPoint from, CGPoint by, double interval) {
        press(from);
        for (int i = 1; i <= 10; ++i) {
            moveTo({from.x + by.x * i / 10, from.y + by.y * i / 10});
            look(interval);
        }
    }
    void drag(CGPoint from, CGPoint by, double interval, double rest) {
        hold(from, by, interval);
        if (rest > 0)
            look(rest);
        release({from.x + by.x, from.y + by.y});
    }
    void flick(CGPoint from, CGPoint by) { drag(from, by, 1.0 / 60, 0); }
    void slowDrag(CGPoint from, CGPoint by) { drag(from, by, 0.05, 0.2); }
    // Wheel notches with the pointer at `at`: negative ones turn it towards the person, down the content.
    void wheel(CGPoint at, int notches) {
        SDL_WarpMouseInWindow(nullptr, static_cast<int>(at.x * window->scale()),
                              static_cast<int>(at.y * window->scale()));
        window->handlePendingEvents();
        for (int i = 0; i < std::abs(notches); ++i) {
            SDL_Event e{};
            e.type = SDL_MOUSEWHEEL;
            e.wheel.y = notches < 0 ? -1 : 1;
            push(e);
        }
    }

    // --- What the window shows -------------------------------------------------------------------------
    // Whether the window's picture is the screen's views as they are now, painted afresh.
    bool showsTheViews() const {
        const auto drawn = window->picture();
        const auto now = lvt::WindowPicture::paint(*lvt::ScreenActions::window(), window->scale());
        return drawn && drawn->width() == now->width() && drawn->height() == now->height() &&
               drawn->rgba() == now->rgba();
    }
    // The step's text and the window's picture, once the window has drawn what changed.
    void shown(const std::string& name) {
        look(0);
        EXPECT_TRUE(showsTheViews()) << "the window's picture at " << name << " is not the screen's views";
        step(name, window->picture());
    }

    static std::shared_ptr<lvt::PlayerMp3ViewController> player() {
        return std::dynamic_pointer_cast<lvt::PlayerMp3ViewController>(
            lvt::BaseViewController::sharedPlayerMp3());
    }
    static std::shared_ptr<UIKit::UILabel> label(const std::string& text) {
        return labelReading(lvt::ScreenActions::window(), text);
    }
    bool settled(const std::shared_ptr<UIKit::UIScrollView>& scroll, const std::string& what) {
        return until([&] { return !scroll->isDecelerating() && !scroll->isDragging(); }, what);
    }

    // Whether the toast reading `text` is drawn over what covers the screen: of the pixels of its box in
    // the window's picture, most change when it is taken away.
    bool drawnOnTop(const std::shared_ptr<UIKit::UIView>& box) {
        look(0);
        const auto shown = window->picture();
        box->setHidden(true);
        const auto without = lvt::WindowPicture::paint(*lvt::ScreenActions::window(), window->scale());
        box->setHidden(false);
        const auto at = inWindow(box);
        const double scale = window->scale();
        int changed = 0, all = 0;
        for (int y = static_cast<int>(at.minY() * scale); y < static_cast<int>(at.maxY() * scale); ++y)
            for (int x = static_cast<int>(at.minX() * scale); x < static_cast<int>(at.maxX() * scale); ++x) {
                ++all;
                changed += shown->pixel(x, y) != without->pixel(x, y) ? 1 : 0;
            }
        return all > 0 && changed > all / 2;
    }
    // Whether the terminal prints `text` after `covered` (a text of what covers the screen): in the
    // window's last part, after the part holding the last `covered`.
    static bool printedAfter(const std::string& text, const std::string& covered) {
        std::vector<std::string> lines;
        std::istringstream in(lvt::ScreenDump(lvt::ScreenActions::window()).text());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        long textAt = -1, coveredAt = -1, lastPart = -1;
        for (long i = 0; i < static_cast<long>(lines.size()); ++i) {
            const auto& line = lines[static_cast<std::size_t>(i)];
            if (line.rfind("  ", 0) == 0 && line.rfind("   ", 0) != 0)
                lastPart = i;  // a view of the window itself
            if (line.find(text) != std::string::npos)
                textAt = i;
            if (line.find(covered) != std::string::npos)
                coveredAt = i;
        }
        return coveredAt >= 0 && coveredAt < lastPart && textAt > lastPart;
    }

    lvt::testing::VirtualDisplay xvfb;
    std::shared_ptr<lvt::DesktopWindow> window;
};

// A download asked from the open player is confirmed over the player, and a message shown while the
// menu is open over the menu: each drawn in the window above what covers the screen and printed after it.
TEST_F(WindowJourneys, ToastsShowOverTheOpenPlayerAndTheMenu) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    ASSERT_TRUE(until([&] { return label("Lạc Trôi") != nullptr; }, "the home page"));
    click(UIKit::TouchInjector::centerInWindow(label("Lạc Trôi")));
    auto mp3 = player();
    ASSERT_TRUE(mp3);
    ASSERT_TRUE(until([&] { return mp3->isShowPlayerMp3 && !mp3->isBeingPresented(); }, "the player open"));
    click(UIKit::TouchInjector::centerInWindow(mp3->btnDownload.lock()));
    ASSERT_TRUE(until([&] { return label("Tải về") != nullptr; }, "the download sheet"));
    look(1);
    click(UIKit::TouchInjector::centerInWindow(label("Tải về")));
    const auto& queued = lvt::PopupDowloadViewController::kQueued;
    ASSERT_TRUE(until([&] { return label(queued) != nullptr; }, "the confirmation"));
    look(0.5);
    shown("download-confirmed-over-the-player");
    ASSERT_TRUE(mp3->isShowPlayerMp3);
    EXPECT_TRUE(drawnOnTop(lvt::ProcessView::sharedHud()->bezelView())) << "the confirmation over the player";
    EXPECT_TRUE(printedAfter(queued, "Sơn Tùng M-TP"))
        << lvt::ScreenDump(lvt::ScreenActions::window()).text();

    click(UIKit::TouchInjector::centerInWindow(mp3->btnClosePlayerMp3TouchUpInside.lock()));
    ASSERT_TRUE(until([&] { return !mp3->isShowPlayerMp3; }, "the player closed"));
    look(3);
    auto app = lvt::AppDelegate::shared();
    click(UIKit::TouchInjector::centerInWindow(app->mainViewController->homeNavBar->btnMenu.lock()));
    ASSERT_TRUE(until(
        [&] {
            auto drawer = app->sideDrawerController();
            return drawer &&
                   drawer->leftViewState() == SideDrawer::SideDrawerController::LeftViewState::shown;
        },
        "the menu open"));
    const auto& text = lvt::LeftMenuViewController::kSignInRequiredText;
    app->processView->showMessage(text, false, 0, 2);
    look(0.5);
    shown("message-over-the-menu");
    EXPECT_TRUE(drawnOnTop(lvt::ProcessView::sharedHud()->bezelView())) << "the message over the menu";
    EXPECT_TRUE(printedAfter(text, "Bảng Xếp Hạng")) << lvt::ScreenDump(lvt::ScreenActions::window()).text();
}

// By the mouse alone, with the window's picture at each step: the wheel moves the home and the window
// shows it at once, so that a click plays the song drawn under it, one that was below the screen at first;
// a click on the player's time slider, on its track or on its thumb, lets the time go on; drags, slow ones
// that stop where the mouse stops and quick ones that glide on and slow down, move the home, its
// carousel, the albums' row inside it, the main pager, the menu, the charts' list and the charts' pager,
// each settling on the clock (pagers and carousels on a page or an item, a list pulled past its end back
// at it).
TEST_F(WindowJourneys, TheMouseAloneScrollsDragsPagesAndClicksWhatTheWindowShows) {
    lvt::testing::answerWithoutPrerollAds(*stub);
    ASSERT_TRUE(until([&] { return shows("Lạc Trôi") && shows("Sky Tour"); }, "the home page"));
    auto screen = lvt::ScreenActions::window();
    const CGPoint middle{187, 450};
    auto home = scrollViewAt(middle, [](UIKit::UIScrollView& s) {
        return s.contentSize().height > s.bounds().size.height && s.isScrollEnabled();
    });
    ASSERT_TRUE(home) << "the home's scroll view under the middle of the window";
    const CGFloat bottom = std::min(inWindow(home).maxY(), screen->bounds().size.height);
    std::shared_ptr<UIKit::UILabel> below;
    for (const char* title :
         {"Lạc Trôi", "Em Của Ngày Hôm Qua", "Người Lạ Ơi", "Hồng Nhan", "Bạc Phận", "Có Chắc Yêu Là Đây"}) {
        if (auto row = label(title); row && inWindow(row).minY() >= bottom) {
            below = row;
            break;
        }
    }
    ASSERT_TRUE(below) << "a song of the home below the screen";
    const std::string title = below->text().value_or("");
    shown("home");

    // The wheel: each notch is drawn at once, until the row is well on the screen; a click there plays it.
    wheel(middle, -2);
    EXPECT_EQ(home->contentOffset().y, 80);
    EXPECT_TRUE(window->redrawIfNeeded()) << "two notches drawn at once";
    EXPECT_TRUE(showsTheViews());
    for (int i = 0; i < 30 && inWindow(below).maxY() > bottom - 100; ++i) {
        wheel(middle, -1);
        EXPECT_TRUE(window->redrawIfNeeded()) << "a notch drawn at once";
    }
    shown("wheel-to-a-row-below-the-screen");
    click(UIKit::TouchInjector::centerInWindow(below));
    auto mp3 = player();
    ASSERT_TRUE(mp3);
    ASSERT_TRUE(until(
        [&] {
            auto name = mp3->lblSongName.lock();
            return mp3->isShowPlayerMp3 && name && name->text() == title && mp3->playerAudio &&
                   mp3->playerAudio->state().is(lvt::AudioPlayerState::Kind::playing);
        },
        "the clicked row's song playing"));

    // One click on the time slider's track, far from its thumb, then one on the thumb: the time goes on.
    auto slider = mp3->sliderTime.lock();
    auto elapsed = mp3->lblCurrentTime.lock();
    ASSERT_TRUE(slider && elapsed);
    const auto time = [&] { return seconds(elapsed->text().value_or("")); };
    ASSERT_TRUE(until([&] { return time() >= 1; }, "a second played"));
    const auto track = slider->trackRect(slider->bounds());
    click(slider->convertPointTo({track.minX() + track.size.width * 0.9, track.midY()}, nullptr));
    EXPECT_FALSE(mp3->isSliderMoving);
    int clickedAt = time();
    ASSERT_TRUE(
        until([&] { return time() >= clickedAt + 2; }, "the time going on after a click on the track"));
    shown("player-after-a-click-on-the-slider-track");
    const auto thumb = slider->thumbRect(slider->bounds(), track, slider->value());
    click(slider->convertPointTo({thumb.midX(), thumb.midY()}, nullptr));
    EXPECT_FALSE(mp3->isSliderMoving);
    clickedAt = time();
    ASSERT_TRUE(
        until([&] { return time() >= clickedAt + 2; }, "the time going on after a click on the thumb"));
    EXPECT_GE(slider->value(), static_cast<float>(clickedAt + 1));
    shown("player-after-a-click-on-the-slider-thumb");
    click(UIKit::TouchInjector::centerInWindow(mp3->btnClosePlayerMp3TouchUpInside.lock()));
    ASSERT_TRUE(until([&] { return !mp3->isShowPlayerMp3; }, "the player closed"));

    // The home: a slow drag up stops where the mouse stopped; a quick one glides on, slowing down.
    wheel(middle, 60);
    ASSERT_EQ(home->contentOffset().y, 0);
    slowDrag({187, 550}, {0, -200});
    EXPECT_EQ(home->contentOffset().y, 200);
    look(1);
    EXPECT_EQ(home->contentOffset().y, 200) << "a drag that rested before the release does not glide";
    shown("home-dragged-slowly");
    flick({187, 550}, {0, -200});
    EXPECT_EQ(home->contentOffset().y, 400);
    EXPECT_TRUE(home->isDecelerating());
    look(0.1);
    const CGFloat gliding = home->contentOffset().y;
    EXPECT_GT(gliding, 400);
    shown("home-gliding");
    ASSERT_TRUE(settled(home, "the home at rest"));
    EXPECT_GT(home->contentOffset().y, gliding + 50) << "it glided on";
    shown("home-after-the-glide");

    // The albums' row there, a carousel inside the home: it takes a sideways drag, the home an upward
    // one that begins on it.
    std::shared_ptr<UIKit::UIScrollView> albums;
    std::vector<std::shared_ptr<UIKit::UILabel>> titles;
    labelsReading(screen, "Mùa Hè Của Em", titles);
    for (const auto& t : titles) {
        const CGPoint at = UIKit::TouchInjector::centerInWindow(t);
        if (at.y > 300 && at.y < bottom - 100 && at.x > 0 && at.x < screen->bounds().size.width)
            albums = scrollViewAt(at, [](UIKit::UIScrollView& s) {
                return s.contentSize().width > s.bounds().size.width && !s.isPagingEnabled();
            });
    }
    ASSERT_TRUE(albums) << "the albums' row on the screen";
    const CGPoint onAlbums{187, inWindow(albums).midY()};
    const CGFloat homeAt = home->contentOffset().y;
    slowDrag(onAlbums, {-150, 0});
    EXPECT_EQ(albums->contentOffset().x, 150);
    EXPECT_EQ(home->contentOffset().y, homeAt);
    shown("albums-dragged-sideways");
    slowDrag(onAlbums, {0, -100});
    EXPECT_EQ(albums->contentOffset().x, 150);
    EXPECT_EQ(home->contentOffset().y, homeAt + 100);
    shown("home-dragged-up-from-the-albums");

    // At the top of the home, its carousel of albums follows a quick drag to the next album, centred,
    // and its dots follow.
    wheel(middle, 60);
    ASSERT_EQ(home->contentOffset().y, 0);
    const CGPoint onCarousel = UIKit::TouchInjector::centerInWindow(label("Sky Tour"));
    auto carousel = scrollViewAt(onCarousel, [](UIKit::UIScrollView& s) {
        return s.contentSize().width > s.bounds().size.width && !s.isPagingEnabled();
    });
    ASSERT_TRUE(carousel) << "the home's carousel";
    auto dots = firstOf<UIKit::UIPageControl>(screen);
    ASSERT_TRUE(dots) << "the carousel's dots";
    EXPECT_EQ(dots->currentPage(), 0);
    const CGFloat carouselFrom = carousel->contentOffset().x;
    flick(onCarousel, {-120, 0});
    EXPECT_EQ(carousel->contentOffset().x, carouselFrom + 120);
    EXPECT_EQ(home->contentOffset().y, 0) << "a sideways drag on the carousel leaves the home";
    ASSERT_TRUE(settled(carousel, "the carousel at rest"));
    const auto sky = inWindow(label("Sky Tour"));
    EXPECT_LT(sky.maxX(), 0 + 40) << "the first album gone to the left";
    EXPECT_EQ(dots->currentPage(), 1);
    shown("carousel-on-its-next-album");

    // The main pager: a slow drag on a song row, past half its width, leaves the home for the next page
    // and settles there; the home did not move. A quick drag back returns.
    const CGPoint onRow = UIKit::TouchInjector::centerInWindow(label("Lạc Trôi"));
    auto pager = scrollViewAt(onRow, [](UIKit::UIScrollView& s) {
        return s.isPagingEnabled() && s.contentSize().width > s.bounds().size.width;
    });
    ASSERT_TRUE(pager) << "the main pager";
    const CGFloat page = pager->bounds().size.width;
    slowDrag(onRow, {-220, 0});
    EXPECT_EQ(pager->contentOffset().x, 220);
    shown("pager-dragged");
    ASSERT_TRUE(settled(pager, "the pager at rest"));
    EXPECT_EQ(pager->contentOffset().x, page);
    EXPECT_EQ(home->contentOffset().y, 0) << "the home did not move";
    shown("pager-on-its-second-page");
    flick({300, 450}, {120, 0});
    ASSERT_TRUE(settled(pager, "the pager back at rest"));
    EXPECT_EQ(pager->contentOffset().x, 0);

    // The charts, from the menu that a drag right opens: their list, held pulled up past its end, comes
    // back once let go; their pager goes to its next chart.
    slowDrag(onRow, {200, 0});
    EXPECT_EQ(pager->contentOffset().x, 0) << "on its first page the pager leaves a drag right to the menu";
    ASSERT_TRUE(until(
        [&] {
            auto drawer = lvt::AppDelegate::shared()->sideDrawerController();
            return drawer &&
                   drawer->leftViewState() == SideDrawer::SideDrawerController::LeftViewState::shown;
        },
        "the menu open"));
    click(UIKit::TouchInjector::centerInWindow(label("Bảng Xếp Hạng")));
    ASSERT_TRUE(until([&] { return shows("BXH Việt Nam") && label("Hồng Nhan") != nullptr; }, "the charts"));
    look(1);
    auto charts = std::dynamic_pointer_cast<UIKit::UITableView>(
        scrollViewAt(middle, [](UIKit::UIScrollView& s) { return dynamic_cast<UIKit::UITableView*>(&s); }));
    ASSERT_TRUE(charts) << "the charts' list";
    shown("charts");
    const CGFloat chartsFrom = charts->contentOffset().y;
    hold(middle, {0, -150}, 0.05);
    EXPECT_EQ(charts->contentOffset().y, chartsFrom + 150);
    shown("charts-held-up");
    release({middle.x, middle.y - 150});
    ASSERT_TRUE(settled(charts, "the charts' list at rest"));
    EXPECT_EQ(charts->contentOffset().y, chartsFrom);
    auto chartsPager = scrollViewAt(middle, [](UIKit::UIScrollView& s) { return s.isPagingEnabled(); });
    ASSERT_TRUE(chartsPager) << "the charts' pager";
    flick(middle, {-150, 0});
    ASSERT_TRUE(settled(chartsPager, "the charts' pager at rest"));
    EXPECT_EQ(chartsPager->contentOffset().x, chartsPager->bounds().size.width);
    EXPECT_EQ(charts->contentOffset().y, chartsFrom) << "the list did not move";
    shown("charts-second-chart");
}

// A tick or a radio choice clicked is drawn in the frame that follows the click: the tick box of a row of
// the chooser that "Chỉnh sửa" of "Nhạc trong máy" opens, and a radio button of the settings' quality
// popup, each changing the window's pixels at its box at once, the picture the views as they now are.
TEST_F(WindowJourneys, ATickOrARadioChoiceIsDrawnInTheFrameAfterItsClick) {
    for (const char* title : {"Lạc Trôi", "Nơi Này Có Anh"}) {
        lvt::SongEntity song;
        song.musicTitle = title;
        song.musicArtist = "Sơn Tùng M-TP";
        song.musicId = title;
        song.catId = "2";
        song.isOnline = false;
        lvt::OfflineSongService::shared()->insert(song);
    }
    ASSERT_TRUE(until([&] { return label("Lạc Trôi") != nullptr; }, "the home page"));
    // The pixels of `view`'s box in the window's picture.
    const auto pixelsAt = [&](const CGRect& at) {
        const auto picture = window->picture();
        const double scale = window->scale();
        std::vector<CoreGraphics::CGColor> pixels;
        for (int y = static_cast<int>(at.minY() * scale); y < static_cast<int>(at.maxY() * scale); ++y)
            for (int x = static_cast<int>(at.minX() * scale); x < static_cast<int>(at.maxX() * scale); ++x)
                pixels.push_back(picture->pixel(x, y));
        return pixels;
    };
    const auto boxPixels = [&](const std::shared_ptr<UIKit::UIView>& view) {
        return pixelsAt(inWindow(view));
    };
    // The view on the screen that reads `text`, as the terminal finds it.
    const auto onScreen = [](const std::string& text) {
        return lvt::ScreenDump(lvt::ScreenActions::window()).elementWithText(text);
    };
    const auto openFromTheMenu = [&](const std::string& row, bool furtherDown) {
        auto drawer = lvt::AppDelegate::shared()->sideDrawerController();
        ASSERT_TRUE(drawer);
        drawer->showLeftView(false);
        ASSERT_TRUE(until([&] { return onScreen("Trang Chủ") != nullptr; }, "the menu open"));
        look(1);
        if (furtherDown) {
            lvt::ScreenActions::scroll({125, 400}, {0, 300});
            look(1);
        }
        ASSERT_TRUE(onScreen(row)) << row;
        click(UIKit::TouchInjector::centerInWindow(onScreen(row)));
        look(1);
    };

    openFromTheMenu("Nhạc trong máy", false);
    ASSERT_TRUE(until([&] { return onScreen("Chỉnh sửa") != nullptr; }, "the songs on the device"));
    click(UIKit::TouchInjector::centerInWindow(onScreen("Chỉnh sửa")));
    std::shared_ptr<lvt::SongCheckTableViewCell> row;
    ASSERT_TRUE(until(
        [&] { return (row = firstOf<lvt::SongCheckTableViewCell>(lvt::ScreenActions::window())) != nullptr; },
        "the chooser"));
    look(1);
    auto box = row->chkDelete.lock();
    ASSERT_TRUE(box);
    ASSERT_FALSE(box->on());
    auto before = boxPixels(box);
    click(UIKit::TouchInjector::centerInWindow(box));
    EXPECT_TRUE(box->on());
    EXPECT_NE(boxPixels(box), before) << "the tick drawn";
    EXPECT_TRUE(showsTheViews());
    shown("chooser-ticked");
    before = boxPixels(box);
    click(UIKit::TouchInjector::centerInWindow(box));
    EXPECT_FALSE(box->on());
    EXPECT_NE(boxPixels(box), before) << "the tick taken away";
    ASSERT_TRUE(onScreen("Quay lại"));
    click(UIKit::TouchInjector::centerInWindow(onScreen("Quay lại")));
    look(1);

    openFromTheMenu("Cài đặt", true);
    const std::string quality = "Chất lượng nhạc\nBạn đang chọn chất lượng mặc định là 128kbps";
    ASSERT_TRUE(until([&] { return onScreen(quality) != nullptr; }, "the settings"));
    click(UIKit::TouchInjector::centerInWindow(onScreen(quality)));
    ASSERT_TRUE(until([&] { return onScreen("M4A 500kbps") != nullptr; }, "the quality popup"));
    look(1);
    // The radio button of the row that reads `choice` (the rows are made again as a choice is made).
    const auto radioOf = [&](const std::string& choice) {
        std::shared_ptr<lvt::RadioButton> radio;
        for (auto view = onScreen(choice); view && !radio; view = view->superview())
            if (auto cell = std::dynamic_pointer_cast<lvt::SettingPopupTableViewCell>(view))
                radio = cell->radio.lock();
        return radio;
    };
    auto radio = radioOf("M4A 500kbps");
    ASSERT_TRUE(radio);
    ASSERT_FALSE(radio->isSelected());
    const CGRect at = inWindow(radio);
    before = pixelsAt(at);
    click(UIKit::TouchInjector::centerInWindow(onScreen("M4A 500kbps")));  // the choice's row
    radio = radioOf("M4A 500kbps");
    ASSERT_TRUE(radio);
    EXPECT_TRUE(radio->isSelected());
    EXPECT_NE(pixelsAt(at), before) << "the choice drawn";
    EXPECT_TRUE(showsTheViews());
    shown("quality-chosen");
}

}  // namespace
