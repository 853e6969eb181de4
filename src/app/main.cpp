// The desktop program: a phone-shaped window (or none with --headless)
// running the app's scene. Until the app's own scene is assembled it shows
// the demo page of the UI controls.
//
//   kwopin [--headless] [--data-dir DIR] [--screenshot PATH] [--landscape]
//          [--deny-permission NAME]... [--api-level N] [--language CODE]
//
// F11 or Ctrl+R turns the phone a quarter.
#include "platform/base/Log.h"
#include "platform/demo/DemoPage.h"
#include "platform/device/DeviceFlags.h"
#include "platform/device/Screen.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/Application.h"
#include "platform/ui/SdlEventPump.h"
#include "platform/ui/UiRuntime.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace kwo::platform;

std::atomic<bool> gStop{false};

void OnSignal(int)
{
    gStop = true;
}

struct Options {
    bool headless = false;
    std::string dataDir;
    std::string screenshot;
};

std::optional<Options> ParseArgs(std::vector<std::string> args, std::string& error)
{
    if (auto e = DeviceFlags::Apply(args)) {
        error = *e;
        return std::nullopt;
    }
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](const char* flag) -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = std::string(flag) + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v)
                return std::nullopt;
            o.dataDir = *v;
        } else if (a == "--screenshot") {
            auto v = value("--screenshot");
            if (!v)
                return std::nullopt;
            o.screenshot = *v;
        } else if (a == "--help" || a == "-h") {
            error = "usage: kwopin [--headless] [--data-dir DIR] [--screenshot PATH] [--landscape] "
                    "[--deny-permission NAME] [--api-level N] [--language CODE] [--memory-mb N]";
            return std::nullopt;
        } else {
            error = "unknown option: " + a;
            return std::nullopt;
        }
    }
    return o;
}

std::string DefaultDataDir()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/kwopin";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/kwopin";
    return ".kwopin";
}

// The folder holds the encrypted device list: only its owner may look in.
bool PrepareDataDir(const std::string& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec || !std::filesystem::is_directory(dir))
        return false;
    std::filesystem::permissions(
        dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace, ec);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    Screen::SetResolution(540, 960);
    std::string error;
    auto opts = ParseArgs(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!opts) {
        std::cerr << error << "\n";
        return 2;
    }
    const std::string dataDir = opts->dataDir.empty() ? DefaultDataDir() : opts->dataDir;
    if (!PrepareDataDir(dataDir)) {
        std::cerr << "cannot use the data folder " << dataDir << "\n";
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    std::unique_ptr<Renderer2D> renderer;
    if (!opts->headless) {
        renderer = Renderer2D::CreateWindowed("kwopin", Screen::Width(), Screen::Height());
        if (!renderer) {
            std::cerr << "no window could be opened; use --headless\n";
            return 1;
        }
        Screen::SetResolution(renderer->Width(), renderer->Height());
    } else {
        renderer = Renderer2D::CreateOffscreen(Screen::Width(), Screen::Height());
        if (!renderer) {
            std::cerr << "cannot create the off-screen renderer\n";
            return 1;
        }
    }

    Application app;
    app.SetPersistentDataPath(dataDir);
    UiRuntime ui(
        app,
        [] {
            return std::pair{Screen::Width(), Screen::Height()};
        },
        renderer.get());

    std::unique_ptr<SdlEventPump> pump;
    if (renderer->IsWindowed()) {
        SDL_Window* window = renderer->Window();
        SdlEventPump::Callbacks cb;
        cb.quit = [&app] { app.Quit(); };
        cb.resized = [](int w, int h) { Screen::SetResolution(w, h); };
        cb.focus = [&app](bool focused) { app.Pause(!focused); };
        cb.programKey = [window](int key, bool ctrl) {
            if (key == SDLK_F11 || (ctrl && key == SDLK_r)) {
                // The phone is turned; the window follows when the app
                // allows the new orientation.
                int w = 0, h = 0, pw = 0, ph = 0;
                SDL_GetWindowSize(window, &w, &h);
                SDL_GetWindowSizeInPixels(window, &pw, &ph);
                if (Screen::Rotate()) {
                    const float sx = pw > 0 ? static_cast<float>(w) / pw : 1.f;
                    const float sy = ph > 0 ? static_cast<float>(h) / ph : 1.f;
                    SDL_SetWindowSize(window, static_cast<int>(Screen::Width() * sx),
                        static_cast<int>(Screen::Height() * sy));
                }
                return true;
            }
            return false;
        };
        pump = std::make_unique<SdlEventPump>(window, std::move(cb));
    }
    app.AddFrameHook(FramePhase::Events, [&] {
        if (pump)
            pump->Pump(app.GetScene().Input());
        if (gStop)
            app.Quit();
    });

    {
        Scene::Scope scope(app.GetScene());
        Scene::LoadScope load(app.GetScene());
        demo::BuildDemoPage();
    }

    if (!opts->screenshot.empty()) {
        // A few frames so every Start has run and the layout has settled.
        for (int i = 0; i < 5; ++i)
            app.Step(1.f / 60.f);
        ui.RenderNow();
        const bool ok = renderer->SavePng(opts->screenshot);
        renderer->EndFrame();
        if (!ok) {
            std::cerr << "cannot write " << opts->screenshot << "\n";
            return 1;
        }
        return 0;
    }
    if (!renderer->IsWindowed())
        app.SetFrameRateCap(60);
    app.Run();
    return 0;
}
