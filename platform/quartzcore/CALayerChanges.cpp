/*
 * Compares two looks at a layer tree: each walk hashes the layers that show and notes the part of
 * the root they cover, and the differences from the last walk's table become the rectangles to
 * draw again. The same hashing decides whether a rasterized layer's kept picture still holds. The
 * last look belongs to one CALayerChanges object, while the kept pictures sit in a table shared by
 * the whole process. Both tables are keyed by layer address, so weak pointers tell a living layer
 * or root from another later made at its address.
 */
#include "quartzcore/CALayerChanges.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace QuartzCore {

namespace {

using CoreGraphics::CGAffineTransform;

// A running hash of the values put into it.
class Signature {
  public:
    // Mixes in the running value, so order counts: the same numbers put in another order give
    // another hash.
    Signature& operator<<(std::uint64_t v) {
        value_ ^= v + 0x9e3779b97f4a7c15ull + (value_ << 6) + (value_ >> 2);
        return *this;
    }
    // -0.0 equals 0 but has other bits; it is put in as 0.0 so that the two hash alike.
    Signature& operator<<(double v) { return *this << std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v); }
    Signature& operator<<(float v) { return *this << static_cast<double>(v); }
    Signature& operator<<(bool v) { return *this << std::uint64_t{v ? 1u : 2u}; }
    Signature& operator<<(int v) { return *this << static_cast<std::uint64_t>(v); }
    Signature& operator<<(const void* p) { return *this << reinterpret_cast<std::uint64_t>(p); }
    Signature& operator<<(const CGPoint& p) { return *this << p.x << p.y; }
    Signature& operator<<(const CGSize& s) { return *this << s.width << s.height; }
    Signature& operator<<(const CGRect& r) { return *this << r.origin << r.size; }
    Signature& operator<<(const CGColor& c) { return *this << c.red << c.green << c.blue << c.alpha; }
    Signature& operator<<(const CGAffineTransform& t) {
        return *this << t.a << t.b << t.c << t.d << t.tx << t.ty;
    }
    template <typename T>
    Signature& operator<<(const std::optional<T>& v) {
        // No value puts in 3 while a clear colour puts in four zeros, so none and clear hash
        // apart.
        if (!v)
            return *this << std::uint64_t{3};
        return *this << *v;
    }
    Signature& operator<<(const CoreGraphics::CGPath& path) {
        for (const auto& e : path.elements)
            *this << static_cast<int>(e.kind) << e.point << e.rect << e.radius;
        return *this << path.elements.size();
    }
    template <typename T>
    Signature& operator<<(const std::vector<T>& list) {
        for (const auto& v : list)
            *this << v;
        // The length closes the list, so that elements moving between two neighbouring lists still
        // change the hash. An empty list puts in just its 0.
        return *this << list.size();
    }
    std::size_t value() const { return static_cast<std::size_t>(value_); }

  private:
    std::uint64_t value_ = 0xcbf29ce484222325ull;
};

bool finiteRect(const CGRect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// These numbers go into the drawn extent and the largest radius, so a shadow with a non-finite one
// counts as not drawn.
bool drawsShadow(const CALayer& l) {
    return l.shadowOpacity() > 0 && l.shadowColor() && std::isfinite(l.shadowRadius()) &&
           std::isfinite(l.shadowOffset().width) && std::isfinite(l.shadowOffset().height);
}

// What a layer draws of its own, wherever it is placed.
std::size_t ownSignature(const CALayer& l) {
    // The contents image counts by its address and the delegate's drawing by the number of display
    // requests, as neither is looked into.
    Signature s;
    s << l.bounds() << l.position() << l.zPosition() << l.opacity() << l.isHidden() << l.backgroundColor()
      << l.cornerRadius() << l.masksToBounds() << l.borderWidth() << l.borderColor() << l.shadowOpacity()
      << l.backdropBlurRadius() << static_cast<const void*>(l.contents().get()) << l.displayRequests();
    const auto t = l.transform();
    s << t.m11 << t.m12 << t.m21 << t.m22 << t.m41 << t.m42;
    // The other shadow properties count just while the shadow has opacity, so recolouring an
    // invisible one marks nothing.
    if (l.shadowOpacity() > 0)
        s << l.shadowColor() << l.shadowOffset() << l.shadowRadius() << l.shadowPath();
    if (auto mask = l.mask())
        s << static_cast<const void*>(mask.get()) << ownSignature(*mask);
    if (auto shape = dynamic_cast<const CAShapeLayer*>(&l))
        s << shape->path() << shape->fillColor() << shape->strokeColor() << shape->lineWidth();
    if (auto gradient = dynamic_cast<const CAGradientLayer*>(&l))
        s << gradient->colors() << gradient->locations() << gradient->startPoint() << gradient->endPoint();
    return s.value();
}

}  // namespace

CGRect CALayerChanges::drawnExtent(const CALayer& l) {
    CGRect extent = l.bounds();
    if (auto d = l.delegate()) {
        const CGRect drawn = d->drawingExtent(l);
        if (finiteRect(drawn))
            extent = extent.unionWith(drawn);
    }
    if (auto shape = dynamic_cast<const CAShapeLayer*>(&l);
        shape && shape->path() && !shape->path()->isEmpty()) {
        // The box grows by the line width and one point more: a stroke of 4 adds 5 on each side,
        // no stroke adds 1.
        const CGFloat stroke = shape->strokeColor() ? std::max<CGFloat>(0, shape->lineWidth()) : 0;
        const CGRect drawn = shape->path()->boundingBox().insetBy(-stroke - 1, -stroke - 1);
        if (finiteRect(drawn))
            extent = extent.unionWith(drawn);
    }
    if (drawsShadow(l)) {
        // A radius of 3 gives ceil(4.5) + 1 = 6, and the inset below adds one more. With the
        // offset (0, -3), bounds of 100 by 50 at the origin cast a shadow extent of 114 by 64 at
        // (-7, -10).
        const CGFloat reach = std::ceil(1.5 * std::max<CGFloat>(0, l.shadowRadius())) + 1;
        const CGRect shape = l.shadowPath() ? l.shadowPath()->boundingBox() : l.bounds();
        extent = extent.unionWith(
            shape.offsetBy(l.shadowOffset().width, l.shadowOffset().height).insetBy(-reach - 1, -reach - 1));
    }
    return extent;
}

namespace {

// From a sublayer's bounds coordinates to its superlayer's.
CGAffineTransform toSuperlayer(const CALayer& l) {
    // Moves the middle of the bounds to the origin, transforms about it, then moves it to the
    // position. With bounds of 100 by 50 at the origin, no transform and position (200, 100), the
    // corner (0, 0) goes to (-50, -25) and then to (150, 75).
    const auto t = l.transform();
    const CGAffineTransform own{t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
    const CGRect b = l.bounds();
    const CGAffineTransform centre{
        1, 0, 0, 1, -b.origin.x - b.size.width / 2, -b.origin.y - b.size.height / 2};
    const CGAffineTransform place{1, 0, 0, 1, l.position().x, l.position().y};
    return centre.concatenating(own).concatenating(place);
}

// Sublayers in the order they are drawn: by z position, then as added.
std::vector<const CALayer*> drawingOrder(const CALayer& l) {
    // The pointers are borrowed from the sublayer list and hold only while the tree stays as it
    // is.
    std::vector<const CALayer*> order;
    order.reserve(l.sublayers().size());
    for (const auto& sub : l.sublayers())
        order.push_back(sub.get());
    std::stable_sort(order.begin(), order.end(),
                     [](const CALayer* a, const CALayer* b) { return a->zPosition() < b->zPosition(); });
    return order;
}

// A layer failing this is not walked, nor is anything below it; having no entry, it looks to
// take() like a layer that went.
bool shows(const CALayer& l) {
    return !l.isHidden() && l.opacity() > 0 && finiteRect(l.bounds()) && std::isfinite(l.position().x) &&
           std::isfinite(l.position().y);
}

void addRect(std::vector<CGRect>& rects, const CGRect& r) {
    if (!finiteRect(r) || r.isEmpty())
        return;
    // Skips a rectangle already covered by one in the list; a smaller one added earlier stays
    // beside a larger one.
    for (const auto& known : rects)
        if (known.contains(r))
            return;
    rects.push_back(r.standardized());
}

struct Walk {
    std::unordered_map<const CALayer*, CALayerChanges::Seen>* seen;
    struct Blur {
        CGRect place;
        CGFloat reach;
    };
    std::vector<Blur> blurs;
    CGFloat largestRadius = 0;

    // `opacity` is the product down from the root's sublayers (0.5 inside 0.5 comes in as 0.25),
    // `inherited` a hash of the masks above, and `turn` the place among the siblings, from 1.
    void visit(const CALayer& l, const CGAffineTransform& toRoot, double opacity,
               const std::optional<CGRect>& clip, std::size_t inherited, std::size_t turn) {
        Signature s;
        s << ownSignature(l) << toRoot << opacity << clip << inherited << turn;
        CGRect place = CALayerChanges::drawnExtent(l).applying(toRoot);
        if (clip)
            place = place.intersection(*clip);
        (*seen)[&l] = {s.value(), place};
        if (drawsShadow(l))
            largestRadius = std::max(largestRadius, l.shadowRadius());
        if (l.backdropBlurRadius() > 0 && std::isfinite(l.backdropBlurRadius())) {
            largestRadius = std::max(largestRadius, l.backdropBlurRadius());
            // take() widens a change by this reach within the blur's place: a radius of 10 reaches
            // 16, so a change of 10 by 10 at (40, 40) becomes 42 by 42 at (24, 24).
            blurs.push_back({place, std::ceil(1.5 * l.backdropBlurRadius()) + 1});
        }
        // Masking clips the sublayers, not the layer's own shadow, so `place` was noted before
        // this. With nothing left inside, the sublayers get no entries.
        std::optional<CGRect> inner = clip;
        if (l.masksToBounds()) {
            const CGRect bounds = l.bounds().applying(toRoot);
            inner = clip ? clip->intersection(bounds) : bounds;
            if (inner->isEmpty())
                return;
        }
        Signature below;
        below << inherited << static_cast<const void*>(l.mask().get());
        std::size_t n = 0;
        for (const CALayer* sub : drawingOrder(l)) {
            // Counted before the test, so hiding a sublayer leaves the turns of its siblings, and
            // so their signatures, as they were.
            ++n;
            if (shows(*sub))
                visit(*sub, toSuperlayer(*sub).concatenating(toRoot), opacity * sub->opacity(), inner,
                      below.value(), n);
        }
    }
};

// Every layer's own signature in a subtree, in drawing order.
std::size_t subtreeSignature(const CALayer& l) {
    // Holds nothing of the placement in the root, so moving a layer above leaves the kept picture
    // good.
    Signature s;
    s << ownSignature(l);
    for (const CALayer* sub : drawingOrder(l))
        s << subtreeSignature(*sub);
    return s.value();
}

struct Raster {
    std::weak_ptr<const CALayer> layer;
    std::shared_ptr<CoreGraphics::CGImage> picture;
    std::size_t signature = 0;
    int made = 0;
};

std::unordered_map<const CALayer*, Raster>& rasters() {
    static std::unordered_map<const CALayer*, Raster> table;
    return table;
}

// Lets go the pictures of layers destroyed.
void forgetDestroyedRasters() {
    std::erase_if(
        rasters(), [](const auto& entry) { return entry.second.layer.expired(); });
}

// A lookup may erase a stale entry. The pointer returned stays good when other entries come or go,
// until its own is erased.
Raster* rasterOf(const CALayer& l) {
    auto& table = rasters();
    auto it = table.find(&l);
    if (it == table.end())
        return nullptr;
    if (it->second.layer.lock().get() != &l) {  // a layer gone, another at its address
        table.erase(it);
        return nullptr;
    }
    return &it->second;
}

}  // namespace

// The blur reach stays as it was until the next look, and kept pictures are not touched.
void CALayerChanges::reset() {
    seen_.clear();
    looked_ = false;
    root_.reset();
}

std::vector<CGRect> CALayerChanges::take(const CALayer& root) {
    forgetDestroyedRasters();
    std::unordered_map<const CALayer*, Seen> now;
    now.reserve(seen_.size() + 16);
    Walk walk{&now, {}, 0};
    const CGRect b = root.bounds();
    // When the root does not show, `now` stays empty, and with the same root all layers of the
    // last look come out as gone.
    if (shows(root))
        walk.visit(root, CGAffineTransform{1, 0, 0, 1, 0, 0}, 1, std::nullopt, 0, 0);
    reach_ = walk.largestRadius > 0 ? std::ceil(1.5 * walk.largestRadius) + 1 : 0;
    const bool sameRoot = looked_ && root_.lock().get() == &root;
    std::vector<CGRect> rects;
    if (!sameRoot) {
        addRect(rects, b);
    } else {
        // Entries found again are erased from seen_, so what is left after this loop are the
        // layers gone. A changed layer marks both places: the old one to uncover, the new one to
        // draw.
        for (const auto& [layer, seen] : now) {
            auto before = seen_.find(layer);
            if (before == seen_.end()) {
                addRect(rects, seen.place);
                continue;
            }
            if (before->second.signature != seen.signature || before->second.place != seen.place) {
                addRect(rects, before->second.place);
                addRect(rects, seen.place);
            }
            seen_.erase(before);
        }
        for (const auto& [layer, seen] : seen_)  // gone
            addRect(rects, seen.place);
        // A change under a backdrop blur changes the blurred picture around it.
        for (auto& r : rects)
            for (const auto& blur : walk.blurs)
                if (r.intersects(blur.place))
                    r = r.unionWith(r.insetBy(-blur.reach, -blur.reach).intersection(blur.place));
    }
    // Eight rectangles stay as they are; a ninth turns them all into one.
    if (rects.size() > maximumRects) {
        CGRect all = rects.front();
        for (const auto& r : rects)
            all = all.unionWith(r);
        rects.assign(1, all);
    }
    seen_ = std::move(now);
    // Needs a root held by a shared_ptr; otherwise this stays empty and each look marks the whole
    // root.
    root_ = root.weak_from_this();
    looked_ = true;
    return rects;
}

void CALayerChanges::setRasterized(const std::shared_ptr<CALayer>& layer, bool rasterized) {
    if (!layer)
        return;
    if (!rasterized) {
        rasters().erase(layer.get());
        return;
    }
    forgetDestroyedRasters();
    // Asking again keeps the picture and the count; turning it off and on starts both afresh.
    if (!rasterOf(*layer))
        rasters()[layer.get()] = Raster{layer, nullptr, 0, 0};
}

std::size_t CALayerChanges::rasterizedCount() {
    return rasters().size();
}

bool CALayerChanges::isRasterized(const CALayer& layer) {
    return !rasters().empty() && rasterOf(layer) != nullptr;
}

int CALayerChanges::picturesMade(const CALayer& layer) {
    const Raster* raster = rasterOf(layer);
    return raster ? raster->made : 0;
}

bool CALayerChanges::drawRasterized(const CALayer& layer, CoreGraphics::CGContext& context,
                                    const std::function<void(CoreGraphics::CGContext&)>& render) {
    if (rasters().empty())
        return false;
    Raster* raster = rasterOf(layer);
    if (!raster)
        return false;
    // Taken before rendering, so a change made while the picture is drawn makes a new one next
    // time.
    Signature s;
    s << subtreeSignature(layer) << context.scale() << layer.bounds().size;
    if (!raster->picture || raster->signature != s.value()) {
        CoreGraphics::CGContext picture(layer.bounds().size, context.scale());
        // `raster` points into the table and is written after this call, so `render` must not end
        // this layer's rasterizing.
        render(picture);
        raster->picture = picture.makeImage();
        raster->signature = s.value();
        ++raster->made;
    }
    context.draw(raster->picture, layer.bounds());
    return true;
}

}  // namespace QuartzCore
