// A headless phone with a canvas for UI tests: 1080 x 1920 pixels, so one
// screen pixel is one reference pixel and positions read off the layout can
// be tapped directly.
#pragma once

#include "platform/device/Screen.h"
#include "platform/harness/Harness.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRuntime.h"
#include "ui/Widgets.h"

#include <gtest/gtest.h>

#include <memory>

namespace kwo::platform::testing {

class UiFixture : public ::testing::Test {
protected:
    UiFixture()
        : mScope(h.GetScene())
        , ui(h.App(), [] {
            return std::pair{Screen::Width(), Screen::Height()};
        })
    {
        canvas = widgets::CreateCanvas();
    }

    Ref<GameObject> Find(std::string_view path) { return h.Find(path); }
    template <class T> T* Get(std::string_view path)
    {
        Ref<GameObject> go = Find(path);
        return go ? go->GetComponent<T>() : nullptr;
    }

    // World corners of a rectangle as (xMin, yMin, xMax, yMax).
    static Rect WorldRect(const RectTransform& rt)
    {
        const auto c = rt.GetWorldCorners();
        return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    }
    Vector2 Center(std::string_view path)
    {
        Canvas::ForceUpdateCanvases();
        return WorldRect(*Get<RectTransform>(path)).Center();
    }
    void Tap(std::string_view path) { h.Tap(Center(path)); }

    Harness h;
    Scene::Scope mScope;
    UiRuntime ui;
    Ref<GameObject> canvas;
};

} // namespace kwo::platform::testing
