#include "platform/render/CameraTexture.h"

#include "platform/scene/Application.h"

namespace kwo::platform {

CameraTexture::CameraTexture(std::shared_ptr<VideoCamera> camera, Application& app)
    : mState(std::make_shared<State>())
    , mApp(app)
{
    mState->mCamera = std::move(camera);
    mState->mTexture = Texture2D::Create(kPlaceholderSide, kPlaceholderSide);
    // Shown scaled every frame: nearest pixels cost the software renderer
    // a fraction of a filtered stretch, and a live picture hides the steps.
    mState->mTexture->SetFilter(FilterMode::Point);
    mState->mTexture->Fill({0, 0, 0, 255});
    mState->mTexture->Apply();
}

CameraTexture::~CameraTexture()
{
    Stop();
}

bool CameraTexture::Play()
{
    if (!mState->mCamera) {
        return false;
    }
    if (mHookId != 0) {
        return true;
    }
    if (!mState->mCamera->Play()) {
        return false;
    }
    std::weak_ptr<State> weak = mState;
    mHookId = mApp.AddFrameHook(FramePhase::Events, [weak] {
        if (auto state = weak.lock()) {
            state->BeginFrame();
        }
    });
    return true;
}

void CameraTexture::Stop()
{
    // A texture that is not playing leaves the camera alone: the app's
    // camera may be playing for a newer texture by now.
    if (mHookId == 0) {
        return;
    }
    mApp.RemoveFrameHook(mHookId);
    mHookId = 0;
    mState->mCamera->Stop();
    mState->mUpdatedFlag = false;
}

bool CameraTexture::IsPlaying() const
{
    return mHookId != 0 && mState->mCamera->IsPlaying();
}

int CameraTexture::VideoRotationAngle() const
{
    return mState->mCamera ? mState->mCamera->VideoRotationAngle() : 0;
}

void CameraTexture::State::BeginFrame()
{
    mCamera->BeginFrame();
    mUpdatedFlag = mCamera->DidUpdateThisFrame();
    if (!mUpdatedFlag) {
        return;
    }
    const RgbaImage& frame = mCamera->Frame();
    if (frame.Empty() || frame.mWidth > Texture2D::kMaxSide || frame.mHeight > Texture2D::kMaxSide) {
        mUpdatedFlag = false;
        return;
    }
    if (mTexture->Width() != frame.mWidth || mTexture->Height() != frame.mHeight) {
        mTexture->Reinitialize(frame.mWidth, frame.mHeight);
    }
    // Three buffers change places, none is copied: the camera's picture
    // becomes the texture's store (rows from the top, as cameras give
    // them), the texture's old store the spare, and the spare goes to the
    // camera. Only a change of size allocates.
    mSpare.resize(frame.mPixels.size());
    if (!mCamera->ExchangePixels(mSpare) || !mTexture->SwapPixels(mSpare, RowOrder::TopDown)) {
        mUpdatedFlag = false;
    }
}

} // namespace kwo::platform
