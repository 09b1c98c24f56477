#pragma once
// The title view of the instant search screen: a back button, the search field and a clear button. The
// field reports each edit and its return key to the delegate (the search screen); back and clear pop the
// delegate's screen. Its interface file (registered on first use) connects txtSearch, the buttons'
// touch-ups to btnSearchBack and btnDestroyTouchUpInside and the field's editing changes to
// txtSearchEditingChange.

#include <memory>
#include <string>

#include "ui/TitleAreaView.h"
#include "uikit/UIButton.h"
#include "uikit/UITextField.h"

namespace lvt {

class SeachHeaderProtocol {
  public:
    virtual ~SeachHeaderProtocol() = default;
    virtual void searchTextChanged(const std::string& text) = 0;
    virtual void searchSubmitted(const std::string& text) = 0;
};

class SearchHeaderView : public TitleAreaView, public UIKit::UITextFieldDelegate {
  public:
    using TitleAreaView::TitleAreaView;

    std::weak_ptr<SeachHeaderProtocol> delegate;
    std::weak_ptr<UIKit::UITextField> txtSearch;

    void loadView() override;

    void btnSearchBack(UIKit::UIButton& sender);
    void btnDestroyTouchUpInside(UIKit::UIButton& sender);
    void txtSearchEditingChange(UIKit::UITextField& sender);
    bool textFieldShouldReturn(UIKit::UITextField& field) override;

  private:
    void popDelegateScreen();
};

}  // namespace lvt
