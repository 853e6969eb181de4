// QR decoding of camera frames: our reader against zbar on the same
// 1280x720 frames of a device label drawn by our writer, clean and as a
// phone camera sees it (small, turned, slanted, blurred, noisy, washed
// out, unevenly lit, all at once).
//
//   qr_bench [--smoke] [benchmark flags]
//
// The table comes first, then which frames each decoder read, and last
// one "RATIO <name> <value> <limit>" per goal:
//   qr_decode_vs_zbar           time per frame, ours / zbar's, all frames
//   zbar_reads_vs_kwopin_reads  degraded frames read, zbar's / ours
// (frames without a label are timed too, for information)
// zbar gets the frames already as grey (its Y800 format) and its
// conversion is not timed; ours reads the RGBA frame as the camera gives
// it. --smoke runs each benchmark briefly (ctest keeps it from rotting).
#include "platform/camera/CameraShot.h"
#include "platform/qr/QrReader.h"
#include "platform/qr/QrWriter.h"

#include "BenchRun.h"
#include "support/ZbarReader.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kwo::platform;

// A label as the machines carry it (plain ASCII, so both decoders are
// judged on finding the code, not on guessing a character set).
const std::string kLabel = "kwomz7"
                           "A1B2C3D4E5F6"
                           "Spielgeraet Nord        "
                           "017"
                           "00112233445566778899aabbccddeeff";

struct Frame {
    std::string mName;
    RgbaImage mRgba;
    std::vector<uint8_t> mGrey;
};

// Set 0: the clean frames; set 1: the degraded ones. Every view is taken
// of the label drawn at three widths, so a result does not hang on how one
// module size happens to fall on the camera's pixels. Set 2: frames with
// no label (the desk alone), what a scanner sees until it is aimed.
const std::vector<Frame>& Frames(int64_t set)
{
    static const std::vector<std::vector<Frame>> sets = [] {
        std::vector<std::vector<Frame>> out(3);
        RgbaImage desk(1, 1);
        desk.mPixels = {120, 118, 112, 255};
        for (const NamedShot& shot : CameraShot::PhoneViews()) {
            if (shot.mName == "clean" || shot.mName == "all together") {
                RgbaImage rgba = CameraShot::Take(desk, shot.mOptions);
                std::vector<uint8_t> grey = kwo::test::ZbarReader::Grey(rgba);
                out[2].push_back({"no label, " + shot.mName, std::move(rgba), std::move(grey)});
            }
        }
        for (const int width : {300, 400, 500}) {
            const RgbaImage code = QrWriter::Write(kLabel, width);
            for (const NamedShot& shot : CameraShot::PhoneViews()) {
                RgbaImage rgba = CameraShot::Take(code, shot.mOptions);
                std::vector<uint8_t> grey = kwo::test::ZbarReader::Grey(rgba);
                const std::string name = shot.mName + " @" + std::to_string(width);
                out[shot.mName == "clean" ? 0 : 1].push_back({name, std::move(rgba), std::move(grey)});
            }
        }
        return out;
    }();
    return sets[static_cast<size_t>(set)];
}

class Zbar {
public:
    std::string Read(const Frame& frame)
    {
        return mReader.ReadGrey(frame.mGrey, frame.mRgba.mWidth, frame.mRgba.mHeight);
    }

private:
    kwo::test::ZbarReader mReader;
};

void BM_KwopinDecode(benchmark::State& state)
{
    const QrReader reader;
    const auto& frames = Frames(state.range(0));
    for (auto _ : state) {
        for (const Frame& frame : frames) {
            benchmark::DoNotOptimize(reader.Read(frame.mRgba));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
BENCHMARK(BM_KwopinDecode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ZbarDecode(benchmark::State& state)
{
    Zbar zbar;
    const auto& frames = Frames(state.range(0));
    for (auto _ : state) {
        for (const Frame& frame : frames) {
            benchmark::DoNotOptimize(zbar.Read(frame));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
BENCHMARK(BM_ZbarDecode)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    kwo::bench::CollectingReporter reporter;
    const bool smoke = kwo::bench::RunBenchmarks(argc, argv, reporter);

    const QrReader reader;
    Zbar zbar;
    int kwopinReads = 0;
    int zbarReads = 0;
    std::printf("\n%-20s %-7s %-7s\n", "frame", "kwopin", "zbar");
    for (int64_t set : {0, 1}) {
        for (const Frame& frame : Frames(set)) {
            const bool ours = reader.Read(frame.mRgba) == kLabel;
            const bool theirs = zbar.Read(frame) == kLabel;
            std::printf("%-20s %-7s %-7s\n", frame.mName.c_str(), ours ? "read" : "-", theirs ? "read" : "-");
            if (set == 1) {
                kwopinReads += ours;
                zbarReads += theirs;
            }
        }
    }
    std::printf(
        "degraded frames read: kwopin %d, zbar %d of %zu\n", kwopinReads, zbarReads, Frames(1).size());
    // Not a goal here: the scanner's cost while nothing is in view (the
    // reporter's times are in the benchmarks' unit, milliseconds).
    const double empty = static_cast<double>(Frames(2).size());
    std::printf("per frame without a label: kwopin %.2f ms, zbar %.2f ms\n",
        reporter.Time("BM_KwopinDecode/2") / empty, reporter.Time("BM_ZbarDecode/2") / empty);
    // One iteration decodes every frame of its set once, so the sum is
    // the time for all frames.
    const double ours = reporter.Time("BM_KwopinDecode/0") + reporter.Time("BM_KwopinDecode/1");
    const double theirs = reporter.Time("BM_ZbarDecode/0") + reporter.Time("BM_ZbarDecode/1");
    const double timeRatio = theirs > 0 ? ours / theirs : 0.0;
    const double readRatio = kwopinReads > 0 ? static_cast<double>(zbarReads) / kwopinReads : 99.0;
    std::printf("RATIO qr_decode_vs_zbar %.3f 0.5\n", timeRatio);
    std::printf("RATIO zbar_reads_vs_kwopin_reads %.3f 1.0\n", readRatio);
    const bool met = timeRatio <= 0.5 && readRatio <= 1.0;
    return smoke || met ? 0 : 1;
}
