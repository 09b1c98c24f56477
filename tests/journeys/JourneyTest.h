#pragma once
// The journey harness: the whole app in this process against the local service stub, on the virtual
// clock, driven by touches at screen coordinates. Every step leaves the screen's text, and its picture
// once views are drawn, in the test's output folder (journeys/<test name>/ under the test's working
// folder), numbered in order.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "DesktopApp.h"
#include "service-stub/ServiceStub.h"
#include "uikit/UIGeometry.h"

namespace CoreGraphics {
class CGImage;
}
namespace UIKit {
class UIView;
}

namespace lvt::testing {

// Journeys through the app itself: its delegate, with every screen in the shell's slots.
class JourneyTest : public ::testing::Test {
  protected:
    // The delegate launched (the app's own); installs what it needs before the launch.
    virtual DesktopApp::MakeDelegate appDelegate();
    // Runs with the stub started, before the launch (which sends the first requests).
    virtual void beforeLaunch() {}

    void SetUp() override;
    void TearDown() override;

    // The centre of the first element on the screen that reads `text` (a failure when none does).
    UIKit::CGPoint pointOf(const std::string& text);
    // A touch at a screen point, then the work it caused.
    void tapAt(UIKit::CGPoint point);
    void tap(const std::string& text) { tapAt(pointOf(text)); }
    // Types into the focused field and, when `submit`, presses Return.
    void type(const std::string& text, bool submit = false);
    // Lets `seconds` pass on the virtual clock.
    void settle(double seconds = 1.0);
    // Waits (for the stub's replies and the decoders, in real time) until `condition` holds.
    bool waitFor(const std::function<bool()>& condition, const std::string& what);
    // Whether some text on the screen contains `text`.
    bool shows(const std::string& text) const;
    // Saves the step's screen text and picture as NN-<name>.txt / .png: `picture` when given (what a
    // window shows), else the screen's views painted.
    void step(const std::string& name, std::shared_ptr<CoreGraphics::CGImage> picture = nullptr);

    const std::filesystem::path& outputFolder() const { return output_; }

    std::unique_ptr<stub::ServiceStub> stub;

  private:
    std::filesystem::path output_;
    int steps_ = 0;
};

// The harness's own checks, on a small sample app that needs no screen of the app.
class SampleJourneyTest : public JourneyTest {
  protected:
    DesktopApp::MakeDelegate appDelegate() override;
};

}  // namespace lvt::testing
