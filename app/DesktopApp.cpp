/*
 * Prepares the main run loop, screen, sound and host, runs UIApplicationMain on them, then takes
 * everything down. Screen size and scale are set before the application starts, and the terminal
 * steps in as host when no window opens.
 */
#include "DesktopApp.h"

#include <ostream>
#include <string>

#include "DesktopWindow.h"
#include "TerminalHost.h"
#include "avfoundation/AVPlayer.h"
#include "avfoundation/AudioSink.h"
#include "avfoundation/DecodingWorkers.h"
#include "avfoundation/LiveAudioSink.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/ProcessReset.h"
#include "network/URLSession.h"
#include "uikit/UIScreen.h"

namespace lvt {

int DesktopApp::run(int argc, char** argv, const DesktopOptions& options, const MakeDelegate& makeDelegate,
                    std::ostream& messages, int input) {
    auto& loop = Foundation::RunLoop::main();
    // A person watches in real time: the terminal prints a screen once it has been still for a while.
    loop.useRealClock();
    const auto points = options.tablet ? DesktopWindow::tabletSize : DesktopWindow::phoneSize;
    auto& screen = UIKit::UIScreen::main();
    screen.setSize(points);
    if (options.tablet)
        UIKit::UIDevice::current().setUserInterfaceIdiom(UIKit::UIUserInterfaceIdiom::pad);

    if (AVFoundation::LiveAudioSink::isAvailable())
        AVFoundation::AudioSink::setDefaultFactory(AVFoundation::LiveAudioSink::makeOrNull);
    else
        messages << "No sound server answers: songs play in silence.\n";

    std::shared_ptr<Foundation::RunLoopHost> host;
    if (!options.terminal) {
        std::string why;
        auto window = DesktopWindow::open(points, why);
        if (window) {
            // The scale is the window's choice, so the screen has to follow it for both to agree
            // on pixels.
            screen.setScale(window->scale());
            host = window;
        } else {
            messages << "No window could open (" << why << "): the app runs in the terminal.\n";
        }
    }
    if (!host)
        host = std::make_shared<TerminalHost>(input, messages, options.verbose);
    messages << std::flush;

    loop.setHost(host);
    const int status = UIKit::UIApplicationMain(argc, argv, makeDelegate);
    // The loop lets go of the host before closeDown() turns it once more; the local pointer keeps
    // the host alive until that is over.
    loop.setHost(nullptr);
    closeDown();
    host.reset();
    return status;
}

void DesktopApp::closeDown() {
    // Playback and transfers stop first, then the decoding workers get a bounded time to finish.
    // The loop runs what is still queued before the process-wide state is reset beneath it.
    AVFoundation::AVPlayer::endAllPlayback();
    Foundation::URLSession::shared()->invalidateAndCancel();
    AVFoundation::DecodingWorkers::waitUntilIdle(2.0);
    Foundation::RunLoop::main().runUntilIdle();
    Foundation::ProcessReset::resetAll();
}

}  // namespace lvt
