/*
 * Sends the stored ID and key of one device to a PIN display over Bluetooth and waits for the
 * outcome. The options are checked first, then the store is opened with the administrator
 * password, and the Bluetooth backend is made last, so a bad option or password ends the command
 * before anything is sent. The sender works in coroutines; the loop at the end takes the place of
 * the app's frames and runs until the sender stops, cancelling it when time is up.
 */
#include "DisplayCommands.h"

#include "StdinPasswords.h"
#include "StoreSession.h"
#include "ToolError.h"

#include "platform/base/Clock.h"
#include "platform/ble/BleBackendFactory.h"
#include "platform/ble/BluetoothLE.h"
#include "platform/prefs/DataFolder.h"
#include "platform/scene/Application.h"
#include "store/Device.h"
#include "store/PinDisplaySettings.h"
#include "tasks/CoroutineScheduler.h"
#include "transfer/BTDeviceDataSender.h"

#include <charconv>
#include <chrono>
#include <memory>
#include <optional>
#include <thread>

namespace kwo::tool {

namespace {

constexpr double kDefaultFindSeconds = 20.0;
constexpr auto kFrame = std::chrono::milliseconds(10);

double FindTimeout(const ToolArguments& args)
{
    const auto text = args.Option("timeout");
    if (!text)
        return kDefaultFindSeconds;
    double seconds = 0;
    // from_chars skips no blanks and stops at the first character it can't use, so end must reach
    // the end of the text: "20" passes, "20s" does not.
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), seconds);
    // The form !(seconds > 0) also turns away NaN, which from_chars accepts and which would pass a
    // plain seconds <= 0 test.
    if (ec != std::errc() || end != text->data() + text->size() || !(seconds > 0) || seconds > 3600)
        throw ToolError("--timeout erwartet Sekunden (über 0, bis 3600)");
    return seconds;
}

} // namespace

void RunWriteDisplay(const ToolArguments& args, std::ostream& out)
{
    args.RequireOperands(0, "nur --data-dir, --id, --ble und --timeout");
    const auto id = args.Option("id");
    if (!id || id->empty())
        throw ToolError(
            "write-display braucht --id ID (und das Administrator-Passwort auf der Standardeingabe)");
    const std::string choice = args.Option("ble").value_or("bluez");
    const double findSeconds = FindTimeout(args);
    std::string error;
    std::shared_ptr<platform::IBleBackend> backend;
    // Text after "sim:" is not checked here; it goes to the factory unchanged.
    if (choice != "bluez" && choice != "sim" && !choice.starts_with("sim:"))
        throw ToolError("--ble erwartet bluez, sim oder sim:FEHLER, nicht " + choice);

    const auto dataDir = args.Option("data-dir");
    if (!PinDisplaySettings::LoadInstallation(platform::ResolveDataFolder(dataDir)))
        throw ToolError("pin-display.json im Datenordner ist unbrauchbar; nichts gesendet");
    std::optional<BTDeviceDataSender::DeviceProperties> properties;
    {
        // The session lives in this block alone, so the store is closed again before Bluetooth
        // starts.
        StoreSession session(dataDir, StoreSession::Access::Read);
        session.AdminLogin(ReadPasswordLine("Administrator-Passwort"));
        for (const auto& device : session.Devices().GetDeviceList()) {
            if (device && device->DeviceId() == *id) {
                std::string key = device->AesKey();
                properties.emplace(*id, key, platform::Clock::Get().UtcNowTicks());
                // key is a second copy of the device's key and is wiped as soon as properties has
                // been built.
                platform::Wipe(key);
                break;
            }
        }
        if (!properties)
            throw ToolError("Kein Gerät mit der ID " + *id);
    }

    // The client runs as in the app: on a scheduler ticked once per frame,
    // the stack's answers posted to the frames of an app of its own.
    const std::string uuid = PinDisplaySettings::UUID();
    platform::Application app;
    PinDisplaySettings::Install(uuid);
    backend = platform::BleBackendFactory::Make(choice, error);
    if (!backend)
        throw ToolError("Bluetooth: " + error);
    platform::BluetoothLE::Install(backend);
    CorsPtr cors = CoroutineScheduler::Create();
    auto sender = std::make_shared<BTDeviceDataSender>(cors);
    properties->UUID = uuid;
    sender->Send(*properties);
    // Drops the key held here before the wait, which can last twice the time-out.
    properties.reset();

    std::string failure;
    CorpPtr cancel;
    const auto start = std::chrono::steady_clock::now();
    auto frame = start;
    // The time-out counts once for finding the display and once more for
    // the writes: connecting, subscribing and some ten blocks take well
    // under a second on a display in reach.
    while (sender->IsSending()) {
        std::this_thread::sleep_for(kFrame);
        const auto now = std::chrono::steady_clock::now();
        // Step runs before Update, so answers posted by the stack are there when the coroutines
        // run in the same frame.
        app.Step(std::chrono::duration<float>(now - frame).count());
        frame = now;
        cors->Update(UpdateType::NORMAL);
        const double elapsed = std::chrono::duration<double>(now - start).count();
        // Once a cancel is under way the loop just keeps ticking, so that the cancel coroutine can
        // finish and is not started twice.
        if (cancel || !sender->IsSending())
            continue;
        // Both limits count from the start. With 20 s, a search without an address fails after 20
        // s, while a display found after 5 s has until second 40 to confirm.
        if (sender->DeviceAddress().empty() && elapsed > findSeconds)
            failure = "Kein PIN-Display \"" + std::string(BTDeviceDataSender::mcDeviceName) + "\" in "
                + std::to_string(static_cast<int>(findSeconds)) + " s gefunden";
        else if (elapsed > 2 * findSeconds)
            failure = "Das PIN-Display hat die Daten nicht bestätigt";
        if (!failure.empty())
            cancel = cors->StartCoroutine(CoroutineBody::Bind(sender, &BTDeviceDataSender::CancelCoR));
    }
    const bool ok = sender->IsSendingSuccessful();
    // The sender's own message is closer to the cause and replaces the time-out text.
    if (!ok && !sender->ErrorMsg().empty())
        failure = sender->ErrorMsg();
    cors->Dispose();
    if (!ok)
        throw ToolError(failure.empty() ? "Das PIN-Display hat die Daten nicht bestätigt" : failure);
    out << "An das PIN-Display geschrieben: " << *id << '\n';
}

} // namespace kwo::tool
