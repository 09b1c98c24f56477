#pragma once
// What changed in the picture of a layer tree since it was last looked at, and layers that keep their
// picture until something in them changes (rasterized).
//
// A look walks the layers that draw (not hidden, with some opacity, within the bounds of the layers
// around them that clip) and notes for each a signature of what it draws (its geometry, colours,
// corners, border, shadow, contents, backdrop blur, mask, the displays asked of it (a view asks one
// whenever a property its drawing reads changes), its kind's own properties, and where and how it is
// placed in the root: the transform, opacity and clip it is drawn through, its turn among its sublings)
// and the part of the root's bounds it covers (its bounds, what its delegate draws past them, its shadow,
// a shape's stroke). A layer whose signature differs from
// the last look's marks what it covered then and covers now; one that came or went marks its part. A
// part under a backdrop blur widens by what the blur carries. Only that is drawn again: nothing needs to
// tell the tree's owner what changed, and a value set again to what it was changes nothing.
//
// A rasterized layer draws the picture of itself and its sublayers (within its bounds, at the scale it is
// drawn at) kept from a drawing before, as long as the signatures of the layers in it are those it was
// made with; its shadow and backdrop blur are drawn around it as before.

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "quartzcore/CALayer.h"

namespace QuartzCore {

class CALayerChanges {
  public:
    // At most this many rectangles come out of a look; more are merged into their bounding box.
    static constexpr std::size_t maximumRects = 8;
    // The rectangles of `root`'s bounds whose picture changed since the last look: its whole bounds at
    // the first look and when the root is another; none when nothing changed.
    std::vector<CGRect> take(const CALayer& root);
    // Points a blur may carry a change across, from the largest shadow or backdrop blur radius among the
    // layers of the last look.
    CGFloat blurReach() const { return reach_; }
    // Forgets the last look: the next one marks the whole root.
    void reset();
    // Where a layer's own picture may fall, in its bounds coordinates: its bounds, what its delegate
    // draws, a shape's stroke, its shadow.
    static CGRect drawnExtent(const CALayer& layer);

    // Makes a layer keep its picture, or no longer. The picture of a layer destroyed goes at the next
    // look or the next layer made to keep its own.
    static void setRasterized(const std::shared_ptr<CALayer>& layer, bool rasterized);
    static bool isRasterized(const CALayer& layer);
    // The layers noted as keeping their picture (those destroyed since the last look included).
    static std::size_t rasterizedCount();
    // The pictures a rasterized layer has made so far (each drawing it did not keep makes one).
    static int picturesMade(const CALayer& layer);
    // Draws the kept picture of a rasterized `layer` into its bounds in `context`, made first by
    // `render` (its own drawing and its sublayers, into a context of its bounds' size) when there is none
    // at this scale or the layers in it changed. False, with nothing drawn, when the layer is not
    // rasterized.
    static bool drawRasterized(const CALayer& layer, CoreGraphics::CGContext& context,
                               const std::function<void(CoreGraphics::CGContext&)>& render);

    // What a look noted of a layer.
    struct Seen {
        std::size_t signature = 0;
        CGRect place;
    };

  private:
    std::unordered_map<const CALayer*, Seen> seen_;
    std::weak_ptr<const CALayer> root_;
    bool looked_ = false;
    CGFloat reach_ = 0;
};

}  // namespace QuartzCore
