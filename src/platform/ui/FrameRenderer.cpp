/*
 * Lays out and draws a scene's frame, in that order. Both passes open a Scene::Scope on the given
 * scene and walk its canvases.
 */
#include "platform/ui/FrameRenderer.h"

#include "platform/render/Camera.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"

namespace kwo::platform {

void FrameRenderer::Layout(Scene& scene, int screenWidth, int screenHeight)
{
    Scene::Scope scope(scene);
    Canvas::SetDefaultScreenSize(screenWidth, screenHeight);
    Camera::SetScreenSize(screenWidth, screenHeight);
    // The sizes go in before any canvas is laid out, since its layout depends on them.
    for (Canvas* c : Canvas::All(scene)) {
        c->SetScreenSize(screenWidth, screenHeight);
        c->UpdateLayout();
    }
}

void FrameRenderer::Render(Scene& scene, Renderer2D& renderer, const Color& background)
{
    Layout(scene, renderer.Width(), renderer.Height());
    Draw(scene, renderer, background);
}

void FrameRenderer::Draw(Scene& scene, Renderer2D& renderer, const Color& background)
{
    Scene::Scope scope(scene);
    renderer.BeginFrame(background);
    // Drawn before the canvases, so that the UI covers it.
    SceneRenderer::Draw(scene, renderer);
    for (Canvas* c : Canvas::All(scene))
        c->Render(renderer);
}

} // namespace kwo::platform
