// A scene with an orthographic camera that maps one world unit to one
// pixel of a 200 x 200 off-screen frame, for the sprite tests.
#pragma once

#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "render/SpriteScript.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kwo::test {

class SpriteTestScene : public ::testing::Test {
protected:
    static constexpr int kSide = 200;

    SpriteTestScene()
        : scope(scene)
        , renderer(platform::Renderer2D::CreateOffscreen(kSide, kSide))
    {
        platform::Camera::SetScreenSize(kSide, kSide);
        platform::Ref<platform::GameObject> c = platform::GameObject::Create("Camera");
        c->GetTransform().SetPosition({0.f, 0.f, -100.f});
        cam = c->AddComponent<platform::Camera>();
        cam->SetOrthographicSize(kSide / 2.f);
        cam->SetClearFlags(platform::CameraClearFlags::SolidColor);
        cam->SetBackgroundColor(platform::Color::Black());
    }

    SpriteScript* MakeSprite(const std::string& name = "Sprite")
    {
        return platform::GameObject::Create(name)->AddComponent<SpriteScript>();
    }

    // A texture of w x h whose pixel (x, y) (row 0 at the bottom) is
    // coloured by the cell of a cw x ch grid it lies in: red = column * 40,
    // green = row * 40, so a test can tell which cell a pixel shows.
    static std::shared_ptr<platform::Texture2D> GridTexture(int w, int h, int cw, int ch)
    {
        auto tex = platform::Texture2D::Create(w, h);
        tex->SetFilter(platform::FilterMode::Point);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                tex->SetPixel32(x, y,
                    {static_cast<uint8_t>((x / cw) * 40), static_cast<uint8_t>((y / ch) * 40), 200, 255});
        tex->Apply();
        return tex;
    }

    // The pixel at world (x, y) after drawing the scene.
    platform::Color32 PixelAt(float x, float y)
    {
        renderer->BeginFrame(platform::Color::Black());
        platform::SceneRenderer::Draw(scene, *renderer);
        const auto c
            = renderer->ReadPixel(static_cast<int>(x + kSide / 2.f), static_cast<int>(kSide / 2.f - y));
        renderer->EndFrame();
        return c.value_or(platform::Color32{1, 2, 3, 4});
    }

    platform::Scene scene;
    platform::Scene::Scope scope;
    std::unique_ptr<platform::Renderer2D> renderer;
    platform::Camera* cam = nullptr;
};

} // namespace kwo::test
