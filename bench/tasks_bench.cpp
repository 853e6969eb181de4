// Cost of the task scheduler against references measured in the same run.
//
// - step: one scheduler step of a task that yields empty, against the bare
//   resume of an equivalent C++20 coroutine (both over 1,000 tasks per pass,
//   so the loop overhead is shared); goal at most 10x.
// - tick: one tick over 10,000 attached tasks against one over 1,000; a
//   linear scheduler gives about 10x, the goal is at most 20x.
// - allocations per empty yield, counted with a replaced operator new over
//   many ticks after warm-up; goal none.
// The table comes first; the last lines are "RATIO <name> <value> <limit>".
// --smoke runs every path briefly (a ctest keeps the program from rotting);
// its ratios mean little.
#include "tasks/CoroutineScheduler.h"

#include "BenchRun.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace {
std::atomic<long long> gAllocations{0};
}

// The replacement pair below is matched (malloc/free); GCC cannot see that
// across the inlined call sites and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

using namespace kwo;

// The reference: the least a resumable body can be — a coroutine whose
// promise keeps the yielded value and which the caller resumes and checks.
struct BareRunner {
    struct promise_type {
        const void* value = nullptr;
        BareRunner get_return_object()
        {
            return BareRunner{std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(std::nullptr_t) noexcept
        {
            value = nullptr;
            return {};
        }
        void return_void() noexcept { }
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

BareRunner BareLoop()
{
    for (;;)
        co_yield nullptr;
}

CorRunner EmptyLoopCoR()
{
    for (;;)
        co_yield nullptr;
}

void BM_BareResume(benchmark::State& state)
{
    std::vector<BareRunner> runners;
    for (int64_t i = 0; i < state.range(0); ++i)
        runners.push_back(BareLoop());
    for (auto _ : state) {
        for (BareRunner& r : runners) {
            r.handle.resume();
            benchmark::DoNotOptimize(r.handle.done());
            benchmark::DoNotOptimize(r.handle.promise().value);
        }
    }
    for (BareRunner& r : runners)
        r.handle.destroy();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BareResume)->Arg(1000);

void BM_SchedulerTick(benchmark::State& state)
{
    CorsPtr cors = CoroutineScheduler::Create();
    const CoroutineBody body([] { return EmptyLoopCoR(); });
    for (int64_t i = 0; i < state.range(0); ++i)
        cors->StartCoroutine(body);
    for (auto _ : state)
        cors->Update(UpdateType::NORMAL);
    cors->Dispose();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SchedulerTick)->Arg(1)->Arg(1000)->Arg(10000);

double AllocationsPerEmptyYield()
{
    constexpr int kTasks = 100;
    constexpr int kTicks = 1000;
    CorsPtr cors = CoroutineScheduler::Create();
    const CoroutineBody body([] { return EmptyLoopCoR(); });
    for (int i = 0; i < kTasks; ++i)
        cors->StartCoroutine(body);
    for (int i = 0; i < 10; ++i)
        cors->Update(UpdateType::NORMAL);
    const long long before = gAllocations.load();
    for (int i = 0; i < kTicks; ++i)
        cors->Update(UpdateType::NORMAL);
    const long long after = gAllocations.load();
    cors->Dispose();
    return static_cast<double>(after - before) / (static_cast<double>(kTasks) * kTicks);
}

} // namespace

int main(int argc, char** argv)
{
    kwo::bench::CollectingReporter reporter;
    kwo::bench::RunBenchmarks(argc, argv, reporter);

    const double bare = reporter.Time("BM_BareResume/1000");
    const double tick1k = reporter.Time("BM_SchedulerTick/1000");
    const double tick10k = reporter.Time("BM_SchedulerTick/10000");
    std::printf("RATIO empty_step_vs_bare_resume %.2f 10\n", bare > 0 ? tick1k / bare : 0.0);
    std::printf("RATIO tick_10000_vs_1000_tasks %.2f 20\n", tick1k > 0 ? tick10k / tick1k : 0.0);
    std::printf("RATIO allocations_per_empty_yield %.4f 0\n", AllocationsPerEmptyYield());
    return 0;
}
