#pragma once
// A table row. Its content view and background views fill it at every layout pass; builders put the
// row's subviews in the content view. A reused cell gets prepareForReuse and keeps its fields otherwise.

#include <memory>
#include <string>

#include "uikit/UIView.h"

namespace UIKit {

enum class UITableViewCellStyle { defaultStyle, value1, value2, subtitle };
enum class UITableViewCellSelectionStyle { none, blue, gray, defaultStyle };
enum class UITableViewCellAccessoryType { none, disclosureIndicator, detailDisclosureButton, checkmark };

class UITableViewCell : public UIView {
  public:
    UITableViewCell() = default;
    UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
        : style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {}
    explicit UITableViewCell(const NSCoder& coder) : UIView(coder) {}

    UITableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // The table's reuse pool names the cells it makes.
    void setReuseIdentifier(std::string id) { reuseIdentifier_ = std::move(id); }
    virtual void prepareForReuse() {}

    std::shared_ptr<UIView> contentView() const { return contentView_; }
    std::shared_ptr<UIView> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);
    std::shared_ptr<UIView> selectedBackgroundView() const { return selectedBackgroundView_; }
    void setSelectedBackgroundView(std::shared_ptr<UIView> view);

    UITableViewCellSelectionStyle selectionStyle = UITableViewCellSelectionStyle::defaultStyle;
    UITableViewCellAccessoryType accessoryType = UITableViewCellAccessoryType::none;

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted, bool animated);

    void layoutSubviews() override;

  protected:
    void didInit() override;

  private:
    void placeBackgrounds();

    UITableViewCellStyle style_ = UITableViewCellStyle::defaultStyle;
    std::string reuseIdentifier_;
    std::shared_ptr<UIView> contentView_;
    std::shared_ptr<UIView> backgroundView_;
    std::shared_ptr<UIView> selectedBackgroundView_;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace UIKit
