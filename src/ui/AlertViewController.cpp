/*
 * Carries an alert's stored texts, fonts and actions into its labels and buttons. The constructor,
 * the setters and addAction only fill the state while no view exists; viewDidLoad then writes it
 * into the outlets, so actions have to be added before the view loads to show on the buttons. A
 * tap runs the action's handler and afterwards dismisses the alert if autoDismiss is set. Fonts
 * the caller did not supply are looked up by name after the bundle's files are registered.
 */
#include "ui/AlertViewController.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "coregraphics/CGFont.h"
#include "coretext/CTFontManager.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "ui/ViewExtensions.h"
#include "uikit/UINib.h"

namespace lvt {

using namespace UIKit;

namespace {

const std::string kTitleFontName = "Montserrat-Regular";
const std::string kBodyFontName = "SourceSansPro-Regular";

// The flag lives on the heap and is never freed, so the reset hook holding its pointer stays
// valid; once that hook has run, the next registerAlertFonts registers the files again.
bool& fontsRegistered() {
    static bool* done = [] {
        auto* d = new bool(false);
        Foundation::ProcessReset::add("lvt.AlertViewController.fonts", [d] { *d = false; });
        return d;
    }();
    return *done;
}

// Upper case of the letters of ASCII, Latin-1, Latin Extended-A and Vietnamese; others stay.
char32_t upper(char32_t c) {
    if (c >= U'a' && c <= U'z')
        return c - 0x20;
    // 0xF7 is the division sign, not a letter, so it is kept. 0xFF is left out of the range
    // because its capital, 0x178, is not 0x20 below it.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    // Capitals are even and small letters odd in these ranges: đ (0x111) becomes Đ (0x110).
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && (c % 2 == 1))
        return c - 1;
    // The parity is the other way round here: ž (0x17E) becomes Ž (0x17D).
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && (c % 2 == 0))
        return c - 1;
    // The Vietnamese ơ and ư lie outside the ranges above; their capitals are 0x1A0 and 0x1AF.
    if (c == 0x1A1 || c == 0x1B0)
        return c - 1;
    if (c >= 0x1EA0 && c <= 0x1EF9 && (c % 2 == 1))
        return c - 1;
    return c;
}

// Walks the UTF-8 text one character at a time: decodes it, maps it with upper and encodes the
// result again. Bytes that do not form a character are passed through.
std::string upperCased(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        auto b = static_cast<unsigned char>(text[i]);
        // The high bits of the lead byte give the sequence length; 0 marks a stray continuation
        // byte or an invalid lead.
        std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        // Copying a single byte guarantees progress, and the length test keeps a sequence cut off
        // at the end of the text from being read past it.
        if (n == 0 || i + n > text.size()) {
            out.push_back(text[i++]);
            continue;
        }
        // The mask drops the length bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (std::size_t k = 1; k < n; ++k)
            c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        char32_t u = upper(c);
        if (u == c || n == 1) {
            if (n == 1)
                out.push_back(static_cast<char>(u));
            else
                out.append(text, i, n);
        } else if (u < 0x800) {
            // Two-byte form: đ arrives as C4 91, decodes to 0x111, maps to 0x110 and leaves as C4
            // 90.
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            // Three bytes are enough for the rest, since upper changes nothing above 0x1EF9: ạ (E1
            // BA A1) becomes Ạ (E1 BA A0).
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
        i += n;
    }
    return out;
}

UIFont namedOrSystem(const std::string& name, CGFloat size) {
    if (auto f = UIFont::named(name, size))
        return *f;
    return UIFont::systemFont(size);
}

}  // namespace

AlertViewController::AlertViewController(std::optional<std::string> title, std::optional<std::string> body,
                                         std::optional<UIFont> titleFont, std::optional<UIFont> bodyFont,
                                         std::optional<UIFont> buttonFont)
    : UIViewController(std::optional<std::string>("AlertViewController")),
      titleFont(std::move(titleFont)),
      bodyFont(std::move(bodyFont)),
      buttonFont(std::move(buttonFont)),
      titleText_(title.value_or("")),
      bodyText_(body.value_or("")) {}

AlertViewController::AlertViewController(const NSCoder&) {
    Foundation::Log::error("ui", "Unsupported initializer, please use init()");
    std::abort();
}

// Before the view loads the outlet is empty and the text is only stored; applyTexts shows it
// later.
void AlertViewController::setTitleText(std::string text) {
    titleText_ = std::move(text);
    if (auto label = titleLabel.lock())
        label->setText(titleText_);
}

void AlertViewController::setBodyText(std::string text) {
    bodyText_ = std::move(text);
    if (auto label = bodyLabel.lock())
        label->setText(bodyText_);
}

void AlertViewController::addAction(const std::shared_ptr<AlertAction>& action) {
    if (action && actions_.size() < 2)
        actions_.push_back(action);
}

void AlertViewController::setContainerCornerRadius(CGFloat radius) {
    if (auto container = containerView.lock())
        container->layer()->setCornerRadius(radius);
}

void AlertViewController::loadView() {
    if (!UINib::hasBuilder(nibName()))
        registerInterfaceFile();
    UIViewController::loadView();
}

void AlertViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    // Without this default an alert given no action would have no bound button to close it. It has
    // to come before applyActions, which returns at once on an empty list.
    if (actions_.empty())
        addAction(AlertAction::create("ok \U0001F576", AlertActionStyle::defaultStyle()));
    if (auto container = containerView.lock())
        container->setClipsToBounds(true);
    applyFonts();
    applyTexts();
    applyActions();
}

void AlertViewController::applyFonts() {
    // Registration has to precede the lookups by name below, and is skipped when the caller
    // supplied all three fonts.
    if (!titleFont || !bodyFont || !buttonFont)
        registerAlertFonts();
    if (auto label = titleLabel.lock())
        label->setFont(titleFont.value_or(namedOrSystem(kTitleFontName, 15)));
    if (auto label = bodyLabel.lock())
        label->setFont(bodyFont.value_or(namedOrSystem(kBodyFontName, 15)));
    UIFont buttons = buttonFont.value_or(namedOrSystem(kTitleFontName, 11));
    for (const auto& weak : {firstButton, secondButton})
        if (auto button = weak.lock())
            button->titleLabel()->setFont(buttons);
}

void AlertViewController::applyTexts() {
    if (auto label = titleLabel.lock())
        label->setText(titleText_);
    if (auto label = bodyLabel.lock())
        label->setText(bodyText_);
}

void AlertViewController::applyActions() {
    auto bind = [](const std::shared_ptr<UIButton>& button, const AlertAction& action) {
        if (!button)
            return;
        button->setTitle(upperCased(action.title), UIControlStateNormal);
        button->setTitleColor(action.style.textColor(), UIControlStateNormal);
    };
    if (actions_.empty())
        return;
    bind(firstButton.lock(), *actions_.front());
    // With a single action the second button is taken out of the view rather than left there
    // without a title.
    if (actions_.size() == 2)
        bind(secondButton.lock(), *actions_.back());
    else if (auto second = secondButton.lock())
        second->removeFromSuperview();
}

void AlertViewController::dismissSelf() {
    if (autoDismiss)
        dismiss(dismissAnimated);
}

void AlertViewController::didSelectFirstAction(UIButton&) {
    if (actions_.empty())
        return;
    // This copy of the pointer keeps the action alive while its handler runs. The handler comes
    // before dismissSelf, so it can still change autoDismiss or dismissAnimated for this tap.
    auto action = actions_.front();
    if (action->handler)
        action->handler();
    dismissSelf();
}

void AlertViewController::didSelectSecondAction(UIButton&) {
    // With one action, front and back are the same object, so testing for exactly two keeps this
    // button from running the first one's handler.
    if (actions_.size() != 2)
        return;
    auto action = actions_.back();
    if (action->handler)
        action->handler();
    dismissSelf();
}

void AlertViewController::registerAlertFonts() {
    if (fontsRegistered())
        return;
    // Set before the attempts, so a missing or rejected file is not tried again for each new
    // alert.
    fontsRegistered() = true;
    // Both results are taken before they are combined; a direct && would skip the body font
    // whenever the title font failed.
    bool title = registerFont(kTitleFontName);
    bool body = registerFont(kBodyFontName);
    if (title && body)
        Foundation::Log::info("ui", "LOADED FONTS");
}

bool AlertViewController::registerFont(const std::string& name) {
    auto path = Foundation::Bundle::main().pathForResource(name, "ttf");
    if (!path)
        return false;
    std::ifstream in(*path, std::ios::binary);
    if (!in)
        return false;
    // The extra parentheses round the first iterator stop the line from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto font = CoreGraphics::CGFont::create(CoreGraphics::CGDataProvider(std::move(bytes)));
    if (!font)
        return false;
    if (!CoreText::CTFontManagerRegisterGraphicsFont(font)) {
        Foundation::Log::warning("ui", "Error loading font. Font is possibly already registered.");
        return false;
    }
    return true;
}

void AlertViewController::registerInterfaceFile() {
    UINib::registerOwned<AlertViewController>([](const std::shared_ptr<AlertViewController>& alert) {
        // The box is 270 by 180 points: the two buttons are 135 wide each and fill its width, and
        // their top at 136 plus a height of 44 ends at the bottom edge.
        auto root = make<UIView>(CGRect{0, 0, 270, 180});
        root->setBackgroundColor(UIColor::clear());
        auto container = make<UIView>(CGRect{0, 0, 270, 180});
        container->setBackgroundColor(UIColor::white());
        container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        root->addSubview(container);
        auto title = make<UILabel>(CGRect{16, 14, 238, 24});
        title->setTextAlignment(NSTextAlignment::center);
        auto body = make<UILabel>(CGRect{16, 44, 238, 84});
        body->setTextAlignment(NSTextAlignment::center);
        body->setNumberOfLines(0);
        auto first = make<UIButton>(UIButtonType::custom);
        first->setFrame({0, 136, 135, 44});
        auto second = make<UIButton>(UIButtonType::custom);
        second->setFrame({135, 136, 135, 44});
        addSubviews(*container, {title, body, first, second});
        // The layout can be built without an owner, and then no outlet or target is connected. The
        // outlets are weak, so it is the container that keeps the labels and buttons alive.
        if (alert) {
            alert->containerView = container;
            alert->titleLabel = title;
            alert->bodyLabel = body;
            alert->firstButton = first;
            alert->secondButton = second;
            first->addTarget(alert, &AlertViewController::didSelectFirstAction, UIControlEventTouchUpInside);
            second->addTarget(alert, &AlertViewController::didSelectSecondAction,
                              UIControlEventTouchUpInside);
        }
        return root;
    });
}

}  // namespace lvt
