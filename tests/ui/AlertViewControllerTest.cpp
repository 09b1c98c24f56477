/*
 * Presents alerts through the shared presentation fixture and checks their texts, buttons,
 * colours, fonts and dismissal. The main bundle is pointed at the test's own folder, so a font
 * file can be found only if the test copies it there before the alert is shown. The alert's
 * outlets are weak pointers, which is why they are locked before use and can be compared with null
 * to see whether a view exists.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "PresentationFixture.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "support/TestSupport.h"
#include "ui/AlertViewController.h"
#include "uikit/UITouchInjection.h"

using namespace UIKit;
using lvt::AlertAction;
using lvt::AlertActionStyle;
using lvt::AlertViewController;

namespace {

class Alert : public lvt::testing::PresentationTest {
  protected:
    void SetUp() override {
        PresentationTest::SetUp();
        // The bundle is shared by the whole process, so its path is kept here and put back in
        // TearDown().
        savedResources_ = Foundation::Bundle::main().resourcePath();
        Foundation::Bundle::main().setResourcePath(lvt::testing::testDataFolder());
    }
    void TearDown() override { Foundation::Bundle::main().setResourcePath(savedResources_); }

    // present() is handed only the presenter, so the alert has to be stored in `sheet` first.
    std::shared_ptr<AlertViewController> showAlert(std::shared_ptr<AlertViewController> alert) {
        sheet = alert;
        present(lvt::Presenter::create(lvt::PresentationType::alert()));
        return alert;
    }
    static std::shared_ptr<AlertViewController> makeAlert() {
        return make<AlertViewController>(std::string("Tiêu đề"), std::string("Nội dung"));
    }
    // copy_file() without options throws if the target exists, so a name can be provided only once
    // per folder.
    static void provideFonts(std::initializer_list<const char*> names) {
        for (auto name : names)
            std::filesystem::copy_file(lvt::testing::fixturePath(std::string("ui/fonts/") + name + ".ttf"),
                                       lvt::testing::testDataFolder() / (std::string(name) + ".ttf"));
    }

  private:
    std::filesystem::path savedResources_;
};

TEST_F(Alert, WithoutActionsItShowsOneDefaultButtonAndRemovesTheSecond) {
    auto alert = showAlert(makeAlert());
    // No action was added by the test, so this one was put in by the alert itself.
    ASSERT_EQ(alert->actions().size(), 1u);
    auto first = alert->firstButton.lock();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), "OK \U0001F576");
    EXPECT_EQ(first->titleColor(), UIColor(58 / 255.0, 213 / 255.0, 91 / 255.0));
    EXPECT_EQ(alert->secondButton.lock(), nullptr)
        << "removed from its superview, so the weak outlet is gone";
    EXPECT_EQ(alert->titleLabel.lock()->text(), "Tiêu đề");
    EXPECT_EQ(alert->bodyLabel.lock()->text(), "Nội dung");
    auto container = alert->containerView.lock();
    EXPECT_TRUE(container->clipsToBounds());
    EXPECT_EQ(container->layer()->cornerRadius(), 4);
    // Centred on the 375 by 667 screen: (375 - 270) / 2 = 52.5 and (667 - 180) / 2 = 243.5.
    EXPECT_EQ(alert->view()->frame(), (CGRect{52.5, 243.5, 270, 180}));
}

TEST_F(Alert, TwoActionsAtMostEachUpperCasedInItsStyleColour) {
    auto alert = makeAlert();
    std::vector<std::string> ran;
    alert->addAction(
        AlertAction::create("huỷ", AlertActionStyle::cancel(), [&] { ran.push_back("cancel"); }));
    alert->addAction(
        AlertAction::create("xoá đi", AlertActionStyle::destructive(), [&] { ran.push_back("delete"); }));
    // Beyond the limit of two, so it is dropped without an error. Its colour can't be seen on a
    // button and is checked on the style itself further down.
    alert->addAction(AlertAction::create("third", AlertActionStyle::custom(UIColor::blue())));
    EXPECT_EQ(alert->actions().size(), 2u);
    showAlert(alert);
    auto first = alert->firstButton.lock();
    auto second = alert->secondButton.lock();
    ASSERT_TRUE(first && second);
    // The upper-casing has to handle Vietnamese letters as well, not only ASCII.
    EXPECT_EQ(first->title(), "HUỶ");
    EXPECT_EQ(first->titleColor(), UIColor(151 / 255.0, 151 / 255.0, 151 / 255.0));
    EXPECT_EQ(second->title(), "XOÁ ĐI");
    EXPECT_EQ(second->titleColor(), UIColor(1, 103 / 255.0, 100 / 255.0));
    EXPECT_EQ(AlertActionStyle::custom(UIColor::blue()).textColor(), UIColor::blue());

    TouchInjector::tap(second);
    // Checked before settle(): the handler runs during the tap, while the dismissal still has to
    // finish.
    EXPECT_EQ(ran, std::vector<std::string>{"delete"});
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(Alert, WithoutAutoDismissATapRunsTheHandlerAndTheAlertStays) {
    auto alert = makeAlert();
    int runs = 0;
    alert->addAction(AlertAction::create("ok", AlertActionStyle::defaultStyle(), [&] { ++runs; }));
    alert->autoDismiss = false;
    showAlert(alert);
    // The tap runs the handler, and even after settle() the alert is still presented.
    TouchInjector::tap(alert->firstButton.lock());
    settle();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(root->presentedViewController(), alert);

    // The button passed in is the first one, yet nothing runs: the method called picks the action,
    // not the sender.
    alert->didSelectSecondAction(*alert->firstButton.lock());  // one action: the second does nothing
    EXPECT_EQ(runs, 1);
    // Changed while the alert is on screen, so the flags are read when an action is chosen.
    // Without animation the alert is gone as soon as the call returns.
    alert->autoDismiss = true;
    alert->dismissAnimated = false;
    alert->didSelectFirstAction(*alert->firstButton.lock());
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(Alert, TextsSetBeforeLoadingWaitForTheViewAndAfterwardsShowAtOnce) {
    auto alert = makeAlert();
    // Replaces the constructor's text without loading the view: the label doesn't exist yet, so
    // the text is kept until it does.
    alert->setTitleText("Trước");
    EXPECT_FALSE(alert->isViewLoaded());
    EXPECT_EQ(alert->titleLabel.lock(), nullptr);
    showAlert(alert);
    EXPECT_EQ(alert->titleLabel.lock()->text(), "Trước");
    alert->setBodyText("Sau");
    EXPECT_EQ(alert->bodyLabel.lock()->text(), "Sau");
}

TEST_F(Alert, FontsRegisterOncePerProcessAndAreAnnouncedOnlyWhenBothLoad) {
    provideFonts({"Montserrat-Regular", "SourceSansPro-Regular"});
    // Starts capturing before the first alert, whose loading writes the line.
    Foundation::LogCapture out;
    auto alert = showAlert(makeAlert());
    EXPECT_EQ(alert->titleLabel.lock()->font(), *UIFont::named("Montserrat-Regular", 15));
    EXPECT_EQ(alert->bodyLabel.lock()->font(), *UIFont::named("SourceSansPro-Regular", 15));
    EXPECT_EQ(alert->firstButton.lock()->titleLabel()->font(), *UIFont::named("Montserrat-Regular", 11));
    // Dismissed without animation, so the second alert can be presented straight away. The log
    // must still hold a single line after both.
    alert->dismiss(false);
    showAlert(makeAlert());
    EXPECT_EQ(out.text(), "LOADED FONTS\n");
    // The font is registered by now, and a repeated attempt answers false.
    EXPECT_FALSE(AlertViewController::registerFont("Montserrat-Regular"));
}

TEST_F(Alert, AMissingFontFileIsNotAnnouncedAndItsLabelFallsBackToTheSystemFont) {
    provideFonts({"Montserrat-Regular"});
    Foundation::LogCapture out;
    auto alert = showAlert(makeAlert());
    // One of the two fonts did load, but the line is written only for both. The body label falls
    // back to the system font at the same size, 15, and the title keeps its own font.
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(alert->bodyLabel.lock()->font(), UIFont::systemFont(15));
    EXPECT_EQ(alert->titleLabel.lock()->font(), *UIFont::named("Montserrat-Regular", 15));
}

TEST_F(Alert, GivenFontsAreUsedAndNothingIsRegistered) {
    // The files are there on purpose: if the font is still unregistered at the end, that is
    // because nobody tried, not because a file was missing.
    provideFonts({"Montserrat-Regular", "SourceSansPro-Regular"});
    auto font = UIFont::systemFont(20);
    auto alert = make<AlertViewController>(std::nullopt, std::nullopt, font, font, font);
    showAlert(alert);
    EXPECT_EQ(alert->titleLabel.lock()->font(), font);
    // A missing title shows as empty text.
    EXPECT_EQ(alert->titleLabel.lock()->text(), "");
    EXPECT_FALSE(UIFont::isRegistered("Montserrat-Regular"));
}

}  // namespace
