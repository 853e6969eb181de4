#include "platform/camera/AppCamera.h"

#include "platform/base/AppContext.h"

namespace kwo::platform {

namespace {
struct State {
    std::shared_ptr<VideoCamera> mCamera;
    // A camera still delivering while its app goes would write into a
    // frame slot that is being torn down.
    ~State()
    {
        if (mCamera)
            mCamera->Stop();
    }
};
State& S()
{
    return AppContext::Current().Get<State>();
}
} // namespace

void AppCamera::Install(std::shared_ptr<VideoCamera> camera)
{
    State& state = S();
    if (state.mCamera && state.mCamera != camera)
        state.mCamera->Stop();
    state.mCamera = std::move(camera);
}

std::shared_ptr<VideoCamera> AppCamera::Get()
{
    return S().mCamera;
}

} // namespace kwo::platform
