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
//   scan_frame_vs_decode        a whole scanner frame (the camera's new
//                               picture into the texture, the page with its
//                               preview drawn, the decode) / the decoder's
//                               own call on the same frames, taken in turn
//                               frame by frame in thread CPU time (the
//                               median of 15 rounds; BM_ScanFrame and
//                               BM_DecodeAlone show the same apart)
// (frames without a label are timed too, for information)
// zbar gets the frames already as grey (its Y800 format) and its
// conversion is not timed; ours reads the RGBA frame as the camera gives
// it. --smoke runs each benchmark briefly (ctest keeps it from rotting).
// The decoder's text as UTF-8, as the reader builds it.
#define ZX_USE_UTF8 1
#include "app/scene/PreviewCameraScript.h"
#include "app/scene/ScannerPagesBuilder.h"
#include "platform/camera/CameraShot.h"
#include "platform/harness/Harness.h"
#include "platform/harness/HarnessUi.h"
#include "platform/qr/QrReader.h"
#include "platform/qr/QrWriter.h"
#include "platform/render/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiRuntime.h"
#include "screens/devices/QRCodeScannerPageScript.h"
#include "ui/Widgets.h"

#include "BenchRun.h"
#include "support/ZbarReader.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ReadBarcode.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kwo::platform;
using kwo::platform::Ref;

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

// ---- A whole scanner frame ----
// The real scanner page on a canvas drawn off screen at the size of the
// program's window (540 x 960), with the harness's scripted camera: per frame the camera's new picture
// becomes the texture, the page with its preview is drawn, and the scanner decodes the texture where it lies.
// The frames show a QR code of a label's length that is no label, so the scanner keeps scanning, and only
// frames that the decoder's first pass reads are used: the scanner then does exactly the decode that the
// reference does, once. The camera's delivery of each picture (a copy made on its capture thread in the app)
// is not timed.
const std::string kNoLabel = "kwomz8" + kLabel.substr(6);

ZXing::DecodeHints FirstPassHints()
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    return hints;
}

bool ReadByFirstPass(const RgbaImage& frame)
{
    const ZXing::ImageView view(frame.mPixels.data(), frame.mWidth, frame.mHeight, ZXing::ImageFormat::RGBX);
    return ZXing::ReadBarcode(view, FirstPassHints()).isValid();
}

const std::vector<RgbaImage>& ScanFrames()
{
    static const std::vector<RgbaImage> frames = [] {
        std::vector<RgbaImage> out;
        const RgbaImage code = QrWriter::Write(kNoLabel, 400);
        for (const NamedShot& shot : CameraShot::PhoneViews()) {
            RgbaImage frame = CameraShot::Take(code, shot.mOptions);
            if (ReadByFirstPass(frame))
                out.push_back(std::move(frame));
        }
        return out;
    }();
    return frames;
}

class ScannerScene {
public:
    ScannerScene()
        : mHarness({.screenWidth = 540, .screenHeight = 960})
    {
        mUi = &AttachUi(mHarness);
        mHarness.Boot([this](Scene&) {
            const Ref<GameObject> canvas = kwo::widgets::CreateCanvas("Canvas");
            const Ref<GameObject> cameraObj = GameObject::Create("MainCamera");
            cameraObj->GetTransform().SetPosition({0.f, 0.f, -100.f});
            auto* camera = cameraObj->AddComponent<Camera>();
            camera->SetMain(true);
            camera->SetCullingMask(0);
            auto* fit = cameraObj->AddComponent<kwo::PreviewCameraScript>();
            fit->ViewCamera = camera;
            fit->CanvasRect = canvas->GetComponent<RectTransform>();
            mPage = kwo::BuildQRCodeScannerPage(canvas, {});
        });
        mPage->SetActive(true);
        mUi->Runtime().SetRenderer(mUi->Renderer());
        // The camera start: its first picture sizes the preview.
        for (int i = 0; i < 4; ++i)
            Frame(ScanFrames().front());
    }
    void Frame(const RgbaImage& picture)
    {
        Deliver(picture);
        Step();
    }
    // What a camera's capture thread does: not the scanner's frame.
    void Deliver(const RgbaImage& picture) { mHarness.Camera().Push(picture); }
    void Step() { mHarness.Step(); }
    int Decoded()
    {
        auto scope = mHarness.MakeCurrent();
        return mPage->GetComponent<kwo::QRCodeScannerPageScript>()->DecodedFrameCount();
    }

private:
    Harness mHarness;
    HarnessUi* mUi = nullptr;
    Ref<GameObject> mPage;
};

void BM_ScanFrame(benchmark::State& state)
{
    ScannerScene scene;
    const auto& frames = ScanFrames();
    const int before = scene.Decoded();
    for (auto _ : state)
        for (const RgbaImage& frame : frames) {
            state.PauseTiming();
            scene.Deliver(frame);
            state.ResumeTiming();
            scene.Step();
        }
    if (scene.Decoded() - before != static_cast<int>(state.iterations() * frames.size()))
        state.SkipWithError("the scanner did not decode every frame");
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
BENCHMARK(BM_ScanFrame)->Unit(benchmark::kMillisecond);

// The reference: the decoder's own call on the same frames, nothing else.
void BM_DecodeAlone(benchmark::State& state)
{
    const ZXing::DecodeHints hints = FirstPassHints();
    const auto& frames = ScanFrames();
    for (auto _ : state)
        for (const RgbaImage& frame : frames) {
            const ZXing::ImageView view(
                frame.mPixels.data(), frame.mWidth, frame.mHeight, ZXing::ImageFormat::RGBX);
            benchmark::DoNotOptimize(ZXing::ReadBarcode(view, hints));
        }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(frames.size()));
}
BENCHMARK(BM_DecodeAlone)->Unit(benchmark::kMillisecond);

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The goal's ratio: scanner frames and the reference decode taken in turn,
// frame by frame, so that the load of a shared machine falls on both
// alike; the median of the rounds' ratios.
double PairedScanRatio(int rounds)
{
    ScannerScene scene;
    const ZXing::DecodeHints hints = FirstPassHints();
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) {
        double scan = 0.0, decode = 0.0;
        for (const RgbaImage& frame : ScanFrames()) {
            const ZXing::ImageView view(
                frame.mPixels.data(), frame.mWidth, frame.mHeight, ZXing::ImageFormat::RGBX);
            const double t0 = ThreadSeconds();
            benchmark::DoNotOptimize(ZXing::ReadBarcode(view, hints));
            const double t1 = ThreadSeconds();
            scene.Deliver(frame);
            const double t2 = ThreadSeconds();
            scene.Step();
            const double t3 = ThreadSeconds();
            decode += t1 - t0;
            scan += t3 - t2;
        }
        ratios.push_back(decode > 0 ? scan / decode : 99.0);
    }
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Every benchmark here works on its own thread alone: its CPU time is
    // what a loaded machine stretches least.
    kwo::bench::CollectingReporter reporter(kwo::bench::CollectingReporter::Clock::kCpu);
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
    const double scanRatio = PairedScanRatio(smoke ? 1 : 15);
    std::printf("scanner frames: %zu of %zu phone views read by the first pass\n", ScanFrames().size(),
        CameraShot::PhoneViews().size());
    std::printf("RATIO scan_frame_vs_decode %.3f 1.5\n", scanRatio);
    const bool met = timeRatio <= 0.5 && readRatio <= 1.0 && scanRatio <= 1.5;
    return smoke || met ? 0 : 1;
}
