#pragma once
// The app's own screens that nothing in the app opens yet, drawn on a navigation controller like the
// app's, with sample songs stored in a temporary data folder.

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "uikit/UIWindow.h"

using ScreenSamples = std::map<std::string, std::function<std::shared_ptr<UIKit::UIWindow>()>>;

ScreenSamples appScreenSamples();
