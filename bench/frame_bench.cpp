// Cost of one whole 1080 x 1920 headless frame (update, layout, drawing in
// software) against the least a frame can cost: filling a frame buffer of
// that size with memset and copying it out once with memcpy, measured in
// the same run. Two pages: the demo page of the controls, and the real
// main scene's device list with 1,000 devices (logged in). Labels are
// rasterised while warming up; a frame that rasterises them again would
// show here. Goal for both: at most 4x.
//
//   frame_bench [--smoke]
#include "ListScene.h"

#include "platform/base/Clock.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/Application.h"
#include "platform/ui/FrameRenderer.h"
#include "platform/ui/UiRuntime.h"
#include "ui/DemoPage.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace kwo::platform;

namespace {

double MedianMs(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// CPU time of this thread: on a shared machine the wall clock also counts
// the time other programs had the core.
double ThreadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

template <class F> std::vector<double> Time(int runs, F&& f)
{
    std::vector<double> ms;
    ms.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; ++i) {
        const double t0 = ThreadMs();
        f();
        ms.push_back(ThreadMs() - t0);
    }
    return ms;
}

// The reference: a frame buffer filled and copied out, nothing else.
double MemsetMemcpyMs(int runs, int width, int height)
{
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    std::vector<uint8_t> frame(bytes, 1), out(bytes, 2);
    const auto ms = Time(runs, [&] {
        std::memset(frame.data(), 0xF4, bytes);
        std::memcpy(out.data(), frame.data(), bytes);
        // Keeps the compiler from dropping the work.
        asm volatile("" : : "r"(out.data()) : "memory");
    });
    return MedianMs(ms);
}

struct PageCost {
    double frame, layout, draw;
    uint64_t rasterised;
};

void Print(const char* page, const PageCost& c)
{
    std::printf("%-40s %10.3f\n", page, c.frame);
    std::printf("%-40s %10.3f\n", "  of which layout pass", c.layout);
    std::printf("%-40s %10.3f\n", "  of which layout + drawing", c.draw);
    std::printf("%-40s %10llu\n", "  labels rasterised while measuring",
        static_cast<unsigned long long>(c.rasterised));
}

PageCost DemoPage(int runs, int width, int height)
{
    auto renderer = Renderer2D::CreateOffscreen(width, height);
    if (!renderer)
        throw std::runtime_error("no off-screen renderer");
    Application app;
    UiRuntime ui(
        app,
        [width, height] {
            return std::pair{width, height};
        },
        renderer.get());
    {
        Scene::Scope scope(app.GetScene());
        Scene::LoadScope load(app.GetScene());
        kwo::demo::BuildDemoPage();
    }
    for (int i = 0; i < 10; ++i)
        app.Step(1.f / 60.f);
    PageCost c{};
    const uint64_t rasterBefore = renderer->Stats().textRasterized;
    c.frame = MedianMs(Time(runs, [&] { app.Step(1.f / 60.f); }));
    c.rasterised = renderer->Stats().textRasterized - rasterBefore;
    c.layout = MedianMs(Time(runs, [&] { FrameRenderer::Layout(app.GetScene(), width, height); }));
    c.draw = MedianMs(Time(runs, [&] {
        FrameRenderer::Render(app.GetScene(), *renderer, Color::White());
        renderer->EndFrame();
    }));
    return c;
}

PageCost DeviceListPage(int runs, int devices, int width, int height)
{
    kwo::bench::ListScene s(devices, width, height);
    s.Step(10);
    Renderer2D& renderer = s.Renderer();
    Scene& scene = s.H().GetScene();
    PageCost c{};
    const uint64_t rasterBefore = renderer.Stats().textRasterized;
    c.frame = MedianMs(Time(runs, [&] { s.Step(); }));
    c.rasterised = renderer.Stats().textRasterized - rasterBefore;
    c.layout = MedianMs(Time(runs, [&] { FrameRenderer::Layout(scene, width, height); }));
    c.draw = MedianMs(Time(runs, [&] {
        FrameRenderer::Render(scene, renderer, Color::White());
        renderer.EndFrame();
    }));
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int runs = smoke ? 5 : 60;
    static constexpr int kW = 1080, kH = 1920;
    static constexpr int kDevices = 1000;

    const PageCost demo = DemoPage(runs, kW, kH);
    const PageCost list = DeviceListPage(runs, kDevices, kW, kH);
    const double r = MemsetMemcpyMs(runs, kW, kH);

    std::printf("%-40s %10s\n", "measure (median of runs)", "ms");
    Print("demo page frame 1080x1920", demo);
    Print("device list (1,000 devices) frame", list);
    std::printf("%-40s %10.3f\n", "memset + memcpy of the frame buffer", r);
    std::printf("RATIO frame_vs_memset_memcpy_demo_page %.3f 4\n", r > 0.0 ? demo.frame / r : 0.0);
    std::printf("RATIO frame_vs_memset_memcpy_device_list_1000 %.3f 4\n", r > 0.0 ? list.frame / r : 0.0);
    return 0;
}
