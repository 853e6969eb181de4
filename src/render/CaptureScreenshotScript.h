// Marks the scene's screenshot taker; one per app, without behaviour of
// its own (screenshots are taken by the renderer, Renderer2D::SavePng).
#pragma once

#include "util/BaseSingletonScript.h"

namespace kwo {

class CaptureScreenshotScript : public BaseSingletonScript<CaptureScreenshotScript> { };

} // namespace kwo
