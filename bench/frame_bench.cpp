// Cost of one full 1080 x 1920 headless frame of the demo page (update,
// layout, drawing every control in software) against the least a frame can
// cost: clearing the frame buffer and copying it out once, measured in the
// same run on the same renderer. Labels are rasterised once while warming
// up; a frame that rasterises them again would show here.
//
//   frame_bench [--smoke]
#include "platform/base/Clock.h"
#include "ui/DemoPage.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/Application.h"
#include "platform/ui/FrameRenderer.h"
#include "platform/ui/UiRuntime.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using namespace kwo::platform;

namespace {

double MedianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

template <class F> std::vector<double> Time(int runs, F&& f)
{
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        f();
        const auto t1 = std::chrono::steady_clock::now();
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int runs = smoke ? 5 : 60;
    static constexpr int kW = 1080, kH = 1920;

    auto renderer = Renderer2D::CreateOffscreen(kW, kH);
    if (!renderer) {
        std::fprintf(stderr, "no off-screen renderer\n");
        return 1;
    }
    Application app;
    UiRuntime ui(
        app,
        [] {
            return std::pair{kW, kH};
        },
        renderer.get());
    {
        Scene::Scope scope(app.GetScene());
        Scene::LoadScope load(app.GetScene());
        kwo::demo::BuildDemoPage();
    }
    for (int i = 0; i < 10; ++i)
        app.Step(1.f / 60.f);

    const uint64_t rasterBefore = renderer->Stats().textRasterized;
    const auto frame = Time(runs, [&] { app.Step(1.f / 60.f); });
    const uint64_t rasterDuring = renderer->Stats().textRasterized - rasterBefore;

    const auto layoutOnly = Time(runs, [&] { FrameRenderer::Layout(app.GetScene(), kW, kH); });
    const auto drawOnly = Time(runs, [&] {
        FrameRenderer::Render(app.GetScene(), *renderer, Color::White());
        renderer->EndFrame();
    });
    std::vector<uint32_t> copy;
    const auto reference = Time(runs, [&] {
        renderer->BeginFrame(Color(0.96f, 0.96f, 0.97f));
        renderer->CopyFrameTo(copy);
        renderer->EndFrame();
    });

    const double f = MedianMs(frame), r = MedianMs(reference);
    std::printf("%-34s %10s\n", "measure (median of runs)", "ms");
    std::printf("%-34s %10.3f\n", "demo page frame 1080x1920", f);
    std::printf("%-34s %10.3f\n", "  of which layout pass", MedianMs(layoutOnly));
    std::printf("%-34s %10.3f\n", "  of which layout + drawing", MedianMs(drawOnly));
    std::printf("%-34s %10.3f\n", "clear + copy of the frame buffer", r);
    std::printf(
        "%-34s %10llu\n", "labels rasterised while measuring", static_cast<unsigned long long>(rasterDuring));
    std::printf("RATIO frame_vs_clear_copy %.3f 4\n", r > 0.0 ? f / r : 0.0);
    return 0;
}
