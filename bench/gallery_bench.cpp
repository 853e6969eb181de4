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
//   video_frame_vs_decode   a video picture decoded by the video sprite's
//                           player and put on a 1080 x 1920 screen, against
//                           decoding the same picture alone with FFmpeg
//                           (libavcodec to RGBA with libswscale, the bare
//                           library calls)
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

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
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
// with nothing of ours in between.
void BM_DecodeAlone(benchmark::State& state)
{
    const std::string& path = Clip();
    int64_t pictures = 0;
    for (auto _ : state) {
        AVFormatContext* format = nullptr;
        if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0
            || avformat_find_stream_info(format, nullptr) < 0) {
            state.SkipWithError("cannot open the clip");
            return;
        }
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
    }
    state.counters["pictures"]
        = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DecodeAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Ours: the clip played by a video sprite, every picture put on a
// 1080 x 1920 off-screen screen and drawn there once.
void BM_VideoSpriteFrames(benchmark::State& state)
{
    const std::string& path = Clip();
    Harness h;
    auto renderer = Renderer2D::CreateOffscreen(1080, 1920);
    VideoSpriteScript* video = nullptr;
    h.Boot([&](Scene&) {
        Ref<GameObject> cam = GameObject::Create("Camera");
        cam->GetTransform().SetPosition({0.f, 0.f, -100.f});
        auto* c = cam->AddComponent<Camera>();
        c->SetOrthographicSize(960.f);
        c->SetClearFlags(CameraClearFlags::SolidColor);
        Ref<GameObject> go = GameObject::Create("Video");
        go->SetActive(false);
        video = go->AddComponent<VideoSpriteScript>();
        video->Source = 1;
        go->SetActive(true);
    });
    // Two names of the clip, taken in turn: a new source is opened afresh,
    // as the reference opens the file anew each round.
    const std::string other = path + ".again.mp4";
    std::error_code ec;
    fs::copy_file(path, other, fs::copy_options::overwrite_existing, ec);
    int64_t pictures = 0;
    int round = 0;
    for (auto _ : state) {
        video->Url = round++ % 2 == 0 ? path : other;
        video->Apply();
        VideoPlayer* player = video->GetVideoPlayer();
        // Every picture in order, as fast as they come.
        player->SkipOnDrop = false;
        player->PlaybackSpeed = 1e6f;
        video->Play();
        int64_t shown = -1;
        while (shown < kFrames - 1) {
            h.Step(1, 1.f / 60.f);
            if (player->Frame() == shown) {
                // Nothing new yet: give the core to the decoder, as a frame
                // loop waiting for the display would, instead of spinning.
                std::this_thread::sleep_for(std::chrono::microseconds(250));
                continue;
            }
            shown = player->Frame();
            renderer->BeginFrame(Color::Black());
            SceneRenderer::Draw(h.GetScene(), *renderer);
            renderer->EndFrame();
            ++pictures;
            if (!player->IsPrepared())
                break;
        }
    }
    fs::remove(other, ec);
    state.counters["pictures"]
        = benchmark::Counter(static_cast<double>(pictures), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_VideoSpriteFrames)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    kwo::bench::CollectingReporter reporter;
    kwo::bench::RunBenchmarks(argc, argv, reporter);
    const double decode = reporter.Time("BM_DecodeAlone/real_time");
    const double ours = reporter.Time("BM_VideoSpriteFrames/real_time");
    std::printf("per picture: decoded alone %.3f ms, decoded and on screen %.3f ms\n", decode / kFrames,
        ours / kFrames);
    std::printf("RATIO video_frame_vs_decode %.3f 1.3\n", decode > 0 ? ours / decode : 0.0);
    const double reference = reporter.Time("BM_MemsetMemcpyFrame/real_time");
    const double page = reporter.Time("BM_BusiestPageFrame/real_time");
    std::printf("RATIO gallery_frame_vs_memset_memcpy %.3f 4\n", reference > 0 ? page / reference : 0.0);
    std::error_code ec;
    fs::remove(Clip(), ec);
    return 0;
}
