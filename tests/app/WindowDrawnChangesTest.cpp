// Each change to what a view draws, made under the real window: the window draws again only what its look
// marked (the marked areas merged, drawn with what a blur around them reads, copied into its picture and
// put on the screen, scaled where the window has another size than its picture), and what it then holds
// and shows is, pixel for pixel, what a fresh whole paint of the same views holds and shows. Through the
// server's shared image at the picture's own size, smaller and larger, and through a renderer at another
// depth.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DesktopWindow.h"
#include "WindowPicture.h"
#include "support/DrawnChangeCases.h"
#include "support/TestSupport.h"
#include "support/VirtualDisplay.h"

// Last: Xlib's macros would change the headers above.
#include "XScreen.h"

namespace {

// Where two pictures of one size differ: how many pixels, the box around them, and by how much a colour
// differs at most.
struct Difference {
    long pixels = 0;
    int most = 0;
    int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max(), right = -1,
        bottom = -1;

    std::string where() const {
        std::ostringstream out;
        out << pixels << " pixels";
        if (pixels > 0)
            out << " in x " << left << ".." << right << ", y " << top << ".." << bottom << ", by up to "
                << most;
        return out.str();
    }
};

// How far apart two values of colours are: each 8 bits of them apart.
int apart(std::uint32_t a, std::uint32_t b) {
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(
            most, std::abs(static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff)));
    return most;
}

// Pictures `width` pixels wide of `perPixel` values a pixel.
template <class T>
Difference difference(const std::vector<T>& a, const std::vector<T>& b, int width, int perPixel) {
    Difference d;
    if (a.size() != b.size() || width <= 0) {
        d.pixels = -1;
        return d;
    }
    const std::size_t row = static_cast<std::size_t>(width) * static_cast<std::size_t>(perPixel);
    for (std::size_t i = 0; i < a.size(); i += static_cast<std::size_t>(perPixel))
        if (!std::equal(a.begin() + static_cast<std::ptrdiff_t>(i),
                        a.begin() + static_cast<std::ptrdiff_t>(i) + perPixel,
                        b.begin() + static_cast<std::ptrdiff_t>(i))) {
            ++d.pixels;
            for (int k = 0; k < perPixel; ++k)
                d.most = std::max(
                    d.most, apart(a[i + static_cast<std::size_t>(k)], b[i + static_cast<std::size_t>(k)]));
            const int x = static_cast<int>(i % row) / perPixel, y = static_cast<int>(i / row);
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
            d.top = std::min(d.top, y);
            d.bottom = std::max(d.bottom, y);
        }
    return d;
}

TEST(WindowDrawnChangesTest, EveryDrawnChangeTheWindowDrawsInPartHoldsAndShowsWhatAWholePaintWould) {
    struct Size {
        int width, height;
    };
    const struct {
        const char* what;
        const char* screen;
        std::vector<std::string> options;
        std::vector<Size> sizes;  // the first the picture's own
    } displays[] = {
        {"the shared image", "1280x1600x24", {}, {{480, 400}, {320, 240}, {760, 620}}},
        {"a renderer at 16 bits", "1280x1600x16", {}, {{480, 400}, {320, 240}}},
    };
    const char* const before = std::getenv("DISPLAY");
    const std::string saved = before ? before : "";
    for (const auto& d : displays) {
        SCOPED_TRACE(d.what);
        const lvt::testing::VirtualDisplay display(d.screen, d.options);
        ASSERT_FALSE(display.display().empty()) << "Xvfb did not start (scripts/setup installs it)";
        ::setenv("DISPLAY", display.display().c_str(), 1);
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        const lvt::testing::XScreen screen(display.display());
        ASSERT_TRUE(screen.isOpen());
        auto shown = lvt::testing::drawn::windowHolding(UIKit::make<UIKit::UIView>());
        std::string why;
        auto window = lvt::DesktopWindow::open({240, 200}, why);
        ASSERT_TRUE(window) << why;
        ASSERT_EQ(window->scale(), 2);
        const auto turn = [&] {
            window->handlePendingEvents();
            window->redrawIfNeeded();
        };
        Window xWindow = 0;
        ASSERT_TRUE(lvt::testing::pollFor(
            [&] {
                turn();
                return (xWindow = screen.find("Lyravontel")) != 0;
            },
            "the window shown"));
        // What the window shows, as the server has it.
        const auto onScreen = [&] { return screen.pixels(xWindow); };
        for (const auto& size : d.sizes) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            screen.resize(xWindow, size.width, size.height);
            const auto expected = lvt::WindowPicture::place(480, 400, size.width, size.height);
            ASSERT_TRUE(lvt::testing::pollFor(
                [&] {
                    turn();
                    const auto p = window->placement();
                    return screen.attributes(xWindow).width == size.width && p.x == expected.x &&
                           p.y == expected.y && p.width == expected.width && p.height == expected.height;
                },
                "the picture placed in the window's size"));
            for (const auto& c : lvt::testing::drawn::cases()) {
                SCOPED_TRACE(c.what);
                auto view = c.make();
                shown = lvt::testing::drawn::windowHolding(view);
                turn();  // another window: drawn whole
                const int whole = window->wholeFramesDrawn();

                c.change(*view);
                shown->layoutIfNeeded();
                EXPECT_TRUE(window->redrawIfNeeded()) << "the change drawn";
                ASSERT_EQ(window->wholeFramesDrawn(), whole) << "drawn in part";
                const auto kept = window->picture();
                const auto fresh = lvt::WindowPicture::paint(*shown, window->scale());
                ASSERT_TRUE(kept && fresh);
                EXPECT_EQ(difference(kept->rgba(), fresh->rgba(), fresh->width(), 4).where(), "0 pixels")
                    << "the window's picture against a fresh whole paint";
                const auto inPart = onScreen();

                // The window shows its picture whole again, as when the desktop asks it to.
                SDL_Event exposed{};
                exposed.type = SDL_WINDOWEVENT;
                exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
                ASSERT_EQ(SDL_PushEvent(&exposed), 1);
                turn();
                ASSERT_EQ(window->wholeFramesDrawn(), whole + 1);
                EXPECT_EQ(difference(inPart, onScreen(), size.width, 1).where(), "0 pixels")
                    << "what the window shows against its whole picture shown whole";

                if (!lvt::testing::drawn::changesAgain(c)) {
                    c.change(*view);  // the same value again
                    shown->layoutIfNeeded();
                    EXPECT_FALSE(window->redrawIfNeeded()) << "the same value again draws nothing";
                }
            }
        }
        window.reset();
        shown.reset();
    }
    ::setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
