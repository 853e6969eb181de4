// The desktop program: a phone-shaped window (or none with --headless)
// running the app on the settings store of its data folder.
//
//   kwopin [--headless] [--data-dir DIR] [--screenshot PATH] [--landscape]
//          [--deny-permission NAME]... [--api-level N] [--language CODE]
//          [--memory-mb N] [--allow-debugger] [--demo] [--tour DIR]
//          [--camera PATH|/dev/videoN|none] [--camera-rotation 0|90|180|270]
//          [--ui-language de|en]
//          [--ble sim|sim:FAULTS|bluez]
//
// The app speaks German whatever the system language (--language sets the
// phone's system language); --ui-language en shows it in English for this
// run, as the language button of the settings hub does for good.
// --tour DIR walks headless through every page with sample data in a
// temporary data folder and writes one PNG per page into DIR/portrait and
// DIR/landscape. --demo shows the demo page of the UI controls instead of
// the app. --gallery opens the gallery of the toolkit pieces instead;
// with --tour DIR it writes a picture of every gallery page into
// DIR/portrait and DIR/landscape.
// --camera picks what the scanner screens film: a V4L2 device, a picture,
// a folder of pictures or a video file, or none; without it the first
// V4L2 camera that can capture, else none. --camera-rotation is the angle
// that camera reports (how far its picture must be turned to stand
// upright). --ble picks the Bluetooth LE stack the PIN-display page
// writes through: BlueZ on the system bus, or the simulated stack with a
// PIN display that prints each message's device and code (faults as in
// SimulatedBleOptions, e.g. sim:adapter-off); without it BlueZ where it
// is built in, else the simulation. --allow-debugger switches off the check for a debugger when the
// app comes back to the foreground (for developers under gdb).
//
// F11 or Ctrl+R turns the phone a quarter.
#include "app/DesktopWindow.h"
#include "app/ToolkitSoundHook.h"
#include "app/Tour.h"
#include "app/scene/AppLanguage.h"
#include "app/scene/MainSceneBuilder.h"
#include "app/scene/SettingsPageBuilder.h"
#include "gallery/Gallery.h"
#include "gallery/GalleryTour.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSystem.h"
#include "platform/base/Log.h"
#include "platform/ble/BleBackendFactory.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/ble/SimulatedBleStack.h"
#include "platform/camera/AppCamera.h"
#include "platform/camera/CameraSource.h"
#include "platform/device/DeviceFlags.h"
#include "platform/device/Screen.h"
#include "platform/prefs/DataFolder.h"
#include "platform/prefs/DataFolderLock.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/Renderer2D.h"
#include "platform/scene/Application.h"
#include "platform/ui/SdlEventPump.h"
#include "platform/ui/UiRuntime.h"
#include "session/IntegrityCheck.h"
#include "store/PinDisplaySettings.h"
#include "store/SimplifiedLoginSettings.h"
#include "transfer/PinDisplayMessage.h"
#include "ui/DemoPage.h"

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

constexpr const char* kUsage
    = "usage: kwopin [--headless] [--data-dir DIR] [--screenshot PATH] [--landscape] "
      "[--deny-permission NAME] [--api-level N] [--language CODE] [--memory-mb N] "
      "[--allow-debugger] [--demo] [--tour DIR] [--gallery [--tour DIR]] [--ui-language de|en] "
      "[--camera PATH|/dev/videoN|none] [--camera-rotation 0|90|180|270] [--ble sim|sim:FAULTS|bluez]";

struct Options {
    bool headless = false;
    bool demo = false;
    bool gallery = false;
    bool allowDebugger = false;
    std::optional<std::string> dataDir;
    std::string screenshot;
    std::string tourDir;
    // The app's own language for this run (German unless chosen).
    std::optional<kwo::LanguageId> uiLanguage;
    // Empty: the first webcam that can capture, else none.
    std::string camera;
    int cameraRotation = 0;
    // Empty: BleBackendFactory::DefaultChoice().
    std::string ble;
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
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--gallery") {
            o.gallery = true;
        } else if (a == "--allow-debugger") {
            o.allowDebugger = true;
        } else if (a == "--data-dir" || a == "--screenshot" || a == "--tour") {
            auto v = value(a.c_str());
            if (!v)
                return std::nullopt;
            if (a == "--data-dir")
                o.dataDir = *v;
            else if (a == "--screenshot")
                o.screenshot = *v;
            else
                o.tourDir = *v;
        } else if (a == "--ui-language") {
            auto v = value("--ui-language");
            if (!v)
                return std::nullopt;
            o.uiLanguage = kwo::app_language::FromCode(*v);
            if (!o.uiLanguage) {
                error = "--ui-language: de or en, not " + *v;
                return std::nullopt;
            }
        } else if (a == "--camera") {
            auto v = value("--camera");
            if (!v)
                return std::nullopt;
            // A file camera that cannot find its file would only say so
            // once the scanner opens; a mistyped path is better caught here.
            if (v->empty() || (*v != "none" && !std::filesystem::exists(*v))) {
                error = "--camera: no such file or device: " + *v;
                return std::nullopt;
            }
            o.camera = *v;
        } else if (a == "--camera-rotation") {
            auto v = value("--camera-rotation");
            if (!v)
                return std::nullopt;
            const std::optional<int> angle = CameraSource::ParseRotationAngle(*v);
            if (!angle) {
                error = "--camera-rotation must be 0, 90, 180 or 270, not " + *v;
                return std::nullopt;
            }
            o.cameraRotation = *angle;
        } else if (a == "--ble") {
            auto v = value("--ble");
            if (!v)
                return std::nullopt;
            o.ble = *v;
        } else if (a == "--help" || a == "-h") {
            error = kUsage;
            return std::nullopt;
        } else {
            error = "unknown option: " + a + "\n" + kUsage;
            return std::nullopt;
        }
    }
    return o;
}

// What the simulated PIN display would show, for comparing with the phone.
void PrintSimulatedDisplay(const std::string& message, int64_t utcTicks)
{
    std::string error;
    const auto taken = kwo::PinDisplayMessage::Parse(message, kwo::PinDisplaySettings::UUID(), error);
    if (!taken) {
        std::cout << "PIN-Display (simuliert): Nachricht abgelehnt: " << error << std::endl;
        return;
    }
    std::cout << "PIN-Display (simuliert): Gerät " << taken->DeviceId() << ", Code "
              << taken->CodeAt(utcTicks) << std::endl;
}

int RunTourAndReport(const std::string& dir, std::optional<kwo::LanguageId> uiLanguage)
{
    const kwo::TourResult result = kwo::RunTour(dir, uiLanguage);
    for (const auto& problem : result.mProblems)
        std::cerr << "tour: " << problem << "\n";
    std::cout << result.mWritten.size() << " pictures in " << dir << "\n";
    return result.mProblems.empty() && !result.mWritten.empty() ? 0 : 1;
}

int RunGalleryTourAndReport(const std::string& dir)
{
    const kwo::gallery::GalleryTourResult result = kwo::gallery::RunGalleryTour(dir);
    for (const auto& problem : result.mProblems)
        std::cerr << "gallery tour: " << problem << "\n";
    std::cout << result.mWritten.size() << " pictures in " << dir << "\n";
    return result.mProblems.empty() && !result.mWritten.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // The screen, the phone stand-ins, the settings store and the
    // simplified-login settings set up below all belong to the app, so it
    // exists first.
    auto program = std::make_unique<Application>();
    Screen::SetResolution(540, 960);
    std::string error;
    auto opts = ParseArgs(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!opts) {
        std::cerr << error << "\n";
        return 2;
    }
    if (!opts->tourDir.empty())
        return opts->gallery ? RunGalleryTourAndReport(opts->tourDir)
                             : RunTourAndReport(opts->tourDir, opts->uiLanguage);

    // Taken before anything else runs, so a program file swapped later shows.
    kwo::IntegrityCheck::CaptureBaseline();
    if (opts->allowDebugger)
        kwo::IntegrityCheck::SetEnabled(false);

    const std::filesystem::path dataFolder = ResolveDataFolder(opts->dataDir);
    // Held for the whole run: a kwopin-tool command saving beside the app
    // would be overwritten by the app's next save, or save a list read
    // before the app changed the key.
    DataFolderLock::Result folderLock = DataFolderLock::Acquire(dataFolder, DataFolderLock::Mode::Exclusive);
    if (folderLock.mStatus == DataFolderLock::Status::Busy) {
        std::cerr << DataFolderLock::kBusyMessage << " (" << dataFolder.string()
                  << "); kwopin startet erst, wenn das andere Programm fertig ist\n";
        return 1;
    }
    if (folderLock.mStatus != DataFolderLock::Status::Locked) {
        std::cerr << "the data folder " << dataFolder.string() << " cannot be opened: " << folderLock.mError
                  << "\n";
        return 1;
    }
    std::shared_ptr<PrefsStore> store = PrefsStore::Open(dataFolder);
    if (!store) {
        // Running on without the store would lose every change silently.
        std::cerr << "the settings store in " << dataFolder.string() << " cannot be opened\n";
        return 1;
    }
    Prefs::Install(store);
    if (!kwo::SimplifiedLoginSettings::LoadInstallation(dataFolder))
        std::cerr << "the simplified-login settings of " << dataFolder.string()
                  << " are unusable; the simplified login is unavailable until the file is fixed\n";
    if (!kwo::PinDisplaySettings::LoadInstallation(dataFolder))
        std::cerr << "the PIN-display identifier in " << dataFolder.string()
                  << " is unusable; PIN displays are written with the default identifier\n";

    AppCamera::Install(CameraSource::Make(opts->camera, opts->cameraRotation));
    std::string bleError;
    std::shared_ptr<IBleBackend> ble = BleBackendFactory::Make(opts->ble, bleError);
    if (!ble) {
        std::cerr << "--ble: " << bleError << "\n";
        return 2;
    }
    if (auto* sim = dynamic_cast<SimulatedBleStack*>(ble.get()))
        sim->SetOnMessage(PrintSimulatedDisplay);
    BluetoothLE::Install(ble);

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

    int exitCode = 0;
    {
        Application& app = *program;
        app.SetPersistentDataPath(dataFolder.string());
        app.SetVersion(kwo::AppVersionText());
        UiRuntime ui(
            app,
            [] {
                return std::pair{Screen::Width(), Screen::Height()};
            },
            renderer.get());

        std::unique_ptr<SdlEventPump> pump;
        if (renderer->IsWindowed()) {
            SDL_Window* window = renderer->Window();
            kwo::DesktopWindow::ApplyMinimumSize(window, Screen::IsPortrait());
            SdlEventPump::Callbacks cb = kwo::DesktopWindow::Callbacks(app, window);
            cb.programKey = [window](int key, bool ctrl) {
                if (key == SDLK_F11 || (ctrl && key == SDLK_r)) {
                    // The phone is turned; the window follows when the app
                    // allows the new orientation.
                    int w = 0, h = 0, pw = 0, ph = 0;
                    SDL_GetWindowSize(window, &w, &h);
                    SDL_GetWindowSizeInPixels(window, &pw, &ph);
                    if (Screen::Rotate()) {
                        // The old limit would keep the turned window from its new shape.
                        kwo::DesktopWindow::ApplyMinimumSize(window, Screen::IsPortrait());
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
            kwo::app_language::SetRunLanguage(opts->uiLanguage);
            kwo::InstallToolkitSound();
            // A window plays the app's sounds on the machine's device; headless
            // runs (and machines without one) mix into the app's buffer.
            if (renderer->IsWindowed() && kwo::platform::AudioSystem::Open(true))
                (void)kwo::platform::AudioSystem::PlayThroughDevice(
                    kwo::platform::AudioMixer::CurrentShared());
            Scene::LoadScope load(app.GetScene());
            if (opts->gallery)
                kwo::gallery::BuildGallery();
            else if (opts->demo)
                kwo::demo::BuildDemoPage();
            else
                kwo::BuildMainScene();
        }

        if (!opts->screenshot.empty()) {
            // Enough frames for the start-up, the first page and its slide.
            for (int i = 0; i < 90; ++i)
                app.Step(1.f / 60.f);
            ui.RenderNow();
            const bool ok = renderer->SavePng(opts->screenshot);
            renderer->EndFrame();
            if (!ok) {
                std::cerr << "cannot write " << opts->screenshot << "\n";
                exitCode = 1;
            }
        } else {
            if (!renderer->IsWindowed())
                app.SetFrameRateCap(60);
            app.Run();
        }
    }
    (void)kwo::platform::AudioSystem::PlayThroughDevice(nullptr);
    // The app goes first (its objects may still write settings as they go,
    // and its master cipher is wiped with it), then the store is saved.
    program.reset();
    // The last save is the last chance for what is still pending: a failure
    // here loses changes, and the exit code must say so.
    if (!store->Save()) {
        std::cerr << "the settings store in " << dataFolder.string()
                  << " could not be saved; the last changes are lost (disk full or not writable?)\n";
        exitCode = 1;
    }
    return exitCode;
}
