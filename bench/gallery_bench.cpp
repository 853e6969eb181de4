// The gallery's costs against plain references measured in the same run.
//
//   gallery_bench [--smoke] [benchmark flags]
//
// The table comes first, then one "RATIO <name> <value> <limit>" per goal:
//   gallery_frame_vs_memset_memcpy   one whole 1080 x 1920 headless frame
//                                    (update, layout, software drawing) of
//                                    the gallery's busiest page (atlas
//                                    sprites, frame animations, a counter
//                                    counting, a soft-clipped rolling list)
//                                    against filling a frame buffer of that
//                                    size with memset and copying it out
//                                    once with memcpy
//   video_frame_vs_decode   the CPU time (all threads of the process) of a
//                           video picture decoded by the video sprite's
//                           player and put on a 1080 x 1920 screen, against
//                           decoding the same picture alone with FFmpeg
//                           (libavcodec to RGBA with libswscale, the bare
//                           library calls); the median of rounds that take
//                           the two sides in turn
// Both sides go through the same clip made at start: 640 x 360 H.264 with
// moving content, 90 pictures. --smoke runs each benchmark briefly.
#include "gallery/Gallery.h"
#include "platform/base/RgbaImage.h"
#include "platform/harness/Harness.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/SceneRenderer.h"
#include "platform/scene/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/UiRuntime.h"
#include "platform/video/VideoPlayer.h"
#include "platform/video/VideoWriter.h"
#include "render/VideoSpriteScript.h"

#include "BenchRun.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace kwo;
using namespace kwo::platform;

constexpr int kWidth = 640, kHeight = 360, kFrames = 90;

// A clip with motion everywhere, so the decoder does real work: a moving
// colour field, stripes and a bouncing disc.
const std::string& Clip()
{
    static const std::string path = [] {
        const fs::path p
            = fs::temp_directory_path() / ("kwo_gallery_bench_" + std::to_string(::getpid()) + ".mp4");
        std::string error;
        auto writer = VideoWriter::Create(p.string(), kWidth, kHeight, 30, error);
        if (!writer) {
            std::fprintf(stderr, "gallery_bench: %s\n", error.c_str());
            std::exit(1);
        }
        RgbaImage img(kWidth, kHeight);
        for (int f = 0; f < kFrames; ++f) {
            const float t = static_cast<float>(f) / 30.f;
            const float cx = kWidth * (0.5f + 0.4f * std::sin(t * 2.1f));
            const float cy = kHeight * (0.5f + 0.35f * std::cos(t * 3.3f));
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    uint8_t* px = img.Row(y) + x * 4;
                    const float dx = x - cx, dy = y - cy;
                    const bool disc = dx * dx + dy * dy < 60.f * 60.f;
                    const int stripe = ((x + y + f * 7) / 12) & 1;
                    px[0] = static_cast<uint8_t>(disc ? 240 : (x * 255 / kWidth + f * 3) & 255);
                    px[1] = static_cast<uint8_t>(disc ? 60 : (y * 255 / kHeight) ^ (stripe * 90));
                    px[2] = static_cast<uint8_t>(disc ? 40 : 128 + 100 * std::sin((x + f * 5) * 0.05f));
                    px[3] = 255;
                }
            if (!writer->Write(img)) {
                std::fprintf(stderr, "gallery_bench: cannot write the clip\n");
                std::exit(1);
            }
        }
        if (!writer->Finish())
            std::exit(1);
        return p.string();
    }();
    return path;
}

// The reference: every picture of the clip decoded and turned into RGBA
// with nothing of ours in between. Returns the pictures decoded.
int64_t DecodeAlone(const std::string& path)
{
    int64_t pictures = 0;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0
        || avformat_find_stream_info(format, nullptr) < 0)
        return 0;
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx, format->streams[stream]->codecpar);
    avcodec_open2(ctx, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    AVFrame* rgba = av_frame_alloc();
    rgba->format = AV_PIX_FMT_RGBA;
    rgba->width = kWidth;
    rgba->height = kHeight;
    av_frame_get_buffer(rgba, 0);
    SwsContext* sws = nullptr;
    auto drain = [&] {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            sws = sws_getCachedContext(sws, frame->width, frame->height,
                static_cast<AVPixelFormat>(frame->format), kWidth, kHeight, AV_PIX_FMT_RGBA, SWS_BILINEAR,
                nullptr, nullptr, nullptr);
            sws_scale(sws, frame->data, frame->linesize, 0, frame->height, rgba->data, rgba->linesize);
            benchmark::DoNotOptimize(rgba->data[0][0]);
            ++pictures;
            av_frame_unref(frame);
        }
    };
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == stream)
            avcodec_send_packet(ctx, packet);
        av_packet_unref(packet);
        drain();
    }
    avcodec_send_packet(ctx, nullptr);
    drain();
    sws_freeContext(sws);
    av_frame_free(&rgba);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&format);
    return pictures;
}

// The clip played by a video sprite, every picture put on a 1080 x 1920
// off-screen screen and drawn there once.
class VideoOnScreen {
public:
    VideoOnScreen()
        : mRenderer(Renderer2D::CreateOffscreen(1080, 1920))
    {
        mHarness.Boot([&](Scene&) {
            Ref<GameObject> cam = GameObject::Create("Camera");
            cam->GetTransform().SetPosition({0.f, 0.f, -100.f});
            auto* c = cam->AddComponent<Camera>();
            c->SetOrthographicSize(960.f);
            c->SetClearFlags(CameraClearFlags::SolidColor);
            Ref<GameObject> go = GameObject::Create("Video");
            go->SetActive(false);
            mVideo = go->AddComponent<VideoSpriteScript>();
            mVideo->Source = 1;
            go->SetActive(true);
        });
    }
    bool Ready() const { return mRenderer != nullptr; }

    // Plays `path` from its start to its end; returns the pictures shown.
    int64_t Play(const std::string& path)
    {
        mVideo->Url = path;
        mVideo->Apply();
        VideoPlayer* player = mVideo->GetVideoPlayer();
        // Every picture in order, as fast as they come.
        player->SkipOnDrop = false;
        player->PlaybackSpeed = 1e6f;
        mVideo->Play();
        int64_t shown = -1, pictures = 0;
        for (;;) {
            mHarness.Step(1, 1.f / 60.f);
            if (player->Frame() != shown) {
                shown = player->Frame();
                mRenderer->BeginFrame(Color::Black());
                SceneRenderer::Draw(mHarness.GetScene(), *mRenderer);
                mRenderer->EndFrame();
                ++pictures;
                if (shown == kFrames - 1)
                    break;
            } else if (!player->Error().empty() || (player->IsPrepared() && !player->IsPlaying())) {
                // Failed, or ended short of the last picture.
                break;
            } else {
                // Nothing new: sleep until the worker has the next picture,
                // as a frame loop waiting for the display would, instead of
                // spinning.
                player->WaitForPicture(std::chrono::milliseconds(100));
            }
        }
        return pictures;
    }

private:
    Harness mHarness;
    std::unique_ptr<Renderer2D> mRenderer;
    VideoSpriteScript* mVideo = nullptr;
};

double CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double gVideoRatio = 0;

// Both sides in turn, one clip each per iteration, so a machine that gets
// busier or quieter during the run weighs on both alike. Each side is the
// CPU time of the whole process: the player decodes on its worker thread
// while the main thread draws, and both count, so running them side by side
// earns nothing. The ratio is the median of the rounds' ratios.
void BM_VideoFrameVsDecode(benchmark::State& state)
{
    const std::string& path = Clip();
    VideoOnScreen ours;
    if (!ours.Ready()) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    // Two names of the clip, taken in turn: a new source is opened afresh,
    // as the reference opens the file anew each round.
    const std::string other = path + ".again.mp4";
    std::error_code ec;
    fs::copy_file(path, other, fs::copy_options::overwrite_existing, ec);
    double decodeCpu = 0, oursCpu = 0, oursMainCpu = 0;
    int64_t decoded = 0, shown = 0;
    std::vector<double> ratios;
    int round = 0;
    for (auto _ : state) {
        const double t0 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const int64_t d = DecodeAlone(path);
        const double t1 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double m1 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const int64_t s = ours.Play(round++ % 2 == 0 ? path : other);
        const double t2 = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double m2 = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (d != kFrames || s != kFrames) {
            state.SkipWithError("a side did not show every picture");
            break;
        }
        decodeCpu += t1 - t0;
        oursCpu += t2 - t1;
        oursMainCpu += m2 - m1;
        decoded += d;
        shown += s;
        ratios.push_back((t2 - t1) / (t1 - t0));
    }
    fs::remove(other, ec);
    if (ratios.empty())
        return;
    std::sort(ratios.begin(), ratios.end());
    gVideoRatio = ratios[ratios.size() / 2];
    state.counters["decode_ms"] = 1e3 * decodeCpu / static_cast<double>(decoded);
    state.counters["ours_ms"] = 1e3 * oursCpu / static_cast<double>(shown);
    // Of ours, the main thread's part (the rest is the worker's).
    state.counters["main_ms"] = 1e3 * oursMainCpu / static_cast<double>(shown);
}

constexpr int kScreenW = 1080, kScreenH = 1920;

// The reference of the page frame: a frame buffer filled and copied out,
// nothing else.
void BM_MemsetMemcpyFrame(benchmark::State& state)
{
    const size_t bytes = static_cast<size_t>(kScreenW) * kScreenH * 4;
    std::vector<uint8_t> frame(bytes, 1), out(bytes, 2);
    for (auto _ : state) {
        std::memset(frame.data(), 0xF4, bytes);
        std::memcpy(out.data(), frame.data(), bytes);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MemsetMemcpyFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours: the gallery's busiest page running, one whole frame per iteration.
void BM_BusiestPageFrame(benchmark::State& state)
{
    auto renderer = Renderer2D::CreateOffscreen(kScreenW, kScreenH);
    if (!renderer) {
        state.SkipWithError("no off-screen renderer");
        return;
    }
    Application app;
    UiRuntime ui(
        app,
        [] {
            return std::pair{kScreenW, kScreenH};
        },
        renderer.get());
    Ref<GameObject> root;
    {
        Scene::Scope scope(app.GetScene());
        Scene::LoadScope load(app.GetScene());
        root = gallery::BuildGallery();
    }
    {
        Scene::Scope scope(app.GetScene());
        if (!root->GetComponent<gallery::GalleryScript>()->Open("ShowcasePage")) {
            state.SkipWithError("the busiest page did not open");
            return;
        }
    }
    // Texts are rasterised and the atlas loaded while warming up.
    for (int i = 0; i < 30; ++i)
        app.Step(1.f / 60.f);
    for (auto _ : state)
        app.Step(1.f / 60.f);
    state.counters["rasterised"] = static_cast<double>(renderer->Stats().textRasterized);
}
BENCHMARK(BM_BusiestPageFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // One round's ratio strays by a fifth either way on a busy machine
    // (where the scheduler puts the two threads decides what handing a
    // picture from one core to another costs); some sixty rounds keep the
    // median within a few hundredths. A smoke run takes a few.
    const bool smoke
        = std::any_of(argv, argv + argc, [](const char* a) { return std::strcmp(a, "--smoke") == 0; });
    benchmark::RegisterBenchmark("BM_VideoFrameVsDecode", BM_VideoFrameVsDecode)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->MinTime(smoke ? 0.01 : 8.0);
    kwo::bench::CollectingReporter reporter;
    kwo::bench::RunBenchmarks(argc, argv, reporter);
    std::printf("RATIO video_frame_vs_decode %.3f 1.3\n", gVideoRatio);
    const double reference = reporter.Time("BM_MemsetMemcpyFrame/real_time");
    const double page = reporter.Time("BM_BusiestPageFrame/real_time");
    std::printf("RATIO gallery_frame_vs_memset_memcpy %.3f 4\n", reference > 0 ? page / reference : 0.0);
    std::error_code ec;
    fs::remove(Clip(), ec);
    return 0;
}
