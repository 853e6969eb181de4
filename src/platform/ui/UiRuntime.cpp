#include "platform/ui/UiRuntime.h"

#include "platform/base/AppContext.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/Application.h"
#include "platform/ui/FrameRenderer.h"

namespace kwo::platform {

namespace {

// The runtime that plugs the UI into an app, kept in the app's context.
struct AppRuntime {
    UiRuntime* runtime = nullptr;
};

} // namespace

UiRuntime::UiRuntime(Application& app, ScreenSize screenSize, Renderer2D* renderer)
    : mApp(app)
    , mScreenSize(std::move(screenSize))
    , mRenderer(renderer)
    , mBackground(Color::White())
{
    mApp.Context().Get<AppRuntime>().runtime = this;
    mHooks[0] = mApp.AddFrameHook(FramePhase::Layout, [this] { Layout(); });
    mHooks[1] = mApp.AddFrameHook(FramePhase::Render, [this] { Render(); });
    mHooks[2] = mApp.AddFrameHook(FramePhase::AfterRender, [this] { Finish(); });
}

UiRuntime::~UiRuntime()
{
    if (auto& slot = mApp.Context().Get<AppRuntime>(); slot.runtime == this)
        slot.runtime = nullptr;
    for (int id : mHooks)
        mApp.RemoveFrameHook(id);
}

void UiRuntime::Layout()
{
    const auto [w, h] = mScreenSize();
    FrameRenderer::Layout(mApp.GetScene(), w, h);
    mLaidOut = {w, h};
    mLaidOutThisFrame = true;
}

void UiRuntime::ForgetCurrentAppTexts()
{
    const UiRuntime* ui = AppContext::Current().Get<AppRuntime>().runtime;
    if (ui && ui->mRenderer)
        ui->mRenderer->ForgetTexts();
}

void UiRuntime::RenderNow()
{
    if (!mRenderer)
        return;
    // Called between frames (a screenshot): the screen read and the sizes
    // set are this app's, whichever ran last.
    Scene::Scope current(mApp.GetScene());
    const auto [w, h] = mScreenSize();
    if (!mRenderer->IsWindowed() && (mRenderer->Width() != w || mRenderer->Height() != h))
        mRenderer->Resize(w, h);
    FrameRenderer::Render(mApp.GetScene(), *mRenderer, mBackground);
    mFrameOpen = true;
}

void UiRuntime::Render()
{
    if (!mRenderer)
        return;
    const auto [w, h] = mScreenSize();
    if (!mRenderer->IsWindowed() && (mRenderer->Width() != w || mRenderer->Height() != h))
        mRenderer->Resize(w, h);
    // Laid out once per frame: again only when the target's size is not
    // the one the layout phase used (a window being resized).
    if (mLaidOutThisFrame && mLaidOut == std::pair{mRenderer->Width(), mRenderer->Height()})
        FrameRenderer::Draw(mApp.GetScene(), *mRenderer, mBackground);
    else
        FrameRenderer::Render(mApp.GetScene(), *mRenderer, mBackground);
    mFrameOpen = true;
}

void UiRuntime::Finish()
{
    if (mRenderer && mFrameOpen)
        mRenderer->EndFrame();
    mFrameOpen = false;
    mLaidOutThisFrame = false;
}

} // namespace kwo::platform
