/*
 * Builds the dialog by hand in one top-down pass, with y carrying the next free position from the
 * message lines to the field and the buttons. Callers set a task source and add lines before
 * build, which attaches the dialog to its parent. A button handler then marks the dialog answered
 * through close, and completes either the bool source or, through deliverInput, the input source.
 * The parent is held weakly, since it owns the dialog as a subview once shown.
 */
#include "ui/DialogBoxHelper.h"

#include <algorithm>
#include <utility>

#include "foundation/Log.h"
#include "ui/ShellBridge.h"
#include "uikit/HTMLTextImporter.h"
#include "uikit/NSAttributedString.h"
#include "uikit/UIFont.h"
#include "uikit/UIImage.h"
#include "uikit/UIImageView.h"
#include "uikit/UIKeyboard.h"
#include "uikit/UILabel.h"

namespace lvt {

using namespace UIKit;

namespace {

// Reset margins and the body face; prefixed to every line so the line reads as an HTML body.
const std::string kLineStyleSheet =
    "<style type=\"text/css\">\n"
    "\t*{margin:0;padding:0px;}\n"
    "\tbody{font-family: SFProDisplay-Regular;text-align:left;color:#323232;font-size: 14px;}\n"
    "</style>";

// A font that is not registered falls back to the system font at the same size, so callers always
// get a usable one.
UIFont fontNamed(const std::string& name, CGFloat size) {
    if (auto f = UIFont::named(name, size))
        return *f;
    return UIFont::systemFont(size);
}

std::shared_ptr<UIButton> makeButton(UIButtonType type, const CGRect& frame, const std::string& title,
                                     const UIColor& background, const UIColor& titleColour,
                                     CGFloat cornerRadius) {
    auto button = make<UIButton>(type);
    button->setFrame(frame);
    button->setTitle(title);
    button->setBackgroundColor(background);
    button->setTitleColor(titleColour);
    button->titleLabel()->setFont(
        fontNamed(DialogBoxHelper::kRegularFontName, DialogBoxHelper::kLineFontSize));
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(ShellBridge::accentColor().cgColor());
    button->layer()->setCornerRadius(cornerRadius);
    // Exclusive touch keeps the two buttons from being pressed at the same moment.
    button->setExclusiveTouch(true);
    return button;
}

}  // namespace

DialogBoxHelper::DialogBoxHelper(std::shared_ptr<UIView> parentView, std::string title, const CGRect& frame)
    : UIView(frame), _strTitle(std::move(title)), _parentView(parentView) {}

DialogBoxHelper::DialogBoxHelper(const NSCoder& coder) : UIView(coder) {}

Tasks::Task<bool> DialogBoxHelper::showConfirmation(const std::shared_ptr<UIView>& parentView,
                                                    const std::string& message) {
    if (!parentView)
        return Tasks::Task<bool>::fromResult(false);
    auto dialog = make<DialogBoxHelper>(parentView, kDefaultTitle, parentView->bounds());
    // The source has to exist before build, because the button handlers choose the kind of answer
    // by which source is set.
    dialog->_taskCompletionSource = Tasks::TaskCompletionSource<bool>();
    dialog->addMessage(message, UIColor::black(), kMessageFontSize);
    dialog->build(kConfirmation, 30);
    return dialog->_taskCompletionSource->task();
}

Tasks::Task<std::shared_ptr<DialogBoxHelper>> DialogBoxHelper::showInput(
    const std::shared_ptr<UIView>& parentView, const std::string& title, const std::string& placeholder,
    const std::string& initialValue, int maxLength) {
    auto dialog = make<DialogBoxHelper>(parentView, title, parentView->bounds());
    dialog->_taskCompletionInputSource.emplace();
    dialog->isSecureTextEntry = false;
    dialog->initValue = initialValue;
    dialog->txtInputPlaceholder = placeholder;
    // The task is taken out here because deliverInput later empties the source.
    auto task = dialog->_taskCompletionInputSource->task();
    dialog->build(kInput, maxLength, parentView->bounds());
    return task;
}

// The lists grow together, and build pairs text with colour by index, so lines must be added
// through this method.
void DialogBoxHelper::addMessage(const std::string& text, const UIColor& colour, CGFloat fontSize) {
    _listMess.push_back(text);
    _listColor.push_back(colour);
    _listFontSize.push_back(fontSize);
}

// A line that cannot be parsed is logged and becomes empty text; the rest of the dialog is still
// built.
std::string DialogBoxHelper::lineText(const std::string& line) {
    std::string error;
    auto parsed = HTMLTextImporter::convert(kLineStyleSheet + "\n" + line, &error);
    if (!parsed) {
        Foundation::Log::error("ui", "error: " + error);
        return {};
    }
    return parsed->string();
}

void DialogBoxHelper::build(int kind, int maxLengthValue, std::optional<CGRect> frameArg) {
    const CGRect frame = frameArg.value_or(bounds());
    maxLength = maxLengthValue;
    // An input dialog may have no lines, because its field is content enough.
    if (kind != kInput && _listMess.empty()) {
        // Nothing to show: the caller still gets its answer instead of waiting for ever.
        answered_ = true;
        if (_taskCompletionSource)
            _taskCompletionSource->trySetResult(false);
        return;
    }
    const UIColor accent = ShellBridge::accentColor();
    // Leaves 20 points on each side: a 320-point frame gives a 280-point box.
    const CGFloat w = frame.size.width - 40;

    // The dimming is in the background colour, not in the view's alpha, which would make the white
    // box translucent too.
    setBackgroundColor(UIColor::white(0, 0.5));
    mainView = make<UIView>();
    mainView->setBackgroundColor(UIColor::white());
    mainView->setAlpha(1);

    auto strip = make<UIView>(CGRect{0, 0, w, 50});
    strip->setBackgroundColor(accent);
    mainView->addSubview(strip);

    auto emblem = make<UIImageView>(UIImage::named(kEmblemImageName));
    emblem->setContentMode(UIViewContentMode::scaleAspectFit);
    emblem->setFrame({16, 5, 35, 40});
    emblem->setBackgroundColor(accent);
    mainView->addSubview(emblem);

    auto title = make<UILabel>(CGRect{61, 0, w - 75, 50});
    title->setBackgroundColor(accent);
    title->setFont(fontNamed(kBoldFontName, 16));
    title->setTextColor(UIColor::white());
    title->setText(_strTitle);
    mainView->addSubview(title);

    const UIFont regular = fontNamed(kRegularFontName, kLineFontSize);
    CGFloat y = 66;
    for (std::size_t i = 0; i < _listMess.size(); ++i) {
        auto label = make<UILabel>(CGRect{16, y, w - 32, 50});
        label->setTextColor(_listColor[i]);
        label->setNumberOfLines(0);
        label->lineBreakMode = NSLineBreakMode::byWordWrapping;
        label->setTextAlignment(NSTextAlignment::left);
        label->setFont(regular);
        label->setText(lineText(_listMess[i]));
        // The height of 50 is provisional; fitting needs the text and font set first. A label that
        // fits to 34 points at y = 66 puts the next one at 116.
        label->sizeToFit();
        mainView->addSubview(label);
        y = label->frame().maxY() + 16;
    }

    if (kind == kInput) {
        _txtInput = make<UITextField>(CGRect{16, y, w - 32, 50});
        _txtInput->font = regular;
        if (!txtInputPlaceholder.empty())
            _txtInput->placeholder = txtInputPlaceholder;
        _txtInput->textColor = UIColor::black();
        _txtInput->borderStyle = UITextBorderStyle::roundedRect;
        _txtInput->isSecureTextEntry = isSecureTextEntry;
        if (isSecureTextEntry)
            _txtInput->keyboardType = UIKeyboardType::numberPad;
        mainView->addSubview(_txtInput);
        _txtInput->setText(initValue);
        y = _txtInput->frame().maxY() + 2;
        // The delegate link is what makes shouldChangeCharacters enforce maxLength while the user
        // types.
        _txtInput->setDelegate(selfAs<DialogBoxHelper>());
    }

    // Two buttons share the width with 16-point margins and a 10-point gap. For w = 280, b is 119,
    // so cancel spans 16 to 135 and OK spans 145 to 264.
    const CGFloat b = w / 2 - 21;
    const CGFloat by = y + 10;
    std::shared_ptr<UIButton> last;
    auto self = selfAs<DialogBoxHelper>();
    if (kind == kConfirmation || kind == kInput) {
        auto cancel =
            makeButton(UIButtonType::custom, {16, by, b, 40}, "Huỷ", UIColor::white(), UIColor::black(), 6);
        cancel->addTarget(self, &DialogBoxHelper::btnCancelTouchUpInside, UIControlEventTouchUpInside);
        mainView->addSubview(cancel);
        last = makeButton(UIButtonType::custom, {w / 2 + 5, by, b, 40}, "OK", accent, UIColor::white(), 6);
    } else {
        last =
            makeButton(UIButtonType::system, {w / 2 - b / 2, by, b, 40}, "Ok", accent, UIColor::white(), 2);
    }
    last->addTarget(self, &DialogBoxHelper::btnOKTouchUpInside, UIControlEventTouchUpInside);
    mainView->addSubview(last);

    const CGFloat h = last->frame().maxY() + 15;
    // An input box ends at the middle of the frame, leaving the lower half for the keyboard; other
    // kinds are centred. With a height of 568 and h = 200, y is 84 for input and 184 otherwise.
    const CGFloat boxY = kind == kInput ? frame.size.height / 2 - h : frame.size.height / 2 - h / 2;
    mainView->setFrame({(frame.size.width - w) / 2, boxY, w, h});
    mainView->layer()->setBorderWidth(1);
    mainView->layer()->setBorderColor(UIColor::clear().cgColor());
    mainView->layer()->setCornerRadius(2);

    addSubview(mainView);
    // If the parent is already gone, the dialog is laid out but not attached to anything.
    if (auto parent = _parentView.lock())
        parent->addSubview(self);
    // Only a field in a window can take the keyboard, so this waits until the dialog is in place.
    if (_txtInput)
        _txtInput->becomeFirstResponder();

    // The scale is applied after setFrame, because a view's frame is not meaningful under a
    // transform that is not the identity.
    mainView->setTransform(CGAffineTransform::makeScale(0, 0));
    auto box = mainView;
    UIView::animate(kAnimationDuration, 0, UIViewAnimationOptionNone,
                    [box] { box->setTransform(CGAffineTransform::identity()); });
}

void DialogBoxHelper::close() {
    // Set before the animation starts, so a second tap while the box shrinks is ignored.
    answered_ = true;
    // The completion holds the dialog weakly, so the animation does not extend its life; if it is
    // gone, there is nothing to remove.
    std::weak_ptr<DialogBoxHelper> weak = selfAs<DialogBoxHelper>();
    auto box = mainView;
    UIView::animate(
        kAnimationDuration, 0, UIViewAnimationOptionNone,
        [box] {
            if (box)
                box->setTransform(CGAffineTransform::makeScale(0.001, 0.001));
        },
        [weak](bool) {
            if (auto self = weak.lock())
                self->removeFromSuperview();
        });
}

// Emptying the member before completing it means that a repeated call delivers nothing. The field
// is removed last; the OK handler has already copied its text into initValue.
void DialogBoxHelper::deliverInput() {
    // The source lets go of its completed state here: the state holds this dialog as its result.
    if (auto source = std::exchange(_taskCompletionInputSource, std::nullopt))
        source->trySetResult(selfAs<DialogBoxHelper>());
    if (_txtInput)
        _txtInput->removeFromSuperview();
}

void DialogBoxHelper::btnOKTouchUpInside(UIButton&) {
    if (answered_)
        return;
    // Keeps this dialog alive through its own answer.
    auto self = selfAs<DialogBoxHelper>();
    close();
    // A bool source takes precedence: when one is set, the input fields are left alone and
    // deliverInput is not called.
    if (_taskCompletionSource) {
        _taskCompletionSource->trySetResult(true);
        return;
    }
    // The result fields are filled before delivery, because whoever awaits the task reads them
    // from the dialog itself.
    initValue = _txtInput ? _txtInput->text() : std::string();
    isResult = true;
    deliverInput();
}

void DialogBoxHelper::btnCancelTouchUpInside(UIButton&) {
    if (answered_)
        return;
    auto self = selfAs<DialogBoxHelper>();
    close();
    // Cancelling drops the initial value too, so the receiver sees an empty string along with
    // isResult false.
    initValue.clear();
    if (_taskCompletionSource) {
        _taskCompletionSource->trySetResult(false);
        return;
    }
    isResult = false;
    deliverInput();
}

// Predicts the length after the edit in UTF-16 units, the units NSRange counts in. With maxLength
// 5 and the text "abcd", replacing one character by "xyz" gives 4 - 1 + 3 = 6 and is refused,
// while "xy" gives 5 and passes.
bool DialogBoxHelper::shouldChangeCharacters(UITextField& field, NSRange range,
                                             const std::string& replacement) {
    const std::string text = field.text();
    const std::size_t current = utf16Length(text);
    // Clamping both ends to the text keeps the unsigned subtraction below from wrapping when a
    // range reaches past the end.
    const std::size_t location = std::min(range.location, current);
    const std::size_t end = std::min(range.end(), current);
    const std::size_t resulting = current - (end - location) + utf16Length(replacement);
    // Shortening is always allowed, so a value that came in over the limit can still be edited down.
    if (resulting <= current)
        return true;
    // A negative limit counts as zero; cast directly, it would become a huge one.
    return resulting <= static_cast<std::size_t>(std::max(maxLength, 0));
}

}  // namespace lvt
