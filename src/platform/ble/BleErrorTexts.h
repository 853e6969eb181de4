// The German texts a backend reports when the stack cannot start, shown to
// the user as they come. Both backends use these, so the send screen reads
// the same whichever radio is behind it.
#pragma once

#include <string_view>

namespace kwo::platform {

struct BleErrorTexts {
    // The system has no Bluetooth service (BlueZ not running or not reachable).
    static constexpr std::string_view mcNoService
        = "Der Bluetooth-Dienst ist nicht erreichbar. Bitte Bluetooth auf diesem Gerät einrichten.";
    static constexpr std::string_view mcNoAdapter = "Kein Bluetooth-Adapter gefunden.";
    static constexpr std::string_view mcAdapterOff
        = "Bluetooth ist ausgeschaltet. Bitte Bluetooth einschalten und noch einmal senden.";
    // No backend was installed for the app at all.
    static constexpr std::string_view mcNoBackend = "Bluetooth LE ist in diesem Programm nicht verfügbar.";
    // A connected peripheral went away while the client still needed it.
    static constexpr std::string_view mcConnectionLost = "Die Verbindung zum PIN-Display ist abgebrochen.";
};

} // namespace kwo::platform
