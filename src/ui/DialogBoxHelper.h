#pragma once
// The system's own modal dialog: it dims its parent view and shows a white box with a coloured title
// strip, the product emblem, the title, message lines, an optional one-line text field and one or two
// buttons. Kinds: 0 confirmation ("Huỷ" and "OK"), 2 text input ("Huỷ" and "OK"), anything else a
// notice with one "Ok". Answers come back as tasks and are delivered once, at the first tap.
//
//   auto dialog = UIKit::make<DialogBoxHelper>(parent, "Thông báo", parent->bounds());
//   dialog->_taskCompletionSource = Tasks::TaskCompletionSource<bool>();
//   dialog->addMessage("Bạn có chắc muốn xóa?", UIKit::UIColor::black(), DialogBoxHelper::kMessageFontSize);
//   dialog->build(DialogBoxHelper::kConfirmation, 30);
//   dialog->_taskCompletionSource->task().continueWith(...);   // true: OK, false: Cancel
//
// Message lines are HTML fragments turned into plain text by the local transform (nothing is loaded);
// callers that put outside text in a line escape "<" and "&" first.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tasks/Task.h"
#include "uikit/UIButton.h"
#include "uikit/UIColor.h"
#include "uikit/UITextField.h"
#include "uikit/UIView.h"

namespace lvt {

class DialogBoxHelper : public UIKit::UIView, public UIKit::UITextFieldDelegate {
  public:
    static constexpr int kConfirmation = 0;
    static constexpr int kNotice = 1;
    static constexpr int kInput = 2;
    // The size callers pass with each line; lines are drawn at kLineFontSize.
    static constexpr UIKit::CGFloat kMessageFontSize = 14;
    static constexpr UIKit::CGFloat kLineFontSize = 15;
    static constexpr double kAnimationDuration = 0.1;
    static inline const std::string kDefaultTitle = "Thông báo";
    static inline const std::string kEmblemImageName = "img_lvt_logo_popup";
    static inline const std::string kRegularFontName = "SFProDisplay-Regular";
    static inline const std::string kBoldFontName = "SFProDisplay-Bold";

    DialogBoxHelper(std::shared_ptr<UIKit::UIView> parentView, std::string title, const UIKit::CGRect& frame);
    explicit DialogBoxHelper(const UIKit::NSCoder& coder);

    // The confirmation over `parentView`'s bounds with one black line; the task gives true for OK. No
    // view: false at once.
    static Tasks::Task<bool> showConfirmation(const std::shared_ptr<UIKit::UIView>& parentView,
                                              const std::string& message);

    // The input dialog over `parentView`; the task gives the dialog after either button (read isResult
    // and initValue).
    static Tasks::Task<std::shared_ptr<DialogBoxHelper>> showInput(
        const std::shared_ptr<UIKit::UIView>& parentView, const std::string& title,
        const std::string& placeholder, const std::string& initialValue, int maxLength);

    void addMessage(const std::string& text, const UIKit::UIColor& colour, UIKit::CGFloat fontSize);
    // Lays the dialog out for `kind` over `frame` (the dialog's bounds when not given) and shows it.
    void build(int kind, int maxLength, std::optional<UIKit::CGRect> frame = std::nullopt);

    void btnOKTouchUpInside(UIKit::UIButton& sender);
    void btnCancelTouchUpInside(UIKit::UIButton& sender);
    // The input-length check.
    bool shouldChangeCharacters(UIKit::UITextField& field, UIKit::NSRange range,
                                const std::string& replacement) override;

    // The plain text a message line shows (empty when the HTML cannot be read).
    static std::string lineText(const std::string& line);

    std::shared_ptr<UIKit::UIView> mainView;
    std::vector<std::string> _listMess;
    std::vector<UIKit::UIColor> _listColor;
    std::vector<UIKit::CGFloat> _listFontSize;
    std::string _strTitle = kDefaultTitle;
    std::weak_ptr<UIKit::UIView> _parentView;
    std::optional<Tasks::TaskCompletionSource<bool>> _taskCompletionSource;
    std::optional<Tasks::TaskCompletionSource<std::shared_ptr<DialogBoxHelper>>> _taskCompletionInputSource;
    std::shared_ptr<UIKit::UITextField> _txtInput;
    std::string txtInputPlaceholder;
    std::string initValue;
    bool isSecureTextEntry = false;
    bool isResult = false;
    int maxLength = 30;

    bool isAnswered() const { return answered_; }

  private:
    void close();
    void deliverInput();

    bool answered_ = false;
};

}  // namespace lvt
