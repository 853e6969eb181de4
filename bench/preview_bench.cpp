// What a camera preview costs per frame, each against the bare SDL or libc
// call that does the same work, measured in the same run:
//
// - a 1280 x 720 camera picture drawn standing on its side (a camera that
//   reports 90 degrees) at 607 x 1080 on a 1080 x 1920 software frame,
//   against SDL_RenderCopyEx of the same texture turned on a bare SDL
//   software renderer: the same picture again, and a new picture every
//   frame (then SDL_UpdateTexture first); goal at most 1.5x for both.
//   SDL_RenderGeometry of the two triangles is printed beside them: SDL's
//   software triangle filler draws such a quad mirrored, so it is no
//   choice, however fast;
// - a new camera picture taken into the camera texture and sent up to the
//   renderer, against one memcpy of the picture's bytes: the upload has to
//   touch every byte once, and nothing else should (at most 2x).
//
//   preview_bench [--smoke]
#include "platform/camera/VideoCamera.h"
#include "platform/render/CameraTexture.h"
#include "platform/render/Renderer2D.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/Application.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace kwo::platform;

namespace {

constexpr int kFrameW = 1080, kFrameH = 1920;
constexpr int kCamW = 1280, kCamH = 720;

double ThreadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

template <class F> double MedianMs(int runs, F&& f)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const double t0 = ThreadMs();
        f();
        ms.push_back(ThreadMs() - t0);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

std::shared_ptr<Texture2D> CameraPicture()
{
    auto tex = Texture2D::Create(kCamW, kCamH);
    tex->SetFilter(FilterMode::Point);
    auto raw = tex->RawData();
    for (size_t i = 0; i < raw.size(); ++i)
        raw[i] = (i % 4 == 3) ? 255 : static_cast<uint8_t>(i * 7 / 3);
    tex->Apply();
    return tex;
}

// The preview standing on its side: the picture's left column at the top.
constexpr float kTurnedW = 607.f, kTurnedH = 1080.f;
constexpr float kLeft = (kFrameW - kTurnedW) * 0.5f, kTop = (kFrameH - kTurnedH) * 0.5f;

struct TurnedQuad {
    std::array<ScreenVertex, 4> vertices{ScreenVertex{{kLeft, kTop}, Color::White(), {0, 0}},
        ScreenVertex{{kLeft + kTurnedW, kTop}, Color::White(), {0, 1}},
        ScreenVertex{{kLeft + kTurnedW, kTop + kTurnedH}, Color::White(), {1, 1}},
        ScreenVertex{{kLeft, kTop + kTurnedH}, Color::White(), {1, 0}}};
    std::array<int, 6> indices{0, 1, 2, 2, 3, 0};
};

double OursMs(int runs, bool newPictureFlag)
{
    auto renderer = Renderer2D::CreateOffscreen(kFrameW, kFrameH);
    if (!renderer)
        throw std::runtime_error("no off-screen renderer");
    const auto tex = CameraPicture();
    const TurnedQuad quad;
    auto frame = [&] {
        if (newPictureFlag)
            tex->Apply();
        renderer->BeginFrame(Color::Black());
        renderer->DrawGeometry(tex, quad.vertices, quad.indices);
        renderer->EndFrame();
        SDL_RenderFlush(renderer->Sdl());
    };
    frame(); // the upload, once
    return MedianMs(runs, frame);
}

enum class Bare { Triangles, CopyEx };

double BareSdlMs(int runs, Bare how, bool newPictureFlag)
{
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, kFrameW, kFrameH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    SDL_Texture* t = r
        ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kCamW, kCamH)
        : nullptr;
    if (!t)
        throw std::runtime_error("no SDL software renderer");
    std::vector<uint32_t> pixels(static_cast<size_t>(kCamW) * kCamH);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
    SDL_UpdateTexture(t, nullptr, pixels.data(), kCamW * 4);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    // The unturned rectangle, turned about its centre.
    const SDL_FRect dst{(kFrameW - kTurnedH) * 0.5f, (kFrameH - kTurnedW) * 0.5f, kTurnedH, kTurnedW};
    // The picture's left column along the top, as the renderer's quad:
    // texture coordinates from SDL's top row.
    const SDL_Color white{255, 255, 255, 255};
    const std::array<SDL_Vertex, 4> v{SDL_Vertex{{kLeft, kTop}, white, {0.f, 0.999999f}},
        SDL_Vertex{{kLeft + kTurnedW, kTop}, white, {0.f, 0.f}},
        SDL_Vertex{{kLeft + kTurnedW, kTop + kTurnedH}, white, {0.999999f, 0.f}},
        SDL_Vertex{{kLeft, kTop + kTurnedH}, white, {0.999999f, 0.999999f}}};
    const std::array<int, 6> indices{0, 1, 2, 2, 3, 0};
    const double ms = MedianMs(runs, [&] {
        if (newPictureFlag)
            SDL_UpdateTexture(t, nullptr, pixels.data(), kCamW * 4);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        if (how == Bare::CopyEx)
            SDL_RenderCopyExF(r, t, nullptr, &dst, 90.0, nullptr, SDL_FLIP_NONE);
        else
            SDL_RenderGeometry(r, t, v.data(), 4, indices.data(), 6);
        SDL_RenderFlush(r);
    });
    SDL_DestroyTexture(t);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
    return ms;
}

// A camera that delivers full pictures as fast as it is asked, reusing the
// buffers the slot hands back, as a capture thread does.
class BenchCamera : public VideoCamera {
public:
    BenchCamera()
        : VideoCamera("bench")
    {
    }
    void Deliver()
    {
        if (mBuffer.mWidth != kCamW || mBuffer.mHeight != kCamH)
            mBuffer = RgbaImage(kCamW, kCamH);
        mBuffer.mPixels[0] = static_cast<uint8_t>(mBuffer.mPixels[0] + 1);
        Slot().Publish(mBuffer);
    }

protected:
    bool Start() override { return true; }
    void Halt() override { }

private:
    RgbaImage mBuffer;
};

double CameraPictureToRendererMs(int runs)
{
    auto renderer = Renderer2D::CreateOffscreen(16, 16);
    if (!renderer)
        throw std::runtime_error("no off-screen renderer");
    Application app;
    auto camera = std::make_shared<BenchCamera>();
    CameraTexture texture(camera, app);
    if (!texture.Play())
        throw std::runtime_error("camera texture does not play");
    // A 1-pixel draw: the upload of the new picture is the cost, not the fill.
    auto frame = [&] {
        camera->Deliver();
        app.Step(1.f / 60.f);
        renderer->BeginFrame(Color::Black());
        renderer->DrawTexture(texture.Texture(), {0.f, 0.f, 1.f, 1.f}, Color::White());
        renderer->EndFrame();
        SDL_RenderFlush(renderer->Sdl());
    };
    for (int i = 0; i < 5; ++i)
        frame();
    if (texture.Width() != kCamW)
        throw std::runtime_error("camera picture did not arrive");
    return MedianMs(runs, frame);
}

// The pictures come in from the buffers the camera and the slot pass
// round (four of them), so each copy reads one that is not in the cache,
// as the upload does.
double MemcpyPictureMs(int runs)
{
    const size_t bytes = static_cast<size_t>(kCamW) * kCamH * 4;
    std::vector<std::vector<uint8_t>> from(4, std::vector<uint8_t>(bytes, 1));
    std::vector<uint8_t> to(bytes, 2);
    size_t next = 0;
    return MedianMs(runs, [&] {
        std::memcpy(to.data(), from[next++ % from.size()].data(), bytes);
        asm volatile("" : : "r"(to.data()) : "memory");
    });
}

} // namespace

int main(int argc, char** argv)
{
    const bool smoke = argc > 1 && std::strcmp(argv[1], "--smoke") == 0;
    const int runs = smoke ? 3 : 60;
    try {
        const double turned = OursMs(runs, false);
        const double turnedNew = OursMs(runs, true);
        const double bare = BareSdlMs(runs, Bare::CopyEx, false);
        const double bareNew = BareSdlMs(runs, Bare::CopyEx, true);
        const double triangles = BareSdlMs(smoke ? 1 : 10, Bare::Triangles, false);
        const double handover = CameraPictureToRendererMs(runs);
        const double memcpyMs = MemcpyPictureMs(runs);
        std::printf("%-52s %10s\n", "measure (median of runs, thread CPU)", "ms");
        std::printf("%-52s %10.3f\n", "turned preview, renderer", turned);
        std::printf("%-52s %10.3f\n", "turned preview, renderer, new picture", turnedNew);
        std::printf("%-52s %10.3f\n", "turned preview, bare SDL_RenderCopyEx", bare);
        std::printf("%-52s %10.3f\n", "turned preview, bare SDL update + RenderCopyEx", bareNew);
        std::printf("%-52s %10.3f\n", "turned preview, bare SDL_RenderGeometry (mirrored)", triangles);
        std::printf("%-52s %10.3f\n", "new camera picture into texture and up to SDL", handover);
        std::printf("%-52s %10.3f\n", "memcpy of one camera picture", memcpyMs);
        std::printf("RATIO turned_preview_vs_sdl_copy_ex %.3f 1.5\n", bare > 0 ? turned / bare : 0.0);
        std::printf("RATIO turned_preview_new_picture_vs_sdl_update_copy_ex %.3f 1.5\n",
            bareNew > 0 ? turnedNew / bareNew : 0.0);
        std::printf(
            "RATIO camera_picture_upload_vs_memcpy %.3f 2\n", memcpyMs > 0 ? handover / memcpyMs : 0.0);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "preview_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
