// A camera that shows what a test gives it: the harness pushes pictures
// and the rotation angle, the app reads them as from any camera.
//
// Push() may be called from any thread; a picture pushed while stopped is
// dropped, as a real camera shows nothing while it is off. A test can make
// the camera refuse to open, to stand for a phone without a camera.
#pragma once

#include "platform/camera/VideoCamera.h"

namespace kwo::platform {

class ScriptedCamera final : public VideoCamera {
public:
    explicit ScriptedCamera(std::string name = "scripted")
        : VideoCamera(std::move(name))
    {
    }

    // Delivers a picture; the main thread sees it at its next BeginFrame().
    void Push(RgbaImage frame);
    void SetOpenFails(bool failsFlag) { mOpenFailsFlag = failsFlag; }
    // Times Play() opened the camera; a re-opened preview shows here.
    int OpenCount() const { return mOpenCount; }

protected:
    bool Start() override;
    void Halt() override;

private:
    std::atomic<bool> mRunningFlag{false};
    bool mOpenFailsFlag = false;
    int mOpenCount = 0;
};

} // namespace kwo::platform
