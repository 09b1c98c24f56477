#pragma once
// A table: sections of rows stacked top to bottom (each section: header, rows, footer), cells made by
// the data source and materialised only for the rows that meet the visible rectangle (the bounds).
//
// reloadData asks for counts, heights and cells again at the next layout pass (layoutIfNeeded forces
// it; the visible-cell queries force it too); every cell on screen goes back to the reuse pool first.
// Scrolling materialises the rows coming into view and pools the rows leaving it. reloadRows asks for
// the cells of those rows again; deleteRows and insertRows keep the other cells, moving them to their
// new rows. When the data source's counts then disagree with the update, a warning is printed and the
// table reloads everything.
//
// A tap on a row (a touch that ends on it without moving 10 points, or simulateTapRow) selects it:
// the previously selected row is deselected first (did-deselect), the cell is marked selected, then
// did-select. Swipe-to-delete (simulateSwipeToDelete) asks whether the row can be edited and its
// editing style, then hands the deletion to the data source, which updates its rows and calls
// deleteRows.
//
// Heights: the delegate's answer, else rowHeight (44) for rows and sectionHeaderHeight /
// sectionFooterHeight (0) for headers and footers. UITableViewAutomaticDimension for a row means
// estimatedRowHeight when set, else 44.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "uikit/IndexPath.h"
#include "uikit/UIColor.h"
#include "uikit/UIReusableViewPool.h"
#include "uikit/UIScrollView.h"
#include "uikit/UITableViewCell.h"

namespace UIKit {

class UITableView;

inline constexpr CGFloat UITableViewAutomaticDimension = -1;

enum class UITableViewStyle { plain, grouped };
enum class UITableViewScrollPosition { none, top, middle, bottom };
enum class UITableViewRowAnimation { fade, right, left, top, bottom, none, middle, automatic };
enum class UITableViewCellSeparatorStyle { none, singleLine };
enum UITableViewCellEditingStyle {
    UITableViewCellEditingStyleNone,
    UITableViewCellEditingStyleDelete,
    UITableViewCellEditingStyleInsert
};

class UITableViewDataSource {
  public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfSections(UITableView&) { return 1; }
    virtual long numberOfRowsInSection(UITableView&, long section) = 0;
    virtual std::shared_ptr<UITableViewCell> cellForRowAt(UITableView&, const IndexPath&) = 0;
    virtual bool canEditRowAt(UITableView&, const IndexPath&) { return true; }
    virtual void commitEditingStyle(UITableView&, UITableViewCellEditingStyle, const IndexPath&) {}
};

class UITableViewDelegate : public virtual UIScrollViewDelegate {
  public:
    // None: the table's own value.
    virtual std::optional<CGFloat> heightForRowAt(UITableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<CGFloat> heightForHeaderInSection(UITableView&, long) { return std::nullopt; }
    virtual std::optional<CGFloat> heightForFooterInSection(UITableView&, long) { return std::nullopt; }
    virtual std::shared_ptr<UIView> viewForHeaderInSection(UITableView&, long) { return nullptr; }
    virtual std::shared_ptr<UIView> viewForFooterInSection(UITableView&, long) { return nullptr; }
    virtual void willDisplayCell(UITableView&, const std::shared_ptr<UITableViewCell>&, const IndexPath&) {}
    virtual void didSelectRowAt(UITableView&, const IndexPath&) {}
    virtual void didDeselectRowAt(UITableView&, const IndexPath&) {}
    virtual UITableViewCellEditingStyle editingStyleForRowAt(UITableView&, const IndexPath&) {
        return UITableViewCellEditingStyleDelete;
    }
};

class UITableView : public UIScrollView {
  public:
    UITableView() { setAlwaysBounceVertical(true); }
    explicit UITableView(const CGRect& frame, UITableViewStyle style = UITableViewStyle::plain)
        : UIScrollView(frame), style_(style) {
        setAlwaysBounceVertical(true);
    }
    explicit UITableView(const NSCoder& coder) : UIScrollView(coder) { setAlwaysBounceVertical(true); }

    UITableViewStyle style() const { return style_; }
    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& d);
    std::shared_ptr<UITableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& d);

    // --- Cells --------------------------------------------------------------------------------------
    // The interface file's first object must be a UITableViewCell (or a subclass).
    void registerNib(const UINib& nib, const std::string& reuseIdentifier);
    template <class Cell>
    void registerClass(const std::string& reuseIdentifier) {
        pool_.registerFactory(
            [reuseIdentifier] { return make<Cell>(UITableViewCellStyle::defaultStyle, reuseIdentifier); },
            reuseIdentifier);
    }
    // A pooled or new cell; null when nothing is registered under the identifier and none is pooled.
    std::shared_ptr<UITableViewCell> dequeueReusableCell(const std::string& reuseIdentifier);
    // The same, but an identifier with no registration and no pooled cell aborts with a message.
    std::shared_ptr<UITableViewCell> dequeueReusableCell(const std::string& reuseIdentifier,
                                                         const IndexPath& indexPath);
    std::size_t pooledCellCount(const std::string& reuseIdentifier) const {
        return pool_.pooledCount(reuseIdentifier);
    }

    // --- Data ---------------------------------------------------------------------------------------
    void reloadData();
    void reloadRows(const std::vector<IndexPath>& rows, UITableViewRowAnimation animation);
    void deleteRows(const std::vector<IndexPath>& rows, UITableViewRowAnimation animation);
    void insertRows(const std::vector<IndexPath>& rows, UITableViewRowAnimation animation);
    void beginUpdates() {}
    void endUpdates() {}
    long numberOfSections();
    long numberOfRowsInSection(long section);

    // --- Geometry -----------------------------------------------------------------------------------
    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat h);
    CGFloat estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(CGFloat h) { estimatedRowHeight_ = h; }
    CGFloat sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(CGFloat h);
    CGFloat sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(CGFloat h);
    // Content coordinates. Zero for rows that do not exist.
    CGRect rectForRow(const IndexPath& indexPath);
    CGRect rectForHeaderInSection(long section);
    std::optional<IndexPath> indexPathForRow(CGPoint point);
    std::optional<IndexPath> indexPathForCell(const std::shared_ptr<UITableViewCell>& cell);

    // --- Visible cells ------------------------------------------------------------------------------
    std::vector<IndexPath> indexPathsForVisibleRows();
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    // Null when the row is not on screen.
    std::shared_ptr<UITableViewCell> cellForRow(const IndexPath& indexPath);
    std::shared_ptr<UIView> headerViewForSection(long section);
    void scrollToRow(const IndexPath& indexPath, UITableViewScrollPosition position, bool animated);

    // --- Selection and editing ----------------------------------------------------------------------
    bool allowsSelection = true;
    bool allowsMultipleSelection = false;
    std::optional<IndexPath> indexPathForSelectedRow() const;
    std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
    // From code: no delegate calls.
    void selectRow(const IndexPath& indexPath, bool animated, UITableViewScrollPosition position);
    void deselectRow(const IndexPath& indexPath, bool animated);
    bool isEditing() const { return editing_; }
    virtual void setEditing(bool editing, bool animated);

    // --- Appearance (recorded) ----------------------------------------------------------------------
    std::optional<UIColor> separatorColor;
    UITableViewCellSeparatorStyle separatorStyle = UITableViewCellSeparatorStyle::singleLine;
    UIEdgeInsets separatorInset{0, 15, 0, 0};
    std::shared_ptr<UIView> backgroundView;

    // --- Simulated user actions (tests) -------------------------------------------------------------
    // Selects the row as a tap would. False when selection is off or the row does not exist.
    bool simulateTapRow(const IndexPath& indexPath);
    // Deletes the row as a swipe and a tap on "Delete" would. False when the row may not be deleted.
    bool simulateSwipeToDelete(const IndexPath& indexPath);

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, const UIEvent& event) override;
    void touchesMoved(const UITouchSet& touches, const UIEvent& event) override;
    void touchesEnded(const UITouchSet& touches, const UIEvent& event) override;
    void touchesCancelled(const UITouchSet& touches, const UIEvent& event) override;

  private:
    struct Section {
        CGFloat headerY = 0, headerHeight = 0;
        std::vector<CGFloat> rowY, rowHeight;
        CGFloat footerY = 0, footerHeight = 0;
    };

    // Recomputes counts and heights when they are stale (a full reload drops the cells on screen); after
    // reloaded rows alone, only their heights are asked for again.
    void ensureGeometry();
    void rebuildGeometry();
    void refreshRowHeights();
    // Moves everything below row `ip` (the row itself excluded) by `delta`.
    void shiftBelow(const IndexPath& ip, CGFloat delta);
    void updateVisibleViews();
    CGFloat heightForRow(const IndexPath& ip);
    bool rowExists(const IndexPath& ip) const;
    // Moves the cells and selection after rows are deleted (delta -1) or inserted (+1).
    void shiftRows(const std::vector<IndexPath>& rows, int delta);
    void requestGeometry();
    void selectByUser(const IndexPath& ip);

    UITableViewStyle style_ = UITableViewStyle::plain;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> tableDelegate_;
    UIReusableViewPool<UITableViewCell> pool_;

    CGFloat rowHeight_ = 44;
    CGFloat estimatedRowHeight_ = 0;
    CGFloat sectionHeaderHeight_ = 0;
    CGFloat sectionFooterHeight_ = 0;

    std::vector<Section> sections_;
    bool needsReload_ = true;     // counts and cells
    bool needsGeometry_ = false;  // counts and heights only, cells kept
    std::optional<std::vector<long>> expectedCounts_;
    std::set<IndexPath> rowsToRefresh_;
    std::set<IndexPath> heightsToRefresh_;  // reloaded rows whose heights are to be asked for again
    std::map<IndexPath, std::shared_ptr<UITableViewCell>> cells_;
    std::map<long, std::shared_ptr<UIView>> headers_;
    std::map<long, std::shared_ptr<UIView>> footers_;
    std::set<IndexPath> selected_;
    bool editing_ = false;
    bool laying_ = false;
};

}  // namespace UIKit
