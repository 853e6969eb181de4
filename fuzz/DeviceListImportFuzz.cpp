// Feeds arbitrary received text to the device-list import of the receive
// screen, into a list that already holds one device.
//
// Random text almost never carries a matching checksum, so when the first
// byte is odd the rest is taken as the entry array and wrapped with the
// checksum the importer will expect: that drives the import itself with
// odd entries (wrong types, duplicates, huge or empty values).
#include "FuzzStore.h"

#include "platform/data/JsonSerializer.h"
#include "platform/prefs/Prefs.h"
#include "store/Device.h"
#include "store/DeviceListManager.h"
#include "store/ExportedList.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

std::string WithMatchingChecksum(const std::string& entries)
{
    kwo::ExportedList list;
    if (!kwo::platform::JsonSerializer::FromJsonOverwrite("{\"mList\":" + entries + "}", list)) {
        return entries;
    }
    return "{\"mList\":" + entries + ",\"mCs\":\"" + list.GetChecksum() + "\"}";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kwo::fuzz::EnsureStoreReady();
    if (size == 0) {
        return 0;
    }
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] & 1) {
        text = WithMatchingChecksum(text);
    }

    kwo::platform::Prefs::DeleteKey("MZ7CGDeviceList");
    kwo::DeviceListManager manager;
    manager.AddDevice(
        std::make_shared<kwo::Device>("Bestand", "500", "A00000000001", "00112233445566778899aabbccddeeff"));
    const bool imported = manager.ImportDeviceListFromJson(text);

    // At most one record per device id, whatever arrived.
    std::set<std::string> ids;
    for (const auto& device : manager.GetDeviceList()) {
        if (!device || !ids.insert(device->DeviceId()).second) {
            std::abort();
        }
    }
    if (!imported && manager.GetDeviceList().size() != 1) {
        std::abort();
    }
    return 0;
}
