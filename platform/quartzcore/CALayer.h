#pragma once
// Layers as property bags with a sublayer tree. A view's own layer mirrors the view's geometry, opacity
// and background; everything else (corners, border, shadow, masks) lives here.
//
// render(in:) draws the layer tree into a bitmap context, back to front: for each visible layer, at its
// position and transform, with its opacity applied to the whole of it: the shadow (of the shadow path,
// else of the rounded bounds, blurred by the radius), the backdrop blur, the background colour in the
// rounded bounds, the contents image stretched over the bounds, what the delegate draws, the sublayers
// (by z position, then order; clipped to the rounded bounds when masking to bounds; offset by the bounds
// origin), the border, and all of it through the mask layer's alpha. A layer whose geometry is not
// finite draws nothing.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "coregraphics/CGColor.h"
#include "coregraphics/CGContext.h"
#include "coregraphics/CGGeometry.h"
#include "coregraphics/CGPath.h"
#include "quartzcore/CATransform3D.h"

namespace QuartzCore {

using CoreGraphics::CGColor;
using CoreGraphics::CGPoint;
using CoreGraphics::CGRect;
using CoreGraphics::CGSize;

class CALayer;

// Draws a layer's own picture (a view's drawing), in the layer's bounds coordinates.
class CALayerDelegate {
  public:
    virtual ~CALayerDelegate() = default;
    virtual void drawLayer(const CALayer& layer, CoreGraphics::CGContext& context) = 0;
    // Where that drawing may fall, in the layer's bounds coordinates (its bounds unless the delegate
    // draws past them): the drawing is clipped to it, and a change marks it.
    virtual CGRect drawingExtent(const CALayer& layer) const;
};

class CALayer : public std::enable_shared_from_this<CALayer> {
  public:
    CALayer() = default;
    CALayer(const CALayer&) = delete;
    CALayer& operator=(const CALayer&) = delete;
    virtual ~CALayer() = default;
    static std::shared_ptr<CALayer> layer() { return std::make_shared<CALayer>(); }
    // The name the class is declared with.
    virtual std::string className() const;
    // What a view's text dump shows of its layer (a player layer's picture), if anything.
    virtual std::optional<std::string> dumpText() const { return std::nullopt; }

    // Geometry: position is the centre in the superlayer (anchor point fixed at the middle).
    CGRect frame() const;
    void setFrame(const CGRect& f);
    CGRect bounds() const { return bounds_; }
    void setBounds(const CGRect& b) { bounds_ = b; }
    CGPoint position() const { return position_; }
    void setPosition(CGPoint p) { position_ = p; }
    CATransform3D transform() const { return transform_; }
    void setTransform(const CATransform3D& t) { transform_ = t; }
    CGFloat zPosition() const { return zPosition_; }
    void setZPosition(CGFloat z) { zPosition_ = z; }

    float opacity() const { return opacity_; }
    void setOpacity(float o) { opacity_ = o; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    std::optional<CGColor> backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<CGColor> c) { backgroundColor_ = c; }

    CGFloat cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(CGFloat r) { cornerRadius_ = r; }
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool m) { masksToBounds_ = m; }
    CGFloat borderWidth() const { return borderWidth_; }
    void setBorderWidth(CGFloat w) { borderWidth_ = w; }
    // Opaque black until set; none once cleared.
    std::optional<CGColor> borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<CGColor> c) { borderColor_ = c; }

    std::optional<CGColor> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<CGColor> c) { shadowColor_ = c; }
    float shadowOpacity() const { return shadowOpacity_; }
    void setShadowOpacity(float o) { shadowOpacity_ = o; }
    CGSize shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(CGSize s) { shadowOffset_ = s; }
    CGFloat shadowRadius() const { return shadowRadius_; }
    void setShadowRadius(CGFloat r) { shadowRadius_ = r; }
    std::optional<CoreGraphics::CGPath> shadowPath() const { return shadowPath_; }
    void setShadowPath(std::optional<CoreGraphics::CGPath> p) { shadowPath_ = std::move(p); }

    CGFloat contentsScale() const { return contentsScale_; }
    void setContentsScale(CGFloat s) { contentsScale_ = s; }
    std::shared_ptr<CoreGraphics::CGImage> contents() const { return contents_; }
    void setContents(std::shared_ptr<CoreGraphics::CGImage> c) { contents_ = std::move(c); }
    std::string name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }

    // Blurs what lies beneath the layer by this many points before the layer draws (visual effects).
    CGFloat backdropBlurRadius() const { return backdropBlurRadius_; }
    void setBackdropBlurRadius(CGFloat r) { backdropBlurRadius_ = r; }
    std::shared_ptr<CALayerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<CALayerDelegate> d) { delegate_ = std::move(d); }

    std::shared_ptr<CALayer> mask() const { return mask_; }
    void setMask(std::shared_ptr<CALayer> m) { mask_ = std::move(m); }

    // The sublayer tree. Adding re-parents.
    const std::vector<std::shared_ptr<CALayer>>& sublayers() const { return sublayers_; }
    std::shared_ptr<CALayer> superlayer() const { return superlayer_.lock(); }
    void addSublayer(const std::shared_ptr<CALayer>& layer);
    void insertSublayer(const std::shared_ptr<CALayer>& layer, std::size_t index);
    void removeFromSuperlayer();

    void setNeedsDisplay() { ++displayRequests_; }
    int displayRequests() const { return displayRequests_; }

    // Draws this layer and its sublayers with the layer's bounds at the context's origin (the layer's
    // own position, transform and opacity are left out).
    void render(CoreGraphics::CGContext& context) const;
    // Draws this layer as its superlayer would: placed by position and transform, with its opacity.
    void renderInSuperlayer(CoreGraphics::CGContext& context) const;

  protected:
    // Draws this layer's own content inside `rect` (its bounds): the contents image, then the kind's
    // own picture.
    virtual void drawContent(CoreGraphics::CGContext& context, const CGRect& rect) const;

  private:
    void renderBody(CoreGraphics::CGContext& context) const;
    void drawShadow(CoreGraphics::CGContext& context) const;
    CoreGraphics::CGPath roundedBounds() const;

    CGRect bounds_;
    CGPoint position_;
    CATransform3D transform_;
    CGFloat zPosition_ = 0;
    float opacity_ = 1;
    bool hidden_ = false;
    std::optional<CGColor> backgroundColor_;
    CGFloat cornerRadius_ = 0;
    bool masksToBounds_ = false;
    CGFloat borderWidth_ = 0;
    std::optional<CGColor> borderColor_ = CGColor{0, 0, 0, 1};
    std::optional<CGColor> shadowColor_ = CGColor{0, 0, 0, 1};
    float shadowOpacity_ = 0;
    CGSize shadowOffset_{0, -3};
    CGFloat shadowRadius_ = 3;
    std::optional<CoreGraphics::CGPath> shadowPath_;
    CGFloat contentsScale_ = 1;
    std::shared_ptr<CoreGraphics::CGImage> contents_;
    std::string name_;
    CGFloat backdropBlurRadius_ = 0;
    std::weak_ptr<CALayerDelegate> delegate_;
    std::shared_ptr<CALayer> mask_;
    std::vector<std::shared_ptr<CALayer>> sublayers_;
    std::weak_ptr<CALayer> superlayer_;
    int displayRequests_ = 0;
};

// Colours spread along the line from startPoint to endPoint (unit coordinates of the bounds).
class CAGradientLayer : public CALayer {
  public:
    static std::shared_ptr<CAGradientLayer> layer() { return std::make_shared<CAGradientLayer>(); }

    const std::vector<CGColor>& colors() const { return colors_; }
    void setColors(std::vector<CGColor> c) { colors_ = std::move(c); }
    // Empty: evenly spaced.
    const std::vector<CGFloat>& locations() const { return locations_; }
    void setLocations(std::vector<CGFloat> l) { locations_ = std::move(l); }
    CGPoint startPoint() const { return start_; }
    void setStartPoint(CGPoint p) { start_ = p; }
    CGPoint endPoint() const { return end_; }
    void setEndPoint(CGPoint p) { end_ = p; }

    // The colour at a unit point of the bounds: projected onto the start-end line, clamped, linearly
    // interpolated between neighbouring colours. Clear when there are no colours.
    CGColor colorAt(CGPoint unitPoint) const;

  protected:
    void drawContent(CoreGraphics::CGContext& context, const CGRect& rect) const override;

  private:
    std::vector<CGColor> colors_;
    std::vector<CGFloat> locations_;
    CGPoint start_{0.5, 0};
    CGPoint end_{0.5, 1};
};

class CAShapeLayer : public CALayer {
  public:
    static std::shared_ptr<CAShapeLayer> layer() { return std::make_shared<CAShapeLayer>(); }

    std::optional<CoreGraphics::CGPath> path() const { return path_; }
    void setPath(std::optional<CoreGraphics::CGPath> p) { path_ = std::move(p); }
    // Opaque black by default; none means no fill (and differs from clear).
    std::optional<CGColor> fillColor() const { return fillColor_; }
    void setFillColor(std::optional<CGColor> c) { fillColor_ = c; }
    std::optional<CGColor> strokeColor() const { return strokeColor_; }
    void setStrokeColor(std::optional<CGColor> c) { strokeColor_ = c; }
    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat w) { lineWidth_ = w; }

  protected:
    void drawContent(CoreGraphics::CGContext& context, const CGRect& rect) const override;

  private:
    std::optional<CoreGraphics::CGPath> path_;
    std::optional<CGColor> fillColor_ = CGColor{0, 0, 0, 1};
    std::optional<CGColor> strokeColor_;
    CGFloat lineWidth_ = 1;
};

}  // namespace QuartzCore
