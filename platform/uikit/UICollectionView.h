#pragma once
// A collection view: items placed by its layout, cells made by the data source and materialised only
// for the items whose attributes meet the visible rectangle (the bounds). At each layout pass it
// prepares the layout when invalidated, takes the content size from it and applies the attributes of
// the visible items to their cells; items leaving the screen go back to the reuse pool.
//
// reloadData asks for counts and cells again at the next layout pass (every cell on screen is pooled
// first) and invalidates the layout. A bounds change invalidates the layout through
// invalidateLayoutWithContext when shouldInvalidateLayoutForBoundsChange agrees; a size change has
// the layout prepared again in any case. A drag's end offset goes through the layout's
// targetContentOffset, then is clamped to the scrollable range (see UIScrollView).
//
// A tap on an item (a touch that ends on it without moving 10 points, or simulateTapItem) selects it
// as in tables: did-deselect for the previous one, the cell marked selected, then did-select.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "uikit/IndexPath.h"
#include "uikit/UICollectionViewCell.h"
#include "uikit/UICollectionViewLayout.h"
#include "uikit/UIReusableViewPool.h"
#include "uikit/UIScrollView.h"

namespace UIKit {

class UICollectionView;

enum UICollectionViewScrollPosition : unsigned {
    UICollectionViewScrollPositionNone = 0,
    UICollectionViewScrollPositionTop = 1u << 0,
    UICollectionViewScrollPositionCenteredVertically = 1u << 1,
    UICollectionViewScrollPositionBottom = 1u << 2,
    UICollectionViewScrollPositionLeft = 1u << 3,
    UICollectionViewScrollPositionCenteredHorizontally = 1u << 4,
    UICollectionViewScrollPositionRight = 1u << 5,
};

class UICollectionViewDataSource {
  public:
    virtual ~UICollectionViewDataSource() = default;
    virtual long numberOfSections(UICollectionView&) { return 1; }
    virtual long numberOfItemsInSection(UICollectionView&, long section) = 0;
    virtual std::shared_ptr<UICollectionViewCell> cellForItemAt(UICollectionView&, const IndexPath&) = 0;
};

class UICollectionViewDelegate : public virtual UIScrollViewDelegate {
  public:
    virtual bool shouldSelectItemAt(UICollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItemAt(UICollectionView&, const IndexPath&) {}
    virtual void didDeselectItemAt(UICollectionView&, const IndexPath&) {}
    virtual void willDisplayCell(UICollectionView&, const std::shared_ptr<UICollectionViewCell>&,
                                 const IndexPath&) {}
};

// The flow layout asks these; none means the layout's own value.
class UICollectionViewDelegateFlowLayout : public virtual UICollectionViewDelegate {
  public:
    virtual std::optional<CGSize> sizeForItemAt(UICollectionView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<UIEdgeInsets> insetForSectionAt(UICollectionView&, long) { return std::nullopt; }
    virtual std::optional<CGFloat> minimumLineSpacingForSectionAt(UICollectionView&, long) {
        return std::nullopt;
    }
    virtual std::optional<CGFloat> minimumInteritemSpacingForSectionAt(UICollectionView&, long) {
        return std::nullopt;
    }
};

class UICollectionView : public UIScrollView {
  public:
    UICollectionView(const CGRect& frame, std::shared_ptr<UICollectionViewLayout> layout)
        : UIScrollView(frame), layout_(std::move(layout)) {}
    explicit UICollectionView(const NSCoder& coder) : UIScrollView(coder) {}

    std::shared_ptr<UICollectionViewLayout> collectionViewLayout() const { return layout_; }
    // Attaches the layout and invalidates it.
    void setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout, bool animated = false);

    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& d);
    std::shared_ptr<UICollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d);

    // --- Cells --------------------------------------------------------------------------------------
    // The interface file's first object must be a UICollectionViewCell (or a subclass).
    void registerNib(const UINib& nib, const std::string& reuseIdentifier);
    template <class Cell>
    void registerClass(const std::string& reuseIdentifier) {
        pool_.registerFactory([] { return make<Cell>(); }, reuseIdentifier);
    }
    // A pooled or new cell; an identifier with no registration and no pooled cell aborts with a message.
    std::shared_ptr<UICollectionViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                              const IndexPath& indexPath);
    std::size_t pooledCellCount(const std::string& reuseIdentifier) const {
        return pool_.pooledCount(reuseIdentifier);
    }

    // --- Data ---------------------------------------------------------------------------------------
    void reloadData();
    void reloadItems(const std::vector<IndexPath>& items);
    long numberOfSections();
    long numberOfItemsInSection(long section);

    // --- Visible cells ------------------------------------------------------------------------------
    std::vector<IndexPath> indexPathsForVisibleItems();
    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
    // Null when the item is not on screen.
    std::shared_ptr<UICollectionViewCell> cellForItem(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForItem(CGPoint point);
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<UICollectionViewCell>& cell) const;
    std::shared_ptr<UICollectionViewLayoutAttributes> layoutAttributesForItem(const IndexPath& indexPath);
    void scrollToItem(const IndexPath& indexPath, unsigned position, bool animated);

    // --- Selection ----------------------------------------------------------------------------------
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
    // From code: no delegate calls.
    void selectItem(const IndexPath& indexPath, bool animated, unsigned position);
    void deselectItem(const IndexPath& indexPath, bool animated);
    // Selects the item as a tap would. False when selection is off, refused, or the item does not exist.
    bool simulateTapItem(const IndexPath& indexPath);

    std::shared_ptr<UIView> backgroundView;

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

  protected:
    void didInit() override;
    void boundsDidChange(const CGRect& old) override;
    CGPoint proposedTargetContentOffset(CGPoint proposed, CGPoint velocity) const override;

  private:
    friend class UICollectionViewLayout;
    void layoutWasInvalidated();
    void ensureCounts();
    void prepareLayoutIfNeeded();
    bool itemExists(const IndexPath& ip) const;
    void apply(const std::shared_ptr<UICollectionViewCell>& cell, const UICollectionViewLayoutAttributes& a);

    std::shared_ptr<UICollectionViewLayout> layout_;
    std::weak_ptr<UICollectionViewDataSource> dataSource_;
    std::weak_ptr<UICollectionViewDelegate> collectionDelegate_;
    UIReusableViewPool<UICollectionViewCell> pool_;

    std::vector<long> counts_;
    bool needsReload_ = true;
    bool layoutInvalid_ = true;
    bool invalidating_ = false;
    bool laying_ = false;
    std::set<IndexPath> itemsToRefresh_;
    std::map<IndexPath, std::shared_ptr<UICollectionViewCell>> cells_;
    std::set<IndexPath> selected_;
};

}  // namespace UIKit
