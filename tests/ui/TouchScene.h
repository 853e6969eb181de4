// A scene for touch tests: a phone of 1080 x 1920 with an orthographic
// camera whose world units are screen pixels (world (0, 0) is the screen's
// centre), the touch emulation, and helpers that build flat touch boxes and
// move fingers in world units.
#pragma once

#include "platform/harness/Harness.h"
#include "platform/render/Camera.h"
#include "platform/scene/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "ui/OnMouseDownUpEmuScript.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kwo::testing {

class TouchScene {
public:
    using Vector2 = platform::Vector2;
    using Vector3 = platform::Vector3;

    explicit TouchScene(const std::function<void()>& build) { Build(build); }
    // Built later by Build (a fixture whose members the build fills).
    TouchScene() = default;

    void Build(const std::function<void()>& build)
    {
        h.Boot([&](platform::Scene&) {
            mCamera = platform::GameObject::Create("Camera");
            mCamera->GetTransform().SetLocalPosition({0.f, 0.f, -500.f});
            auto* cam = mCamera->AddComponent<platform::Camera>();
            cam->SetMain(true);
            cam->SetOrthographicSize(960.f);
            cam->SetNearClipPlane(0.f);
            cam->SetFarClipPlane(1000.f);
            mEmu = platform::GameObject::Create("Touches")->AddComponent<OnMouseDownUpEmuScript>();
            build();
        });
        // The emulation ignores the first half second of an app.
        h.StepSeconds(0.6);
    }

    static platform::Ref<platform::GameObject> Box(
        std::string name, Vector3 position, Vector2 size, platform::Ref<platform::GameObject> parent = {})
    {
        auto go = platform::GameObject::Create(std::move(name), parent);
        go->GetTransform().SetLocalPosition(position);
        go->AddComponent<platform::BoxCollider>()->SetSize({size.x, size.y, 0.f});
        return go;
    }
    static Vector2 Screen(Vector2 world) { return {world.x + 540.f, world.y + 960.f}; }

    void Down(Vector2 world, int finger = 1) { h.TouchDown(Screen(world), finger); }
    void Move(Vector2 world, int finger = 1) { h.TouchMove(Screen(world), finger); }
    void Up(Vector2 world, int finger = 1) { h.TouchUp(Screen(world), finger); }
    // Moves a held finger in `frames` even steps of one frame each.
    void Drag(Vector2 from, Vector2 to, int frames, int finger = 1, float dt = 1.f / 60.f)
    {
        for (int i = 1; i <= frames; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(frames);
            h.Input().PostTouchMove(finger, Screen(from + (to - from) * t));
            h.Step(1, dt);
        }
    }

    platform::Harness h;
    platform::Ref<platform::GameObject> mCamera;
    OnMouseDownUpEmuScript* mEmu = nullptr;
};

// A fixture over a touch scene that its Build() fills: the scene is built
// in SetUp, once the fixture's own members exist to take what it makes.
class TouchSceneTest : public ::testing::Test {
protected:
    virtual void Build() = 0;
    void SetUp() override
    {
        s.Build([this] { Build(); });
    }

    TouchScene s;
};

// Message names in the order an object heard them.
using Names = std::vector<std::string>;

} // namespace kwo::testing
