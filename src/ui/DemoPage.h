// A page that shows every UI control in the app's look, for the desktop
// program until the app's own scene exists, for the frame benchmark and for
// screenshot checks. Build it inside a scene (Scene::Current()).
#pragma once

#include "platform/scene/GameObject.h"

namespace kwo::demo {

// Makes the canvas "Canvas" with the demo page "Canvas/DemoPage" and
// returns the canvas object.
platform::Ref<platform::GameObject> BuildDemoPage();

} // namespace kwo::demo
