/*
 * Shows the app's screen in an SDL window and turns mouse, wheel and keyboard events into
 * ScreenActions. As the run loop's host it works through wait(), which looks for changes when a
 * look is due, sleeps until an event or a deadline, then handles what is queued; wake() cuts the
 * sleep short. Changes are painted into the kept frame_ and go from there to the window's surface
 * or to a renderer's texture, as open() decided. placement_ says where the picture lies in the
 * window, both for drawing and for mapping the mouse back to points.
 */
#include "DesktopWindow.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "MessageWindow.h"
#include "WindowPicture.h"
#include "quartzcore/CALayer.h"
#include "uikit/UIWindow.h"

namespace lvt {

namespace {

constexpr double frameInterval = 1.0 / 60.0;
constexpr double wheelStep = 40.0;  // points per notch

// A steady clock, so that intervals between looks and frames do not jump when the system's time is
// changed.
double clockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// Returns null with the reason in `why` on failure. The driver check has to shut SDL down itself;
// once the object exists, its destructor does that.
std::shared_ptr<DesktopWindow> DesktopWindow::open(UIKit::CGSize points, std::string& why) {
    const char* requested = std::getenv("SDL_VIDEODRIVER");
    // A driver named in the environment skips this test, as it may need no display variable.
    if (!requested && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        why = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        why = SDL_GetError();
        return nullptr;
    }
    // A driver that shows nothing is no window unless asked for by name.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    if ((driver == "offscreen" || driver == "dummy") && !(requested && driver == requested)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SDL_Quit();
        why = "no display: only the " + driver + " video driver answers";
        return nullptr;
    }
    // On X11 the window's surface is the server's shared image, each changed part put on the screen by
    // itself; left to its default, SDL makes it a texture drawn whole through OpenGL at every frame (with
    // a software renderer, a whole window's copy for each tick of a clock). A choice made in the
    // environment stands.
    if (driver == "x11" && !SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION))
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::shared_ptr<DesktopWindow> w(new DesktopWindow());
    w->points_ = points;
    Display display;
    SDL_Rect usable{0, 0, 0, 0};
    // Usable bounds leave out areas such as panels; the full bounds are the fallback. With
    // neither, `usable` stays empty and SDL centres the window.
    if ((SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) ||
        (SDL_GetDisplayBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0))
        display.usable = Display::Area{usable.x, usable.y, usable.w, usable.h};
    float dotsPerInch = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &dotsPerInch, nullptr) == 0)
        display.dotsPerInch = dotsPerInch;
    Opening planned = opening(points, display);
    w->scale_ = planned.scale;
    w->window_ = SDL_CreateWindow("Lyravontel", planned.x.value_or(static_cast<int>(SDL_WINDOWPOS_CENTERED)),
                                  planned.y.value_or(static_cast<int>(SDL_WINDOWPOS_CENTERED)), planned.width,
                                  planned.height, SDL_WINDOW_RESIZABLE);
    // The window manager's frame is known once the window shows: the window and its frame fit together.
    if (w->window_ && display.usable) {
        // Pending window events are taken in before the frame is measured. Borders that add up to
        // zero leave the first plan in force.
        SDL_PumpEvents();
        if (SDL_GetWindowBordersSize(w->window_, &display.frameTop, &display.frameLeft, &display.frameBottom,
                                     &display.frameRight) == 0 &&
            display.frameTop + display.frameLeft + display.frameBottom + display.frameRight > 0) {
            planned = opening(points, display);
            w->scale_ = planned.scale;
            SDL_SetWindowSize(w->window_, planned.width, planned.height);
            // x and y hold values here, because opening() fills both whenever `usable` is set.
            SDL_SetWindowPosition(w->window_, *planned.x, *planned.y);
        }
    }
    // The picture's size follows from points and scale alone, even where the window was planned
    // smaller: 375 by 667 points at scale 2 make 750 by 1334 pixels.
    const int pictureWidth = static_cast<int>(std::lround(points.width * w->scale_));
    const int pictureHeight = static_cast<int>(std::lround(points.height * w->scale_));
    const int width = pictureWidth, height = pictureHeight;
    // A window whose pixels are laid out as the frame's (32-bit, blue first in memory) takes the changed
    // parts straight into its surface and shows only those; another goes through a renderer's texture.
    const Uint32 format = w->window_ ? SDL_GetWindowPixelFormat(w->window_) : Uint32{SDL_PIXELFORMAT_UNKNOWN};
    w->direct_ = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_ARGB8888;
    // SDL does not allow a renderer and the window's surface to be combined on one window, so only
    // one route is set up.
    if (w->window_ && !w->direct_)
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, 0);
    if (w->renderer_) {
        w->texture_ = SDL_CreateTexture(w->renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                        width, height);
        if (w->texture_)  // blended between neighbours where the window shows it at another size
            SDL_SetTextureScaleMode(w->texture_, SDL_ScaleModeLinear);
    }
    w->wakeEvent_ = SDL_RegisterEvents(1);
    if ((!w->direct_ && !w->texture_) || !w->window_ || w->wakeEvent_ == static_cast<std::uint32_t>(-1)) {
        why = SDL_GetError();
        return nullptr;  // the destructor releases what was made
    }
    int shownWidth = 0, shownHeight = 0;
    // The window may have got another size than was asked for, so the placement starts from the
    // actual one.
    SDL_GetWindowSize(w->window_, &shownWidth, &shownHeight);
    w->placement_ = WindowPicture::place(width, height, shownWidth, shownHeight);
    w->pictureWidth_ = width;
    w->pictureHeight_ = height;
    SDL_StartTextInput();
    return w;
}

// Calculates only from its arguments, so open() can call it before and after the frame is known.
// For 375 by 667 points, no known density, a usable area of 1920 by 1040 at 0,0 and a frame of 30
// on top, the room is 1920 by 1010. Twice 667 does not fit, so the scale is 1, and the window goes
// to x 772 and y 30 + 171 = 201.
DesktopWindow::Opening DesktopWindow::opening(UIKit::CGSize points, const Display& display) {
    const auto& usable = display.usable;
    // The room the usable area leaves inside the window manager's frame.
    const int roomWidth = usable ? std::max(1, usable->width - display.frameLeft - display.frameRight) : 0;
    // At least 1, so that a frame larger than the usable area does not leave a zero or negative
    // room.
    const int roomHeight = usable ? std::max(1, usable->height - display.frameTop - display.frameBottom) : 0;
    Opening o;
    // The display's density tells the scale; where it cannot be told (a virtual display), 2 where the
    // screen fits at 2, else 1.
    if (std::isfinite(display.dotsPerInch) && display.dotsPerInch > 0)
        o.scale = MessageWindow::scaleFor(display.dotsPerInch);
    else
        o.scale = !usable || (points.width * 2 <= roomWidth && points.height * 2 <= roomHeight) ? 2 : 1;
    const int pictureWidth = static_cast<int>(std::lround(points.width * o.scale));
    const int pictureHeight = static_cast<int>(std::lround(points.height * o.scale));
    o.width = pictureWidth;
    o.height = pictureHeight;
    if (!usable)
        return o;
    // The picture whole where it fits with the frame, else as large as fits with its proportions kept, in
    // the middle of the room the frame leaves.
    if (pictureWidth > roomWidth || pictureHeight > roomHeight) {
        // Only the window shrinks; o.scale stays, and the picture is scaled down when it is shown.
        const Placement fitted = WindowPicture::place(pictureWidth, pictureHeight, roomWidth, roomHeight);
        o.width = fitted.width;
        o.height = fitted.height;
    }
    o.x = usable->x + display.frameLeft + (roomWidth - o.width) / 2;
    o.y = usable->y + display.frameTop + (roomHeight - o.height) / 2;
    return o;
}

// Each object goes before the one it was made from. Members may still be null, since open() drops
// half-made windows through here too. SDL_Quit() ends SDL for the whole process.
DesktopWindow::~DesktopWindow() {
    if (texture_)
        SDL_DestroyTexture(texture_);
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    SDL_Quit();
}

// Keeps at most one wake event in the queue: the exchange tells whether one is already on its way,
// and handle() clears the mark when it arrives.
void DesktopWindow::wake() {
    if (wakePending_.exchange(true))
        return;
    SDL_Event event{};
    event.type = wakeEvent_;
    // An event the queue did not take leaves no mark behind, so that the next wake tries again.
    if (SDL_PushEvent(&event) <= 0)
        wakePending_ = false;
}

// Takes off the picture's offset, then the window's stretching, then the scale. For a picture 750
// wide shown 375 wide at x 100 with scale 2, across is 0.5 and window pixel 200 becomes (200 -
// 100) / 0.5 / 2 = 100 points.
UIKit::CGPoint DesktopWindow::toPoints(double x, double y) const {
    const double across = static_cast<double>(placement_.width) / std::max(1, pictureWidth_);
    const double down = static_cast<double>(placement_.height) / std::max(1, pictureHeight_);
    // A placement without extent would lead to a division by zero, so the scale alone is used.
    if (!(across > 0) || !(down > 0))
        return {x / scale_, y / scale_};
    return {(x - placement_.x) / across / scale_, (y - placement_.y) / down / scale_};
}

// The inverse of toPoints(): in its example, point 100 goes back to 100 + 100 * 2 * 0.5 = 200.
UIKit::CGPoint DesktopWindow::windowPixel(UIKit::CGPoint point) const {
    const double across = static_cast<double>(placement_.width) / std::max(1, pictureWidth_);
    const double down = static_cast<double>(placement_.height) / std::max(1, pictureHeight_);
    return {placement_.x + point.x * scale_ * across, placement_.y + point.y * scale_ * down};
}

// Finds the size to draw into, and the surface on the direct route. The surface is fetched anew on
// each call because SDL invalidates it when the window is resized.
bool DesktopWindow::windowPixels(int& width, int& height, SDL_Surface*& surface) {
    surface = direct_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (surface) {
        width = surface->w;
        height = surface->h;
        return width > 0 && height > 0;
    }
    return renderer_ && SDL_GetRendererOutputSize(renderer_, &width, &height) == 0 && width > 0 && height > 0;
}

// Keeps the time of the first input not yet answered by a frame, so a burst of input is measured
// from its start.
void DesktopWindow::noteInput() {
    checkPending_ = true;
    if (!inputAt_)
        inputAt_ = clockSeconds();
}

void DesktopWindow::flushMove() {
    if (pendingMove_) {
        actions_.move(*pendingMove_);
        pendingMove_.reset();
        checkPending_ = true;
    }
}

void DesktopWindow::handle(const SDL_Event& event) {
    if (event.type == wakeEvent_) {
        wakePending_ = false;
        return;
    }
    if (event.type == SDL_MOUSEMOTION) {
        // Motion matters only during a touch with the left button still down. Only the newest
        // position is kept.
        if (actions_.isTouching() && (event.motion.state & SDL_BUTTON_LMASK))
            pendingMove_ = toPoints(event.motion.x, event.motion.y);  // merged with later moves
        return;
    }
    // A merged move is delivered before the event that follows it, so that a release does not
    // overtake the drag that led to it.
    flushMove();
    switch (event.type) {
        case SDL_QUIT:
            closed_ = true;
            Foundation::RunLoop::main().stop();
            break;
        case SDL_WINDOWEVENT:
            // Without the focus the button's release may never arrive, so the touch is ended here.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                actions_.cancelTouch();
            else if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                closed_ = true;
                Foundation::RunLoop::main().stop();
            } else if (event.window.event == SDL_WINDOWEVENT_EXPOSED)
                drawnOnce_ = false;
            // Window events ask for a new look; an exposed window has also lost drawnOnce_, which
            // forces a whole picture.
            checkPending_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT) {
                actions_.press(toPoints(event.button.x, event.button.y));
                noteInput();
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT) {
                actions_.release(toPoints(event.button.x, event.button.y));
                noteInput();
            }
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            SDL_GetMouseState(&x, &y);
            // SDL reverses the values of a flipped wheel, and the sign turns them back. SDL counts
            // away from the user as positive, so wheel.y = -1 gives a vertical distance of +40
            // points.
            const int sign = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
            ScreenActions::scroll(toPoints(x, y),
                                  {sign * event.wheel.x * wheelStep, -sign * event.wheel.y * wheelStep});
            noteInput();
            break;
        }
        case SDL_TEXTINPUT:
            ScreenActions::type(event.text.text);
            noteInput();
            break;
        case SDL_KEYDOWN:
            // Characters arrive as SDL_TEXTINPUT, so only keys with an action of their own are
            // handled here. Others return before noteInput() and start no measurement.
            switch (event.key.keysym.sym) {
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    ScreenActions::submit();
                    break;
                case SDLK_BACKSPACE:
                    ScreenActions::deleteBackward();
                    break;
                case SDLK_ESCAPE:
                    ScreenActions::goBack();
                    break;
                default:
                    return;
            }
            noteInput();
            break;
        default:
            break;
    }
}

// The move is flushed only after the queue is empty, so a run of motion events ends in one move.
void DesktopWindow::handlePendingEvents() {
    SDL_Event event{};
    while (SDL_PollEvent(&event))
        handle(event);
    flushMove();
}

// Returns whether a frame was shown. It collects the changed areas, chooses between a whole
// picture and a repaint, draws into frame_, then copies those pixels out and shows them.
// lastLookAt_ is set even if nothing gets drawn, which is what lets wait() limit the looks.
bool DesktopWindow::redrawIfNeeded() {
    checkPending_ = false;
    lastLookAt_ = clockSeconds();
    auto window = ScreenActions::window();
    if (!window || !window->layer())
        return false;
    const auto& root = window->layer();
    const UIKit::CGSize size = window->bounds().size;
    int width = 0, height = 0;
    SDL_Surface* surface = nullptr;
    if (!windowPixels(width, height, surface))
        return false;
    // Changes are taken only once there are pixels to draw into, so the early returns above leave
    // them for a later look.
    std::vector<UIKit::CGRect> changed = changes_.take(*root);
    // A window of another size than when it was drawn last shows the whole picture again, placed anew.
    const bool whole = !drawnOnce_ || drawnLayer_.lock() != root || !frame_ || frame_->size() != size ||
                       frame_->scale() != scale_ || width != shownWidth_ || height != shownHeight_;
    if (!whole && changed.empty()) {
        // Input that changed nothing must not count towards the delay of some later frame.
        inputAt_.reset();
        return false;
    }
    if (whole) {
        // The pixel buffer is reused where size and scale still match, but has to be emptied of
        // the old picture first.
        if (frame_ && frame_->size() == size && frame_->scale() == scale_)
            frame_->clear();
        else
            frame_ = std::make_unique<CoreGraphics::CGContext>(size, scale_);
        placement_ = WindowPicture::place(frame_->pixelWidth(), frame_->pixelHeight(), width, height);
        pictureWidth_ = frame_->pixelWidth();
        pictureHeight_ = frame_->pixelHeight();
        shownWidth_ = width;
        shownHeight_ = height;
    }
    const bool exact = placement_.isExact(frame_->pixelWidth(), frame_->pixelHeight());
    if (texture_) {
        int textureWidth = 0, textureHeight = 0;
        SDL_QueryTexture(texture_, nullptr, nullptr, &textureWidth, &textureHeight);
        // Areas are locked in the texture by the frame's coordinates, so both need the same size.
        if (textureWidth != frame_->pixelWidth() || textureHeight != frame_->pixelHeight()) {
            SDL_DestroyTexture(texture_);
            texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING,
                                         frame_->pixelWidth(), frame_->pixelHeight());
            if (!texture_)
                return false;
            SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        }
    }
    // Parts of the window to show, in window pixels; only the surface route fills and uses this.
    std::vector<SDL_Rect> shown;
    // Hands the pixels of `area` of the frame to the window.
    auto upload = [&](const WindowPicture::Area& area) {
        if (area.width <= 0 || area.height <= 0)
            return;
        if (surface) {
            if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
                return;
            auto* pixels = static_cast<std::uint8_t*>(surface->pixels);
            if (exact) {
                // Row y starts y * pitch bytes in, as a row may be longer than its pixels; column
                // x lies x * 4 bytes further, at 4 bytes a pixel.
                WindowPicture::copyPixels(
                    *frame_, area, pixels + static_cast<std::ptrdiff_t>(area.y) * surface->pitch + area.x * 4,
                    surface->pitch);
                shown.push_back({area.x, area.y, area.width, area.height});
            } else {
                // Scaling moves and resizes the area, so the rectangle to show is the returned one
                // and not `area`.
                const auto to = WindowPicture::copyScaled(*frame_, area, placement_, pixels, width, height,
                                                          surface->pitch);
                if (to.width > 0 && to.height > 0)
                    shown.push_back({to.x, to.y, to.width, to.height});
            }
            if (SDL_MUSTLOCK(surface))
                SDL_UnlockSurface(surface);
            return;
        }
        // The texture holds the picture at its own size; the renderer scales it into the window.
        const SDL_Rect rect{area.x, area.y, area.width, area.height};
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, &rect, &pixels, &pitch) == 0) {
            WindowPicture::copyRGBA(*frame_, area, static_cast<std::uint8_t*>(pixels), pitch);
            SDL_UnlockTexture(texture_);
        }
    };
    if (whole) {
        window->render(*frame_);
        // The bars around a scaled picture are painted with whole frames only; repaints draw
        // inside the picture and leave them standing.
        if (surface && !exact) {
            if (!SDL_MUSTLOCK(surface) || SDL_LockSurface(surface) == 0) {
                WindowPicture::paintBars(placement_, static_cast<std::uint8_t*>(surface->pixels), width,
                                         height, surface->pitch);
                if (SDL_MUSTLOCK(surface))
                    SDL_UnlockSurface(surface);
            }
        }
        upload({0, 0, frame_->pixelWidth(), frame_->pixelHeight()});
        // upload() noted only the picture's rectangle, but the bars have to be shown as well.
        if (surface)
            shown.assign(1, SDL_Rect{0, 0, width, height});
        // Another root layer at the next look forces a whole picture. The reference is weak, so it
        // does not keep an old tree alive.
        drawnLayer_ = root;
        ++wholeFrames_;
    } else {
        const auto areas =
            WindowPicture::repaint(*window, std::move(changed), changes_.blurReach(), *frame_, pieces_);
        if (areas.empty()) {  // the changes lie outside the window
            inputAt_.reset();
            return false;
        }
        for (const auto& area : areas)
            upload(area);
    }
    if (surface) {
        if (!shown.empty())
            SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size()));
    } else if (renderer_) {
        // SDL leaves the back buffer undefined after presenting, so the whole texture is drawn
        // again even for a small change. Clearing to black makes the bars.
        const SDL_Rect to{placement_.x, placement_.y, placement_.width, placement_.height};
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, &to);
        SDL_RenderPresent(renderer_);
    }
    drawnOnce_ = true;
    ++frames_;
    lastFrameAt_ = clockSeconds();
    if (inputAt_)
        inputToFrame_ = lastFrameAt_ - *inputAt_;
    inputAt_.reset();
    return true;
}

// Null before the first frame, and again after the window was exposed until it is redrawn.
std::shared_ptr<CoreGraphics::CGImage> DesktopWindow::picture() const {
    return drawnOnce_ && frame_ ? frame_->makeImage() : nullptr;
}

void DesktopWindow::wait(Foundation::TimeInterval seconds) {
    // Every turn of the loop may have changed the tree: look again, once the frame interval has passed.
    checkPending_ = true;
    double timeout = seconds;
    // A look at the tree (and a frame when something changed) at most once a frame interval, however
    // often the loop turns.
    const double sinceLook = clockSeconds() - lastLookAt_;
    // A negative lastLookAt_ counts as no look yet, so the first call draws without waiting.
    if (lastLookAt_ < 0 || sinceLook >= frameInterval)
        redrawIfNeeded();
    if (checkPending_) {
        // A look that was put off shortens the sleep: if the last was 10 ms ago, about 6.7 ms
        // remain, even when a negative `seconds` set no limit.
        const double untilFrame = std::max(0.0, frameInterval - (clockSeconds() - lastLookAt_));
        timeout = timeout < 0 ? untilFrame : std::min(timeout, untilFrame);
    }
    SDL_Event event{};
    // Rounded up, because rounding down would turn the last fraction of a millisecond into waits
    // of 0 that keep the loop spinning.
    const int ms = timeout < 0 ? -1 : static_cast<int>(std::ceil(timeout * 1000));
    if (ms < 0 ? SDL_WaitEvent(&event) : SDL_WaitEventTimeout(&event, ms))
        handle(event);
    // The wait hands over one event at most; the rest of the queue, and a move still pending, are
    // dealt with here.
    handlePendingEvents();
}

}  // namespace lvt
