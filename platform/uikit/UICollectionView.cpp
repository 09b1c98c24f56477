/*
 * Turns the layout's attributes into cells on screen and keeps counts, selection and reuse in step
 * with them. Changes mostly set flags (needsReload_, layoutInvalid_, itemsToRefresh_) and the work
 * waits for layoutSubviews or a query that needs it. The order is fixed: ensureCounts reads the
 * data source, prepareLayoutIfNeeded prepares the layout on those counts, then cells are pooled,
 * made and placed. Delegates and data sources may call back into the view meanwhile, so flags are
 * cleared before the calls and laying_ stops nested passes.
 */
#include "uikit/UICollectionView.h"

#include <algorithm>
#include <utility>

#include "uikit/UIEvent.h"

namespace UIKit {

void UICollectionView::didInit() {
    UIScrollView::didInit();
    // The constructor just stored the layout. Emptying layout_ first keeps setCollectionViewLayout
    // from taking it for the layout already in place and returning before it is attached.
    if (auto layout = std::exchange(layout_, nullptr))
        setCollectionViewLayout(layout);
}

void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout, bool) {
    if (layout_ == layout)
        return;
    if (layout_)
        layout_->collectionView_.reset();
    layout_ = std::move(layout);
    if (!layout_)
        return;
    // A layout serves one collection view at a time, so the previous one lets go first. That call
    // resets the layout's collectionView_, so it has to come before the assignment below, or it
    // would wipe the new link.
    if (auto old = layout_->collectionView(); old && old.get() != this)
        old->setCollectionViewLayout(nullptr);
    layout_->collectionView_ = selfAs<UICollectionView>();
    layout_->invalidateLayout();
}

void UICollectionView::setDataSource(const std::shared_ptr<UICollectionViewDataSource>& d) {
    dataSource_ = d;
    reloadData();
}

void UICollectionView::setDelegate(const std::shared_ptr<UICollectionViewDelegate>& d) {
    collectionDelegate_ = d;
    UIScrollView::setDelegate(d);
    // The delegate can supply sizes, insets and spacing to a flow layout, so a new one makes the
    // prepared layout stale.
    layoutWasInvalidated();
}

void UICollectionView::layoutWasInvalidated() {
    layoutInvalid_ = true;
    setNeedsLayout();
}

// --- Cells ------------------------------------------------------------------------------------------

void UICollectionView::registerNib(const UINib& nib, const std::string& reuseIdentifier) {
    pool_.registerNib(nib, reuseIdentifier);
}

std::shared_ptr<UICollectionViewCell> UICollectionView::dequeueReusableCell(
    const std::string& reuseIdentifier, const IndexPath&) {
    auto cell = pool_.dequeue(reuseIdentifier);
    if (!cell)
        UINib::fail("unable to dequeue a cell with identifier \"" + reuseIdentifier +
                    "\": register an interface file or a class for it");
    return cell;
}

// --- Data -------------------------------------------------------------------------------------------

void UICollectionView::reloadData() {
    needsReload_ = true;
    itemsToRefresh_.clear();
    if (layout_)
        layout_->invalidateLayout();
    setNeedsLayout();
}

// Marks the items; the next layout pass pools their cells and asks for new ones. Counts are not
// read again, so an insertion or removal needs reloadData. A marked item without a cell is simply
// forgotten after that pass.
void UICollectionView::reloadItems(const std::vector<IndexPath>& items) {
    itemsToRefresh_.insert(items.begin(), items.end());
    layoutWasInvalidated();
}

void UICollectionView::ensureCounts() {
    if (!needsReload_)
        return;
    // Holds the view alive in case a data source callback drops the last outside reference to it.
    auto keep = selfAs<UICollectionView>();
    // Cleared before the callbacks, so a data source that asks this view for its counts gets those
    // read so far instead of recursing.
    needsReload_ = false;
    for (auto& [ip, cell] : cells_)
        pool_.enqueue(cell);
    cells_.clear();
    itemsToRefresh_.clear();
    counts_.clear();
    if (auto source = dataSource()) {
        // Negative answers count as zero. Two sections with 3 and -1 items give counts_ of 3 and
        // 0.
        long n = std::max(0L, source->numberOfSections(*this));
        for (long s = 0; s < n; ++s)
            counts_.push_back(std::max(0L, source->numberOfItemsInSection(*this, s)));
    }
    // Selection is kept by index path, not by content: with 3 items left in section 0, row 5 is
    // dropped without a delegate call, while row 1 stays selected whatever it now shows.
    std::erase_if(selected_, [this](const IndexPath& ip) { return !itemExists(ip); });
    layoutInvalid_ = true;
}

long UICollectionView::numberOfSections() {
    ensureCounts();
    return static_cast<long>(counts_.size());
}

long UICollectionView::numberOfItemsInSection(long section) {
    ensureCounts();
    if (section < 0 || section >= static_cast<long>(counts_.size()))
        return 0;
    return counts_[static_cast<std::size_t>(section)];
}

// Checks against counts_ as they stand, so callers run ensureCounts first, directly or through
// prepareLayoutIfNeeded.
bool UICollectionView::itemExists(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<long>(counts_.size()) && ip.row >= 0 &&
           ip.row < counts_[static_cast<std::size_t>(ip.section)];
}

// --- Layout -----------------------------------------------------------------------------------------

void UICollectionView::boundsDidChange(const CGRect& old) {
    UIScrollView::boundsDidChange(old);
    // Scrolling moves the origin alone and skips this; the layout then decides below whether it
    // must be invalidated.
    if (bounds().size != old.size)
        layoutWasInvalidated();
    if (!layout_ || invalidating_)
        return;
    if (!layout_->shouldInvalidateLayoutForBoundsChange(bounds()))
        return;
    // Keeps the layout alive if its own callback replaces it, while invalidating_ stops a second
    // round should the invalidation change the bounds again.
    auto keepLayout = layout_;
    invalidating_ = true;
    auto context = keepLayout->invalidationContextForBoundsChange(bounds());
    if (context)
        keepLayout->invalidateLayoutWithContext(*context);
    invalidating_ = false;
}

CGPoint UICollectionView::proposedTargetContentOffset(CGPoint proposed, CGPoint velocity) const {
    return layout_ ? layout_->targetContentOffset(proposed, velocity) : proposed;
}

void UICollectionView::prepareLayoutIfNeeded() {
    ensureCounts();
    if (!layoutInvalid_ || !layout_)
        return;
    // Cleared before prepare, so an invalidation raised during prepare or by the new content size
    // survives for another pass.
    layoutInvalid_ = false;
    layout_->prepare();
    setContentSize(layout_->collectionViewContentSize());
}

// Copies the attributes to the cell, skipping the frame, transform and alpha setters when the
// value is unchanged. The 4x4 transform is reduced to its 2D part: a translation by 10 and 5 sits
// in m41 and m42 and becomes the affine offset, while depth and perspective are lost.
void UICollectionView::apply(const std::shared_ptr<UICollectionViewCell>& cell,
                             const UICollectionViewLayoutAttributes& a) {
    const auto& t = a.transform3D;
    CGAffineTransform affine{t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
    // A view's frame is not meaningful under a transform, so the frame is set with identity in
    // place and the transform put back afterwards.
    if (!cell->transform().isIdentity())
        cell->setTransform(CGAffineTransform::identity());
    CGRect f = a.frame();
    if (cell->frame() != f)
        cell->setFrame(f);
    if (cell->transform() != affine)
        cell->setTransform(affine);
    if (cell->alpha() != a.alpha)
        cell->setAlpha(a.alpha);
    cell->setHidden(a.isHidden);
    cell->applyLayoutAttributes(a);
}

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // A callback in the pass below may trigger layout again, for example through visibleCells; the
    // nested call stops here and the outer pass finishes the work.
    if (laying_)
        return;
    auto keep = selfAs<UICollectionView>();
    laying_ = true;
    prepareLayoutIfNeeded();
    LayoutAttributesList attrs;
    // The bounds are read after preparing, since the new content size may have changed them.
    if (layout_)
        attrs = layout_->layoutAttributesForElements(bounds());
    // Keyed by index path, so if the layout returns an item twice the later attributes win.
    // Attributes for other element kinds or for items beyond the counts are left out.
    std::map<IndexPath, std::shared_ptr<UICollectionViewLayoutAttributes>> wanted;
    for (const auto& a : attrs)
        if (a && a->representedElementCategory == UICollectionElementCategory::cell &&
            itemExists(a->indexPath))
            wanted[a->indexPath] = a;

    // Leaving cells are pooled before new ones are requested, so they can be reused in the same
    // pass. Scrolling from items 0-4 to 1-5 pools the cell of item 0 before item 5 is asked for.
    for (auto it = cells_.begin(); it != cells_.end();) {
        if (!wanted.count(it->first) || itemsToRefresh_.count(it->first)) {
            pool_.enqueue(it->second);
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    // Emptied before the data source is called, so a reloadItems from inside a callback is kept
    // for the next pass.
    itemsToRefresh_.clear();

    auto source = dataSource();
    auto del = delegate();
    for (const auto& [ip, a] : wanted) {
        auto it = cells_.find(ip);
        if (it != cells_.end()) {
            apply(it->second, *a);
            continue;
        }
        std::shared_ptr<UICollectionViewCell> cell = source ? source->cellForItemAt(*this, ip) : nullptr;
        // Without a data source, or when it returns null, a plain cell fills the place so that
        // cells_ never holds null.
        if (!cell)
            cell = make<UICollectionViewCell>();
        apply(cell, *a);
        // A reused cell may still show the selection of its former item, so the state is set
        // either way.
        cell->setSelected(selected_.count(ip) > 0);
        cells_[ip] = cell;
        insertSubview(cell, 0);
        // Lays out the cell's content before the delegate sees it.
        cell->layoutIfNeeded();
        if (del)
            del->willDisplayCell(*this, cell, ip);
    }
    // Inserting at index 0 puts each new cell behind the earlier ones. The map yields the cells in
    // index path order instead, whatever order they arrived in.
    std::vector<std::shared_ptr<UIView>> ordered;
    for (const auto& [ip, cell] : cells_)
        ordered.push_back(cell);
    orderCellsAtBack(ordered);
    laying_ = false;
}

// --- Visible cells ----------------------------------------------------------------------------------

std::vector<IndexPath> UICollectionView::indexPathsForVisibleItems() {
    // Runs a pending reload or layout first, so the answer matches the current data. Called from
    // within a layout pass, it reports the cells placed so far.
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (const auto& [ip, cell] : cells_)
        out.push_back(ip);
    return out;
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() {
    layoutIfNeeded();
    std::vector<std::shared_ptr<UICollectionViewCell>> out;
    for (const auto& [ip, cell] : cells_)
        out.push_back(cell);
    return out;
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItem(const IndexPath& indexPath) {
    layoutIfNeeded();
    auto it = cells_.find(indexPath);
    return it == cells_.end() ? nullptr : it->second;
}

// Searches the cells in use without forcing layout; a pooled cell yields nullopt.
std::optional<IndexPath> UICollectionView::indexPathForCell(
    const std::shared_ptr<UICollectionViewCell>& cell) const {
    for (const auto& [ip, c] : cells_)
        if (c == cell)
            return ip;
    return std::nullopt;
}

// Prepares the layout but makes no cells, so it also serves items off screen, as scrollToItem
// needs.
std::shared_ptr<UICollectionViewLayoutAttributes> UICollectionView::layoutAttributesForItem(
    const IndexPath& indexPath) {
    prepareLayoutIfNeeded();
    return layout_ ? layout_->layoutAttributesForItem(indexPath) : nullptr;
}

std::optional<IndexPath> UICollectionView::indexPathForItem(CGPoint point) {
    prepareLayoutIfNeeded();
    if (!layout_)
        return std::nullopt;
    // The frontmost item under the point.
    std::optional<IndexPath> found;
    long z = 0;
    // The 1x1 query just gathers candidates; the contains test below decides. On equal zIndex the
    // later one wins: values 0, 2, 2 pick the third.
    for (const auto& a : layout_->layoutAttributesForElements({point.x, point.y, 1, 1})) {
        if (!a || a->representedElementCategory != UICollectionElementCategory::cell || a->isHidden ||
            !a->frame().contains(point) || !itemExists(a->indexPath))
            continue;
        if (!found || a->zIndex >= z) {
            found = a->indexPath;
            z = a->zIndex;
        }
    }
    return found;
}

// Each axis takes one flag, in the order tested, and an axis without a flag keeps its offset. For
// an item from y 500 to 600 in a view 400 high, top gives 500, centred 350 and bottom 200, before
// clamping.
void UICollectionView::scrollToItem(const IndexPath& indexPath, unsigned position, bool animated) {
    auto a = layoutAttributesForItem(indexPath);
    if (!a)
        return;
    CGRect r = a->frame();
    CGRect b = bounds();
    CGPoint offset = contentOffset();
    if (position & UICollectionViewScrollPositionTop)
        offset.y = r.minY();
    else if (position & UICollectionViewScrollPositionCenteredVertically)
        offset.y = r.midY() - b.size.height / 2;
    else if (position & UICollectionViewScrollPositionBottom)
        offset.y = r.maxY() - b.size.height;
    if (position & UICollectionViewScrollPositionLeft)
        offset.x = r.minX();
    else if (position & UICollectionViewScrollPositionCenteredHorizontally)
        offset.x = r.midX() - b.size.width / 2;
    else if (position & UICollectionViewScrollPositionRight)
        offset.x = r.maxX() - b.size.width;
    setContentOffset(clampedContentOffset(offset), animated);
}

// --- Selection --------------------------------------------------------------------------------------

void UICollectionView::selectItem(const IndexPath& indexPath, bool animated, unsigned position) {
    ensureCounts();
    if (!itemExists(indexPath))
        return;
    if (!allowsMultipleSelection)
        for (const auto& ip : std::set(selected_))
            if (ip != indexPath)
                deselectItem(ip, animated);
    selected_.insert(indexPath);
    // An item off screen has no cell to mark; layoutSubviews sets the state when its cell is made.
    if (auto it = cells_.find(indexPath); it != cells_.end())
        it->second->setSelected(true);
    if (position != UICollectionViewScrollPositionNone)
        scrollToItem(indexPath, position, animated);
}

void UICollectionView::deselectItem(const IndexPath& indexPath, bool) {
    if (!selected_.erase(indexPath))
        return;
    if (auto it = cells_.find(indexPath); it != cells_.end())
        it->second->setSelected(false);
}

bool UICollectionView::simulateTapItem(const IndexPath& indexPath) {
    ensureCounts();
    if (!allowsSelection || !itemExists(indexPath))
        return false;
    auto keep = selfAs<UICollectionView>();
    // The strong reference keeps the delegate alive through the calls below. shouldSelectItemAt
    // comes before any change, so a refusal leaves the selection as it was.
    auto del = delegate();
    if (del && !del->shouldSelectItemAt(*this, indexPath))
        return false;
    // With multiple selection, tapping a selected item turns it off. With single selection, it
    // stays selected and didSelectItemAt is sent again.
    if (allowsMultipleSelection && selected_.count(indexPath)) {
        deselectItem(indexPath, false);
        if (del)
            del->didDeselectItemAt(*this, indexPath);
        return true;
    }
    if (!allowsMultipleSelection) {
        // A copy again, as didDeselectItemAt may itself change the selection.
        for (const auto& other : std::set(selected_)) {
            if (other == indexPath)
                continue;
            deselectItem(other, false);
            if (del)
                del->didDeselectItemAt(*this, other);
        }
    }
    selected_.insert(indexPath);
    if (auto it = cells_.find(indexPath); it != cells_.end())
        it->second->setSelected(true);
    if (del)
        del->didSelectItemAt(*this, indexPath);
    return true;
}

// --- Touches ----------------------------------------------------------------------------------------

void UICollectionView::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesBegan(touches, event);
    tapTouchBegan(touches);
}

void UICollectionView::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesMoved(touches, event);
    tapTouchMoved(touches);
}

void UICollectionView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesEnded(touches, event);
    // A point comes back just when the touch counted as a tap, so a drag selects nothing; a tap
    // between items finds no index path and is ignored.
    if (auto point = tapTouchEnded(touches))
        if (auto ip = indexPathForItem(*point))
            simulateTapItem(*ip);
}

void UICollectionView::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesCancelled(touches, event);
    // Drops the tap being tracked without selecting anything.
    tapTouchCancelled();
}

}  // namespace UIKit
