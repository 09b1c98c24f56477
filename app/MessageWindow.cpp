#include "MessageWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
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

const CGColor background{1, 1, 1, 1};
const CGColor ink{0.13, 0.13, 0.13, 1};
const CGColor buttonColour{0.17, 0.45, 0.85, 1};
constexpr const char* buttonTitle = "OK";
// On a screen whose size SDL cannot tell.
constexpr int assumedScreenWidth = 800;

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
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
    }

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

MessageWindow::Plan MessageWindow::plan(const std::string& text, int screenWidth) {
    const auto planAt = [&](double scale) {
        Plan p;
        p.scale = scale;
        const CGFloat room = screenWidth / scale - 2 * margin - 2 * padding;
        const CGFloat width = std::max<CGFloat>(1, std::min(textWidth, room));
        const auto size = layOut(text, width).size();
        p.text = {padding, padding, width, std::ceil(size.height)};
        p.size = {width + 2 * padding, p.text.maxY() + padding + buttonSize.height + padding};
        p.button = {p.size.width - padding - buttonSize.width, p.text.maxY() + padding, buttonSize.width,
                    buttonSize.height};
        return p;
    };
    // Doubled only where the text keeps its whole width so.
    const Plan twice = planAt(2);
    return twice.text.width() >= textWidth ? twice : planAt(1);
}

std::unique_ptr<CGContext> MessageWindow::draw(const std::string& text, const Plan& plan) {
    auto picture = std::make_unique<CGContext>(plan.size, plan.scale);
    picture->setFillColor(background);
    picture->fill(CGRect{{0, 0}, plan.size});
    layOut(text, plan.text.width()).draw(*picture, plan.text.origin, ink);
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

bool MessageWindow::show(const std::string& text) {
    // Only the kinds of display named are tried: any other would be tried in turn, saying so on standard
    // error, and one that shows nothing would wait for a close that never comes.
    const std::string requested = std::getenv("SDL_VIDEODRIVER") ? std::getenv("SDL_VIDEODRIVER") : "";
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
    Shown shown;
    SDL_Rect usable{0, 0, assumedScreenWidth, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0)
        usable.w = assumedScreenWidth;
    const Plan planned = plan(text, usable.w);
    const auto picture = draw(text, planned);
    // Hidden until its renderer is made, which may make the window again with another kind of pixels.
    shown.window = SDL_CreateWindow("Lyravontel", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    picture->pixelWidth(), picture->pixelHeight(), SDL_WINDOW_HIDDEN);
    if (shown.window)
        shown.renderer = SDL_CreateRenderer(shown.window, -1, 0);
    if (shown.renderer)
        shown.texture = SDL_CreateTexture(shown.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                          picture->pixelWidth(), picture->pixelHeight());
    if (!shown.texture)
        return false;
    SDL_ShowWindow(shown.window);
    shown.present(*picture);
    SDL_Event event{};
    while (SDL_WaitEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                return true;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_CLOSE)
                    return true;
                if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                    shown.present(*picture);
                break;
            case SDL_KEYDOWN:
                switch (event.key.keysym.sym) {
                    case SDLK_RETURN:
                    case SDLK_KP_ENTER:
                    case SDLK_ESCAPE:
                    case SDLK_SPACE:
                        return true;
                    default:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.button == SDL_BUTTON_LEFT &&
                    planned.button.contains({event.button.x / planned.scale, event.button.y / planned.scale}))
                    return true;
                break;
            default:
                break;
        }
    }
    return true;
}

}  // namespace lvt
