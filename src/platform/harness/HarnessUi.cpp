/*
 * Gives a headless Harness a working UI and lets tests find, click, type into, read and capture
 * objects by path. AttachUi creates one HarnessUi per harness on first use, and its UiRuntime
 * works on that harness's app. Helpers that look at the scene make it current first, because
 * Screen and the UI lookups refer to the current app. Input goes through the Harness, which steps
 * frames, so objects may change or vanish during a call. Drawing happens just for captures, with
 * the renderer attached for one frame.
 */
#include "platform/harness/HarnessUi.h"

#include "platform/device/Screen.h"
#include "platform/render/Renderer2D.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRuntime.h"

#include <cstring>

namespace kwo::platform {

HarnessUi::HarnessUi(Harness& h)
    : mHarness(h)
    , mRuntime(std::make_unique<UiRuntime>(h.App(), [] {
        return std::pair{Screen::Width(), Screen::Height()};
    }))
{
}

HarnessUi::~HarnessUi()
{
    // The runtime is handed a raw renderer pointer for captures, so it is destroyed before the
    // renderer.
    mRuntime.reset();
    mRenderer.reset();
}

Renderer2D* HarnessUi::Renderer()
{
    // Created at the first capture, so tests that take none need no renderer. A failed creation is
    // tried again on the next call.
    if (!mRenderer) {
        Scene::Scope current(mHarness.GetScene());
        mRenderer = Renderer2D::CreateOffscreen(Screen::Width(), Screen::Height());
    }
    return mRenderer.get();
}

HarnessUi& AttachUi(Harness& h)
{
    return h.Extension<HarnessUi>();
}

bool ScreenCenter(Harness& h, std::string_view path, Vector2& out)
{
    AttachUi(h);
    Scene::Scope scope(h.GetScene());
    Ref<GameObject> go = h.Find(path);
    if (!go)
        return false;
    auto* rt = go->GetComponent<RectTransform>();
    auto* canvas = go->GetComponentInParent<Canvas>();
    if (!rt || !canvas)
        return false;
    // Brings pending layout up to date before the corners are read; otherwise the point could come
    // from an old position.
    Canvas::ForceUpdateCanvases();
    const auto c = rt->GetWorldCorners();
    // Opposite corners average to the centre: (100, 200) and (300, 260) give (200, 230).
    const Vector3 mid = (c[0] + c[2]) * 0.5f;
    out = canvas->CanvasToScreen(mid);
    return true;
}

// Taps the centre even if something covers the target; the result tells whether the target was
// hit.
bool Click(Harness& h, std::string_view path)
{
    Vector2 p;
    if (!ScreenCenter(h, path, p))
        return false;
    bool onTarget = false;
    {
        Scene::Scope scope(h.GetScene());
        Ref<GameObject> target = h.Find(path);
        if (EventSystem* es = EventSystem::Current())
            for (GameObject* hit = es->RaycastAt(p).Get(); hit && !onTarget; hit = hit->Parent())
                onTarget = hit == target.Get();
    }
    h.Tap(p);
    return onTarget;
}

bool Type(Harness& h, std::string_view path, std::string_view text)
{
    AttachUi(h);
    InputField* field = nullptr;
    {
        Scene::Scope scope(h.GetScene());
        Ref<GameObject> go = h.Find(path);
        field = go ? go->GetComponent<InputField>() : nullptr;
    }
    if (!field || !field->IsInteractable())
        return false;
    // Click runs frames that may destroy the field, so a Ref is held across it and the pointer is
    // fetched anew afterwards.
    Ref<Component> ref(field);
    if (!field->IsFocused())
        Click(h, path);
    auto* f = dynamic_cast<InputField*>(ref.Get());
    if (!f || !f->IsFocused())
        return false;
    h.TypeText(std::string(text));
    return true;
}

void PressEnter(Harness& h)
{
    AttachUi(h);
    h.PressEnter();
}

void PressTab(Harness& h)
{
    AttachUi(h);
    h.PressTab();
}

std::string TextOf(Harness& h, std::string_view path)
{
    Scene::Scope scope(h.GetScene());
    Ref<GameObject> go = h.Find(path);
    if (!go)
        return {};
    // An input field takes precedence over a Text on the same object.
    if (auto* f = go->GetComponent<InputField>())
        return f->GetText();
    if (auto* t = go->GetComponent<Text>())
        return t->GetText();
    return {};
}

std::string ShownTextOf(Harness& h, std::string_view path)
{
    Scene::Scope scope(h.GetScene());
    Ref<GameObject> go = h.Find(path);
    if (!go)
        return {};
    if (auto* f = go->GetComponent<InputField>())
        return f->DisplayText();
    if (auto* t = go->GetComponent<Text>())
        return t->PlainText();
    return {};
}

bool IsInteractable(Harness& h, std::string_view path)
{
    Scene::Scope scope(h.GetScene());
    Ref<GameObject> go = h.Find(path);
    auto* s = go ? go->GetComponent<Selectable>() : nullptr;
    return s && s->IsInteractable();
}

bool Screenshot(Harness& h, const std::string& pngPath)
{
    HarnessUi& ui = AttachUi(h);
    Renderer2D* r = ui.Renderer();
    if (!r)
        return false;
    ui.Runtime().SetRenderer(r);
    ui.Runtime().RenderNow();
    // Saved before EndFrame, while the drawn frame is still open.
    const bool ok = r->SavePng(pngPath);
    r->EndFrame();
    // Frames stay cheap: only screenshots draw.
    ui.Runtime().SetRenderer(nullptr);
    return ok;
}

RgbaImage ScreenPixels(Harness& h)
{
    HarnessUi& ui = AttachUi(h);
    Renderer2D* r = ui.Renderer();
    if (!r)
        return {};
    ui.Runtime().SetRenderer(r);
    ui.Runtime().RenderNow();
    const std::vector<Color32> pixels = r->ReadPixels();
    RgbaImage image(r->Width(), r->Height());
    // Copies only if the sizes agree at four bytes a pixel: 1080 x 1920 needs 8294400 bytes.
    // Otherwise the image stays as constructed.
    if (pixels.size() * 4 == image.mPixels.size())
        std::memcpy(image.mPixels.data(), pixels.data(), image.mPixels.size());
    r->EndFrame();
    ui.Runtime().SetRenderer(nullptr);
    return image;
}

} // namespace kwo::platform
