#pragma once
// The app in a window of the desktop (SDL2): the key window's picture at `scale` pixels per point,
// redrawn where its layers changed what they draw (a view marked as needing display, a control's state,
// a text, an image, a frame, a scroll offset: each layer's signature is compared with the last frame's,
// see CALayerChanges), at most 60 times a second, and not at all otherwise: a frame where nothing
// changed costs a walk over the layers and no drawing. Only the changed parts are drawn again, each with
// as much around it as a blur reads. Between the turns of the app's loop it waits for the desktop's
// events (woken by posts of any thread), so that an idle app takes no processor time.
//
// The window shows the picture at whatever size it is given (a resize, the window manager's choice,
// maximised, full screen): scaled whole into it with its proportions kept and plain bars beside it
// (WindowPicture::place), shown whole again at each change of size; the changed parts are scaled in by
// themselves.
//
// The mouse acts as a finger at the point of the screen drawn under the pointer: a press, its moves and
// its release are one touch (moves that arrive faster than they are handled are merged into the last;
// presses and releases are all handled, in order). The wheel scrolls the scroll view under the pointer.
// Typed text goes to the focused field, Return submits it, Backspace deletes, Escape goes back. Closing
// the window stops the app's loop.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ScreenActions.h"
#include "WindowPicture.h"
#include "coregraphics/CGContext.h"
#include "foundation/RunLoop.h"
#include "quartzcore/CALayerChanges.h"
#include "uikit/UIGeometry.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;
union SDL_Event;

namespace lvt {

class DesktopWindow : public Foundation::RunLoopHost {
  public:
    // Sizes in points: a phone, or a tablet.
    static constexpr UIKit::CGSize phoneSize{375, 667};
    static constexpr UIKit::CGSize tabletSize{768, 1024};

    using Placement = WindowPicture::Placement;

    // Opens the window at the display's scale (from its density; where the display does not tell it, 2
    // where the screen fits at 2 with the window's frame, else 1; see opening), as large as the screen asks
    // at that scale where it fits in the display's usable area with the window's frame, else scaled down to
    // fit, in the middle of that area. Null, with the reason in `why`, when no window can be opened (no
    // display, no video driver).
    static std::shared_ptr<DesktopWindow> open(UIKit::CGSize points, std::string& why);

    // What the display tells of itself, in its pixels: its usable area (none where it cannot be told), its
    // density (not positive where it cannot be told), and the window manager's frame around a window.
    struct Display {
        struct Area {
            int x = 0, y = 0, width = 0, height = 0;
        };
        std::optional<Area> usable;
        double dotsPerInch = 0;
        int frameTop = 0, frameLeft = 0, frameBottom = 0, frameRight = 0;
    };
    // Where the window opens on `display`: the picture's scale, and the window's size and place (its
    // content, without the frame) in the display's pixels; no place where the usable area is not known.
    struct Opening {
        double scale = 1;
        int width = 0, height = 0;
        std::optional<int> x, y;
    };
    static Opening opening(UIKit::CGSize points, const Display& display);
    ~DesktopWindow() override;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    UIKit::CGSize points() const { return points_; }
    // Pixels per point of the screen's picture (the window may show it smaller or larger).
    double scale() const { return scale_; }
    // Where the picture shows in the window as drawn last, in the window's pixels.
    Placement placement() const { return placement_; }
    // The pixel of the window that shows `point` of the screen, and the point of the screen a pixel of the
    // window shows (one outside the picture, on a bar, lies outside the screen).
    UIKit::CGPoint windowPixel(UIKit::CGPoint point) const;
    UIKit::CGPoint toPoints(double x, double y) const;

    void wait(Foundation::TimeInterval seconds) override;
    void wake() override;

    // Handles every event waiting in the desktop's queue.
    void handlePendingEvents();
    // Draws what changed in the key window's picture since the last frame, the whole of it when it is
    // another window or its size changed, or when the desktop asks. Returns whether it drew.
    bool redrawIfNeeded();
    bool isClosed() const { return closed_; }
    int framesDrawn() const { return frames_; }
    // The frames drawn whole (the others drew only the parts that changed).
    int wholeFramesDrawn() const { return wholeFrames_; }
    // The picture the window shows: the frame drawn last (null before the first).
    std::shared_ptr<CoreGraphics::CGImage> picture() const;
    // Seconds from the last handled press, release, key or wheel to the end of the frame that followed.
    std::optional<double> lastInputToFrame() const { return inputToFrame_; }

    // The id of the event type that wakes the window from other threads.
    std::uint32_t wakeEventType() const { return wakeEvent_; }

  private:
    DesktopWindow() = default;
    void handle(const SDL_Event& event);
    void flushMove();
    // The window's size in pixels as its surface or renderer has it now.
    bool windowPixels(int& width, int& height, SDL_Surface*& surface);
    void noteInput();

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    // The frame's pixels go straight into the window's surface (no renderer).
    bool direct_ = false;
    UIKit::CGSize points_;
    double scale_ = 1;
    // Where the picture shows in the window, and its size in pixels.
    Placement placement_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    // The window's size in pixels when it was last drawn whole.
    int shownWidth_ = 0;
    int shownHeight_ = 0;
    std::uint32_t wakeEvent_ = 0;
    std::atomic<bool> wakePending_{false};
    bool closed_ = false;
    ScreenActions actions_;
    std::optional<UIKit::CGPoint> pendingMove_;
    bool drawnOnce_ = false;
    // The root layer of the window drawn last: another one is drawn whole.
    std::weak_ptr<QuartzCore::CALayer> drawnLayer_;
    // What changed in the window's picture since the last look.
    QuartzCore::CALayerChanges changes_;
    int wholeFrames_ = 0;
    double lastFrameAt_ = -1;
    double lastLookAt_ = -1;
    bool checkPending_ = true;
    int frames_ = 0;
    // The frame drawn into, kept from frame to frame (made again when the window's size or scale changes).
    std::unique_ptr<CoreGraphics::CGContext> frame_;
    // Where changed pieces are drawn before they are copied into the frame.
    std::unique_ptr<CoreGraphics::CGContext> pieces_;
    std::optional<double> inputAt_;
    std::optional<double> inputToFrame_;
};

}  // namespace lvt
