/*
 * Implements the second construction phase, the change of first responder within a window, and the
 * passing of events up the responder chain. The window alone records who is first responder, so
 * taking over means getting the current one to resign and then storing the new one there.
 */
#include "uikit/UIResponder.h"

#include "foundation/TypeName.h"
#include "uikit/UIEvent.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UIWindow.h"

namespace UIKit {

std::string UIResponder::className() const {
    // typeid on a polymorphic object gives its dynamic type, so a subclass reports its own name.
    return Foundation::bareTypeName(typeid(*this));
}

void UIResponder::finishInit() {
    if (initialized_)
        return;
    // Set before didInit, so a nested finishInit returns at once.
    initialized_ = true;
    didInit();
}

bool UIResponder::becomeFirstResponder() {
    if (!canBecomeFirstResponder())
        return false;
    auto w = responderWindow();
    if (!w)
        return false;
    auto current = w->firstResponder();
    if (current.get() == this)
        return true;
    if (current) {
        // Between two inputs the keyboard stays up.
        UIKeyboard::shared().setHandingOver(isTextInput() && current->isTextInput());
        bool resigned = current->resignFirstResponder();
        // Cleared before the refusal is checked, so the handover state does not outlast the resign
        // call.
        UIKeyboard::shared().setHandingOver(false);
        if (!resigned)
            return false;
    }
    w->setFirstResponder(shared_from_this());
    return true;
}

bool UIResponder::resignFirstResponder() {
    auto w = responderWindow();
    // Resigning when another responder holds the window leaves that one in place and still reports
    // success.
    if (w && w->firstResponder().get() == this)
        w->setFirstResponder(nullptr);
    return true;
}

bool UIResponder::isFirstResponder() const {
    auto w = responderWindow();
    return w && w->firstResponder().get() == this;
}

void UIResponder::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    if (auto n = nextResponder())
        n->touchesBegan(touches, event);
}
void UIResponder::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    if (auto n = nextResponder())
        n->touchesMoved(touches, event);
}
void UIResponder::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    if (auto n = nextResponder())
        n->touchesEnded(touches, event);
}
void UIResponder::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    if (auto n = nextResponder())
        n->touchesCancelled(touches, event);
}
void UIResponder::remoteControlReceived(const UIEvent& event) {
    if (auto n = nextResponder())
        n->remoteControlReceived(event);
}

}  // namespace UIKit
