// Plugs the UI into an Application's frame loop: the layout pass in the
// layout phase at the current screen size, and, when a renderer is given,
// drawing the frame in the render phase and finishing it after OnRenderObject.
// The desktop program and the test harness each keep one per Application.
#pragma once

#include "platform/render/Forward.h"
#include "platform/scene/Forward.h"
#include "platform/scene/Math.h"

#include <functional>
#include <utility>

namespace kwo::platform {

class UiRuntime {
public:
    using ScreenSize = std::function<std::pair<int, int>()>;

    UiRuntime(Application& app, ScreenSize screenSize, Renderer2D* renderer = nullptr);
    ~UiRuntime();
    UiRuntime(const UiRuntime&) = delete;
    UiRuntime& operator=(const UiRuntime&) = delete;

    // Null stops drawing (layout goes on). An off-screen renderer is resized
    // to the screen size before each frame.
    void SetRenderer(Renderer2D* renderer) { mRenderer = renderer; }
    Renderer2D* GetRenderer() const { return mRenderer; }
    void SetBackground(const Color& c) { mBackground = c; }
    // Lays out and draws the scene now, without running a frame, and leaves
    // the frame open for reading (the caller ends it).
    void RenderNow();
    // The current app's renderer drops its cached text pictures (a session
    // that ends leaves no name it showed in memory); another app's stay.
    static void ForgetCurrentAppTexts();

private:
    void Layout();
    void Render();
    void Finish();

    Application& mApp;
    ScreenSize mScreenSize;
    Renderer2D* mRenderer;
    Color mBackground;
    int mHooks[3] = {0, 0, 0};
    bool mFrameOpen = false;
    // The layout phase of the running frame laid out at this size.
    std::pair<int, int> mLaidOut{0, 0};
    bool mLaidOutThisFrame = false;
};

} // namespace kwo::platform
