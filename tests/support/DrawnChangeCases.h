/*
 * Builds a list of cases, each pairing a factory for a starting view with one change meant to
 * alter its picture. Small factories such as label and slider give the starting views, the change
 * template hides their types behind UIView, and cases gathers the list, adding the content modes
 * in two loops. The steps go in order: make the view, show it with windowHolding, then apply the
 * change to that same view. A change run twice should leave the same value, and changesAgain names
 * the exception by its title.
 */
#pragma once
// A table of changes to what views draw: each property a control's drawing reads (labels, buttons, text
// fields and views, image views in each content mode, sliders, switches, progress and page controls,
// spinners, effects, table cells), set on a view in a small window, from a value that draws otherwise.
// Values are made once, so that a change made again sets the same value.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "uikit/UIActivityIndicatorView.h"
#include "uikit/UIButton.h"
#include "uikit/UIImageView.h"
#include "uikit/UILabel.h"
#include "uikit/UIPageControl.h"
#include "uikit/UIProgressView.h"
#include "uikit/UISlider.h"
#include "uikit/UISwitch.h"
#include "uikit/UITableViewCell.h"
#include "uikit/UITextField.h"
#include "uikit/UITextView.h"
#include "uikit/UIVisualEffectView.h"
#include "uikit/UIWindow.h"

namespace lvt::testing::drawn {

using namespace UIKit;

// A picture of `width` by `height` pixels in four quarters of four colours, the lower right one half
// transparent, so that each placement of it looks different.
inline std::shared_ptr<UIImage> quarters(int width, int height) {
    // Four bytes to a pixel, row after row; the cast comes first so that the product is worked out
    // in size_t, not int.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The right half adds 1 and the lower half adds 2. At 16 by 16, pixel (10, 3) falls in
            // quarter 1, green, and its bytes start at (3 * 16 + 10) * 4 = 232.
            const int quarter = (x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2);
            static constexpr std::uint8_t colours[4][4] = {
                {200, 30, 30, 255}, {30, 160, 40, 255}, {30, 40, 200, 255}, {220, 180, 0, 128}};
            for (int i = 0; i < 4; ++i)
                rgba[(static_cast<std::size_t>(y) * width + x) * 4 + i] = colours[quarter][i];
        }
    return UIImage::fromCGImage(std::make_shared<CoreGraphics::CGImage>(width, height, std::move(rgba)));
}

// Sets the colour alone, so a case using it with unchanged words differs from plain text by its
// attributes.
inline NSAttributedString coloured(const std::string& text, const UIColor& colour) {
    NSAttributes attributes;
    attributes.foregroundColor = colour;
    return NSAttributedString(text, attributes);
}

// A view of some kind, and a change to what it draws.
struct Case {
    std::string what;
    // Builds the view anew on each call, already in the state the change needs in order to show.
    std::function<std::shared_ptr<UIView>()> make;
    // Must be given a view from this case's own make, since it casts down to that type unchecked.
    std::function<void(UIView&)> change;
};

// Wraps two functions typed on V as a Case that knows only UIView. The static_cast holds because
// both come from the same V, so the view handed in is the one make built. Callers write V out, as
// in change<UILabel>, because it can't be deduced from a lambda or a function name passed for a
// std::function.
template <class V>
Case change(std::string what, std::function<std::shared_ptr<V>()> make, std::function<void(V&)> change) {
    return {std::move(what), [make] { return std::static_pointer_cast<UIView>(make()); },
            [change](UIView& view) { change(static_cast<V&>(view)); }};
}

inline std::shared_ptr<UILabel> label() {
    auto l = make<UILabel>(CGRect{10, 10, 120, 40});
    // Keep this too long for one line of 120 points: the cases for line count and truncation show
    // a difference only when the text doesn't fit. One case also repeats these exact words, to
    // change the attributes alone.
    l->setText("Bài hát hôm nay của tôi");
    l->highlightedTextColor = UIColor::red();
    return l;
}

inline std::shared_ptr<UIButton> button() {
    auto b = make<UIButton>(CGRect{10, 10, 120, 40});
    b->setTitle("Phát");
    b->setTitle("Dừng", UIControlStateSelected);
    b->setTitleColor(UIColor::black());
    // The selected title and the highlighted background give those two states something of their
    // own to draw, so choosing or highlighting the button shows.
    b->setBackgroundImage(quarters(8, 8), UIControlStateHighlighted);
    return b;
}

inline std::shared_ptr<UITextField> field() {
    auto f = make<UITextField>(CGRect{10, 10, 140, 34});
    f->setText("thuhuong");
    return f;
}

inline std::shared_ptr<UITextField> emptyField() {
    auto f = make<UITextField>(CGRect{10, 10, 140, 34});
    // A placeholder draws only while the field has no text, so the placeholder cases start from
    // this field and not from field().
    f->placeholder = "Tìm kiếm";
    return f;
}

inline std::shared_ptr<UITextView> textView() {
    auto t = make<UITextView>(CGRect{10, 10, 140, 80});
    t->setText("Lời bài hát dài, xuống dòng nhiều lần trong khung");
    return t;
}

// Smaller than its image, and not clipping: centred, the image reaches past the view on every side.
inline std::shared_ptr<UIImageView> imageView() {
    // Centred, at a point to a pixel, the 60 by 50 image passes the 40 by 20 view by (60 - 40) / 2
    // = 10 points left and right and (50 - 20) / 2 = 15 above and below.
    auto v = make<UIImageView>(CGRect{60, 40, 40, 20});
    v->setImage(quarters(60, 50));
    return v;
}

inline std::shared_ptr<UISlider> slider() {
    auto s = make<UISlider>(CGRect{20, 30, 120, 14});  // lower than its thumb
    s->setValue(0.3f);
    return s;
}

inline std::shared_ptr<UISwitch> toggle() {
    return make<UISwitch>(CGRect{20, 20, 51, 31});
}

inline std::shared_ptr<UIProgressView> progress() {
    auto p = make<UIProgressView>(CGRect{10, 20, 140, 4});
    // A quarter of 140 points fills 35; the case that sets 0.8 fills 112.
    p->setProgress(0.25f);
    return p;
}

inline std::shared_ptr<UIPageControl> pages() {
    auto p = make<UIPageControl>(CGRect{40, 20, 60, 20});
    p->setNumberOfPages(3);
    return p;
}

inline std::shared_ptr<UIActivityIndicatorView> spinner() {
    auto s = make<UIActivityIndicatorView>(CGRect{60, 40, 10, 10});  // smaller than its spokes
    // A stopped spinner is hidden by default in UIKit, so without this the style and colour cases
    // would have nothing to show.
    s->startAnimating();
    return s;
}

inline std::shared_ptr<UITableViewCell> cell() {
    auto c = make<UITableViewCell>(UITableViewCellStyle::defaultStyle, "row");
    c->setFrame({0, 10, 160, 44});
    auto background = make<UIView>();
    background->setBackgroundColor(UIColor::white(0.9));
    c->setBackgroundView(background);
    // A different colour from the plain background, so that choosing or highlighting the cell
    // changes more than its text.
    auto chosen = make<UIView>();
    chosen->setBackgroundColor(UIColor::blue());
    c->setSelectedBackgroundView(chosen);
    auto title = make<UILabel>(CGRect{10, 10, 140, 24});
    title->setText("Hà Nội mùa thu");
    c->contentView()->addSubview(title);
    return c;
}

// The lambdas hold the shared images, effect and side view by value, so these outlive this call,
// and a change run twice passes the same pointer. Making an image inside a change would give a new
// object each time, which would no longer count as setting the same value.
inline std::vector<Case> cases() {
    const auto green = UIColor(0, 0.6, 0.2, 1);
    // Values made once, so that setting one again is setting the same value.
    const auto icon = quarters(16, 16), background = quarters(10, 10), thumb = quarters(12, 12),
               small = quarters(20, 10), tall = quarters(30, 30), wide = quarters(70, 20);
    const auto dark = UIBlurEffect::effectWithStyle(UIBlurEffectStyle::dark);
    auto side = make<UIView>(CGRect{0, 0, 30, 20});
    side->setBackgroundColor(UIColor::gray());
    std::vector<Case> all{
        change<UILabel>("a label's text", label, [](UILabel& v) { v.setText("Bài khác"); }),
        change<UILabel>(
            "a label's attributed text of the same words", label,
            [](UILabel& v) { v.setAttributedText(coloured("Bài hát hôm nay của tôi", UIColor::red())); }),
        change<UILabel>("a label's font", label, [](UILabel& v) { v.setFont(UIFont::boldSystemFont(15)); }),
        change<UILabel>("a label's colour", label, [](UILabel& v) { v.setTextColor(UIColor::blue()); }),
        change<UILabel>(
            "a short label's alignment",
            [] {
                // The short word leaves spare width in the label, so moving it to the right shows.
                auto l = label();
                l->setText("Hay");
                return l;
            },
            [](UILabel& v) { v.setTextAlignment(NSTextAlignment::right); }),
        change<UILabel>("a label's lines", label, [](UILabel& v) { v.setNumberOfLines(2); }),
        change<UILabel>("a label's truncation", label,
                        [](UILabel& v) { v.lineBreakMode = NSLineBreakMode::byTruncatingHead; }),
        change<UILabel>("a label highlighted", label, [](UILabel& v) { v.isHighlighted = true; }),
        change<UILabel>(
            "a highlighted label's colour",
            [] {
                auto l = label();
                // Starts highlighted because highlightedTextColor is drawn only in that state; the
                // change then goes from label()'s red to green.
                l->isHighlighted = true;
                return l;
            },
            [](UILabel& v) { v.highlightedTextColor = UIColor::green(); }),
        change<UILabel>("a label disabled", label, [](UILabel& v) { v.isEnabled = false; }),

        change<UIButton>("a button's title", button, [](UIButton& v) { v.setTitle("Tạm dừng"); }),
        change<UIButton>("a button's title colour", button,
                         [](UIButton& v) { v.setTitleColor(UIColor::red()); }),
        change<UIButton>("a button's image", button, [icon](UIButton& v) { v.setImage(icon); }),
        change<UIButton>("a button's background", button,
                         [background](UIButton& v) { v.setBackgroundImage(background); }),
        change<UIButton>("a button chosen", button, [](UIButton& v) { v.setSelected(true); }),
        change<UIButton>("a button highlighted", button, [](UIButton& v) { v.setHighlighted(true); }),
        change<UIButton>("a button disabled", button, [](UIButton& v) { v.setEnabled(false); }),

        change<UITextField>("a field's text", field, [](UITextField& v) { v.setText("matkhau"); }),
        change<UITextField>("a field's text typed", field, [](UITextField& v) { v.simulateTyping("92"); }),
        change<UITextField>("a field's placeholder", emptyField,
                            [](UITextField& v) { v.placeholder = "Tên"; }),
        change<UITextField>(
            "a field's attributed placeholder", emptyField,
            [](UITextField& v) { v.attributedPlaceholder = coloured("Tên", UIColor::red()); }),
        change<UITextField>("a field's font", field,
                            [](UITextField& v) { v.font = UIFont::boldSystemFont(20); }),
        change<UITextField>("a field's colour", field, [](UITextField& v) { v.textColor = UIColor::red(); }),
        change<UITextField>("a field's alignment", field,
                            [](UITextField& v) { v.textAlignment = NSTextAlignment::center; }),
        change<UITextField>("a field's border", field,
                            [](UITextField& v) { v.borderStyle = UITextBorderStyle::roundedRect; }),
        change<UITextField>("a field made secure", field, [](UITextField& v) { v.isSecureTextEntry = true; }),
        change<UITextField>("a field given a left view", field,
                            [side](UITextField& v) {
                                v.setLeftView(side);
                                // The mode is needed as well as the view: UIKit's default never
                                // shows a left view.
                                v.leftViewMode = UITextFieldViewMode::always;
                            }),

        change<UITextView>("a text view's text", textView, [](UITextView& v) { v.setText("Ngắn"); }),
        change<UITextView>("a text view's font", textView,
                           [](UITextView& v) { v.font = UIFont::systemFont(16); }),
        change<UITextView>("a text view's colour", textView,
                           [](UITextView& v) { v.textColor = UIColor::blue(); }),
        change<UITextView>("a text view's alignment", textView,
                           [](UITextView& v) { v.textAlignment = NSTextAlignment::right; }),
        change<UITextView>("a text view's container", textView,
                           [](UITextView& v) {
                               v.textContainer = {20, {}, 1};
                           }),
        change<UITextView>("a text view's insets", textView,
                           [](UITextView& v) {
                               // In UIKit's order of top, left, bottom, right, this moves the text
                               // down and to the right.
                               v.textContainerInset = {20, 10, 0, 0};
                           }),

        change<UIImageView>("an image view's image", imageView,
                            [small](UIImageView& v) { v.setImage(small); }),
        change<UIImageView>(
            "an image view highlighted",
            [tall] {
                auto v = imageView();
                v->highlightedImage = tall;
                return v;
            },
            [](UIImageView& v) { v.isHighlighted = true; }),
        change<UIImageView>(
            "a highlighted image view's image",
            [] {
                auto v = imageView();
                v->isHighlighted = true;
                return v;
            },
            [wide](UIImageView& v) { v.highlightedImage = wide; }),
        change<UIImageView>(
            "a template image's tint",
            [] {
                auto v = imageView();
                // A template image is drawn in the tint colour through its alpha; with its own
                // colours kept, the new tint would not show.
                v->setImage(quarters(60, 50)->withRenderingMode(UIImageRenderingMode::alwaysTemplate));
                return v;
            },
            [](UIImageView& v) { v.setTintColor(UIColor::red()); }),
        change<UIImageView>(
            "a centred image view clipped",
            [] {
                auto v = imageView();
                // Centring comes before the change so that there is something to clip: the 10
                // points at each side and 15 above and below that pass the bounds.
                v->setContentMode(UIViewContentMode::center);
                return v;
            },
            [](UIImageView& v) { v.setClipsToBounds(true); }),

        change<UISlider>("a slider's value", slider, [](UISlider& v) { v.setValue(0.9f); }),
        change<UISlider>("a slider's value at its start", slider, [](UISlider& v) { v.setValue(0); }),
        change<UISlider>("a slider's range", slider, [](UISlider& v) { v.setMaximumValue(4); }),
        change<UISlider>("a slider's filled track", slider,
                         [](UISlider& v) { v.minimumTrackTintColor = UIColor::red(); }),
        change<UISlider>("a slider's track", slider,
                         [](UISlider& v) { v.maximumTrackTintColor = UIColor::blue(); }),
        change<UISlider>("a slider's thumb colour", slider,
                         [](UISlider& v) { v.thumbTintColor = UIColor::green(); }),
        change<UISlider>("a slider's thumb image", slider,
                         [thumb](UISlider& v) { v.setThumbImage(thumb, UIControlStateNormal); }),
        change<UISlider>("a slider's tint", slider, [](UISlider& v) { v.setTintColor(UIColor::red()); }),

        change<UISwitch>("a switch turned on", toggle, [](UISwitch& v) { v.setOn(true); }),
        change<UISwitch>(
            "a switch's on colour",
            [] {
                auto v = toggle();
                // The on colour is seen only while the switch is on, so it is turned on before the
                // change.
                v->setOn(true);
                return v;
            },
            [](UISwitch& v) { v.onTintColor = UIColor::red(); }),
        change<UISwitch>("a switch's thumb", toggle, [](UISwitch& v) { v.thumbTintColor = UIColor::blue(); }),

        change<UIProgressView>("a progress", progress, [](UIProgressView& v) { v.setProgress(0.8f); }),
        change<UIProgressView>("a progress's colour", progress,
                               [](UIProgressView& v) { v.progressTintColor = UIColor::red(); }),
        change<UIProgressView>("a progress's track", progress,
                               [](UIProgressView& v) { v.trackTintColor = UIColor::blue(); }),
        change<UIProgressView>("a progress's tint", progress,
                               [](UIProgressView& v) { v.setTintColor(UIColor::red()); }),

        change<UIPageControl>("a page control's page", pages, [](UIPageControl& v) { v.setCurrentPage(2); }),
        change<UIPageControl>("a page control's pages past its bounds", pages,
                              [](UIPageControl& v) { v.setNumberOfPages(9); }),
        change<UIPageControl>("a page control's dots", pages,
                              [](UIPageControl& v) { v.pageIndicatorTintColor = UIColor::red(); }),
        change<UIPageControl>("a page control's current dot", pages,
                              [](UIPageControl& v) { v.currentPageIndicatorTintColor = UIColor::blue(); }),
        change<UIPageControl>(
            "a page control of one page hidden",
            [] {
                auto v = pages();
                // hidesForSinglePage has an effect only at exactly one page; with the three that
                // pages() sets, nothing would change.
                v->setNumberOfPages(1);
                return v;
            },
            [](UIPageControl& v) { v.hidesForSinglePage = true; }),

        change<UIActivityIndicatorView>(
            "a spinner's style", spinner,
            [](UIActivityIndicatorView& v) { v.setStyle(UIActivityIndicatorViewStyle::large); }),
        change<UIActivityIndicatorView>("a spinner's colour", spinner,
                                        [](UIActivityIndicatorView& v) { v.color = UIColor::red(); }),

        change<UIVisualEffectView>(
            "an effect",
            [] {
                auto v = make<UIVisualEffectView>(UIBlurEffect::effectWithStyle(UIBlurEffectStyle::light));
                v->setFrame({10, 10, 100, 60});
                return v;
            },
            [dark](UIVisualEffectView& v) { v.setEffect(dark); }),

        change<UITableViewCell>("a cell chosen", cell,
                                [](UITableViewCell& v) { v.setSelected(true, false); }),
        change<UITableViewCell>("a cell highlighted", cell,
                                [](UITableViewCell& v) { v.setHighlighted(true, false); }),

        change<UIView>(
            "a tint given around the views that draw with it",
            [] {
                auto holder = make<UIView>(CGRect{0, 0, 160, 100});
                auto s = slider();
                holder->addSubview(s);
                auto p = progress();
                // Moved from y 20 to y 70, clear of the slider at y 30 and the thumb that stands
                // out past it. The change sets the tint on the holder alone, so both views must
                // pick it up from their parent.
                p->setFrame({10, 70, 140, 4});
                holder->addSubview(p);
                return holder;
            },
            [green](UIView& v) { v.setTintColor(green); }),
    };
    // Each way an image view places its image, from its first one (scaled to fill).
    // Each but redraw, which places the image as scaling to fill does.
    const auto placements = [](int mode) { return mode != static_cast<int>(UIViewContentMode::redraw); };
    // Starts at 1 because 0 is scaleToFill, which the view already has. With UIKit's numbering
    // this runs from 1 to 12 and leaves out redraw at 3, so each of the two loops adds 11 cases.
    for (int mode = 1; mode <= static_cast<int>(UIViewContentMode::bottomRight); ++mode)
        if (placements(mode))
            all.push_back(change<UIImageView>(
                "an image view's content mode " + std::to_string(mode), imageView,
                [mode](UIImageView& v) { v.setContentMode(static_cast<UIViewContentMode>(mode)); }));
    // Each way back to filling its bounds, from a placement that reaches past them.
    for (int mode = 1; mode <= static_cast<int>(UIViewContentMode::bottomRight); ++mode)
        if (placements(mode))
            all.push_back(change<UIImageView>(
                "an image view back from content mode " + std::to_string(mode),
                [mode] {
                    auto v = imageView();
                    // Sets the mode while the view is being made, so that the case's one change is
                    // the return to scaleToFill. The lambda copies mode, since it runs after the
                    // loop has moved on.
                    v->setContentMode(static_cast<UIViewContentMode>(mode));
                    return v;
                },
                [](UIImageView& v) { v.setContentMode(UIViewContentMode::scaleToFill); }));
    return all;
}

// The window a case's view is shown in: white, 240 by 200 points, the view inside a grey box at (40, 50).
inline std::shared_ptr<UIWindow> windowHolding(const std::shared_ptr<UIView>& view) {
    // Leaves 40 points at the left and right of the box and 50 above and below, so drawing that
    // passes the box still lands in the window. Case frames are relative to the box: a label at
    // (10, 10) appears at (50, 60).
    auto window = make<UIWindow>(CGRect{0, 0, 240, 200});
    window->setBackgroundColor(UIColor::white());
    auto box = make<UIView>(CGRect{40, 50, 160, 100});
    box->setBackgroundColor(UIColor::white(0.8));
    window->addSubview(box);
    box->addSubview(view);
    window->makeKeyAndVisible();
    // Lays the views out now, so that the case's change starts from a settled window.
    window->layoutIfNeeded();
    return window;
}

// Whether making the case's change again sets another value (typing types more).
inline bool changesAgain(const Case& c) {
    // Goes by the title, so a case's wording matters here. Only "a field's text typed" matches:
    // its second run types 92 once more, while setText("matkhau") run twice leaves the same text.
    // Renaming that case, or using "typed" in another title, changes the answer.
    return c.what.find("typed") != std::string::npos;
}

}  // namespace lvt::testing::drawn
