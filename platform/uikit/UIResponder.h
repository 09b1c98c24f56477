#pragma once
// The responder base of views, controllers, the application and its delegate, and two-phase
// construction: make<T>(args...) constructs an object and then runs its init hooks (didInit), so that
// base initialisers can call hooks that subclasses override (layer class, loadView, builders...).
// Objects of this layer are always created through make<T>.

#include <memory>
#include <string>
#include <vector>

namespace UIKit {

class UIEvent;
class UITouch;
class UIWindow;
using UITouchSet = std::vector<std::shared_ptr<UITouch>>;

class UIResponder : public std::enable_shared_from_this<UIResponder> {
  public:
    UIResponder() = default;
    UIResponder(const UIResponder&) = delete;
    UIResponder& operator=(const UIResponder&) = delete;
    virtual ~UIResponder() = default;

    // Runs didInit once; make<T> calls it.
    void finishInit();
    bool isInitialized() const { return initialized_; }

    // The bare class name: interface-file lookup and the view dump use it. By default the name the class
    // is declared with.
    virtual std::string className() const;

    // The next responder up the chain, or null.
    virtual std::shared_ptr<UIResponder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    // Succeeds only for a responder in a window that can become first responder.
    virtual bool becomeFirstResponder();
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    // Text inputs (fields, text views) bring up the keyboard when they become first responder.
    virtual bool isTextInput() const { return false; }
    // The window a responder lives in, or null.
    virtual std::shared_ptr<UIWindow> responderWindow() const { return nullptr; }

    // Touch callbacks; by default passed to the next responder.
    virtual void touchesBegan(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesMoved(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesEnded(const UITouchSet& touches, const UIEvent& event);
    virtual void touchesCancelled(const UITouchSet& touches, const UIEvent& event);
    // Remote-control events; by default passed to the next responder.
    virtual void remoteControlReceived(const UIEvent& event);

    // Called on the top-level objects an interface-file builder returns, after their outlets are set.
    virtual void awakeFromNib() {}

  protected:
    // The second construction phase. Overrides call their base's didInit first.
    virtual void didInit() {}

    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    template <class T>
    std::shared_ptr<const T> selfAs() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }

  private:
    bool initialized_ = false;
};

template <class T, class... Args>
std::shared_ptr<T> make(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    object->finishInit();
    return object;
}

// Marks construction from an interface file (the builder path), for classes that distinguish it.
struct NSCoder {};

}  // namespace UIKit
