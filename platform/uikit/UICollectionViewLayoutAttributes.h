#pragma once
// The placement of one element of a collection view: its index path, centre and size (the frame is
// derived from them), a 3D transform, alpha, z-index and whether it is hidden. Layouts hand out shared
// attributes; a layout that changes them copies them first.

#include <memory>
#include <string>

#include "quartzcore/CATransform3D.h"
#include "uikit/IndexPath.h"
#include "uikit/UIGeometry.h"

namespace UIKit {

enum class UICollectionElementCategory { cell, supplementaryView, decorationView };

class UICollectionViewLayoutAttributes {
  public:
    static std::shared_ptr<UICollectionViewLayoutAttributes> forCell(const IndexPath& indexPath) {
        auto a = std::make_shared<UICollectionViewLayoutAttributes>();
        a->indexPath = indexPath;
        return a;
    }
    std::shared_ptr<UICollectionViewLayoutAttributes> copy() const {
        return std::make_shared<UICollectionViewLayoutAttributes>(*this);
    }

    CGRect frame() const {
        return {center.x - size.width / 2, center.y - size.height / 2, size.width, size.height};
    }
    void setFrame(const CGRect& f) {
        size = f.size;
        center = {f.midX(), f.midY()};
    }

    IndexPath indexPath;
    CGPoint center;
    CGSize size;
    QuartzCore::CATransform3D transform3D = QuartzCore::CATransform3DIdentity;
    CGFloat alpha = 1;
    long zIndex = 0;
    bool isHidden = false;
    UICollectionElementCategory representedElementCategory = UICollectionElementCategory::cell;
    std::string representedElementKind;
};

// What an invalidation covers; layouts that need more subclass it.
class UICollectionViewLayoutInvalidationContext {
  public:
    virtual ~UICollectionViewLayoutInvalidationContext() = default;
    bool invalidateEverything = false;
};

}  // namespace UIKit
