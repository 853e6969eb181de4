/*
 * Holds the current app's UUID and lets an optional JSON file in the data folder replace the
 * default. LoadInstallation checks the file's kind and size, Parse picks out the member and
 * CanonicalUUID settles its form; a failure at any of these steps leaves the default in place.
 */
#include "store/PinDisplaySettings.h"

#include "platform/base/AppContext.h"
#include "platform/base/Log.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <fstream>
#include <system_error>

namespace kwo {

namespace {

constexpr uintmax_t kMaxFileBytes = 4096;

struct Installed {
    std::string uuid{PinDisplaySettings::mcDefaultUUID};
};

std::string& Current()
{
    return platform::AppContext::Current().Get<Installed>().uuid;
}

} // namespace

const std::string& PinDisplaySettings::UUID()
{
    // Refers to the stored string itself, so a later Install or LoadInstallation shows through it.
    return Current();
}

void PinDisplaySettings::Install(std::string_view uuid)
{
    // Unusable text resets to the default; the previous value is not kept.
    Current() = CanonicalUUID(uuid).value_or(std::string(mcDefaultUUID));
}

std::optional<std::string> PinDisplaySettings::CanonicalUUID(std::string_view text)
{
    if (text.size() != 36)
        return std::nullopt;
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        // Groups of 8-4-4-4-12 digits put the dashes at 8, 13, 18 and 23, 36 characters in all.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // isxdigit and toupper are undefined for negative char values.
        const unsigned char c = static_cast<unsigned char>(out[i]);
        if (dash ? c != '-' : !std::isxdigit(c))
            return std::nullopt;
        out[i] = static_cast<char>(std::toupper(c));
    }
    return out;
}

std::optional<std::string> PinDisplaySettings::Parse(std::string_view json)
{
    // With exceptions off, bad JSON comes back as a discarded value.
    const auto document = nlohmann::json::parse(json, nullptr, false);
    if (document.is_discarded() || !document.is_object())
        return std::nullopt;
    const auto found = document.find("UUID");
    // A missing member means the default, so {} is valid, while a null or a number is refused.
    if (found == document.end())
        return std::string(mcDefaultUUID);
    if (!found->is_string())
        return std::nullopt;
    return CanonicalUUID(found->get_ref<const std::string&>());
}

bool PinDisplaySettings::LoadInstallation(const std::filesystem::path& dataFolder)
{
    const auto path = dataFolder / mcFileName;
    std::error_code ec;
    // Does not follow links, so even a dangling link is seen and refused rather than taken as
    // absent.
    const auto status = std::filesystem::symlink_status(path, ec);
    // Set before the first return, so no earlier value outlives a reload.
    Current() = std::string(mcDefaultUUID);
    if (!std::filesystem::exists(status))
        return true;
    std::string reason = "damaged or not a canonical UUID";
    std::optional<std::string> uuid;
    if (std::filesystem::is_symlink(status)) {
        reason = "it is a symbolic link";
    } else if (!std::filesystem::is_regular_file(status)) {
        // On an error file_size returns the largest uintmax_t, so this branch is taken and ec
        // picks the reason.
        reason = "not a regular file";
    } else if (std::filesystem::file_size(path, ec) > kMaxFileBytes || ec) {
        reason = ec ? ec.message() : "larger than 4 KiB";
    } else {
        // A file that cannot be opened reads as empty text, which Parse refuses.
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.bad())
            uuid = Parse(text);
    }
    if (!uuid) {
        platform::Log::Error("PIN display identifier: " + path.string() + " cannot be used (" + reason
            + "); the default is used");
        return false;
    }
    Current() = std::move(*uuid);
    return true;
}

} // namespace kwo
