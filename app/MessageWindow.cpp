/*
 * Lays out a message box, paints it into a bitmap and runs its own SDL event loop until something
 * ends it. The plan is made once from the screen's size and density; drawing turns that plan and a
 * scroll offset into a picture, which is copied into a texture and presented. Scrolling repeats
 * only the drawing, so the picture keeps the pixel size the window and texture were made with.
 * Planning and drawing work in points and touch no display; the plan's scale turns points into
 * pixels.
 */
#include "MessageWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "uikit/NSTextLayout.h"
#include "uikit/UIFont.h"

namespace lvt {

using CoreGraphics::CGColor;
using CoreGraphics::CGContext;
using UIKit::CGFloat;
using UIKit::CGRect;

namespace {

// Also the colour of the button's title, so it has to stand out against buttonColour too.
const CGColor background{1, 1, 1, 1};
const CGColor ink{0.13, 0.13, 0.13, 1};
const CGColor buttonColour{0.17, 0.45, 0.85, 1};
const CGColor scrollBarColour{0.6, 0.6, 0.6, 1};
constexpr const char* buttonTitle = "OK";
// On a screen whose size SDL cannot tell.
constexpr SDL_Rect assumedScreen{0, 0, 800, 600};
// How often what the window tells is asked again.
constexpr auto checkEvery = std::chrono::milliseconds(250);
// How far the wheel and the arrow keys scroll, in points.
constexpr CGFloat scrollStep = 40;

// Planning and drawing both wrap the text through here: with another width or font in one of them,
// the planned height would not match the lines drawn.
UIKit::NSTextLayout layOut(const std::string& text, CGFloat width) {
    UIKit::NSTextLayout::Options options;
    options.width = width;
    return UIKit::NSTextLayout(text, UIKit::UIFont::systemFont(MessageWindow::fontSize), options);
}

// What SDL made for the window, released in reverse order, with the video it started.
struct Shown {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    ~Shown() {
        // The texture depends on the renderer and the renderer on the window, hence this order.
        // Any of them is null when show gave up before making it.
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
    }

    // The texture's rows may be longer than the picture's, so the copy is given the pitch. If the
    // lock fails, what the texture held before is presented again.
    void present(const CGContext& picture) const {
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            picture.copyRGBA(static_cast<std::uint8_t*>(pixels), pitch);
            SDL_UnlockTexture(texture);
        }
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
};

}  // namespace

double MessageWindow::scaleFor(double dotsPerInch) {
    if (!std::isfinite(dotsPerInch) || dotsPerInch <= 0)
        return 1;
    return std::clamp(std::round(dotsPerInch / baseDensity), 1.0, 4.0);
}

// Exactly 0 for a text that fits, as plan then gives the box the same rounded-up height. A text of
// 600 points in a box of 474 scrolls by 126.
CGFloat MessageWindow::Plan::scrollRange() const {
    return std::max<CGFloat>(0, textHeight - text.height());
}

MessageWindow::Plan MessageWindow::plan(const std::string& text, UIKit::CGSize screen, double scale) {
    Plan p;
    p.scale = std::isfinite(scale) && scale >= 1 ? scale : 1;
    // The most the text's box may take, in points, with the margins, the padding and the button around it.
    const CGFloat widest = std::max<CGFloat>(1, screen.width / p.scale - 2 * margin - 2 * padding);
    // Three paddings go down the window: above the text, between text and button, and below the
    // button. On 800 by 600 pixels at scale 1 that leaves 600 - 32 - 60 - 34 = 474 points, and 800
    // - 32 - 40 = 728 across. The floor of 1 keeps a tiny screen from giving a negative box.
    const CGFloat tallest =
        std::max<CGFloat>(1, screen.height / p.scale - 2 * margin - 3 * padding - buttonSize.height);
    CGFloat width = std::min(textWidth, widest);
    CGFloat height = layOut(text, width).size().height;
    // Widens in one step to all the room there is, then measures again, since the height found
    // before belongs to the narrower wrapping.
    if (height > tallest && width < widest) {
        width = widest;
        height = layOut(text, width).size().height;
    }
    p.textHeight = std::ceil(height);
    p.text = {padding, padding, width, std::min(p.textHeight, tallest)};
    p.size = {width + 2 * padding, p.text.maxY() + padding + buttonSize.height + padding};
    // Lined up with the text's right edge: for a text 420 wide the window is 460, and the button
    // starts at 460 - 20 - 88 = 352.
    p.button = {p.size.width - padding - buttonSize.width, p.text.maxY() + padding, buttonSize.width,
                buttonSize.height};
    return p;
}

std::unique_ptr<CGContext> MessageWindow::draw(const std::string& text, const Plan& plan, CGFloat scrolled) {
    auto picture = std::make_unique<CGContext>(plan.size, plan.scale);
    picture->setFillColor(background);
    picture->fill(CGRect{{0, 0}, plan.size});
    const CGFloat range = plan.scrollRange();
    scrolled = std::clamp<CGFloat>(scrolled, 0, range);
    // The clip keeps scrolled lines out of the padding and off the button. It must be undone
    // before the bar and the button are drawn, as both lie outside the text's box.
    picture->saveGState();
    picture->clip(plan.text);
    layOut(text, plan.text.width()).draw(*picture, {plan.text.minX(), plan.text.minY() - scrolled}, ink);
    picture->restoreGState();
    if (range > 0) {
        // A thin bar beside the text tells how much of it shows, and where.
        const CGFloat length =
            std::max<CGFloat>(12, plan.text.height() * plan.text.height() / plan.textHeight);
        // Centred in the right padding. With 948 points of text in a box of 474 the bar is 237
        // long, and at the full scroll of 474 it has moved down by 237, so that it ends level with
        // the box.
        picture->setFillColor(scrollBarColour);
        picture->fill(CGRect{plan.text.maxX() + padding / 2 - 1.5,
                             plan.text.minY() + (plan.text.height() - length) * scrolled / range, 3, length});
    }
    using Kind = CoreGraphics::CGPathElement::Kind;
    picture->setFillColor(buttonColour);
    picture->addPath({{{Kind::roundedRect, {}, plan.button, 6}}});
    picture->fillPath();
    const auto title = layOut(buttonTitle, 0);
    const auto titleSize = title.size();
    title.draw(*picture,
               {plan.button.midX() - titleSize.width / 2, plan.button.midY() - titleSize.height / 2},
               background);
    return picture;
}

bool MessageWindow::show(const std::string& text, const Options& options) {
    // Only the kinds of display named are tried: any other would be tried in turn, saying so on standard
    // error, and one that shows nothing would wait for a close that never comes.
    const std::string requested = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
    // With both variables set this becomes "x11,wayland", a list SDL tries in order. A driver
    // asked for by name takes precedence over it.
    std::string named;
    if (std::getenv("DISPLAY"))
        named = "x11";
    if (std::getenv("WAYLAND_DISPLAY"))
        named += named.empty() ? "wayland" : ",wayland";
    if (requested == "offscreen" || requested == "dummy" || (requested.empty() && named.empty()))
        return false;
    SDL_SetHint(SDL_HINT_VIDEODRIVER, requested.empty() ? named.c_str() : requested.c_str());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        SDL_Quit();
        return false;
    }
    // Made only once SDL has started, because its destructor shuts the video down; from here on
    // every return releases what was made.
    Shown shown;
    SDL_Rect usable{};
    // Falls back from the usable area to the whole display, then to assumedScreen. An empty area
    // counts as a failure.
    if ((SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) &&
        (SDL_GetDisplayBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0))
        usable = assumedScreen;
    float dotsPerInch = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &dotsPerInch, nullptr) != 0)
        dotsPerInch = 0;
    const Plan planned =
        plan(text, {static_cast<CGFloat>(usable.w), static_cast<CGFloat>(usable.h)}, scaleFor(dotsPerInch));
    CGFloat scrolled = 0;
    auto picture = draw(text, planned, scrolled);
    const int width = picture->pixelWidth(), height = picture->pixelHeight();
    // Hidden until its renderer is made, which may make the window again with another kind of pixels;
    // in the middle of the screen's usable part.
    shown.window =
        SDL_CreateWindow("Lyravontel", usable.x + std::max(0, (usable.w - width) / 2),
                         usable.y + std::max(0, (usable.h - height) / 2), width, height, SDL_WINDOW_HIDDEN);
    if (shown.window)
        shown.renderer = SDL_CreateRenderer(shown.window, -1, 0);
    // Each step runs only if the one before it succeeded, so the texture alone tells whether all
    // three were made.
    if (shown.renderer)
        shown.texture = SDL_CreateTexture(shown.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                          width, height);
    if (!shown.texture)
        return false;
    SDL_ShowWindow(shown.window);
    shown.present(*picture);
    // At either end of the range the offset stays the same, and nothing is drawn again.
    const auto scrollBy = [&](CGFloat points) {
        const CGFloat to = std::clamp<CGFloat>(scrolled + points, 0, planned.scrollRange());
        if (to == scrolled)
            return;
        scrolled = to;
        picture = draw(text, planned, scrolled);
        shown.present(*picture);
    };
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + options.timeout;
    auto nextCheck = Clock::now() + checkEvery;
    for (;;) {
        const auto now = Clock::now();
        // From here on the result is true however the window ends: it says that the message was
        // shown, not how it was closed.
        if (now >= deadline)
            return true;
        if (now >= nextCheck) {
            // Runs on this thread between events, so a slow answer holds up the window.
            if (options.stillTrue && !options.stillTrue())
                return true;
            nextCheck = now + checkEvery;
        }
        // Rounded up, so that a remainder of 0.3 ms waits 1 ms instead of spinning through waits
        // of 0.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(std::min(deadline, nextCheck) - now);
        SDL_Event event{};
        if (!SDL_WaitEventTimeout(&event, static_cast<int>(std::max<long long>(1, wait.count()))))
            continue;
        switch (event.type) {
            case SDL_QUIT:
                return true;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    return true;
                // The window's content may be lost when it was covered; the picture at hand is
                // still current and needs no drawing.
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    shown.present(*picture);
                break;
            case SDL_MOUSEWHEEL:
                // SDL counts the wheel positive away from the user, which moves towards the start
                // of the text.
                scrollBy(-event.wheel.y * scrollStep);
                break;
            case SDL_KEYDOWN:
                switch (event.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                    case SDLK_ESCAPE:
                    case SDLK_SPACE:
                        return true;
                    case SDLK_UP:
                        scrollBy(-scrollStep);
                        break;
                    case SDLK_DOWN:
                        scrollBy(scrollStep);
                        break;
                    case SDLK_PAGEUP:
                        scrollBy(-planned.text.height());
                        break;
                    case SDLK_PAGEDOWN:
                        scrollBy(planned.text.height());
                        break;
                    default:
                        break;
                }
                break;
            // The event is in pixels and the plan in points: at scale 2, pixel 800 is point 400.
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT &&
                    planned.button.contains({event.button.x / planned.scale, event.button.y / planned.scale}))
                    return true;
                break;
            default:
                break;
        }
    }
}

}  // namespace lvt
