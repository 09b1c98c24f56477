#pragma once
// Views: geometry (frame, bounds, centre, transform), appearance, a subview tree (back to front), layout
// passes, hit testing, coordinate conversion, gesture recognizers, animation and a text dump.
//
// Layout: a view is marked by setNeedsLayout, by a change of its bounds size, or by a presentation
// start. layoutIfNeeded lays out the marked views of a subtree at once (parents before children); the
// views still marked are laid out after the main queue drains (a pass is posted when the first is
// marked). Laying out a view calls layoutSubviews (virtual) and then applies the active edge and size
// constraints of its subviews; a controller's root view tells the controller before and after.
//
// Hit testing skips views that are hidden, have alpha < 0.01, have user interaction off, or are
// animating without allowUserInteraction; a point is inside when the bounds contain it (half-open);
// subviews are tried last to first and the deepest hit wins, else the view itself.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quartzcore/CALayer.h"
#include "uikit/UIColor.h"
#include "uikit/UIGeometry.h"
#include "uikit/UIResponder.h"
#include "uikit/UIViewAnimation.h"

namespace UIKit {

class UIGestureRecognizer;
class UIViewController;
class NSLayoutConstraint;
struct NSLayoutAnchor;

enum class UIViewContentMode {
    scaleToFill,
    scaleAspectFit,
    scaleAspectFill,
    redraw,
    center,
    top,
    bottom,
    left,
    right,
    topLeft,
    topRight,
    bottomLeft,
    bottomRight
};

enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1u << 0,
    UIViewAutoresizingFlexibleWidth = 1u << 1,
    UIViewAutoresizingFlexibleRightMargin = 1u << 2,
    UIViewAutoresizingFlexibleTopMargin = 1u << 3,
    UIViewAutoresizingFlexibleHeight = 1u << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1u << 5,
};

enum class UIUserInterfaceLayoutDirection { leftToRight, rightToLeft };

// Fitting sizes for systemLayoutSizeFitting.
inline constexpr CGSize UILayoutFittingCompressedSize{0, 0};
inline constexpr CGSize UILayoutFittingExpandedSize{CGFloatGreatestFiniteMagnitude,
                                                    CGFloatGreatestFiniteMagnitude};
// No intrinsic size along an axis.
inline constexpr CGFloat UIViewNoIntrinsicMetric = -1;

class UIView : public UIResponder, public QuartzCore::CALayerDelegate {
  public:
    UIView() = default;
    explicit UIView(const CGRect& frame);
    explicit UIView(const NSCoder&) {}
    ~UIView() override;

    // --- Layer --------------------------------------------------------------------------------------
    // The layer class: overrides return another kind of layer (gradient, player layer...).
    virtual std::shared_ptr<QuartzCore::CALayer> makeLayer() const { return QuartzCore::CALayer::layer(); }
    const std::shared_ptr<QuartzCore::CALayer>& layer() const { return layer_; }

    // --- Geometry -----------------------------------------------------------------------------------
    // Under a non-identity transform the frame is the transformed bounding box, when read and when set.
    CGRect frame() const;
    virtual void setFrame(const CGRect& frame);
    CGRect bounds() const { return bounds_; }
    virtual void setBounds(const CGRect& bounds);
    CGPoint center() const { return center_; }
    virtual void setCenter(CGPoint center);
    CGAffineTransform transform() const { return transform_; }
    virtual void setTransform(const CGAffineTransform& t);

    // --- Appearance ---------------------------------------------------------------------------------
    CGFloat alpha() const { return alpha_; }
    virtual void setAlpha(CGFloat alpha);
    bool isHidden() const { return hidden_; }
    virtual void setHidden(bool hidden);
    std::optional<UIColor> backgroundColor() const { return backgroundColor_; }
    virtual void setBackgroundColor(std::optional<UIColor> colour);
    bool clipsToBounds() const { return layer_ && layer_->masksToBounds(); }
    void setClipsToBounds(bool clips) {
        if (layer_)
            layer_->setMasksToBounds(clips);
    }
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode m);
    std::optional<UIColor> tintColor() const;
    // Asks a display of this view and of the views inside it that take their tint from it.
    virtual void setTintColor(std::optional<UIColor> c);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    std::string accessibilityIdentifier() const { return accessibilityIdentifier_; }
    void setAccessibilityIdentifier(std::string id) { accessibilityIdentifier_ = std::move(id); }

    virtual bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool e) { userInteractionEnabled_ = e; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool e) { exclusiveTouch_ = e; }
    bool isMultipleTouchEnabled() const { return multipleTouch_; }
    void setMultipleTouchEnabled(bool e) { multipleTouch_ = e; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned m) { autoresizingMask_ = m; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool a) { autoresizesSubviews_ = a; }
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesMask_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool t) { translatesMask_ = t; }
    // Explicit insets when set; a window's own; else the superview's.
    UIEdgeInsets safeAreaInsets() const;
    void setSafeAreaInsets(std::optional<UIEdgeInsets> insets);
    CGRect safeAreaFrame() const { return UIEdgeInsetsInsetRect(bounds_, safeAreaInsets()); }
    static UIUserInterfaceLayoutDirection userInterfaceLayoutDirection();
    static void setUserInterfaceLayoutDirection(UIUserInterfaceLayoutDirection d);

    // --- Hierarchy ----------------------------------------------------------------------------------
    std::shared_ptr<UIView> superview() const { return superview_.lock(); }
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window this view is in, or null.
    std::shared_ptr<UIWindow> window() const;
    // Re-parents: a view with another superview leaves it first; its own superview moves it to the front.
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubview(const std::shared_ptr<UIView>& view, std::size_t index);
    void insertSubviewAbove(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubviewBelow(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    // Resigns the first responder when it is this view or inside it.
    void removeFromSuperview();
    bool isDescendant(const UIView* view) const;
    // This view or the first descendant (depth first, back to front) with `tag`.
    std::shared_ptr<UIView> viewWithTag(long tag);

    virtual void willMoveToSuperview(const std::shared_ptr<UIView>&) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<UIWindow>&) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<UIView>&) {}
    virtual void willRemoveSubview(const std::shared_ptr<UIView>&) {}

    // --- Layout -------------------------------------------------------------------------------------
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    void layoutIfNeeded();
    virtual void layoutSubviews();
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();
    // UIViewNoIntrinsicMetric per axis when none.
    virtual CGSize intrinsicContentSize() const { return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }
    void invalidateIntrinsicContentSize() {}
    // No solver: the intrinsic size (zero on axes without one). Overridable.
    virtual CGSize systemLayoutSizeFitting(CGSize targetSize) const;
    void setNeedsDisplay();
    int displayRequests() const { return displayRequests_; }
    // The view's own picture, drawn into the current graphics context (UIGraphicsGetCurrentContext) in
    // bounds coordinates when its layer is rendered: above the background, below the subviews.
    virtual void draw(const CGRect&) {}
    // Where the view's own picture (draw) may fall, in bounds coordinates: the bounds, or more for a
    // view that draws past them. The drawing is clipped to it, and a window marks it when the view
    // changes. Properties that the drawing reads ask for a display when set (setNeedsDisplay, or a
    // UIDrawnProperty), so that the window draws the view again.
    virtual CGRect drawnRect() const { return bounds_; }
    CGRect drawingExtent(const QuartzCore::CALayer& layer) const override;
    // Renders the view and its subviews into the current graphics context, scaled into `rect`. False
    // when there is no context or nothing to draw; `afterScreenUpdates` lays the view out first.
    bool drawHierarchy(const CGRect& rect, bool afterScreenUpdates);
    void drawLayer(const QuartzCore::CALayer& layer, CoreGraphics::CGContext& context) override;
    // The frames the layout passes applied to constraints-driven subviews come from these.
    const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints() const { return constraints_; }
    void addConstraint(const std::shared_ptr<NSLayoutConstraint>& c);
    void addConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& cs);
    void removeConstraint(const std::shared_ptr<NSLayoutConstraint>& c);
    // The first constraint here with `identifier`, or null.
    std::shared_ptr<NSLayoutConstraint> constraintWithIdentifier(const std::string& identifier) const;

    NSLayoutAnchor topAnchor();
    NSLayoutAnchor bottomAnchor();
    NSLayoutAnchor leadingAnchor();
    NSLayoutAnchor trailingAnchor();
    NSLayoutAnchor leftAnchor();
    NSLayoutAnchor rightAnchor();
    NSLayoutAnchor widthAnchor();
    NSLayoutAnchor heightAnchor();
    NSLayoutAnchor centerXAnchor();
    NSLayoutAnchor centerYAnchor();
    // Anchors of the safe-area guide.
    NSLayoutAnchor safeAreaTopAnchor();
    NSLayoutAnchor safeAreaBottomAnchor();
    NSLayoutAnchor safeAreaLeadingAnchor();
    NSLayoutAnchor safeAreaTrailingAnchor();

    // --- Hit testing and coordinates ----------------------------------------------------------------
    virtual std::shared_ptr<UIView> hitTest(CGPoint point, const UIEvent* event);
    virtual bool pointInside(CGPoint point, const UIEvent* event) const;
    // Whether this view takes part in hit testing at all (visibility, interaction, animation).
    bool acceptsHits() const;
    // Null means the root of this view's tree (the window).
    CGPoint convertPointTo(CGPoint point, const std::shared_ptr<const UIView>& view) const;
    CGPoint convertPointFrom(CGPoint point, const std::shared_ptr<const UIView>& view) const;
    CGRect convertRectTo(const CGRect& rect, const std::shared_ptr<const UIView>& view) const;
    CGRect convertRectFrom(const CGRect& rect, const std::shared_ptr<const UIView>& view) const;

    // --- Responders ---------------------------------------------------------------------------------
    std::shared_ptr<UIResponder> nextResponder() const override;
    std::shared_ptr<UIWindow> responderWindow() const override { return window(); }
    // Resigns the first responder inside this view. Returns whether one was resigned.
    bool endEditing(bool force);
    // The first responder inside this view (itself included), or null.
    std::shared_ptr<UIResponder> findFirstResponder() const;
    // The controller whose root view this is.
    std::shared_ptr<UIViewController> owningViewController() const { return controller_.lock(); }

    // --- Gestures -----------------------------------------------------------------------------------
    // A recognizer belongs to one view: adding it here removes it from its previous view.
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const {
        return recognizers_;
    }

    // --- Animation ----------------------------------------------------------------------------------
    static void animate(double duration, std::function<void()> animations,
                        std::function<void(bool)> completion = nullptr);
    static void animate(double duration, double delay, unsigned options, std::function<void()> animations,
                        std::function<void(bool)> completion = nullptr);
    static void animateWithSpring(double duration, double delay, double damping, double velocity,
                                  unsigned options, std::function<void()> animations,
                                  std::function<void(bool)> completion = nullptr);
    static void transition(const std::shared_ptr<UIView>& view, double duration, unsigned options,
                           std::function<void()> animations, std::function<void(bool)> completion = nullptr);
    // Runs `changes` with no animation recorded, even inside an animation block.
    static void performWithoutAnimation(const std::function<void()>& changes);
    static bool areAnimationsEnabled();
    static void setAnimationsEnabled(bool enabled);
    // Whether an animation that changed this view is still running.
    bool isAnimating() const { return runningAnimations_ > 0; }
    bool isAnimatingWithoutInteraction() const { return blockingAnimations_ > 0; }

    // --- Dump ---------------------------------------------------------------------------------------
    // The text shown for this view in a dump (labels, buttons, fields), if any.
    virtual std::optional<std::string> dumpText() const { return std::nullopt; }
    // One line per view, indented by depth: class, frame, "origin (x, y)" when the bounds do not start
    // at zero (scrolled), "hidden", "alpha=...", "tag=...", "text", [what the layer shows]; a web view's
    // page text whole below it ("| " and a line each). A desktop redraws its window when the dump changes.
    std::string dump() const;

    // Records a property change for the animation being defined (if any). Subclasses with animatable
    // properties of their own call it from their setters.
    void noteAnimatedChange(const std::string& property, AnimatedValue from, AnimatedValue to);

  protected:
    void didInit() override;

  private:
    friend class UIViewController;
    friend class UIWindow;
    friend class UIGestureRecognizer;
    void setOwningViewController(const std::shared_ptr<UIViewController>& vc) { controller_ = vc; }
    void insertAt(const std::shared_ptr<UIView>& view, std::size_t index);
    void detachFromSuperview();
    void notifyMovedToWindow(const std::shared_ptr<UIWindow>& window, bool before);
    void boundsSizeChanged(CGSize oldSize);
    void resizeSubviews(CGSize oldSize);
    void tintChanged();
    void runLayout();
    void applyConstraints();
    void layoutSubtreeIfNeeded();
    // The view's own layer mirrors what the view sets, each property when the view sets it (so values
    // set on the layer directly stay until the view changes that property).
    void syncLayer();
    void syncGeometry();
    CGPoint toSuperview(CGPoint p) const;
    CGPoint fromSuperview(CGPoint p) const;
    void dumpInto(std::string& out, int depth) const;
    static void runAnimation(AnimationRecord record, std::function<void()> animations,
                             std::function<void(bool)> completion);

    std::shared_ptr<QuartzCore::CALayer> layer_;
    CGRect bounds_;
    CGPoint center_;
    CGAffineTransform transform_;
    CGFloat alpha_ = 1;
    bool hidden_ = false;
    std::optional<UIColor> backgroundColor_;
    std::optional<UIColor> tintColor_;
    UIViewContentMode contentMode_ = UIViewContentMode::scaleToFill;
    long tag_ = 0;
    std::string accessibilityIdentifier_;
    bool userInteractionEnabled_ = true;
    bool exclusiveTouch_ = false;
    bool multipleTouch_ = false;
    unsigned autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool translatesMask_ = true;
    std::optional<UIEdgeInsets> safeAreaInsets_;
    std::weak_ptr<UIView> superview_;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::weak_ptr<UIViewController> controller_;
    bool needsLayout_ = false;
    int displayRequests_ = 0;
    std::vector<std::shared_ptr<NSLayoutConstraint>> constraints_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> recognizers_;
    int runningAnimations_ = 0;
    int blockingAnimations_ = 0;
};

}  // namespace UIKit
