// Loads the device list and the password list from arbitrary stored text.
//
// A damaged entry must load as an empty record, never crash; whatever
// loads must read its fields without fault, and a record saved and loaded
// again must come back as the same text.
#include "FuzzStore.h"

#include "platform/prefs/Prefs.h"
#include "store/DeviceList.h"
#include "store/PasswordList.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    kwo::fuzz::EnsureStoreReady();
    const std::string text(reinterpret_cast<const char*>(data), size);

    kwo::platform::Prefs::SetString("MZ7CGDeviceList", text);
    {
        auto list = kwo::DeviceList::Load("MZ7CG");
        size_t sink = 0;
        for (const auto& device : list->GetDeviceList()) {
            sink += device->DeviceName().size() + device->PlaceNr().size() + device->DeviceId().size()
                + device->GetCode().size();
        }
        (void)sink;
        list->Save();
        const std::string saved = list->Export();
        list.reset();
        auto again = kwo::DeviceList::Load("MZ7CG");
        if (again->Export() != saved) {
            std::abort();
        }
    }

    kwo::platform::Prefs::SetString("MZ7CGPasswordList", text);
    {
        auto list = kwo::PasswordList::Load("MZ7CG");
        (void)list->GetPassword("ADMIN");
        (void)list->GetPassword("USER");
        list->Save();
        const std::string saved = list->Export();
        list.reset();
        auto again = kwo::PasswordList::Load("MZ7CG");
        if (again->Export() != saved) {
            std::abort();
        }
    }
    return 0;
}
