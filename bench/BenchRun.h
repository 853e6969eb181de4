// What the Google Benchmark programs share: a reporter that keeps each
// benchmark's time for the RATIO lines printed after its table, and the
// run itself with --smoke, which runs every benchmark only briefly (ctest
// runs each program so, to keep it from rotting).
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kwo::bench {

class CollectingReporter : public benchmark::ConsoleReporter {
public:
    // kCpu counts the CPU time of the benchmark's thread: where that thread
    // does all the work, a shared machine then stretches neither side.
    enum class Clock { kReal, kCpu };

    // Plain text, so the RATIO lines after the table start their lines.
    explicit CollectingReporter(Clock clock = Clock::kReal)
        : benchmark::ConsoleReporter(OO_Tabular)
        , mClock(clock)
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                mTime[run.benchmark_name()]
                    = mClock == Clock::kCpu ? run.GetAdjustedCPUTime() : run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // 0 for a benchmark that did not run.
    double Time(const std::string& name) const
    {
        auto it = mTime.find(name);
        return it == mTime.end() ? 0.0 : it->second;
    }

private:
    Clock mClock;
    std::map<std::string, double> mTime;
};

// Runs every registered benchmark into the reporter; returns whether this
// was a --smoke run.
inline bool RunBenchmarks(int argc, char** argv, CollectingReporter& reporter)
{
    std::vector<char*> args(argv, argv + argc);
    static char smokeTime[] = "--benchmark_min_time=0.01";
    bool smoke = false;
    for (auto it = args.begin(); it != args.end(); ++it)
        if (std::strcmp(*it, "--smoke") == 0) {
            *it = smokeTime;
            smoke = true;
            break;
        }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return smoke;
}

} // namespace kwo::bench
