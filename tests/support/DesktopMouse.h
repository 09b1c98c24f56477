#pragma once
// The mouse of a desktop window's tests: button and motion events at a point of the screen (in points),
// at the pixel of the window that shows it, as a person's mouse makes them, for SDL's queue (SDL_PushEvent);
// the window handles them when it next looks at the queue. For the programs that link the app's desktop side.

#include <SDL2/SDL.h>

#include "DesktopWindow.h"

namespace lvt::testing {

// A press (SDL_MOUSEBUTTONDOWN) or release (SDL_MOUSEBUTTONUP) of the left button.
inline SDL_Event mouseButton(const DesktopWindow& window, Uint32 type, UIKit::CGPoint at) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    const auto pixel = window.windowPixel(at);
    e.button.x = static_cast<Sint32>(pixel.x);
    e.button.y = static_cast<Sint32>(pixel.y);
    return e;
}

// A move with the left button held.
inline SDL_Event mouseMotion(const DesktopWindow& window, UIKit::CGPoint at) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.state = SDL_BUTTON_LMASK;
    const auto pixel = window.windowPixel(at);
    e.motion.x = static_cast<Sint32>(pixel.x);
    e.motion.y = static_cast<Sint32>(pixel.y);
    return e;
}

}  // namespace lvt::testing
