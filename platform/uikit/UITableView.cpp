/*
 * Keeps a table's row positions, on-screen cells and selection in step with its data source and
 * delegate. Changes to data or heights mostly set flags and request a layout pass; ensureGeometry
 * then recomputes positions, and updateVisibleViews pools, fetches and places cells from them.
 * Queries about positions settle the geometry first, while visibleCells and cellForRow force the
 * whole layout. Cells and selection are keyed by index path, so inserting or deleting rows has to
 * move those keys along with the rows.
 */
#include "uikit/UITableView.h"

#include <algorithm>

#include "foundation/Log.h"
#include "uikit/UIEvent.h"

namespace UIKit {

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& d) {
    dataSource_ = d;
    // Cells made by the former source must not stay, so this asks for the full reload rather than
    // for geometry alone.
    needsReload_ = true;
    setNeedsLayout();
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& d) {
    tableDelegate_ = d;
    UIScrollView::setDelegate(d);
    // Heights may come from the delegate, so the positions are stale now; the cells on screen can
    // stay.
    requestGeometry();
}

// --- Cells ------------------------------------------------------------------------------------------

void UITableView::registerNib(const UINib& nib, const std::string& reuseIdentifier) {
    pool_.registerNib(nib, reuseIdentifier);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCell(const std::string& reuseIdentifier) {
    return pool_.dequeue(reuseIdentifier);
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCell(const std::string& reuseIdentifier,
                                                                  const IndexPath&) {
    auto cell = pool_.dequeue(reuseIdentifier);
    if (!cell)
        UINib::fail("unable to dequeue a cell with identifier \"" + reuseIdentifier +
                    "\": register an interface file or a class for it");
    return cell;
}

// --- Data -------------------------------------------------------------------------------------------

void UITableView::reloadData() {
    needsReload_ = true;
    // The full reload asks for everything again, so pending row refreshes and the counts expected
    // after earlier updates no longer matter.
    expectedCounts_.reset();
    rowsToRefresh_.clear();
    heightsToRefresh_.clear();
    setNeedsLayout();
}

// Marks counts and heights as stale but keeps the cells, unlike reloadData. The work waits for the
// next layout pass or the first query that needs positions.
void UITableView::requestGeometry() {
    needsGeometry_ = true;
    setNeedsLayout();
}

void UITableView::reloadRows(const std::vector<IndexPath>& rows, UITableViewRowAnimation) {
    // Two sets, because they are used up at different times: a query such as rectForRow may settle
    // the heights early, while the cells are replaced only in the next layout pass.
    for (const auto& ip : rows) {
        rowsToRefresh_.insert(ip);
        heightsToRefresh_.insert(ip);
    }
    setNeedsLayout();
}

void UITableView::shiftRows(const std::vector<IndexPath>& rows, int delta) {
    if (needsReload_) {
        // Everything is asked for again anyway.
        setNeedsLayout();
        return;
    }
    // The counts before this update: those expected after earlier updates not yet laid out, else the
    // last ones asked for (the data source already holds the new ones).
    std::vector<long> counts;
    for (const auto& s : sections_)
        counts.push_back(static_cast<long>(s.rowY.size()));
    if (expectedCounts_)
        counts = *expectedCounts_;
    // As a set, a row listed twice changes its count once. The insertion branch below also relies
    // on the rows coming in ascending order.
    std::set<IndexPath> changed(rows.begin(), rows.end());
    for (const auto& ip : changed)
        if (ip.section >= 0 && ip.section < static_cast<long>(counts.size()))
            counts[static_cast<std::size_t>(ip.section)] += delta;
    // Kept until the next rebuild, which compares it with the data source's answer. Several
    // updates before one layout add up: deleting one row and inserting one in the same section
    // leaves its count as it was.
    expectedCounts_ = counts;

    // The new row of `ip`, or none when it was deleted.
    auto moved = [&](const IndexPath& ip) -> std::optional<IndexPath> {
        long row = ip.row;
        if (delta < 0) {
            if (changed.count(ip))
                return std::nullopt;
            // Deleted rows are given in positions from before the update, so the comparison uses
            // the old row, not the running one. With rows 1 and 3 deleted, old row 4 becomes row
            // 2.
            for (const auto& c : changed)
                if (c.section == ip.section && c.row < ip.row)
                    --row;
        } else {
            // Inserted rows are given in final positions: each one at or before the row pushes it down.
            for (const auto& c : changed)
                if (c.section == ip.section && c.row <= row)
                    ++row;
        }
        return IndexPath{ip.section, row};
    };
    // Built as a new map, since changing keys in place could overwrite a cell that has not moved
    // yet, as when row 2 becomes 3 while 3 is still taken.
    std::map<IndexPath, std::shared_ptr<UITableViewCell>> cells;
    for (auto& [ip, cell] : cells_)
        if (auto to = moved(ip))
            cells[*to] = cell;
        else
            pool_.enqueue(cell);
    cells_ = std::move(cells);
    std::set<IndexPath> selected;
    for (const auto& ip : selected_)
        if (auto to = moved(ip))
            selected.insert(*to);
    selected_ = std::move(selected);
    // Pending cell refreshes follow their rows. The height refreshes need no such move, because
    // the rebuild requested below asks for every height and clears that set.
    std::set<IndexPath> refresh;
    for (const auto& ip : rowsToRefresh_)
        if (auto to = moved(ip))
            refresh.insert(*to);
    rowsToRefresh_ = std::move(refresh);
    requestGeometry();
}

void UITableView::deleteRows(const std::vector<IndexPath>& rows, UITableViewRowAnimation) {
    shiftRows(rows, -1);
}

void UITableView::insertRows(const std::vector<IndexPath>& rows, UITableViewRowAnimation) {
    shiftRows(rows, +1);
}

long UITableView::numberOfSections() {
    ensureGeometry();
    return static_cast<long>(sections_.size());
}

long UITableView::numberOfRowsInSection(long section) {
    ensureGeometry();
    if (section < 0 || section >= static_cast<long>(sections_.size()))
        return 0;
    return static_cast<long>(sections_[static_cast<std::size_t>(section)].rowY.size());
}

// --- Geometry ---------------------------------------------------------------------------------------

void UITableView::setRowHeight(CGFloat h) {
    rowHeight_ = h;
    requestGeometry();
}

void UITableView::setSectionHeaderHeight(CGFloat h) {
    sectionHeaderHeight_ = h;
    requestGeometry();
}

void UITableView::setSectionFooterHeight(CGFloat h) {
    sectionFooterHeight_ = h;
    requestGeometry();
}

// The automatic dimension is resolved before negative heights are cut to zero, whether it came
// from the delegate or from rowHeight_. A delegate answering -1 with no estimate set gives 44,
// while -5 gives 0. The search for visible rows relies on heights never being negative.
CGFloat UITableView::heightForRow(const IndexPath& ip) {
    std::optional<CGFloat> h;
    if (auto d = delegate())
        h = d->heightForRowAt(*this, ip);
    CGFloat value = h ? *h : rowHeight_;
    if (value == UITableViewAutomaticDimension)
        value = estimatedRowHeight_ > 0 ? estimatedRowHeight_ : 44;
    return std::max<CGFloat>(0, value);
}

// A rebuild already covers single-row height refreshes, so those run alone only when no rebuild is
// pending.
void UITableView::ensureGeometry() {
    if (needsReload_ || needsGeometry_)
        rebuildGeometry();
    else if (!heightsToRefresh_.empty())
        refreshRowHeights();
}

void UITableView::refreshRowHeights() {
    // The data source and delegate are called below and might release the table; this reference
    // keeps it alive until the method returns.
    auto keep = selfAs<UITableView>();
    std::set<IndexPath> rows;
    // Emptied before any callback runs, so rows reloaded from inside one are kept for a later
    // pass.
    rows.swap(heightsToRefresh_);
    // Reloading rows keeps the counts; when the data source says otherwise, everything is asked again.
    auto source = dataSource();
    const long sections = source ? std::max(0L, source->numberOfSections(*this)) : 0;
    bool same = sections == static_cast<long>(sections_.size());
    for (long s = 0; same && s < sections; ++s)
        same = std::max(0L, source->numberOfRowsInSection(*this, s)) ==
               static_cast<long>(sections_[static_cast<std::size_t>(s)].rowY.size());
    if (!same) {
        rebuildGeometry();
        return;
    }
    for (const auto& ip : rows) {
        if (!rowExists(ip))
            continue;
        auto& old =
            sections_[static_cast<std::size_t>(ip.section)].rowHeight[static_cast<std::size_t>(ip.row)];
        const CGFloat h = heightForRow(ip);
        if (h != old) {
            // A row growing from 44 to 60 gives a delta of 16: everything below it moves down by
            // 16 and the content becomes 16 taller.
            const CGFloat delta = h - old;
            old = h;
            shiftBelow(ip, delta);
        }
    }
}

// In the row's own section the header and the rows up to it stay, and only later rows and the
// footer move. Sections after it move as a whole, header included.
void UITableView::shiftBelow(const IndexPath& ip, CGFloat delta) {
    for (auto s = static_cast<std::size_t>(ip.section); s < sections_.size(); ++s) {
        auto& sec = sections_[s];
        const bool first = s == static_cast<std::size_t>(ip.section);
        if (!first)
            sec.headerY += delta;
        for (auto r = first ? static_cast<std::size_t>(ip.row) + 1 : 0; r < sec.rowY.size(); ++r)
            sec.rowY[r] += delta;
        sec.footerY += delta;
    }
    setContentSize({bounds().size.width, contentSize().height + delta});
}

void UITableView::rebuildGeometry() {
    auto keep = selfAs<UITableView>();
    bool full = needsReload_;
    // Cleared before the callbacks below. A callback that asks for the number of rows would
    // otherwise start another rebuild without end, and a reload requested meanwhile would be
    // forgotten.
    needsReload_ = false;
    needsGeometry_ = false;
    heightsToRefresh_.clear();
    auto source = dataSource();
    auto del = delegate();
    std::vector<long> counts;
    if (source) {
        long n = std::max(0L, source->numberOfSections(*this));
        for (long s = 0; s < n; ++s)
            counts.push_back(std::max(0L, source->numberOfRowsInSection(*this, s)));
    }
    // With 5 rows and one deleted, 4 are expected; if the source still answers 5, the moved cells
    // can no longer be matched to their rows, so all are dropped. A full reload has no need of the
    // check.
    if (!full && expectedCounts_ && *expectedCounts_ != counts) {
        Foundation::Log::error("platform.uikit",
                               "UITableView: invalid update: the number of rows after the update does not "
                               "match the rows deleted or inserted; reloading the whole table");
        full = true;
    }
    expectedCounts_.reset();
    if (full) {
        for (auto& [ip, cell] : cells_)
            pool_.enqueue(cell);
        cells_.clear();
        // Headers and footers have no reuse pool, so they are simply taken out of the table and
        // asked for again when shown.
        for (auto& [s, v] : headers_)
            v->removeFromSuperview();
        headers_.clear();
        for (auto& [s, v] : footers_)
            v->removeFromSuperview();
        footers_.clear();
        rowsToRefresh_.clear();
    }

    sections_.assign(counts.size(), Section{});
    // The running top edge of the next part. With a header of 20, two rows of 44 and a footer of
    // 10, the rows start at 20 and 64, the footer at 108 and the next section at 118.
    CGFloat y = 0;
    for (std::size_t s = 0; s < counts.size(); ++s) {
        auto& sec = sections_[s];
        long section = static_cast<long>(s);
        std::optional<CGFloat> hh, fh;
        if (del) {
            hh = del->heightForHeaderInSection(*this, section);
            fh = del->heightForFooterInSection(*this, section);
        }
        sec.headerY = y;
        sec.headerHeight = std::max<CGFloat>(0, hh ? *hh : sectionHeaderHeight_);
        y += sec.headerHeight;
        for (long r = 0; r < counts[s]; ++r) {
            CGFloat h = heightForRow({section, r});
            sec.rowY.push_back(y);
            sec.rowHeight.push_back(h);
            y += h;
        }
        sec.footerY = y;
        sec.footerHeight = std::max<CGFloat>(0, fh ? *fh : sectionFooterHeight_);
        y += sec.footerHeight;
    }
    // Cells of rows that no longer exist go back to the pool.
    for (auto it = cells_.begin(); it != cells_.end();) {
        // updateVisibleViews looks up positions by these keys without a range check, so no cell
        // may outlive its row.
        if (!rowExists(it->first)) {
            pool_.enqueue(it->second);
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    // The selection survives even a full reload, as long as the index path still exists; it stays
    // with the position, not with the data shown there.
    std::erase_if(selected_, [this](const IndexPath& ip) { return !rowExists(ip); });
    setContentSize({bounds().size.width, y});
}

// Looks only at the stored positions, so code that may run while they are stale has to call
// ensureGeometry first.
bool UITableView::rowExists(const IndexPath& ip) const {
    return ip.section >= 0 && ip.section < static_cast<long>(sections_.size()) && ip.row >= 0 &&
           ip.row < static_cast<long>(sections_[static_cast<std::size_t>(ip.section)].rowY.size());
}

CGRect UITableView::rectForRow(const IndexPath& ip) {
    ensureGeometry();
    if (!rowExists(ip))
        return {};
    const auto& sec = sections_[static_cast<std::size_t>(ip.section)];
    auto r = static_cast<std::size_t>(ip.row);
    return {0, sec.rowY[r], bounds().size.width, sec.rowHeight[r]};
}

CGRect UITableView::rectForHeaderInSection(long section) {
    ensureGeometry();
    if (section < 0 || section >= static_cast<long>(sections_.size()))
        return {};
    const auto& sec = sections_[static_cast<std::size_t>(section)];
    return {0, sec.headerY, bounds().size.width, sec.headerHeight};
}

std::optional<IndexPath> UITableView::indexPathForRow(CGPoint point) {
    ensureGeometry();
    if (point.x < 0 || point.x >= bounds().size.width)
        return std::nullopt;
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const auto& sec = sections_[s];
        // The lower edge belongs to the next row: with rows of 44 from 0, y = 44 is row 1. Points
        // on headers, footers or below the last row give none.
        for (std::size_t r = 0; r < sec.rowY.size(); ++r)
            if (point.y >= sec.rowY[r] && point.y < sec.rowY[r] + sec.rowHeight[r])
                return IndexPath{static_cast<long>(s), static_cast<long>(r)};
    }
    return std::nullopt;
}

std::optional<IndexPath> UITableView::indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) {
    // Searches only the cells currently held and forces no layout, so a pooled cell has no index
    // path.
    for (const auto& [ip, c] : cells_)
        if (c == cell)
            return ip;
    return std::nullopt;
}

// --- Visible cells ----------------------------------------------------------------------------------

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    // Callbacks during the pass may call visibleCells or cellForRow, which force a layout. Without
    // this guard a nested pass would change the cell map while the outer one is still filling it.
    if (laying_)
        return;
    laying_ = true;
    ensureGeometry();
    updateVisibleViews();
    laying_ = false;
}

void UITableView::updateVisibleViews() {
    auto keep = selfAs<UITableView>();
    // A copy: the callbacks below may reload the table.
    const std::vector<Section> sections = sections_;
    // The bounds are in content coordinates and move with scrolling, so they compare directly with
    // the stored positions.
    CGRect visible = bounds();
    CGFloat width = visible.size.width;
    if (contentSize().width != width)
        setContentSize({width, contentSize().height});
    // Touching an edge does not count: with 0 to 480 visible, a row starting at 480 is not shown.
    // Parts of zero height never get a view.
    auto meets = [&](CGFloat y, CGFloat h) { return h > 0 && y < visible.maxY() && y + h > visible.minY(); };

    // Rows that left the screen, or whose cells are to be asked for again, go back to the pool.
    for (auto it = cells_.begin(); it != cells_.end();) {
        const auto& sec = sections[static_cast<std::size_t>(it->first.section)];
        auto r = static_cast<std::size_t>(it->first.row);
        if (!meets(sec.rowY[r], sec.rowHeight[r]) || rowsToRefresh_.count(it->first)) {
            pool_.enqueue(it->second);
            it = cells_.erase(it);
        } else {
            ++it;
        }
    }
    // Cleared before the source is asked for cells, so a reloadRows made from that callback waits
    // for the next pass. Reloaded rows off screen hold no cell and are asked for anyway when they
    // come into view.
    rowsToRefresh_.clear();

    auto source = dataSource();
    auto del = delegate();
    // Asks the delegate for a header or footer view when it comes into view, keeps it while it
    // shows and drops it when it leaves. When the delegate gives none, nothing is stored, so it is
    // asked again at the next pass.
    auto placeSupplementary = [&](std::map<long, std::shared_ptr<UIView>>& views, long section, CGFloat y,
                                  CGFloat h, bool header) {
        bool shown = meets(y, h);
        auto it = views.find(section);
        if (!shown) {
            if (it != views.end()) {
                it->second->removeFromSuperview();
                views.erase(it);
            }
            return;
        }
        if (it == views.end()) {
            std::shared_ptr<UIView> v;
            if (del)
                v = header ? del->viewForHeaderInSection(*this, section)
                           : del->viewForFooterInSection(*this, section);
            if (!v)
                return;
            it = views.emplace(section, v).first;
            addSubview(v);
        }
        it->second->setFrame({0, y, width, h});
    };

    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto& sec = sections[s];
        long section = static_cast<long>(s);
        placeSupplementary(headers_, section, sec.headerY, sec.headerHeight, true);
        // Rows lie one under the other: the first that reaches into the visible area is found by halving.
        std::size_t firstShown = 0, end = sec.rowY.size();
        // This works because row ends never decrease. With rows of 44 and the visible area
        // starting at 100, rows 0 and 1 end at 44 and 88, so row 2, ending at 132, is the first
        // shown.
        while (firstShown < end) {
            const std::size_t mid = firstShown + (end - firstShown) / 2;
            if (sec.rowY[mid] + sec.rowHeight[mid] <= visible.minY())
                firstShown = mid + 1;
            else
                end = mid;
        }
        for (std::size_t r = firstShown; r < sec.rowY.size() && sec.rowY[r] < visible.maxY(); ++r) {
            // Rows of zero height can lie between visible ones and are passed over.
            if (!meets(sec.rowY[r], sec.rowHeight[r]))
                continue;
            IndexPath ip{section, static_cast<long>(r)};
            CGRect f{0, sec.rowY[r], width, sec.rowHeight[r]};
            auto it = cells_.find(ip);
            if (it != cells_.end()) {
                if (it->second->frame() != f)
                    it->second->setFrame(f);
                continue;
            }
            std::shared_ptr<UITableViewCell> cell = source ? source->cellForRowAt(*this, ip) : nullptr;
            // Without a source, or when it returns null, a plain cell fills the row.
            if (!cell)
                cell = make<UITableViewCell>();
            cell->setFrame(f);
            // A reused cell may still carry the selected state of its former row, so the state is
            // set either way, without animation.
            cell->setSelected(selected_.count(ip) > 0, false);
            // Recorded before the delegate is told, so indexPathForCell already finds the cell
            // inside willDisplayCell.
            cells_[ip] = cell;
            insertSubview(cell, 0);
            cell->layoutIfNeeded();
            if (del)
                del->willDisplayCell(*this, cell, ip);
        }
        placeSupplementary(footers_, section, sec.footerY, sec.footerHeight, false);
    }
    // Each new cell goes in at index 0, behind those added before it, so the cells are handed over
    // once more in index-path order.
    std::vector<std::shared_ptr<UIView>> ordered;
    for (const auto& [ip, cell] : cells_)
        ordered.push_back(cell);
    orderCellsAtBack(ordered);
}

std::vector<IndexPath> UITableView::indexPathsForVisibleRows() {
    layoutIfNeeded();
    std::vector<IndexPath> out;
    for (const auto& [ip, cell] : cells_)
        out.push_back(ip);
    return out;
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
    layoutIfNeeded();
    std::vector<std::shared_ptr<UITableViewCell>> out;
    for (const auto& [ip, cell] : cells_)
        out.push_back(cell);
    return out;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRow(const IndexPath& indexPath) {
    layoutIfNeeded();
    auto it = cells_.find(indexPath);
    return it == cells_.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(long section) {
    layoutIfNeeded();
    auto it = headers_.find(section);
    return it == headers_.end() ? nullptr : it->second;
}

void UITableView::scrollToRow(const IndexPath& indexPath, UITableViewScrollPosition position, bool animated) {
    // Called before the existence check because it also brings the geometry up to date.
    CGRect r = rectForRow(indexPath);
    if (!rowExists(indexPath))
        return;
    CGRect b = bounds();
    CGPoint offset = contentOffset();
    switch (position) {
        case UITableViewScrollPosition::top:
            offset.y = r.minY();
            break;
        case UITableViewScrollPosition::middle:
            // Puts the row's middle at the middle of the view: a row from 440 to 484 in a table
            // 200 high gives 462 - 100 = 362.
            offset.y = r.midY() - b.size.height / 2;
            break;
        case UITableViewScrollPosition::bottom:
            offset.y = r.maxY() - b.size.height;
            break;
        case UITableViewScrollPosition::none:
            // Scrolls only as far as needed, and not at all for a row fully in view. With 100 to
            // 300 visible, a row from 280 to 324 moves the offset to 124.
            if (r.minY() < b.minY())
                offset.y = r.minY();
            else if (r.maxY() > b.maxY())
                offset.y = r.maxY() - b.size.height;
            break;
    }
    setContentOffset(clampedContentOffset(offset), animated);
}

// --- Selection and editing --------------------------------------------------------------------------

std::optional<IndexPath> UITableView::indexPathForSelectedRow() const {
    if (selected_.empty())
        return std::nullopt;
    // With several rows selected this is the first in index-path order, not the one chosen last.
    return *selected_.begin();
}

void UITableView::selectRow(const IndexPath& indexPath, bool animated, UITableViewScrollPosition position) {
    ensureGeometry();
    if (!rowExists(indexPath))
        return;
    if (!allowsMultipleSelection) {
        // Goes through a copy, because deselectRow erases from the set.
        for (const auto& ip : std::set(selected_))
            if (ip != indexPath)
                deselectRow(ip, animated);
    }
    // The row is recorded even when it has no cell; updateVisibleViews marks the cell selected
    // once it is made.
    selected_.insert(indexPath);
    if (auto it = cells_.find(indexPath); it != cells_.end())
        it->second->setSelected(true, animated);
    if (position != UITableViewScrollPosition::none)
        scrollToRow(indexPath, position, animated);
}

void UITableView::deselectRow(const IndexPath& indexPath, bool animated) {
    if (!selected_.erase(indexPath))
        return;
    if (auto it = cells_.find(indexPath); it != cells_.end())
        it->second->setSelected(false, animated);
}

void UITableView::setEditing(bool editing, bool) {
    editing_ = editing;
}

// With single selection, other rows are deselected and reported first, and tapping the selected
// row again reports it as selected once more. With multiple selection, a second tap deselects the
// row instead. The delegate hears of each change after the selection and the cell are updated.
void UITableView::selectByUser(const IndexPath& ip) {
    auto keep = selfAs<UITableView>();
    auto del = delegate();
    if (!allowsMultipleSelection) {
        // A copy again, since both deselectRow and the delegate's callback may change the set.
        for (const auto& other : std::set(selected_)) {
            if (other == ip)
                continue;
            deselectRow(other, false);
            if (del)
                del->didDeselectRowAt(*this, other);
        }
    } else if (selected_.count(ip)) {
        deselectRow(ip, false);
        if (del)
            del->didDeselectRowAt(*this, ip);
        return;
    }
    selected_.insert(ip);
    if (auto it = cells_.find(ip); it != cells_.end())
        it->second->setSelected(true, false);
    if (del)
        del->didSelectRowAt(*this, ip);
}

// Real taps come through here too, from touchesEnded, so allowsSelection holds for both.
bool UITableView::simulateTapRow(const IndexPath& indexPath) {
    ensureGeometry();
    if (!allowsSelection || !rowExists(indexPath))
        return false;
    selectByUser(indexPath);
    return true;
}

bool UITableView::simulateSwipeToDelete(const IndexPath& indexPath) {
    ensureGeometry();
    auto source = dataSource();
    if (!source || !rowExists(indexPath) || !source->canEditRowAt(*this, indexPath))
        return false;
    auto del = delegate();
    // Without a delegate the style is delete, the same as the delegate's default answer.
    auto style = del ? del->editingStyleForRowAt(*this, indexPath) : UITableViewCellEditingStyleDelete;
    if (style != UITableViewCellEditingStyleDelete)
        return false;
    auto keep = selfAs<UITableView>();
    // The table removes nothing itself: the row goes once the source changes its data and calls
    // deleteRows or reloadData. True therefore means only that the request was passed on.
    source->commitEditingStyle(*this, UITableViewCellEditingStyleDelete, indexPath);
    return true;
}

// --- Touches ----------------------------------------------------------------------------------------

void UITableView::touchesBegan(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesBegan(touches, event);
    tapTouchBegan(touches);
}

void UITableView::touchesMoved(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesMoved(touches, event);
    tapTouchMoved(touches);
}

void UITableView::touchesEnded(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesEnded(touches, event);
    // A point comes back only for a touch that counts as a tap, and one that lands on no row, such
    // as on a header, selects nothing.
    if (auto point = tapTouchEnded(touches))
        if (auto ip = indexPathForRow(*point))
            simulateTapRow(*ip);
}

void UITableView::touchesCancelled(const UITouchSet& touches, const UIEvent& event) {
    UIScrollView::touchesCancelled(touches, event);
    tapTouchCancelled();
}

}  // namespace UIKit
