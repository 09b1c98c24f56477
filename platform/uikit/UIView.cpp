/*
 * Implements the view tree: geometry, appearance, hierarchy, layout, hit testing and animation
 * blocks, with each view's fields as the source that its layer is updated from. The geometry,
 * alpha and background setters write the field, update the layer and report to noteAnimatedChange,
 * which records the change only while an animation block runs. Marking a view for layout queues
 * it, and one run-loop task lays out the marked trees from their roots. Insertion and removal keep
 * the subview list, the superview link and the sublayer order in step. Layout direction, layout
 * queue, animation state and recorder are shared by the whole process.
 */
#include "uikit/UIView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "foundation/ProcessReset.h"
#include "foundation/RunLoop.h"
#include "uikit/NSLayoutConstraint.h"
#include "uikit/UIGestureRecognizer.h"
#include "uikit/UIGraphics.h"
#include "uikit/UIScrollView.h"
#include "uikit/UIViewController.h"
#include "uikit/UIWebView.h"
#include "uikit/UIWindow.h"

namespace UIKit {

namespace {

UIUserInterfaceLayoutDirection& layoutDirection() {
    // Allocated once and never deleted, so the reference outlives static destruction. The reset
    // handler writes the default into the same object, which keeps references already handed out
    // good; the other shared objects here work the same way.
    static auto* d = [] {
        auto* dir = new UIUserInterfaceLayoutDirection(UIUserInterfaceLayoutDirection::leftToRight);
        Foundation::ProcessReset::add("UIKit.UIView.layoutDirection",
                                      [dir] { *dir = UIUserInterfaceLayoutDirection::leftToRight; });
        return dir;
    }();
    return *d;
}

// A subview's layer is drawn in the subviews' order: right below the layer of the next subview, or on top
// of every sublayer when no subview follows it.
void placeLayerOf(const UIView& parent, const UIView& child) {
    const auto& layer = parent.layer();
    if (!layer || !child.layer())
        return;
    // Removed before the search, so that the index found below counts only the other sublayers.
    // Were the layer still in the list ahead of its sibling, the index would be one too high.
    child.layer()->removeFromSuperlayer();
    const auto& siblings = parent.subviews();
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const auto& v) { return v.get() == &child; });
    const auto& sublayers = layer->sublayers();
    // A following sibling whose layer is not among the sublayers is passed over and the next one
    // tried. For subviews A, B, C and child A, the layer goes in at the index of B's layer, or of
    // C's if B's is not there.
    for (auto next = it == siblings.end() ? it : it + 1; next != siblings.end(); ++next) {
        auto found = std::find(sublayers.begin(), sublayers.end(), (*next)->layer());
        if (found != sublayers.end()) {
            layer->insertSublayer(child.layer(), static_cast<std::size_t>(found - sublayers.begin()));
            return;
        }
    }
    layer->addSublayer(child.layer());
}

// Views marked for layout that the next pass visits.
struct LayoutQueue {
    // A mark does not keep a view alive, and a view marked several times is listed several times;
    // the pass sorts out both.
    std::vector<std::weak_ptr<UIView>> marked;
    // True while a pass waits on the run loop, so that any number of marks share one pass.
    bool posted = false;
};

LayoutQueue& layoutQueue() {
    static auto* q = [] {
        auto* lq = new LayoutQueue();
        Foundation::ProcessReset::add("UIKit.UIView.layout", [lq] { *lq = LayoutQueue(); });
        return lq;
    }();
    return *q;
}

struct AnimationState {
    // Indices into the recorder of the animations being defined, innermost last.
    std::vector<std::size_t> defining;
    // A depth rather than a flag: when an inner performWithoutAnimation returns, the outer one
    // still holds recording off.
    int withoutAnimation = 0;
    bool enabled = true;
    unsigned nextId = 1;
};

AnimationState& animationState() {
    static auto* s = [] {
        auto* st = new AnimationState();
        Foundation::ProcessReset::add("UIKit.UIView.animation", [st] { *st = AnimationState(); });
        return st;
    }();
    return *s;
}

// A view without a superview is its own root, and null gives null, which the layout pass uses to
// skip views that are gone.
std::shared_ptr<UIView> rootOf(std::shared_ptr<UIView> v) {
    while (v && v->superview())
        v = v->superview();
    return v;
}

std::string num(double v) {
    char buf[32];
    // Six significant digits without trailing zeros: 1 prints as 1, 0.5 as 0.5 and a third as
    // 0.333333.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------

UIViewAnimationRecorder& UIViewAnimationRecorder::shared() {
    static auto* r = [] {
        auto* rec = new UIViewAnimationRecorder();
        Foundation::ProcessReset::add("UIKit.UIViewAnimationRecorder",
                                      [rec] { *rec = UIViewAnimationRecorder(); });
        return rec;
    }();
    return *r;
}

// A record is listed once even if it changes several properties of the view. The pointers lead
// into the recorder's own storage, so use them before the next animation or reset, which may move
// or erase records.
std::vector<const AnimationRecord*> UIViewAnimationRecorder::recordsFor(
    const std::shared_ptr<UIView>& view) const {
    std::vector<const AnimationRecord*> out;
    for (const auto& r : records_)
        for (const auto& c : r.changes)
            if (c.view.lock() == view) {
                out.push_back(&r);
                break;
            }
    return out;
}

const AnimatedChange* AnimationRecord::change(const std::shared_ptr<UIView>& view,
                                              const std::string& property) const {
    // noteAnimatedChange merges repeated changes of one property, so the first match holds the
    // whole change from first to last value.
    for (const auto& c : changes)
        if (c.view.lock() == view && c.property == property)
            return &c;
    return nullptr;
}

std::string toString(const AnimatedValue& v) {
    // std::visit needs an overload for each alternative of AnimatedValue, so a type added there
    // needs one here too. The empty alternative stands for a missing value, such as a cleared
    // background colour.
    struct Visitor {
        std::string operator()(std::monostate) const { return "nil"; }
        std::string operator()(double d) const { return num(d); }
        std::string operator()(CGPoint p) const { return CoreGraphics::toString(p); }
        std::string operator()(CGSize s) const { return CoreGraphics::toString(s); }
        std::string operator()(const CGRect& r) const { return CoreGraphics::toString(r); }
        std::string operator()(const CGAffineTransform& t) const {
            return "[" + num(t.a) + " " + num(t.b) + " " + num(t.c) + " " + num(t.d) + " " + num(t.tx) + " " +
                   num(t.ty) + "]";
        }
        std::string operator()(const UIColor& c) const { return c.hexString(); }
    };
    return std::visit(Visitor{}, v);
}

// ---------------------------------------------------------------------------------------------------

UIView::UIView(const CGRect& frame) {
    // A negative size is turned into the same area with a positive one: {10, 10, -4, 6} becomes
    // {6, 10, 4, 6}, which gives the centre (8, 13).
    CGRect f = frame.standardized();
    bounds_ = {0, 0, f.size.width, f.size.height};
    center_ = {f.midX(), f.midY()};
}

UIView::~UIView() = default;

// Separate from the constructor because shared_from_this works only once a shared_ptr owns the
// view.
void UIView::didInit() {
    UIResponder::didInit();
    layer_ = makeLayer();
    if (!layer_)
        layer_ = QuartzCore::CALayer::layer();
    layer_->setDelegate(std::static_pointer_cast<UIView>(shared_from_this()));
    // Values set before the layer existed, such as the constructor's frame, are so far only in the
    // fields; this copies them over.
    syncLayer();
    // A scroll view, and so a table or collection view, clips its content to its bounds from the start
    // (its owner may turn that off).
    if (dynamic_cast<UIScrollView*>(this))
        layer_->setMasksToBounds(true);
}

// The setters may run before didInit has made the layer, hence the check; syncLayer catches up
// later.
void UIView::syncGeometry() {
    if (!layer_)
        return;
    layer_->setBounds(bounds_);
    layer_->setPosition(center_);
}

void UIView::syncLayer() {
    if (!layer_)
        return;
    layer_->setBounds(bounds_);
    layer_->setPosition(center_);
    layer_->setTransform(QuartzCore::CATransform3DMakeAffineTransform(transform_));
    layer_->setOpacity(static_cast<float>(alpha_));
    layer_->setHidden(hidden_);
    layer_->setBackgroundColor(backgroundColor_ ? std::optional(backgroundColor_->cgColor()) : std::nullopt);
}

// --- Geometry ----------------------------------------------------------------------------------------

CGRect UIView::frame() const {
    // The frame is not stored but worked out: the size is centred on zero, transformed, then moved
    // to the centre. A 100 by 40 view centred at (50, 50) and turned by 90 degrees has the frame
    // {30, 0, 40, 100}.
    CGRect local{-bounds_.size.width / 2, -bounds_.size.height / 2, bounds_.size.width, bounds_.size.height};
    if (!transform_.isIdentity())
        local = local.applying(transform_);
    return local.offsetBy(center_.x, center_.y);
}

void UIView::setFrame(const CGRect& frame) {
    CGRect f = frame.standardized();
    // Taken before any field is written, since frame() is computed from the fields changed below.
    CGRect oldFrame = this->frame();
    CGSize oldSize = bounds_.size;
    CGSize size = f.size;
    if (!transform_.isIdentity()) {
        // The untransformed size whose transformed bounding box has the requested size.
        CGFloat a = std::abs(transform_.a), b = std::abs(transform_.b), c = std::abs(transform_.c),
                d = std::abs(transform_.d);
        // The bounding box of a size w by h is a*w + c*h wide and b*w + d*h high, with absolute
        // values; this solves the two equations for w and h. At scale 2 the determinant is 4, and
        // a frame of 200 by 100 gives a size of 100 by 50.
        CGFloat det = a * d - b * c;
        if (std::abs(det) > 1e-12) {
            size = {(d * f.size.width - c * f.size.height) / det,
                    (a * f.size.height - b * f.size.width) / det};
        } else {
            // At 45 degrees all four values are equal and the determinant is practically zero, so
            // no single size fits the box. The size stays and only the centre moves.
            size = bounds_.size;
        }
    }
    bounds_.size = size;
    center_ = {f.midX(), f.midY()};
    syncGeometry();
    // The new value is read back from frame(), as it can differ from the requested one when the
    // size could not be solved.
    noteAnimatedChange("frame", oldFrame, this->frame());
    if (oldSize != bounds_.size)
        boundsSizeChanged(oldSize);
}

// The centre stays put, so without a transform a view widened from 100 to 120 grows by 10 on each
// side. Only a new size leads to layout; a new origin just shifts the subviews.
void UIView::setBounds(const CGRect& bounds) {
    CGRect old = bounds_;
    bounds_ = bounds;
    syncGeometry();
    noteAnimatedChange("bounds", old, bounds_);
    if (old.size != bounds_.size)
        boundsSizeChanged(old.size);
}

void UIView::setCenter(CGPoint center) {
    CGPoint old = center_;
    center_ = center;
    syncGeometry();
    noteAnimatedChange("center", old, center_);
}

// Bounds and centre are untouched, so a transform needs no layout, although frame() gives a new
// result.
void UIView::setTransform(const CGAffineTransform& t) {
    CGAffineTransform old = transform_;
    transform_ = t;
    if (layer_)
        layer_->setTransform(QuartzCore::CATransform3DMakeAffineTransform(transform_));
    noteAnimatedChange("transform", old, transform_);
}

// Autoresizing happens at once, while layoutSubviews and the constraints wait for the next pass.
void UIView::boundsSizeChanged(CGSize oldSize) {
    setNeedsLayout();
    if (autoresizesSubviews_)
        resizeSubviews(oldSize);
}

void UIView::resizeSubviews(CGSize oldSize) {
    CGFloat dw = bounds_.size.width - oldSize.width, dh = bounds_.size.height - oldSize.height;
    // Works on a copy, so that a change to the subviews during the loop cannot invalidate it.
    for (const auto& sub : std::vector(subviews_)) {
        unsigned m = sub->autoresizingMask_;
        // Subviews that do not translate their mask are left to applyConstraints; moving them here
        // too would give them two masters.
        if (m == UIViewAutoresizingNone || !sub->translatesMask_)
            continue;
        CGRect f = sub->frame();
        // The change is split evenly among the flexible parts. If the parent grows by 30 and the
        // left margin and width are flexible, each gets 15: the origin moves by 15, the width
        // grows by 15 and the right margin stays. A flexible right margin takes its share without
        // a write, as it is what remains.
        auto share = [](CGFloat delta, bool lead, bool size, bool trail, CGFloat& origin, CGFloat& length) {
            int n = (lead ? 1 : 0) + (size ? 1 : 0) + (trail ? 1 : 0);
            if (n == 0)
                return;
            CGFloat part = delta / n;
            if (lead)
                origin += part;
            if (size)
                length += part;
        };
        share(dw, m & UIViewAutoresizingFlexibleLeftMargin, m & UIViewAutoresizingFlexibleWidth,
              m & UIViewAutoresizingFlexibleRightMargin, f.origin.x, f.size.width);
        share(dh, m & UIViewAutoresizingFlexibleTopMargin, m & UIViewAutoresizingFlexibleHeight,
              m & UIViewAutoresizingFlexibleBottomMargin, f.origin.y, f.size.height);
        // If the size changes, setFrame resizes that view's own subviews in turn, so the change
        // travels down the tree.
        sub->setFrame(f);
    }
}

// --- Appearance --------------------------------------------------------------------------------------

void UIView::setAlpha(CGFloat alpha) {
    CGFloat old = alpha_;
    alpha_ = alpha;
    if (layer_)
        layer_->setOpacity(static_cast<float>(alpha_));
    noteAnimatedChange("alpha", old, alpha_);
}

void UIView::setHidden(bool hidden) {
    if (hidden == hidden_)
        return;
    hidden_ = hidden;
    if (layer_)
        layer_->setHidden(hidden_);
    // The search covers the whole subtree, so hiding a container also resigns a responder deep
    // inside it.
    if (hidden) {
        // A hidden first responder resigns.
        if (auto fr = findFirstResponder())
            fr->resignFirstResponder();
    }
}

void UIView::setBackgroundColor(std::optional<UIColor> colour) {
    // A missing colour becomes the empty value, so going from no colour to none compares equal and
    // is not recorded.
    auto asValue = [](const std::optional<UIColor>& c) -> AnimatedValue {
        return c ? AnimatedValue(*c) : AnimatedValue(std::monostate{});
    };
    auto old = backgroundColor_;
    backgroundColor_ = colour;
    if (layer_)
        layer_->setBackgroundColor(backgroundColor_ ? std::optional(backgroundColor_->cgColor())
                                                    : std::nullopt);
    noteAnimatedChange("backgroundColor", asValue(old), asValue(colour));
}

// The nearest view upwards with a tint of its own decides; when even the root has none, the
// default blue applies.
std::optional<UIColor> UIView::tintColor() const {
    if (tintColor_)
        return tintColor_;
    if (auto s = superview())
        return s->tintColor();
    return UIColor(0, 122.0 / 255.0, 1, 1);
}

// An inherited value is handed down unchanged from the nearest ancestor that has one set.
UIEdgeInsets UIView::safeAreaInsets() const {
    if (safeAreaInsets_)
        return *safeAreaInsets_;
    if (auto s = superview())
        return s->safeAreaInsets();
    return {};
}

void UIView::setSafeAreaInsets(std::optional<UIEdgeInsets> insets) {
    // An empty optional returns the view to its ancestors' insets, while an explicit zero cuts
    // that inheritance.
    safeAreaInsets_ = insets;
    setNeedsLayout();
}

UIUserInterfaceLayoutDirection UIView::userInterfaceLayoutDirection() {
    return layoutDirection();
}
void UIView::setUserInterfaceLayoutDirection(UIUserInterfaceLayoutDirection d) {
    layoutDirection() = d;
}

// --- Hierarchy ---------------------------------------------------------------------------------------

std::shared_ptr<UIWindow> UIView::window() const {
    // weak_from_this: a view still being constructed is in no window.
    auto self = std::const_pointer_cast<UIResponder>(weak_from_this().lock());
    // The search starts at the view itself, so a window is its own window.
    for (auto v = std::static_pointer_cast<UIView>(self); v; v = v->superview())
        if (auto w = std::dynamic_pointer_cast<UIWindow>(v))
            return w;
    return nullptr;
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) {
    insertAt(view, subviews_.size());
}

void UIView::insertSubview(const std::shared_ptr<UIView>& view, std::size_t index) {
    insertAt(view, index);
}

void UIView::insertSubviewAbove(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // When the given sibling is not a subview here, the view goes on top; insertSubviewBelow puts
    // it at the bottom instead.
    if (it == subviews_.end())
        return addSubview(view);
    std::size_t index = static_cast<std::size_t>(it - subviews_.begin()) + 1;
    if (view->superview().get() == this) {
        auto own = std::find(subviews_.begin(), subviews_.end(), view);
        // insertAt takes the view out before it uses the index, which moves later siblings down by
        // one. To put A above B in A, B, C, the index 2 becomes 1, and inserting at 1 into B, C
        // gives B, A, C.
        if (own - subviews_.begin() < it - subviews_.begin())
            --index;
    }
    insertAt(view, index);
}

void UIView::insertSubviewBelow(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    if (it == subviews_.end())
        return insertAt(view, 0);
    std::size_t index = static_cast<std::size_t>(it - subviews_.begin());
    if (view->superview().get() == this) {
        auto own = std::find(subviews_.begin(), subviews_.end(), view);
        // The same shift applies here: for A below C in A, B, C the index 2 becomes 1, which gives
        // B, A, C.
        if (own - subviews_.begin() < it - subviews_.begin())
            --index;
    }
    insertAt(view, index);
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    // Without this check insertAt would adopt a view that belongs elsewhere. The index may be one
    // too high after the view is taken out, and insertAt limits it.
    if (view && view->superview().get() == this)
        insertAt(view, subviews_.size());
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    if (view && view->superview().get() == this)
        insertAt(view, 0);
}

void UIView::insertAt(const std::shared_ptr<UIView>& view, std::size_t index) {
    // Inserting a view into itself or into its own descendant would make a cycle, on which the
    // walks up and down the tree would never end.
    if (!view || view.get() == this || isDescendant(view.get()))
        return;
    // The argument may be a reference to an element of a subview list that is erased below; the
    // copy keeps the view alive and the name valid.
    auto keep = view;
    auto self = selfAs<UIView>();
    if (keep->superview() == self) {
        // Reordering among siblings only.
        subviews_.erase(std::find(subviews_.begin(), subviews_.end(), keep));
        // The limit is taken after the erase, when the list is one shorter than the caller saw.
        subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())),
                         keep);
        placeLayerOf(*this, *keep);
        return;
    }
    // Both windows are read before any link changes, as window() follows the superview links.
    auto oldWindow = keep->window();
    auto newWindow = window();
    // The will calls come while the old links still stand and the did calls once the new ones are
    // in place, so overrides can look at the tree in either state.
    keep->willMoveToSuperview(self);
    if (oldWindow != newWindow)
        keep->notifyMovedToWindow(newWindow, true);
    // Detached directly rather than through removeFromSuperview, so that a move to another parent
    // neither announces a null superview in between nor resigns the first responder.
    if (keep->superview())
        keep->detachFromSuperview();
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(std::min(index, subviews_.size())),
                     keep);
    keep->superview_ = self;
    placeLayerOf(*this, *keep);
    keep->didMoveToSuperview();
    // A move within one window brings superview calls only.
    if (oldWindow != newWindow)
        keep->notifyMovedToWindow(newWindow, false);
    didAddSubview(keep);
    keep->setNeedsLayout();
    // The old window is told last, when the view is already out of it.
    if (oldWindow && oldWindow != newWindow)
        oldWindow->dropViewsOfHostsGone();
}

// Only undoes the links and informs the parent; the calls to the view itself are left to the
// caller, since a move and a removal need different ones.
void UIView::detachFromSuperview() {
    auto parent = superview();
    if (!parent)
        return;
    parent->willRemoveSubview(selfAs<UIView>());
    auto& list = parent->subviews_;
    // The parent's list may hold the last reference, and without this one the erase could destroy
    // the view in the middle of its own method.
    auto keep = selfAs<UIView>();
    list.erase(std::remove(list.begin(), list.end(), keep), list.end());
    superview_.reset();
    if (layer_)
        layer_->removeFromSuperlayer();
}

// Serves both rounds, before and after the change. A view is told before its subviews, and the
// copied list lets overrides add or remove subviews.
void UIView::notifyMovedToWindow(const std::shared_ptr<UIWindow>& window, bool before) {
    if (before)
        willMoveToWindow(window);
    else
        didMoveToWindow();
    for (const auto& sub : std::vector(subviews_))
        sub->notifyMovedToWindow(window, before);
}

void UIView::removeFromSuperview() {
    auto parent = superview();
    if (!parent)
        return;
    auto keep = selfAs<UIView>();
    // Must come before detaching: the responder is looked up through the window, which can no
    // longer be reached afterwards.
    if (auto fr = findFirstResponder())
        fr->resignFirstResponder();
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    // A view that was in no window gets the superview calls alone.
    if (oldWindow)
        notifyMovedToWindow(nullptr, true);
    detachFromSuperview();
    didMoveToSuperview();
    if (oldWindow) {
        notifyMovedToWindow(nullptr, false);
        oldWindow->dropViewsOfHostsGone();
    }
}

bool UIView::isDescendant(const UIView* view) const {
    // A view counts as its own descendant. insertAt relies on this in refusing cycles, and
    // findFirstResponder in finding the view itself.
    if (this == view)
        return true;
    for (auto v = superview(); v; v = v->superview())
        if (v.get() == view)
            return true;
    return false;
}

// Searches depth first, the view itself before its subviews, so with equal tags the first one met
// this way wins.
std::shared_ptr<UIView> UIView::viewWithTag(long tag) {
    if (tag_ == tag)
        return selfAs<UIView>();
    for (const auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag))
            return found;
    return nullptr;
}

// --- Layout ------------------------------------------------------------------------------------------

void UIView::setNeedsLayout() {
    needsLayout_ = true;
    auto& q = layoutQueue();
    // A view under construction has no owner to point to, so an empty entry is queued, which the
    // pass skips. Its needsLayout_ flag stays set until a pass through its tree reaches it.
    q.marked.push_back(weak_from_this().expired() ? std::weak_ptr<UIView>() : selfAs<UIView>());
    if (!q.posted) {
        q.posted = true;
        Foundation::RunLoop::main().async([] {
            auto& queue = layoutQueue();
            // Cleared before any layout runs, so that a view marked during this pass posts a new
            // one instead of waiting in the queue for good.
            queue.posted = false;
            // The list is moved out first because layout may add marks, which would invalidate a
            // loop over the queue itself.
            auto marked = std::move(queue.marked);
            queue.marked.clear();
            // Marked views of one tree share a root, and the tree is walked once: three marked
            // cells in one window cause a single walk.
            std::set<UIView*> done;
            for (const auto& w : marked) {
                auto root = rootOf(w.lock());
                if (!root || !done.insert(root.get()).second)
                    continue;
                root->layoutSubtreeIfNeeded();
            }
        });
    }
}

void UIView::layoutIfNeeded() {
    // Marked ancestors first, as their layout may change this view.
    std::shared_ptr<UIView> top;
    for (auto v = superview(); v; v = v->superview())
        if (v->needsLayout_)
            top = v;
    if (top)
        top->layoutSubtreeIfNeeded();
    // After a pass from above this usually finds little to do, but it is needed when no ancestor
    // was marked or when layout has marked something again.
    layoutSubtreeIfNeeded();
}

void UIView::layoutSubtreeIfNeeded() {
    auto keep = selfAs<UIView>();
    // The walk goes on into the subviews even when this view is not marked, as a marked view may
    // lie below unmarked ones. Parents come first because their layout sets the sizes of their
    // subviews.
    if (needsLayout_)
        runLayout();
    for (const auto& sub : std::vector(subviews_))
        sub->layoutSubtreeIfNeeded();
}

void UIView::runLayout() {
    // Cleared first, so that a setNeedsLayout made during the layout lasts until a later pass.
    needsLayout_ = false;
    // Locked once for the whole layout, so the same controller gets both calls and stays alive
    // between them.
    auto vc = controller_.lock();
    if (vc)
        vc->viewWillLayoutSubviews();
    layoutSubviews();
    // Comes after layoutSubviews, so for subviews under constraints the constraints have the last
    // word.
    applyConstraints();
    if (vc)
        vc->viewDidLayoutSubviews();
}

void UIView::layoutSubviews() {}

// Places each subview that does not translate its mask, using its edge constraints to this view
// and its own constant sizes. Each subview is worked out alone, and a constraint between two
// siblings matches neither pairing below, so it is passed over.
void UIView::applyConstraints() {
    auto self = selfAs<UIView>();
    for (const auto& sub : std::vector(subviews_)) {
        if (sub->translatesMask_)
            continue;
        // A constraint may be listed by the parent or by the subview, so both lists are read. One
        // found in both does no harm, as it sets the same value twice.
        std::vector<std::shared_ptr<NSLayoutConstraint>> relevant;
        for (const auto& c : constraints_)
            if (c->isActive())
                relevant.push_back(c);
        for (const auto& c : sub->constraints_)
            if (c->isActive())
                relevant.push_back(c);
        CGRect f = sub->frame();
        // An empty optional means unconstrained, which differs from zero. If several constraints
        // set one edge, the last one read wins, and the subview's own list is read last.
        std::optional<CGFloat> top, bottom, left, right, width, height;
        for (const auto& c : relevant) {
            auto a = c->firstItem(), b = c->secondItem();
            const auto& fa = c->firstAnchor();
            // Without a second anchor the constraint is a fixed size, and it counts only if it
            // belongs to this subview.
            if (!c->secondAnchor()) {
                if (a != sub)
                    continue;
                if (fa.attribute == NSLayoutAttribute::width)
                    width = c->constant();
                if (fa.attribute == NSLayoutAttribute::height)
                    height = c->constant();
                continue;
            }
            const auto& sa = *c->secondAnchor();
            // Only equal attributes pair up, such as top with top.
            if (fa.attribute != sa.attribute)
                continue;
            CGFloat sign;
            const NSLayoutAnchor* parentAnchor;
            // The first item equals the second plus the constant. If the parent's bottom is the
            // subview's bottom plus 20, the subview ends 20 above it: with bounds 400 high from 0,
            // k is -20 and the bottom is 380.
            if (a == sub && b == self) {
                sign = 1;
                parentAnchor = &sa;
            } else if (a == self && b == sub) {
                sign = -1;
                parentAnchor = &fa;
            } else {
                continue;
            }
            // The parent's anchor decides whether its safe area or its full bounds provide the
            // edge.
            CGRect area = parentAnchor->safeArea ? safeAreaFrame() : bounds_;
            // Trailing and bottom constants count inwards when the parent comes first.
            CGFloat k = c->constant() * sign;
            switch (fa.attribute) {
                case NSLayoutAttribute::top:
                    top = area.minY() + k;
                    break;
                case NSLayoutAttribute::bottom:
                    bottom = area.maxY() + k;
                    break;
                case NSLayoutAttribute::leading:
                case NSLayoutAttribute::left:
                    left = area.minX() + k;
                    break;
                case NSLayoutAttribute::trailing:
                case NSLayoutAttribute::right:
                    right = area.maxX() + k;
                    break;
                default:
                    break;
            }
        }
        // Fixed sizes go in before the edges, because a lone right or bottom edge needs the final
        // size to find the origin. In bounds 300 wide, a right constant of -10 and a width of 50
        // give x = 240; a left constant of 10 as well replaces the width with 280.
        if (width)
            f.size.width = *width;
        if (height)
            f.size.height = *height;
        if (left && right) {
            f.origin.x = *left;
            f.size.width = *right - *left;
        } else if (left) {
            f.origin.x = *left;
        } else if (right) {
            f.origin.x = *right - f.size.width;
        }
        if (top && bottom) {
            f.origin.y = *top;
            f.size.height = *bottom - *top;
        } else if (top) {
            f.origin.y = *top;
        } else if (bottom) {
            f.origin.y = *bottom - f.size.height;
        }
        // A new size marks the subview for layout, and layoutSubtreeIfNeeded goes on to the
        // subviews next, so it is laid out in the same pass.
        if (f != sub->frame())
            sub->setFrame(f);
    }
}

CGSize UIView::sizeThatFits(CGSize) const {
    // The default is the present size, so sizeToFit changes nothing on an untransformed view until
    // an override gives another.
    return bounds_.size;
}

void UIView::sizeToFit() {
    CGSize s = sizeThatFits(bounds_.size);
    CGRect f = frame();
    setFrame({f.origin, s});
}

CGSize UIView::systemLayoutSizeFitting(CGSize) const {
    CGSize s = intrinsicContentSize();
    // A negative intrinsic dimension means that there is none and counts as zero: (-1, 20) gives
    // (0, 20).
    return {s.width < 0 ? 0 : s.width, s.height < 0 ? 0 : s.height};
}

void UIView::drawLayer(const QuartzCore::CALayer&, CoreGraphics::CGContext& context) {
    // draw finds its target as the current graphics context. The pop must follow, or later drawing
    // would go to this one.
    UIGraphicsPushContext(&context);
    draw(bounds_);
    UIGraphicsPopContext();
}

bool UIView::drawHierarchy(const CGRect& rect, bool afterScreenUpdates) {
    CGContext* context = UIGraphicsGetCurrentContext();
    // Besides the missing context, empty bounds must stop here, since the scale below divides by
    // their width and height.
    if (!context || !layer_ || bounds_.isEmpty() || rect.isEmpty())
        return false;
    if (afterScreenUpdates)
        layoutIfNeeded();
    const CGRect r = rect.standardized();
    context->saveGState();
    // Maps the view's size onto the rectangle: a 100 by 50 view drawn into {10, 10, 200, 100} is
    // moved to (10, 10) and doubled. The state is saved around this, so the caller's transform is
    // unchanged.
    context->translateBy(r.minX(), r.minY());
    context->scaleBy(r.width() / bounds_.width(), r.height() / bounds_.height());
    layer_->render(*context);
    context->restoreGState();
    return true;
}

CGRect UIView::drawingExtent(const QuartzCore::CALayer&) const {
    return drawnRect();
}

void UIView::setContentMode(UIViewContentMode m) {
    if (m == contentMode_)
        return;
    contentMode_ = m;
    setNeedsDisplay();
}

void UIView::setTintColor(std::optional<UIColor> c) {
    if (c == tintColor_)
        return;
    tintColor_ = c;
    tintChanged();
}

// A subview with its own tint is passed over with everything below it, because the colour seen
// there does not depend on this view.
void UIView::tintChanged() {
    setNeedsDisplay();
    for (const auto& sub : subviews_)
        if (!sub->tintColor_)
            sub->tintChanged();
}

void UIView::setNeedsDisplay() {
    // Counts requests rather than drawings, and does so even before there is a layer.
    ++displayRequests_;
    if (layer_)
        layer_->setNeedsDisplay();
}

void UIView::addConstraint(const std::shared_ptr<NSLayoutConstraint>& c) {
    if (!c || std::find(constraints_.begin(), constraints_.end(), c) != constraints_.end())
        return;
    // Listed before it is activated: should setActive lead back here, the duplicate check above
    // ends the call.
    constraints_.push_back(c);
    if (!c->isActive())
        c->setActive(true);
    setNeedsLayout();
}

void UIView::addConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs) {
    for (const auto& c : cs)
        addConstraint(c);
}

void UIView::removeConstraint(const std::shared_ptr<NSLayoutConstraint>& c) {
    auto it = std::find(constraints_.begin(), constraints_.end(), c);
    if (it == constraints_.end())
        return;
    // The argument may refer to the list's own element, which the erase destroys. The constraint
    // leaves the list before it is deactivated, so a call back into this method finds nothing to
    // remove.
    auto keep = c;
    constraints_.erase(it);
    if (keep->isActive())
        keep->setActive(false);
    setNeedsLayout();
}

std::shared_ptr<NSLayoutConstraint> UIView::constraintWithIdentifier(const std::string& identifier) const {
    for (const auto& c : constraints_)
        if (c->identifier() == identifier)
            return c;
    return nullptr;
}

NSLayoutAnchor UIView::topAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::top};
}
NSLayoutAnchor UIView::bottomAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::bottom};
}
NSLayoutAnchor UIView::leadingAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::leading};
}
NSLayoutAnchor UIView::trailingAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::trailing};
}
NSLayoutAnchor UIView::leftAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::left};
}
NSLayoutAnchor UIView::rightAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::right};
}
NSLayoutAnchor UIView::widthAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::width};
}
NSLayoutAnchor UIView::heightAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::height};
}
NSLayoutAnchor UIView::centerXAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::centerX};
}
NSLayoutAnchor UIView::centerYAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::centerY};
}
// The third value marks the edge as one of the safe area, which applyConstraints looks at when
// this view is the parent in the pair.
NSLayoutAnchor UIView::safeAreaTopAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::top, true};
}
NSLayoutAnchor UIView::safeAreaBottomAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::bottom, true};
}
NSLayoutAnchor UIView::safeAreaLeadingAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::leading, true};
}
NSLayoutAnchor UIView::safeAreaTrailingAnchor() {
    return {selfAs<UIView>(), NSLayoutAttribute::trailing, true};
}

// --- Hit testing and coordinates ---------------------------------------------------------------------

bool UIView::acceptsHits() const {
    // Fails while an animation that does not allow interaction runs on the view. As hitTest asks
    // this first, a refusal also shuts out all subviews.
    return !hidden_ && alpha_ >= 0.01 && isUserInteractionEnabled() && blockingAnimations_ == 0;
}

std::shared_ptr<UIView> UIView::hitTest(CGPoint point, const UIEvent* event) {
    // The bounds test comes before the subviews, so the part of a subview that sticks out of this
    // view cannot be hit.
    if (!acceptsHits() || !pointInside(point, event))
        return nullptr;
    // Goes from last to first, since the last subview is drawn on top; the view itself takes the
    // point only when no subview does.
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
        auto sub = *it;
        if (auto hit = sub->hitTest(sub->fromSuperview(point), event))
            return hit;
    }
    return selfAs<UIView>();
}

bool UIView::pointInside(CGPoint point, const UIEvent*) const {
    return bounds_.contains(point);
}

CGPoint UIView::toSuperview(CGPoint p) const {
    // The transform works around the middle of the bounds, which lies at center_ in the superview.
    // With bounds {0, 50, 100, 100} and centre (50, 50), the point (0, 50) maps to (0, 0).
    CGPoint offset{p.x - bounds_.origin.x - bounds_.size.width / 2,
                   p.y - bounds_.origin.y - bounds_.size.height / 2};
    CGPoint t = transform_.apply(offset);
    return {t.x + center_.x, t.y + center_.y};
}

CGPoint UIView::fromSuperview(CGPoint p) const {
    // Undoes toSuperview step by step in reverse order.
    CGPoint offset{p.x - center_.x, p.y - center_.y};
    CGPoint t = transform_.isIdentity() ? offset : transform_.inverted().apply(offset);
    return {t.x + bounds_.origin.x + bounds_.size.width / 2,
            t.y + bounds_.origin.y + bounds_.size.height / 2};
}

CGPoint UIView::convertPointTo(CGPoint point, const std::shared_ptr<const UIView>& view) const {
    // Up to the root, then down to the target.
    CGPoint p = point;
    const UIView* v = this;
    while (v) {
        // A target met on the way up, the view itself included, ends the walk without a detour
        // through the root.
        if (view && v == view.get())
            return p;
        // The root has no superview, so its own centre and transform are not applied: root
        // coordinates are the common ground for all conversions.
        auto parent = v->superview();
        if (!parent)
            break;
        p = v->toSuperview(p);
        v = parent.get();
    }
    if (!view)
        return p;
    // Takes both views to have the same root, since the point is passed on in root coordinates.
    return view->convertPointFrom(p, nullptr);
}

CGPoint UIView::convertPointFrom(CGPoint point, const std::shared_ptr<const UIView>& view) const {
    CGPoint rootPoint = view ? view->convertPointTo(point, nullptr) : point;
    // Gathered upwards and then walked backwards, as each step down needs the point in the
    // parent's coordinates first. For a root the chain has one entry and the point is returned as
    // it came.
    std::vector<const UIView*> chain;
    for (const UIView* v = this; v; v = v->superview().get())
        chain.push_back(v);
    CGPoint p = rootPoint;
    // chain.back() is the root, whose coordinates rootPoint is in.
    for (auto it = chain.rbegin() + 1; it < chain.rend(); ++it)
        p = (*it)->fromSuperview(p);
    return p;
}

CGRect UIView::convertRectTo(const CGRect& rect, const std::shared_ptr<const UIView>& view) const {
    CGRect r = rect.standardized();
    // All four corners are converted, since under a rotation any of them can be the outermost. The
    // result is their bounding box: a 100 by 40 area turned by 90 degrees gives 40 by 100.
    CGPoint a = convertPointTo({r.minX(), r.minY()}, view), b = convertPointTo({r.maxX(), r.maxY()}, view);
    CGPoint c = convertPointTo({r.maxX(), r.minY()}, view), d = convertPointTo({r.minX(), r.maxY()}, view);
    CGFloat x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    CGFloat y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

CGRect UIView::convertRectFrom(const CGRect& rect, const std::shared_ptr<const UIView>& view) const {
    CGRect r = rect.standardized();
    CGPoint a = convertPointFrom({r.minX(), r.minY()}, view),
            b = convertPointFrom({r.maxX(), r.maxY()}, view);
    CGPoint c = convertPointFrom({r.maxX(), r.minY()}, view),
            d = convertPointFrom({r.minX(), r.maxY()}, view);
    CGFloat x0 = std::min({a.x, b.x, c.x, d.x}), x1 = std::max({a.x, b.x, c.x, d.x});
    CGFloat y0 = std::min({a.y, b.y, c.y, d.y}), y1 = std::max({a.y, b.y, c.y, d.y});
    return {x0, y0, x1 - x0, y1 - y0};
}

// --- Responders --------------------------------------------------------------------------------------

std::shared_ptr<UIResponder> UIView::nextResponder() const {
    // A view with a controller passes events to it rather than straight to the superview.
    if (auto vc = controller_.lock())
        return vc;
    return superview();
}

std::shared_ptr<UIResponder> UIView::findFirstResponder() const {
    auto w = window();
    if (!w)
        return nullptr;
    auto fr = w->firstResponder();
    if (!fr)
        return nullptr;
    // A first responder that is not a view, such as a controller, is not reported as lying inside
    // this one.
    if (auto v = std::dynamic_pointer_cast<UIView>(fr))
        return v->isDescendant(this) ? fr : nullptr;
    return nullptr;
}

bool UIView::endEditing(bool) {
    auto fr = findFirstResponder();
    return fr ? fr->resignFirstResponder() : false;
}

// --- Gestures ----------------------------------------------------------------------------------------

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer)
        return;
    // The argument may be an element of the old view's list, which the removal below erases.
    auto keep = recognizer;
    if (auto old = keep->view()) {
        if (old.get() == this)
            return;
        // A recognizer belongs to one view at a time, so adding it elsewhere takes it from the old
        // one. Adding it again to the same view keeps its place in the order.
        old->removeGestureRecognizer(keep);
    }
    recognizers_.push_back(keep);
    keep->view_ = selfAs<UIView>();
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    // Only a recognizer listed here loses its view link, so a call on the wrong view does nothing.
    auto it = std::find(recognizers_.begin(), recognizers_.end(), recognizer);
    if (it == recognizers_.end())
        return;
    (*it)->view_.reset();
    recognizers_.erase(it);
}

// --- Animation ---------------------------------------------------------------------------------------

void UIView::noteAnimatedChange(const std::string& property, AnimatedValue from, AnimatedValue to) {
    auto& st = animationState();
    // A view still being constructed is not animated.
    if (st.defining.empty() || st.withoutAnimation > 0 || !st.enabled || from == to ||
        weak_from_this().expired())
        return;
    // Changes go to the innermost block being defined, which is the last on the stack.
    auto& rec = UIViewAnimationRecorder::shared().records_[st.defining.back()];
    auto self = selfAs<UIView>();
    for (auto& c : rec.changes) {
        if (c.property == property && c.view.lock() == self) {
            // Only the end value is replaced: alpha going from 1 to 0.5 to 0 in one block leaves
            // one change from 1 to 0.
            c.to = std::move(to);
            return;
        }
    }
    rec.changes.push_back({self, property, std::move(from), std::move(to)});
}

void UIView::runAnimation(AnimationRecord record, std::function<void()> animations,
                          std::function<void(bool)> completion) {
    auto& st = animationState();
    auto& recorder = UIViewAnimationRecorder::shared();
    record.id = st.nextId++;
    record.startTime = Foundation::RunLoop::main().now();
    // A long-running app keeps only the latest records (indices stay valid while none is being defined).
    if (st.defining.empty() && recorder.records_.size() >= recorder.capacity_)
        recorder.records_.erase(
            recorder.records_.begin(),
            recorder.records_.begin() + static_cast<std::ptrdiff_t>(recorder.records_.size() / 2));
    recorder.records_.push_back(std::move(record));
    // An index rather than a reference, because an animation started inside the block appends
    // records and may move this one.
    std::size_t index = recorder.records_.size() - 1;
    st.defining.push_back(index);
    // The block runs now and the views hold their final values straight away; only the completion
    // waits for the duration.
    if (animations)
        animations();
    st.defining.pop_back();

    const AnimationRecord& rec = recorder.records_[index];
    bool blocks = !rec.allowsUserInteraction();
    // Weak, so that a pending completion does not keep the views alive.
    std::vector<std::weak_ptr<UIView>> views;
    for (const auto& c : rec.changes) {
        auto v = c.view.lock();
        if (!v)
            continue;
        // Each view is counted once however many of its properties changed, to match the single
        // decrement per view in the completion.
        bool seen = false;
        for (const auto& w : views)
            seen = seen || w.lock() == v;
        if (seen)
            continue;
        views.push_back(v);
        ++v->runningAnimations_;
        if (blocks)
            ++v->blockingAnimations_;
    }
    ++recorder.running_;
    double total = rec.delay + rec.duration;
    // With animations off the completion still comes through the run loop rather than inside this
    // call, only with no delay. Otherwise a delay of 0.1 and a duration of 0.3 bring it after 0.4
    // seconds.
    if (!st.enabled)
        total = 0;
    Foundation::RunLoop::main().asyncAfter(total, [views, blocks, completion] {
        auto& r = UIViewAnimationRecorder::shared();
        // The recorder may have been reset in the meantime, so the count is kept from going below
        // zero.
        if (r.running_ > 0)
            --r.running_;
        for (const auto& w : views) {
            if (auto v = w.lock()) {
                --v->runningAnimations_;
                if (blocks)
                    --v->blockingAnimations_;
            }
        }
        // Called after the counts have gone down, so the completion finds its views free of this
        // animation and able to take touches again.
        if (completion)
            completion(true);
    });
}

void UIView::animate(double duration, std::function<void()> animations,
                     std::function<void(bool)> completion) {
    animate(duration, 0, UIViewAnimationOptionNone, std::move(animations), std::move(completion));
}

void UIView::animate(double duration, double delay, unsigned options, std::function<void()> animations,
                     std::function<void(bool)> completion) {
    AnimationRecord r;
    r.kind = AnimationRecord::Kind::standard;
    r.duration = duration;
    r.delay = delay;
    r.options = options;
    runAnimation(std::move(r), std::move(animations), std::move(completion));
}

void UIView::animateWithSpring(double duration, double delay, double damping, double velocity,
                               unsigned options, std::function<void()> animations,
                               std::function<void(bool)> completion) {
    AnimationRecord r;
    r.kind = AnimationRecord::Kind::spring;
    r.duration = duration;
    r.delay = delay;
    r.options = options;
    // Damping and velocity are only recorded; the delay and duration alone decide when the
    // completion runs.
    r.damping = damping;
    r.velocity = velocity;
    runAnimation(std::move(r), std::move(animations), std::move(completion));
}

void UIView::transition(const std::shared_ptr<UIView>& view, double duration, unsigned options,
                        std::function<void()> animations, std::function<void(bool)> completion) {
    AnimationRecord r;
    r.kind = AnimationRecord::Kind::transition;
    r.duration = duration;
    r.options = options;
    // Added by hand because the two empty values are equal and noteAnimatedChange would drop them.
    // Being in the record makes the view count as animating even if the block changes nothing on
    // it.
    if (view)
        r.changes.push_back({view, "contents", std::monostate{}, std::monostate{}});
    runAnimation(std::move(r), std::move(animations), std::move(completion));
}

void UIView::performWithoutAnimation(const std::function<void()>& changes) {
    auto& st = animationState();
    ++st.withoutAnimation;
    if (changes)
        changes();
    --st.withoutAnimation;
}

bool UIView::areAnimationsEnabled() {
    return animationState().enabled;
}
void UIView::setAnimationsEnabled(bool enabled) {
    // Affects animations defined from now on: their changes are not recorded and their completions
    // come without delay. Completions already posted keep their time.
    animationState().enabled = enabled;
}

// --- Dump --------------------------------------------------------------------------------------------

std::string UIView::dump() const {
    std::string out;
    dumpInto(out, 0);
    return out;
}

void UIView::dumpInto(std::string& out, int depth) const {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += className() + " " + CoreGraphics::toString(frame());
    if (bounds_.origin != CGPoint{})
        out += " origin " + CoreGraphics::toString(bounds_.origin);
    if (hidden_)
        out += " hidden";
    if (alpha_ != 1)
        out += " alpha=" + num(alpha_);
    if (tag_ != 0)
        out += " tag=" + std::to_string(tag_);
    if (auto text = dumpText())
        out += " \"" + *text + "\"";
    if (auto text = layer_ ? layer_->dumpText() : std::nullopt)
        out += " [" + *text + "]";
    out += "\n";
    // A page's text, whole, on lines of its own.
    if (auto web = dynamic_cast<const UIWebView*>(this))
        for (const auto& line : web->dumpTextLines())
            out.append(static_cast<std::size_t>(depth + 1) * 2, ' ').append("| ").append(line).append("\n");
    for (const auto& sub : subviews_)
        sub->dumpInto(out, depth + 1);
}

}  // namespace UIKit
