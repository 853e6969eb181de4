#include "platform/ui/FrameRenderer.h"

#include "platform/render/Renderer2D.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"

namespace kwo::platform {

namespace {
FrameRenderer::SceneDrawer& Drawer()
{
    static FrameRenderer::SceneDrawer d;
    return d;
}
} // namespace

void FrameRenderer::SetSceneDrawer(SceneDrawer drawer) { Drawer() = std::move(drawer); }

void FrameRenderer::Layout(Scene& scene, int screenWidth, int screenHeight)
{
    Scene::Scope scope(scene);
    Canvas::SetDefaultScreenSize(screenWidth, screenHeight);
    for (Canvas* c : Canvas::All(scene)) {
        c->SetScreenSize(screenWidth, screenHeight);
        c->UpdateLayout();
    }
}

void FrameRenderer::Render(Scene& scene, Renderer2D& renderer, const Color& background)
{
    Layout(scene, renderer.Width(), renderer.Height());
    Scene::Scope scope(scene);
    renderer.BeginFrame(background);
    if (Drawer())
        Drawer()(scene, renderer);
    for (Canvas* c : Canvas::All(scene))
        c->Render(renderer);
}

} // namespace kwo::platform
