// A texture that shows what a video camera films: the engine's live camera
// picture, as the scanner screens put it on their preview sprite and read
// it for QR decoding.
//
// Playing ties the camera to an Application's frame loop: at the start of
// each frame (the event phase) the newest picture the camera delivered
// becomes the texture's pixels, and DidUpdateThisFrame() says so for that
// frame. Until the first picture the texture is a black 16 x 16 square, as
// engine camera textures are, so callers wait for a width above 16. A
// picture is not copied on its way: the camera's buffer becomes the
// texture's store as it is, rows from the top (Rows() says so), and the
// texture's previous store goes back to the camera to be filled again.
// Pixels() and Rows() are for a reader that reads in place (QrReader).
// The camera texture must not outlive the Application it plays in.
#pragma once

#include "platform/camera/VideoCamera.h"
#include "platform/render/Texture2D.h"

#include <memory>
#include <span>
#include <vector>

namespace kwo::platform {

class Application;

class CameraTexture {
public:
    static constexpr int kPlaceholderSide = 16;

    // A null camera stands for a phone without one: Play() fails. The
    // camera may outlive the texture (the app keeps its camera, see
    // AppCamera); the texture stops it when it goes.
    CameraTexture(std::shared_ptr<VideoCamera> camera, Application& app);
    ~CameraTexture();
    CameraTexture(const CameraTexture&) = delete;
    CameraTexture& operator=(const CameraTexture&) = delete;

    // Opens the camera and joins the frame loop; false when there is no
    // camera or it cannot be opened.
    [[nodiscard]] bool Play();
    // Leaves the frame loop and closes the camera; the last picture stays.
    void Stop();
    bool IsPlaying() const;

    bool DidUpdateThisFrame() const { return mState->mUpdatedFlag; }
    int Width() const { return mState->mTexture->Width(); }
    int Height() const { return mState->mTexture->Height(); }
    int VideoRotationAngle() const;
    const std::shared_ptr<Texture2D>& Texture() const { return mState->mTexture; }
    // The picture's RGBA bytes, Width() * Height() * 4, rows as Rows() says.
    std::span<const uint8_t> Pixels() const { return mState->mTexture->RawData(); }
    RowOrder Rows() const { return mState->mTexture->Rows(); }
    std::vector<Color32> GetPixels32() const { return mState->mTexture->GetPixels32(); }
    VideoCamera* Source() const { return mState->mCamera.get(); }

private:
    // Shared with the frame hook, which holds it weakly: a hook copied into
    // a running phase never calls into a texture that is gone.
    struct State {
        std::shared_ptr<VideoCamera> mCamera;
        std::shared_ptr<Texture2D> mTexture;
        bool mUpdatedFlag = false;
        // The buffer passed between camera and texture at each picture.
        std::vector<uint8_t> mSpare;
        void BeginFrame();
    };
    std::shared_ptr<State> mState;
    Application& mApp;
    int mHookId = 0;
};

} // namespace kwo::platform
