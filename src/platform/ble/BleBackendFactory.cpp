/*
 * Turns a backend choice into a backend object, with the choice's options parsed before the
 * simulated stack is built.
 */
#include "platform/ble/BleBackendFactory.h"

#include "platform/ble/BluezBackend.h"
#include "platform/ble/SimulatedBleStack.h"

namespace kwo::platform {

bool BleBackendFactory::HasBlueZ()
{
    return true;
}

std::shared_ptr<IBleBackend> BleBackendFactory::Make(std::string_view choice, std::string& error)
{
    if (choice.empty())
        choice = DefaultChoice();
    if (choice == "sim" || choice.starts_with("sim:")) {
        // For "sim" the options are empty; for "sim:abc" they are "abc". A bare "sim:" has size 4,
        // where substr(4) is still valid and gives an empty view.
        const std::string_view options = choice.size() > 3 ? choice.substr(4) : std::string_view();
        auto parsed = SimulatedBleOptions::Parse(options, error);
        if (!parsed)
            return nullptr;
        return std::make_shared<SimulatedBleStack>(std::move(*parsed));
    }
    if (choice == "bluez")
        return std::make_shared<BluezBackend>();
    error = "unknown Bluetooth backend \"" + std::string(choice) + "\" (sim, sim:OPTIONS or bluez)";
    return nullptr;
}

} // namespace kwo::platform
