#pragma once
// A collection item. Its content view fills it; builders put the item's subviews there. A reused cell
// gets prepareForReuse; the collection view applies the layout's attributes to it (frame, transform,
// alpha, hidden) and then calls applyLayoutAttributes.

#include <memory>
#include <string>

#include "uikit/UICollectionViewLayoutAttributes.h"
#include "uikit/UIView.h"

namespace UIKit {

class UICollectionViewCell : public UIView {
  public:
    UICollectionViewCell() = default;
    explicit UICollectionViewCell(const CGRect& frame) : UIView(frame) {}
    explicit UICollectionViewCell(const NSCoder& coder) : UIView(coder) {}

    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The collection's reuse pool names the cells it makes.
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    virtual void prepareForReuse() {}
    virtual void applyLayoutAttributes(const UICollectionViewLayoutAttributes&) {}

    std::shared_ptr<UIView> contentView() const { return contentView_; }
    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UIView> backgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace UIKit
