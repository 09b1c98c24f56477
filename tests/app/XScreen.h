#pragma once
// The screen of an X server as another program on it sees it: its shown windows, their place and pixels,
// keys sent to them, and their size changed as a window manager changes it. Included last: Xlib's macros
// (Bool, None, Status) would change headers included after it.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace lvt::testing {

class XScreen {
  public:
    explicit XScreen(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
        // A window that goes while it is looked at is no reason to end the test program.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~XScreen() {
        if (display_)
            XCloseDisplay(display_);
    }
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool isOpen() const { return display_ != nullptr; }
    int width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
    int height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

    // The shown window titled `title` at the top of the screen, or 0.
    Window find(const std::string& title) const {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count))
            return 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            XWindowAttributes a{};
            char* name = nullptr;
            if (XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable &&
                XFetchName(display_, children[i], &name) && name && title == name)
                found = children[i];
            if (name)
                XFree(name);
        }
        if (children)
            XFree(children);
        return found;
    }

    XWindowAttributes attributes(Window window) const {
        XWindowAttributes a{};
        XGetWindowAttributes(display_, window, &a);
        return a;
    }

    // The window's pixels, 0xRRGGBB row by row, whatever the screen's depth; empty when they cannot be read.
    std::vector<std::uint32_t> pixels(Window window) const {
        const auto a = attributes(window);
        XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(a.width),
                                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
        std::vector<std::uint32_t> result;
        if (!image)
            return result;
        const Channel red(image->red_mask), green(image->green_mask), blue(image->blue_mask);
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                result.push_back(red.of(p) << 16 | green.of(p) << 8 | blue.of(p));
            }
        XDestroyImage(image);
        return result;
    }

    // Gives the window another size at the screen's top left, as a window manager does (maximising it, or
    // fitting it to a tile).
    void resize(Window window, int width, int height) const {
        XMoveResizeWindow(display_, window, 0, 0, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
        XSync(display_, False);
    }

    void pressKey(Window window, KeySym key) const {
        XEvent event{};
        auto& e = addressed(event.xkey, window);
        e.keycode = XKeysymToKeycode(display_, key);
        send(window, event, {{KeyPress, KeyPressMask}, {KeyRelease, KeyReleaseMask}});
    }

  private:
    // One colour's bits of a pixel, as 8 bits.
    struct Channel {
        explicit Channel(unsigned long mask) : mask(mask) {
            while (mask && !(mask & 1)) {
                mask >>= 1;
                ++shift;
            }
            for (; mask & 1; mask >>= 1)
                ++bits;
        }
        std::uint32_t of(unsigned long pixel) const {
            if (bits == 0)
                return 0;
            const unsigned long value = (pixel & mask) >> shift;
            const unsigned long top = (1ul << bits) - 1;
            return static_cast<std::uint32_t>((value * 255 + top / 2) / top);
        }
        unsigned long mask;
        int shift = 0;
        int bits = 0;
    };

    template <typename Event>
    Event& addressed(Event& e, Window window) const {
        e.display = display_;
        e.window = window;
        e.root = DefaultRootWindow(display_);
        e.same_screen = True;
        return e;
    }

    // `event` as each type in turn.
    void send(Window window, XEvent& event, std::initializer_list<std::pair<int, long>> types) const {
        for (const auto& [type, mask] : types) {
            event.type = type;
            XSendEvent(display_, window, True, mask, &event);
        }
        XFlush(display_);
    }

    Display* display_;
};

}  // namespace lvt::testing
