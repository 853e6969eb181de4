// What a long device list costs, on the real main scene (540 x 960,
// logged in, drawn off-screen every frame), against the same page with a
// short list measured in the same run:
//
// - idle frame: a whole frame with nothing happening, 10,000 devices
//   against 10; the goal is at most 2x (a frame costs what is on screen).
// - scroll frame: a frame that scrolls the list by a mouse-wheel notch,
//   10,000 against 10; goal at most 3x.
// - build: the page becoming active again and building its rows in the
//   next frame (from a page whose old rows are gone), 10,000 devices
//   against 1,000; linear is 10x, goal 12x.
// - memory: resident memory added by building 10,000 rows (the devices
//   themselves already loaded), in MB; goal at most 25.
//
// The table comes first; the last lines are "RATIO <name> <value> <limit>".
// --smoke runs every path briefly (a ctest keeps the program from rotting);
// its ratios mean little.
#include "ListScene.h"

#include "platform/scene/Input.h"
#include "platform/ui/RectTransform.h"
#include "session/DeviceListManagerScript.h"

#include "BenchRun.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using kwo::bench::ListScene;

// One scene at a time (the app's singletons are one per process), kept
// while the benchmarks ask for the same length.
ListScene& SceneWith(int devices)
{
    static std::unique_ptr<ListScene> scene;
    static int count = -1;
    if (!scene || count != devices) {
        scene.reset();
        scene = std::make_unique<ListScene>(devices);
        count = devices;
    }
    return *scene;
}

void BM_ListIdleFrame(benchmark::State& state)
{
    ListScene& s = SceneWith(static_cast<int>(state.range(0)));
    s.Step(5);
    for (auto _ : state)
        s.Step();
}
BENCHMARK(BM_ListIdleFrame)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The middle of the list's viewport in screen pixels (origin bottom left).
kwo::platform::Vector2 ListCenter(ListScene& s)
{
    auto* viewport = s.Scroll().Viewport();
    const auto c = viewport->GetWorldCorners();
    const float scale = static_cast<float>(s.Renderer().Width()) / kwo::platform::Canvas::kReferenceShort;
    return {(c[0].x + c[2].x) * 0.5f * scale, (c[0].y + c[2].y) * 0.5f * scale};
}

void BM_ListScrollFrame(benchmark::State& state)
{
    ListScene& s = SceneWith(static_cast<int>(state.range(0)));
    s.H().Input().PostMouseMove(ListCenter(s));
    s.Step(5);
    int frame = 0;
    for (auto _ : state) {
        // Down for a while, then back up, so the short list moves too.
        const float notch = (frame++ / 8) % 2 == 0 ? -1.f : 1.f;
        s.H().Input().PostMouseWheel({0.f, notch});
        s.Step();
    }
}
BENCHMARK(BM_ListScrollFrame)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ListBuild(benchmark::State& state)
{
    ListScene& s = SceneWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Building from a page without rows, as after a login; taking the
        // old rows down is not part of it.
        state.PauseTiming();
        const auto rows = s.List().Rows();
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (*it)
                kwo::platform::DestroyImmediate(
                    kwo::platform::Ref<kwo::platform::GameObject>(&(*it)->GetGameObject()));
        s.Step();
        state.ResumeTiming();
        s.Rebuild();
    }
    if (s.List().Rows().size() != static_cast<size_t>(state.range(0)))
        state.SkipWithError("the page did not build a row per device");
}
BENCHMARK(BM_ListBuild)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

double ResidentMb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Memory that 10,000 rows add to a page that has none, the devices
// already loaded; measured before anything else has grown the heap.
double RowMegabytes()
{
    constexpr int kRows = 10000;
    ListScene s(0);
    std::vector<std::shared_ptr<kwo::Device>> all;
    for (int i = 0; i < kRows; ++i) {
        char id[16];
        std::snprintf(id, sizeof id, "ID%06d", i);
        all.push_back(std::make_shared<kwo::Device>("Spielgerät " + std::to_string(i), std::to_string(i + 1),
            id, "00112233445566778899AABBCCDDEEFF"));
    }
    kwo::DeviceListManagerScript::Instance()->Manager()->List().AddDevices(all);
    s.Step(3);
    malloc_trim(0);
    const double before = ResidentMb();
    s.Rebuild();
    s.Step(3);
    // What the rows keep, not the scratch memory the build let go of.
    malloc_trim(0);
    const double after = ResidentMb();
    if (s.List().Rows().size() != static_cast<size_t>(kRows))
        return -1.0;
    return after - before;
}

double Ratio(double a, double b)
{
    return b > 0.0 ? a / b : 0.0;
}

} // namespace

int main(int argc, char** argv)
{
    const double rowMb = RowMegabytes();
    kwo::bench::CollectingReporter reporter(kwo::bench::CollectingReporter::Clock::kCpu);
    kwo::bench::RunBenchmarks(argc, argv, reporter);

    std::printf("%-44s %10.1f\n", "resident MB added by 10,000 rows", rowMb);
    std::printf("RATIO list_idle_frame_10000_vs_10 %.2f 2\n",
        Ratio(reporter.Time("BM_ListIdleFrame/10000"), reporter.Time("BM_ListIdleFrame/10")));
    std::printf("RATIO list_scroll_frame_10000_vs_10 %.2f 3\n",
        Ratio(reporter.Time("BM_ListScrollFrame/10000"), reporter.Time("BM_ListScrollFrame/10")));
    std::printf("RATIO list_build_10000_vs_1000 %.2f 12\n",
        Ratio(reporter.Time("BM_ListBuild/10000"), reporter.Time("BM_ListBuild/1000")));
    std::printf("RATIO list_rss_mb_per_10000_rows %.1f 25\n", rowMb);
    return 0;
}
